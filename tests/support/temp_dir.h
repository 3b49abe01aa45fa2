#pragma once
// A fresh folder per test, removed with everything in it when the test ends.

#include <filesystem>
#include <string>

class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The full path of name inside the folder, as a string for the engine's char* interfaces.
    std::string file(const std::string& name) const;
    // Writes content (bytes as given) to name, making folders on the way; returns the full path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path m_path;
};

// The whole content of a file, or an empty string when it cannot be read.
std::string read_text(const std::string& path);
