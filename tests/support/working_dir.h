#pragma once
// Runs a test inside a fresh temporary folder, as the programs run in the repository root:
// relative paths such as "server/mainlog.txt" then land in the test's own folder.

#include "support/temp_dir.h"

#include <filesystem>

class scoped_working_dir {
public:
    scoped_working_dir() : m_previous(std::filesystem::current_path()) { std::filesystem::current_path(m_dir.path()); }
    ~scoped_working_dir() { std::filesystem::current_path(m_previous); }
    scoped_working_dir(const scoped_working_dir&) = delete;
    scoped_working_dir& operator=(const scoped_working_dir&) = delete;

    const temp_dir& dir() const { return m_dir; }

private:
    temp_dir m_dir;
    std::filesystem::path m_previous;
};
