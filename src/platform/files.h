#pragma once
// File access for data written on a case-insensitive file system with '\' separators.

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The path as it exists here: '\' becomes '/', and every component that does not exist as
// spelled is matched case-insensitively against its folder. Components that match nothing
// are kept as given, so the result also names files about to be created.
std::string resolve_path(const std::string& path);

// fopen on the resolved path.
std::FILE* open_file(const std::string& path, const char* mode);

bool file_exists(const std::string& path);

// Every byte of the file; false when it cannot be opened or read to its end.
bool read_whole_file(const std::string& path, std::vector<unsigned char>& out);

} // namespace platform
