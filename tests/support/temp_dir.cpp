/*
 * Makes a uniquely named folder under the system's temporary directory and reads and writes whole
 * files as raw bytes.
 */
#include "support/temp_dir.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

temp_dir::temp_dir() {
    static std::atomic<int> counter{0};
    m_path = fs::temp_directory_path() /
             ("drosk-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left a folder of this name behind.
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

temp_dir::~temp_dir() {
    std::error_code ignored;
    // The error_code form reports a failed removal instead of throwing out of the destructor.
    fs::remove_all(m_path, ignored);
}

std::string temp_dir::file(const std::string& name) const { return (m_path / name).string(); }

std::string temp_dir::write(const std::string& name, const std::string& content) const {
    fs::path target = m_path / name;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out << content;
    return target.string();
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
