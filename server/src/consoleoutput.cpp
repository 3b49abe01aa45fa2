#include "consoleoutput.h"

#include "foundation/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

constexpr int line_size = 1024;

std::mutex output_mutex;

} // namespace

void console_print(const char* fmt, ...) {
    char line[line_size];
    va_list arguments;
    va_start(arguments, fmt);
    std::vsnprintf(line, sizeof line, fmt, arguments);
    va_end(arguments);
    {
        // Lines of several threads never run into each other.
        std::lock_guard guard(output_mutex);
        std::fputs(line, stdout);
        std::fflush(stdout);
    }
    write_log("%s", line);
}
