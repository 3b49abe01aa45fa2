#pragma once
// Lines typed at the process's standard input (a terminal, a pipe or nothing at all), read
// with a time limit so that the reading thread can also look at its own messages.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class console_read {
    line,     // a whole line, without its line end
    none,     // no whole line came within the time
    ended,    // standard input is at its end (closed pipe, end of file)
    failed,   // the read failed
};

class console_input {
public:
    // Lines are cut to longest characters; the rest of an over-long line is dropped, so it
    // never reads as a line of its own.
    explicit console_input(std::size_t longest) : m_longest(longest) {}

    // Waits up to the time for a whole line. The last line may end with the input instead of
    // a line break; after it comes ended.
    console_read read_line(std::string& line, std::uint32_t milliseconds);

private:
    bool take_line(std::string& line);
    console_read fill(std::uint32_t milliseconds);

    std::size_t m_longest;
    std::string m_pending;
    bool m_skipping = false;  // dropping the tail of an over-long line
    bool m_ended = false;
};

} // namespace platform
