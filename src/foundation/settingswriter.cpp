// settings::save: the writer of the files settings::load reads.

#include "foundation/globallock.h"
#include "foundation/log.h"
#include "foundation/settingnode.h"
#include "foundation/settings.h"
#include "platform/files.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0' || c == '\n'; }

// A section name ends at the first ']', ';' or line break.
bool writable_section(std::string_view name) { return name.find_first_of("];\n") == std::string_view::npos; }

// A value name ends at '=', loses trailing blanks, and one starting with a blank or '[' would
// be read as something else.
bool writable_name(std::string_view name) {
    if (name.find_first_of("=;\n") != std::string_view::npos)
        return false;
    return name.empty() || (!is_blank(name.front()) && name.front() != '[' && name.back() != ' ' && name.back() != '\t');
}

// Quotes keep a string's blanks and its kind, but not a ';' or a line break.
bool append_string(std::string& out, std::string_view text) {
    if (text.find_first_of(";\n") != std::string_view::npos)
        return false;
    out.append("\"").append(text).append("\"");
    return true;
}

// The shortest digits that read back as the same double, always with a point so that the
// value stays a double; the syntax has no exponents, infinities or NaNs.
bool append_double(std::string& out, double value) {
    if (!std::isfinite(value))
        return false;
    char digits[400];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return false;
    const std::string_view text(digits, static_cast<std::size_t>(written.ptr - digits));
    out.append(text);
    if (text.find('.') == std::string_view::npos)
        out.append(".0");
    return true;
}

bool append_value(std::string& out, const settingnode& node) {
    switch (node.kind()) {
    case ST_STRING:
        return append_string(out, static_cast<const stringsettingnode&>(node).value());
    case ST_INT:
        out.append(std::to_string(static_cast<const intsettingnode&>(node).value()));
        return true;
    case ST_DOUBLE:
        return append_double(out, static_cast<const doublesettingnode&>(node).value());
    default:
        return false;
    }
}

// The file's text; false, with a log line, at the first name or value the syntax cannot hold.
bool format_file(const settinglistnode& file, std::string& out) {
    for (settingnode* section = file.children().first(); section != nullptr; section = section->next()) {
        const settinglistnode* values = as_list(section);
        if (values == nullptr || !writable_section(section->name())) {
            write_log("settings::save - Error: section [%s] cannot be written.\n", section->name().c_str());
            return false;
        }
        out.append("[").append(section->name()).append("]\n");
        for (const settingnode* value = values->children().first(); value != nullptr; value = value->next()) {
            out.append(value->name()).append("=");
            if (!writable_name(value->name()) || !append_value(out, *value)) {
                write_log("settings::save - Error: value '%s' in section [%s] cannot be written.\n",
                          value->name().c_str(), section->name().c_str());
                return false;
            }
            out.append("\n");
        }
        out.append("\n");
    }
    return true;
}

// Through a temporary file renamed over the old one, so a failed write leaves the old file.
bool replace_file(const char* path, const std::string& text) {
    const std::string target = platform::resolve_path(path);
    const std::string temporary = target + ".tmp";
    std::FILE* out = platform::open_file(temporary, "wb");
    if (out == nullptr) {
        write_log("settings::save - Error: cannot open '%s' for writing.\n", temporary.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        write_log("settings::save - Error: failed to write '%s'.\n", path);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

bool settings::save(const char* path, const char* file) const {
    if (path == nullptr || file == nullptr)
        return false;
    std::string text;
    {
        // The tree is walked whole under the lock; the file is written after it.
        global_lock_guard guard;
        const settinglistnode* file_node = as_list(m_files.find(file));
        if (m_files.first() == nullptr) {
            text = "; nothing has been set\n";
        } else if (file_node == nullptr) {
            write_log("settings::save - Error: no file '%s' has been loaded.\n", file);
            return false;
        } else if (!format_file(*file_node, text)) {
            return false;
        }
    }
    return replace_file(path, text);
}
