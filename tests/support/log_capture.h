#pragma once
// Sends one of the engine's logs (the main log unless told otherwise) to a temporary file for
// the life of the object, so a test can check which lines a failure wrote. The previous log
// is put back afterwards.

#include "support/temp_dir.h"

#include <string>

class logger;

class log_capture {
public:
    enum class which { main, net };

    explicit log_capture(which log = which::main);
    ~log_capture();
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    // Everything written so far, time stamps included.
    std::string text() const;
    bool contains(const std::string& fragment) const;
    // How many times fragment occurs in the log.
    int count(const std::string& fragment) const;

private:
    logger*& slot() const;

    which m_which;
    temp_dir m_dir;
    logger* m_log;
    logger* m_previous;
};
