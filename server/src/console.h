#pragma once
// The operator's console: the process's standard input and output. Lines typed there run the
// server's commands (the table of commandfunctions); everything the server prints for the
// operator goes through write, and also into a log file while logging is on (the log
// command). The console thread reads; any thread may write.

#include "commandfunctions.h"
#include "platform/consoleinput.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
class window;
}

class console {
public:
    // A line holds at most this many characters; the command word and the parameter each
    // at most 127.
    static constexpr std::size_t line_size = 255;
    static constexpr std::size_t field_size = 127;

    console() = default;
    virtual ~console();
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // The host window is the one the console thread asks to quit once the console closes.
    bool initialize(platform::window* host);
    // The end of the console (quit and exit): closes the log file; the console thread then
    // ends the server.
    void close();
    bool is_running() const { return m_running.load(); }
    platform::window* get_host_window() const { return m_hostWindow; }

    // Waits up to the time for one line and runs it. The end of the input runs quit, so a
    // server fed by a pipe or a service manager shuts down. False on a read error; true
    // otherwise, with handled telling whether a line (or the end) was handled.
    bool read(std::uint32_t milliseconds, bool& handled);
    // Runs one line: lower-cased, split into the command word and its parameter.
    bool parse(const char* line);

    bool write(const char* text);
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // mode is the stream mode: "w" truncates, "a" appends. An open log file is closed first.
    bool open_log_file(const char* name, const char* mode);
    void close_log_file();
    bool is_log_open() const;
    bool is_logging() const { return m_logging.load(); }
    void set_logging(bool logging) { m_logging = logging; }
    // Whether each entry of the log file starts with its date, its time.
    void set_date_stamp(bool stamp) { m_dateStamp = stamp; }
    void set_time_stamp(bool stamp) { m_timeStamp = stamp; }


private:
    void write_stamp();

    platform::window* m_hostWindow = nullptr;
    platform::console_input m_input{line_size};
    std::atomic<bool> m_running{false};
    const commandtable* m_commands = nullptr;
    std::atomic<bool> m_logging{false};
    std::atomic<bool> m_dateStamp{false};
    std::atomic<bool> m_timeStamp{false};
    // The output and the log file: each write goes out whole, also with several writers.
    mutable std::mutex m_outputMutex;
    std::FILE* m_logFile = nullptr;
};
