/*
 * Runs the operator's lines as commands and carries the server's text to standard output and the
 * log file. A line goes from read to parse, which looks its first word up in the command table and
 * calls the handler; text for the operator goes out through printf or write. The output mutex
 * guards the log file pointer and keeps each text whole in both outputs. Until initialize has set
 * the table, parse finds no command.
 */
#include "console.h"

#include "foundation/log.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <ctime>

namespace {

constexpr std::size_t printf_size = 1024;

bool ends_word(char c) { return c == ' ' || c == '\r' || c == '\n'; }

} // namespace

console::~console() {
    close();
}

// Must come before the console thread's loop, which takes a console that is not running for a
// closed one and ends.
bool console::initialize(platform::window* host) {
    if (host == nullptr) {
        write_log("console::initialize() NULL window handle passed in.\n");
        return false;
    }
    m_hostWindow = host;
    m_commands = &command_table();
    m_running = true;
    return true;
}

// Also run by the destructor after an earlier close; the second call finds the file pointer null
// and has nothing left to close.
void console::close() {
    m_running = false;
    close_log_file();
}

bool console::read(std::uint32_t milliseconds, bool& handled) {
    handled = false;
    std::string line;
    switch (m_input.read_line(line, milliseconds)) {
    case platform::console_read::line:
        handled = true;
        return parse(line.c_str());
    case platform::console_read::ended:
        // Nobody can type any more: the same as the operator's quit.
        handled = true;
        return parse("quit");
    case platform::console_read::none:
        // A wait that ran out is no error: handled stays false, so the console thread writes no
        // newline and reads again.
        return true;
    case platform::console_read::failed:
        break;
    }
    write_log("console::read() Error reading console input.\n");
    return false;
}

bool console::parse(const char* line) {
    if (line == nullptr) {
        write_log("console::parse() NULL string passed in.\n");
        return false;
    }
    std::string text(line);
    // Line ends are the reader's business: a parameter never carries one.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // "Kick 3" gives word_end 4, the word "kick" and the parameter "3". Just one separator is
    // skipped, so a second space would open the parameter.
    const std::size_t word_end = std::find_if(text.begin(), text.end(), ends_word) - text.begin();
    // Commands are known in any case; what follows them keeps the case it was typed in (a
    // chat line, a file name).
    std::string word = text.substr(0, std::min(word_end, field_size));
    // tolower takes only the values of an unsigned char or EOF, and a plain char may be negative.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    const std::string parameter = word_end < text.size() ? text.substr(word_end + 1, field_size) : std::string();
    if (m_commands != nullptr) {
        for (const consolecommand& command : *m_commands) {
            if (word == command.name) {
                command.handler(*this, parameter);
                return true;
            }
        }
    }
    if (!word.empty())
        printf("\nUnrecognized command: %s", word.c_str());
    return true;
}

bool console::write(const char* text) {
    if (text == nullptr) {
        write_log("console::write() NULL string passed in.\n");
        return false;
    }
    std::lock_guard guard(m_outputMutex);
    if (m_logging && m_logFile != nullptr) {
        // The stamp goes before the entry's text, after the blank lines that lead into it.
        const char* body = text + std::strspn(text, "\n");
        std::fwrite(text, 1, static_cast<std::size_t>(body - text), m_logFile);
        // Text of newlines alone, such as the one the console thread writes after a handled line,
        // gets no stamp.
        if (*body != '\0')
            write_stamp();
        std::fputs(body, m_logFile);
        std::fflush(m_logFile);
    }
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        write_log("console::write() Error writing to stdout.\n");
        return false;
    }
    return true;
}

// Called with the output mutex held and m_logFile open; it takes no lock itself, since one thread
// cannot lock a std::mutex twice.
void console::write_stamp() {
    if (!m_dateStamp && !m_timeStamp)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    if (m_dateStamp && std::strftime(stamp, sizeof stamp, "%Y-%m-%d ", &local) > 0)
        std::fputs(stamp, m_logFile);
    if (m_timeStamp && std::strftime(stamp, sizeof stamp, "%H:%M:%S ", &local) > 0)
        std::fputs(stamp, m_logFile);
}

bool console::printf(const char* format, ...) {
    char text[printf_size];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return write(text);
}

bool console::open_log_file(const char* name, const char* mode) {
    if (name == nullptr || mode == nullptr) {
        write_log("console::open_log_file() NULL filename or attributes passed in.\n");
        return false;
    }
    std::lock_guard guard(m_outputMutex);
    // If the open below fails, the pointer is null and write goes on to standard output alone.
    if (m_logFile != nullptr)
        std::fclose(m_logFile);
    m_logFile = platform::open_file(name, mode);
    if (m_logFile == nullptr) {
        write_log("console::open_log_file() Failed to open %s.\n", name);
        return false;
    }
    return true;
}

void console::close_log_file() {
    std::lock_guard guard(m_outputMutex);
    if (m_logFile != nullptr)
        std::fclose(m_logFile);
    m_logFile = nullptr;
}

bool console::is_log_open() const {
    std::lock_guard guard(m_outputMutex);
    return m_logFile != nullptr;
}
