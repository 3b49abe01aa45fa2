/*
 * Formats the operator's text, cut at 1023 characters, and hands it to the attached console or,
 * without one, to standard output; the main log gets it either way.
 */
#include "consoleoutput.h"

#include "console.h"
#include "foundation/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

constexpr int line_size = 1024;

std::mutex output_mutex;
std::atomic<console*> attached{nullptr};

} // namespace

void attach_console_output(console* operator_console) { attached = operator_console; }

void console_print(const char* fmt, ...) {
    char line[line_size];
    va_list arguments;
    va_start(arguments, fmt);
    std::vsnprintf(line, sizeof line, fmt, arguments);
    va_end(arguments);
    if (console* target = attached.load()) {
        target->write(line);
    } else {
        // Lines of several threads never run into each other.
        std::lock_guard guard(output_mutex);
        std::fputs(line, stdout);
        std::fflush(stdout);
    }
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    write_log("%s", line);
}
