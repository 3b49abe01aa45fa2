/*
 * Formats printf-style entries and passes them to the main or net log when that log exists. Live
 * logged_lines objects of a thread form a stack linked through m_outer, and write_log adds its
 * line to each of them. They must be destroyed in reverse order of creation, on the thread that
 * made them.
 */
#include "foundation/log.h"

#include "foundation/globals.h"
#include "foundation/logger.h"

#include <cstdarg>
#include <cstdio>

namespace {

thread_local logged_lines* innermost = nullptr;

void write_formatted(logger* log, const char* text) {
    // The text is already formatted, so a '%' in it must not be read as a conversion.
    if (log != nullptr)
        log->write("%s", text);
}

} // namespace

logged_lines::logged_lines() : m_outer(innermost) { innermost = this; }

logged_lines::~logged_lines() { innermost = m_outer; }

void write_log(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    write_formatted(theGlobals.theLog, text);
    if (innermost == nullptr)
        return;
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    for (logged_lines* keeper = innermost; keeper != nullptr; keeper = keeper->m_outer)
        keeper->m_lines.push_back(line);
}

void write_net_log(const char* format, ...) {
    if (logger* log = theGlobals.theNetLog) {
        va_list args;
        va_start(args, format);
        log->vwrite(format, args);
        va_end(args);
    }
}
