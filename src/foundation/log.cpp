#include "foundation/log.h"

#include "foundation/globals.h"
#include "foundation/logger.h"

#include <cstdarg>
#include <cstdio>

namespace {

void write_formatted(logger* log, const char* format, va_list args) {
    if (log == nullptr)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    log->write("%s", text);
}

} // namespace

void write_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_formatted(theGlobals.theLog, format, args);
    va_end(args);
}

void write_net_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_formatted(theGlobals.theNetLog, format, args);
    va_end(args);
}
