#pragma once
// The game's data as the programs find it: the settings files kept with the sources, copied
// into a temporary root folder once per test program, and the generator's pictures and
// sounds written beside them as tests ask for them. A test that reads the data by the
// programs' relative paths works inside the root as the working directory.

#include "foundation/settings.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// Copies the settings files kept with the sources into root.
void copy_settings(const std::filesystem::path& root);
// The root, holding the settings files.
const std::filesystem::path& gamedata_root();
// Writes the generated files whose paths begin with one of the prefixes (every file for an
// empty list) into the root, each once per program; false when one could not be written.
bool generate(std::initializer_list<const char*> prefixes = {});

class in_gamedata_root {
public:
    in_gamedata_root();
    ~in_gamedata_root();
    in_gamedata_root(const in_gamedata_root&) = delete;
    in_gamedata_root& operator=(const in_gamedata_root&) = delete;

private:
    std::filesystem::path m_previous;
};

// Every settings file kept with the sources, relative to the root.
std::vector<std::string> settings_files();

// One settings file loaded into a store of its own, read by the names the programs use.
class datafile_store {
public:
    explicit datafile_store(std::string file);

    const std::string& file() const { return m_file; }
    bool has(const std::string& section, const std::string& key) const;
    // The value as the programs read it; a missing value or one of another kind fails the test.
    int number(const std::string& section, const std::string& key) const;
    double real(const std::string& section, const std::string& key) const;
    std::string text(const std::string& section, const std::string& key) const;
    // The values of keys "0", "1", ... up to the first missing one, as text (numbers printed).
    std::vector<std::string> list(const std::string& section) const;
    std::vector<std::string> sections() const { return m_store.section_names(m_file.c_str()); }
    std::vector<std::string> keys(const std::string& section) const {
        return m_store.value_names(m_file.c_str(), section.c_str());
    }
    const settings& store() const { return m_store; }

private:
    std::string m_file;
    settings m_store;
};
