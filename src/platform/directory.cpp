/*
 * Reads a folder through opendir and readdir, keeps the names that fnmatch accepts and returns
 * them sorted. An empty folder name means the current one.
 */
#include "platform/directory.h"

#include "platform/files.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <memory>

namespace platform {

std::vector<std::string> list_directory(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    const std::string resolved = resolve_path(folder.empty() ? std::string(".") : folder);
    // closedir runs on every way out, and is not called when opendir returned null.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(resolved.c_str()), closedir);
    if (!listing)
        return names;
    while (const dirent* entry = readdir(listing.get())) {
        // Copied at once, as the next readdir may overwrite the entry.
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            names.push_back(name);
    }
    // The system gives no order; a sorted list reads the same on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace platform
