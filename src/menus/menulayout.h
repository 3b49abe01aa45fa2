#pragma once
// Reading the menu layout files through the settings store: each required value that is
// missing is reported with the caller's log line.

#include <optional>
#include <string>

// The file that names each screen class's layout: the server keeps its own copy.
const char* menuscreens_file();

// The value, or nothing after writing failure to the log. A value of another kind counts as
// missing.
std::optional<int> require_int(const char* file, const char* section, const char* key, const char* failure);
std::optional<std::string> require_string(const char* file, const char* section, const char* key,
                                          const char* failure);
// The value, or nothing without a log line.
std::optional<int> optional_int(const char* file, const char* section, const char* key);
// Loads the file into the store (it stays loaded); false when it cannot be read.
bool load_settings_file(const char* file);
