#pragma once
// Listing the entries of a folder by a name pattern, as the mission pickers need it.

#include <string>
#include <vector>

namespace platform {

// The names of the entries of folder (resolved as resolve_path does) that match pattern, a
// shell wildcard such as "*.crp" whose letters match either case; "." and ".." are left
// out, folders that match are listed like files. Sorted by their bytes; empty when the
// folder cannot be read.
std::vector<std::string> list_directory(const std::string& folder, const std::string& pattern);

} // namespace platform
