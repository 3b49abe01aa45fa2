/*
 * Gives the tests one shared data root: the first use builds a temporary folder and copies the
 * settings into it, and generate() then adds planned files on request, noting each path so that
 * later calls pass over it. Tests with relative paths hold an in_gamedata_root, which switches the
 * working directory for its lifetime. datafile_store does so just while loading, then answers from
 * memory. Its readers report a missing value as a test failure and return a plain default, so the
 * test runs on.
 */
#include "gamedata_root.h"

#include "datagen/gamedata.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace {

const std::vector<std::string> settings_folders = {"settings", "client/settings", "server/settings", "morvik/settings"};

struct root_folder {
    temp_dir dir;
    std::set<std::string> written;

    root_folder() { copy_settings(dir.path()); }
};

// Built at the first call and kept until the program ends, so every test shares the same files and
// the same record of written paths.
root_folder& root() {
    static root_folder folder;
    return folder;
}

bool wanted(const std::string& path, std::initializer_list<const char*> prefixes) {
    return prefixes.size() == 0 ||
           std::ranges::any_of(prefixes, [&path](const char* prefix) { return path.starts_with(prefix); });
}

} // namespace

void copy_settings(const std::filesystem::path& root) {
    for (const std::string& folder : settings_folders) {
        std::filesystem::create_directories(root / folder);
        // The folder is created first because the recursive copy does not make missing parents
        // such as client. Without an overwrite option, a file already in place makes the copy
        // throw, so root should hold no settings yet.
        std::filesystem::copy(std::filesystem::path(DROSK_SOURCE_DIR) / folder, root / folder,
                              std::filesystem::copy_options::recursive);
    }
}

const std::filesystem::path& gamedata_root() { return root().dir.path(); }

bool generate(std::initializer_list<const char*> prefixes) {
    bool complete = true;
    for (const datagen::datafile& file : datagen::plan_game_data()) {
        if (!wanted(file.path, prefixes) || root().written.contains(file.path))
            continue;
        const bool ok = file.write((gamedata_root() / file.path).string());
        EXPECT_TRUE(ok) << "the generator could not write " << file.path;
        complete = complete && ok;
        // Entered whether or not the write succeeded, so each path is tried once per program.
        root().written.insert(file.path);
    }
    return complete;
}

// The old directory is saved before the switch. The working directory belongs to the whole
// process, so nested guards must end in reverse order.
in_gamedata_root::in_gamedata_root() : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(gamedata_root());
}

in_gamedata_root::~in_gamedata_root() { std::filesystem::current_path(m_previous); }

std::vector<std::string> settings_files() {
    std::vector<std::string> files;
    for (const std::string& folder : settings_folders)
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(DROSK_SOURCE_DIR) / folder))
            if (entry.path().extension() == ".ini")
                files.push_back(std::filesystem::relative(entry.path(), DROSK_SOURCE_DIR).generic_string());
    // Directory iteration has no fixed order; sorting makes the result repeatable.
    std::ranges::sort(files);
    return files;
}

datafile_store::datafile_store(std::string file) : m_file(std::move(file)) {
    in_gamedata_root here;
    EXPECT_TRUE(m_store.load(m_file.c_str())) << m_file;
}

bool datafile_store::has(const std::string& section, const std::string& key) const {
    // Looks at names alone, so a value of any kind counts.
    return std::ranges::count(keys(section), key) > 0;
}

int datafile_store::number(const std::string& section, const std::string& key) const {
    std::optional<std::int32_t> value = m_store.get_int(m_file.c_str(), section.c_str(), key.c_str());
    EXPECT_TRUE(value.has_value()) << m_file << " [" << section << "] " << key << " is no whole number";
    return value.value_or(0);
}

double datafile_store::real(const std::string& section, const std::string& key) const {
    std::optional<double> value = m_store.get_double(m_file.c_str(), section.c_str(), key.c_str());
    EXPECT_TRUE(value.has_value()) << m_file << " [" << section << "] " << key << " is no number";
    return value.value_or(0.0);
}

std::string datafile_store::text(const std::string& section, const std::string& key) const {
    std::optional<std::string> value = m_store.get_string(m_file.c_str(), section.c_str(), key.c_str());
    EXPECT_TRUE(value.has_value()) << m_file << " [" << section << "] " << key << " is no text";
    return value.value_or("");
}

std::vector<std::string> datafile_store::list(const std::string& section) const {
    std::vector<std::string> values;
    for (int i = 0;; ++i) {
        const std::string key = std::to_string(i);
        // Whole numbers are tried before reals so that 5 is listed as "5", not "5.000000". Keys 0,
        // 1 and 3 give two values, since the gap at 2 ends the list.
        if (std::optional<std::string> name = m_store.get_string(m_file.c_str(), section.c_str(), key.c_str()))
            values.push_back(*name);
        else if (std::optional<std::int32_t> value = m_store.get_int(m_file.c_str(), section.c_str(), key.c_str()))
            values.push_back(std::to_string(*value));
        else if (std::optional<double> real = m_store.get_double(m_file.c_str(), section.c_str(), key.c_str()))
            values.push_back(std::to_string(*real));
        else
            break;
    }
    return values;
}
