/*
 * Reopens the main and net logs with a start line and passes formatted entries on to the game log.
 */
#include "gamelogs.h"

#include "foundation/globals.h"
#include "foundation/logger.h"
#include "platform/messagebox.h"

#include <cstdarg>
#include <cstdio>

namespace {

// A null logger and a failed open end in the same warning; neither stops the caller.
void reopen(logger* log, const char* path, const char* warning) {
    if (log != nullptr && log->open(path)) {
        log->write("--- Log Started ---\n\n");
        return;
    }
    platform::show_message_box("Drosk.NET", warning, platform::message_icon::warning);
}

} // namespace

bool start_loggers() {
    reopen(theGlobals.theLog, "server/mainlog.txt", "Warning: Failed to start logger.");
    reopen(theGlobals.theNetLog, "server/netlog.txt", "Warning: Failed to start net logger.");
    return true;
}

void write_game_log(const char* format, ...) {
    logger* log = theGlobals.theGameLog;
    if (log == nullptr)
        return;
    va_list args;
    va_start(args, format);
    log->vwrite(format, args);
    va_end(args);
}
