#pragma once
// Sends the engine's main log to a temporary file for the life of the object, so a test can
// check which lines a failure wrote. The previous main log is put back afterwards.

#include "support/temp_dir.h"

#include <string>

class logger;

class log_capture {
public:
    log_capture();
    ~log_capture();
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    // Everything written so far, time stamps included.
    std::string text() const;
    bool contains(const std::string& fragment) const;
    // How many times fragment occurs in the log.
    int count(const std::string& fragment) const;

private:
    temp_dir m_dir;
    logger* m_log;
    logger* m_previous;
};
