#pragma once
// The engine's classes report through the program's main and net logs. Before the globals
// are created (and in tests that set up no log) the entries go nowhere.

#include <string>
#include <vector>

void write_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write_net_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Keeps the lines this thread writes to the main log while it lives (they reach the log as
// well), so that an operation which failed can show the user the cause it logged. Nested
// ones each keep the lines written during their own life.
class logged_lines {
public:
    logged_lines();
    ~logged_lines();
    logged_lines(const logged_lines&) = delete;
    logged_lines& operator=(const logged_lines&) = delete;

    // Each entry as written, its line break taken off.
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    friend void write_log(const char* format, ...);

    std::vector<std::string> m_lines;
    logged_lines* m_outer;
};
