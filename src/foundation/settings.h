#pragma once
// The settings store: text files of [sections] holding name = value lines, parsed into a
// tree of files, sections and typed values (int, double or string), looked up by
// (file, section, name). A file is keyed by its path exactly as it was passed to load.
//
// File syntax: ';' starts a comment; a name is trimmed of trailing spaces and tabs, a value
// of trailing spaces; a value in double or single quotes is a string. An unquoted value of
// digits only is an int (an empty value is 0), digits with exactly one '.' a double,
// anything else a string. Every value line needs a line break or ';' after it.

#include "foundation/settinglist.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class settings {
public:
    settings() = default;

    // Parses one file into the tree. False only when the file cannot be read; syntax errors
    // are logged, end the parse, and keep what was stored before them. A store that keeps its
    // first reads takes a file it holds as read: true, without reading it again.
    bool load(const char* path);
    // From now on load reads each file once. The server's games each ask for the same data
    // files, several of them more than once while loading.
    void keep_first_reads() { m_keepFirstReads = true; }
    // The same parse over bytes already in memory, stored under the key path.
    bool load_from_memory(const char* path, const char* bytes, std::size_t size);
    // Writes the sections of the file loaded under the key file to path, in the syntax load
    // reads, so that loading the written file gives the same values: strings are quoted (a
    // string "5" stays a string), doubles are written exactly, negative numbers as the signed
    // text the number getters take. A store without any file writes a comment line only.
    // The file is replaced whole or not at all: false (logged) when the key is not loaded, a
    // name or value cannot be written in the syntax, or the file cannot be written.
    bool save(const char* path, const char* file) const;

    // Each getter yields nothing for a missing file, section or name, or a value of
    // another kind. A double accepts an int value.
    std::optional<std::int32_t> get_int(const char* file, const char* section, const char* name) const;
    std::optional<double> get_double(const char* file, const char* section, const char* name) const;
    std::optional<std::string> get_string(const char* file, const char* section, const char* name) const;

    // Whether a file was loaded (or set) under the key file.
    bool has_file(const char* file) const;
    // Names in file order; empty for a missing file or section.
    std::vector<std::string> section_names(const char* file) const;
    std::vector<std::string> value_names(const char* file, const char* section) const;

    // Stores a value of kind ST_STRING (value points at the text), ST_INT (at an int32_t)
    // or ST_DOUBLE (at a double), making the file and section when missing. A name that
    // exists with another kind keeps its value and the call fails.
    bool set_setting(const char* file, const char* section, const char* name, const void* value,
                     std::uint32_t kind);
    bool set_int(const char* file, const char* section, const char* name, std::int32_t value);
    bool set_double(const char* file, const char* section, const char* name, double value);
    bool set_string(const char* file, const char* section, const char* name, const char* value);

    void clear();

private:
    const settingnode* find_value(const char* file, const char* section, const char* name) const;

    settinglist m_files;
    bool m_keepFirstReads = false;
};
