/*
 * Finds the file that a loosely spelled path means, then opens, tests or reads it. The other
 * public calls go through resolve_path, which walks the path one component at a time and lets
 * match_entry pick the real spelling in the folder found so far. Nothing is cached, so each call
 * looks at the disk again.
 */
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool same_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The entry of folder whose name matches name without regard to case, or name itself.
std::string match_entry(const fs::path& folder, const std::string& name) {
    std::error_code error;
    if (fs::exists(folder / name, error))
        return name;
    // An empty folder means the current directory, which the iterator needs spelled as a dot. An
    // error ends the scan and the name stays as given.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (same_ignoring_case(entry, name))
            return entry;
    }
    return name;
}

} // namespace

std::string resolve_path(const std::string& path) {
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::error_code error;
    if (slashed.empty() || fs::exists(slashed, error))
        return slashed;

    fs::path resolved;
    bool matching = true;
    for (const fs::path& part : fs::path(slashed)) {
        std::string name = part.string();
        if (matching && !name.empty() && name != "/" && name != "." && name != "..") {
            name = match_entry(resolved, name);
            // Below a component that does not exist nothing can match, so the rest is added as
            // spelled: with only Data on disk, data\New\a.txt becomes Data/New/a.txt.
            matching = fs::exists(resolved / name, error);
        }
        resolved /= name;
    }
    return resolved.string();
}

std::FILE* open_file(const std::string& path, const char* mode) {
    return std::fopen(resolve_path(path).c_str(), mode);
}

bool file_exists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(resolve_path(path), error);
}

bool read_whole_file(const std::string& path, std::vector<unsigned char>& out) {
    out.clear();
    std::FILE* file = open_file(path, "rb");
    if (file == nullptr)
        return false;
    unsigned char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        out.insert(out.end(), block, block + got);
    // fread gives 0 both at the end and on an error, so only ferror tells them apart.
    const bool complete = std::ferror(file) == 0;
    std::fclose(file);
    return complete;
}

} // namespace platform
