#pragma once
// Time-stamped log files. Each entry is "HH:MM:SS  " followed by the formatted message as
// given: messages carry their own line breaks. The line breaks a message starts with come
// before its stamp, so every stamp starts a line of text.

#include <cstdarg>
#include <cstdio>
#include <mutex>

class logger {
public:
    // A silent logger (the client's) accepts every call, reports success and writes nothing.
    explicit logger(bool silent = false);
    logger(const char* path, bool silent = false);
    virtual ~logger();
    logger(const logger&) = delete;
    logger& operator=(const logger&) = delete;

    // Closes any open file, then opens path for writing, truncating it.
    bool open(const char* path);
    // Echoes every entry to standard output as well.
    bool open_console();
    void close();
    // Messages longer than 1023 characters are cut to their first 1023.
    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same for a writer that takes its own arguments.
    void vwrite(const char* format, std::va_list args) __attribute__((format(printf, 2, 0)));

    bool is_open() const;

private:
    const bool m_silent;
    std::FILE* m_file = nullptr;
    bool m_consoleOpen = false;
    // Several threads write one log, and the server reopens its logs while others write.
    mutable std::mutex m_mutex;
};
