/*
 * Turns sectioned text into a tree of nodes and answers typed lookups and updates on it. A load
 * passes its bytes to load_from_memory, which folds line ends, finds or makes the file's node and
 * runs a fileparser that stores values one by one. Loads, getters and setters meet in m_files
 * under the global lock; a parse takes that lock anew for each section and value, so another
 * thread can see a file half loaded. A value's kind is settled when it is first stored, and later
 * loads and sets must fit it or are refused.
 */
#include "foundation/settings.h"

#include "foundation/globallock.h"
#include "foundation/log.h"
#include "foundation/settingnode.h"
#include "platform/files.h"

#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The list node of that name in list, made when missing; existed tells which. Both steps
// run under one hold of the lock so two loaders never make the same file or section twice.
settinglistnode* find_or_add_list(settinglist& list, std::string_view name, bool& existed) {
    // set_setting calls this with the lock already held, so the lock has to be one that its owner
    // can take again.
    global_lock_guard guard;
    // as_list gives null for a node that is not a list, so such a node counts as missing here.
    settinglistnode* found = as_list(list.find(name));
    existed = found != nullptr;
    return existed ? found : list.add_list(name, nullptr);
}

// Takes no lock itself: the caller holds it for the whole walk. The names are copied, so the
// result stays valid after the lock is released. A null list gives the same empty result as a list
// without nodes.
std::vector<std::string> names_of(const settinglistnode* list) {
    std::vector<std::string> names;
    if (list == nullptr)
        return names;
    for (const settingnode* node = list->children().first(); node != nullptr; node = node->next())
        names.push_back(node->name());
    return names;
}

// Appends to bytes as it goes, so after a read error bytes may hold part of the file; the caller
// must go by the result.
bool read_file(const char* path, std::string& bytes) {
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return false;
    // Read to the end rather than trusting a seek: a folder or a special file can report
    // any size at all.
    char chunk[16384];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. It has to
    // be asked before fclose, which ends the life of file.
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// Files written on Windows end their lines in CR LF, which its text mode reads as LF; they
// must parse the same here.
std::string without_crlf(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR, or
        // one at the very end, is kept.
        if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n')
            text += bytes[i];
    }
    return text;
}

// These are skipped between entries only. Inside a name or a value the narrower sets given to
// trim_end apply.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0' || c == '\n'; }

// The result is a view into text, so it lives no longer than the characters behind it. Text made
// of blanks alone gives an empty view.
std::string_view trim_end(std::string_view text, std::string_view blanks) {
    std::size_t last = text.find_last_not_of(blanks);
    return last == npos ? std::string_view() : text.substr(0, last + 1);
}

// Decides by characters alone: 12 is an int, 1.5 and a bare "." are doubles, while 1.2.3, 1e5 and
// -3 are strings. Empty unquoted text has no dots and so is an int. Quotes win over the content,
// so a quoted 12 stays a string.
std::uint32_t classify(std::string_view text, bool quoted) {
    if (quoted)
        return ST_STRING;
    std::size_t dots = 0;
    for (char c : text) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return ST_STRING;
    }
    if (dots == 0)
        return ST_INT;
    return dots == 1 ? ST_DOUBLE : ST_STRING;
}

// Parses one file's text into its file node, line by line.
class fileparser {
public:
    // The path, the text and the file node are borrowed, not copied, and must outlive the parser.
    fileparser(const char* path, std::string_view text, settinglistnode& file)
        : m_path(path), m_text(text), m_file(file) {}

    void run();

private:
    void skip_line();
    // Each returns false when the error it met ends the parse.
    bool read_section();
    bool read_value();
    void store(const std::string& name, std::string_view text, bool quoted);
    bool replace(settingnode& existing, const std::string& name, std::string_view text, std::uint32_t kind);
    std::int32_t to_int(std::string_view digits, const std::string& name);
    const char* section_name() const { return m_section != nullptr ? m_section->name().c_str() : ""; }

    const char* m_path;
    std::string_view m_text;
    // The next character to read. The readers move it up to a line break but not past it, which is
    // what keeps m_line right.
    std::size_t m_pos = 0;
    // Counted from 1 and raised only in run, when it passes a line break.
    int m_line = 1;
    settinglistnode& m_file;
    // Null until the first section header has been read; values met before that are logged and
    // dropped.
    settinglistnode* m_section = nullptr;
    // What this read has given so far. Only a second mention in the same file is worth a
    // warning: a file read again replaces what its last read gave, which is no news.
    std::unordered_set<const settingnode*> m_given;
};

// Each turn moves m_pos forward, so the loop ends. A reader that gives up on one line leaves m_pos
// on its line break or at the end of the text, and the parse goes on from there; one that returns
// false ends the whole parse, with the values stored so far kept.
void fileparser::run() {
    while (m_pos < m_text.size()) {
        char c = m_text[m_pos];
        if (is_blank(c)) {
            if (c == '\n')
                ++m_line;
            ++m_pos;
        } else if (c == ';') {
            skip_line();
        } else if (!(c == '[' ? read_section() : read_value())) {
            return;
        }
    }
}

// To the line break (counted when the main loop passes it) or the end.
void fileparser::skip_line() {
    m_pos = m_text.find('\n', m_pos);
    if (m_pos == npos)
        m_pos = m_text.size();
}

bool fileparser::read_section() {
    // The search includes the line break, so a missing ']' cannot swallow the next line. The
    // end-of-file error comes up only when none of the three characters follows.
    std::size_t end = m_text.find_first_of("];\n", m_pos + 1);
    if (end == npos) {
        write_log("settings::load - (%s) Syntax error: End of file reached while reading section name.  Missing ']'?\n",
                  m_path);
        return false;
    }
    if (m_text[end] == ';') {
        write_log("settings::load - (%s) Syntax error: Unexpected ';' found in section name on line %i\n", m_path,
                  m_line);
        m_pos = end;
        skip_line();
        return true;
    }
    if (m_text[end] == '\n') {
        write_log("settings::load - (%s) Syntax error: Unexpected newline in section name on line %i\n", m_path,
                  m_line);
        m_pos = end;
        return true;
    }
    // The name is taken as written, blanks included: "[ a ]" names the section " a ".
    std::string name(m_text.substr(m_pos + 1, end - m_pos - 1));
    bool existed;  // as far as this read goes: see m_given
    m_section = find_or_add_list(m_file.children(), name, existed);
    if (!m_given.insert(m_section).second)
        write_log("settings::load - (%s) Warning: section [%s] already loaded, or is fragmented.\n", m_path,
                  name.c_str());
    // Reading resumes right after the ']', so a value may follow on the same line.
    m_pos = end + 1;
    return true;
}

// For "speed = 12 ; fast" and a line break, stop is at the '=', the name becomes "speed", start is
// at the '1' and end at the ';'. The text "12 " is trimmed to "12" and stored as an int, and run
// then skips the comment.
bool fileparser::read_value() {
    std::size_t stop = m_text.find_first_of("=;\n", m_pos);
    if (stop == npos) {
        write_log("settings::load - (%s) Syntax error: End of file reached while reading setting name in section "
                  "[%s].\n",
                  m_path, section_name());
        return false;
    }
    if (m_text[stop] == ';') {
        write_log("settings::load - (%s) Syntax error: Unexpected ';' found in setting name in section [%s], on line "
                  "%i\n",
                  m_path, section_name(), m_line);
        m_pos = stop;
        skip_line();
        return true;
    }
    if (m_text[stop] == '\n') {
        write_log("settings::load - (%s) Syntax error: Unexpected newline in setting name in section [%s], on line "
                  "%i\n",
                  m_path, section_name(), m_line);
        m_pos = stop;
        return true;
    }

    // Blanks before the name were already passed by run, so only the end needs trimming.
    std::string name(trim_end(m_text.substr(m_pos, stop - m_pos), " \t"));
    // With nothing after the '=', start lands on the line break itself and end equals start, so
    // the text is empty and is stored as the int 0. A last line "a = 1" that the text ends without
    // a line break or ';' leaves end at npos, and the value is not stored.
    std::size_t start = m_text.find_first_not_of(" \t", stop + 1);
    std::size_t end = start == npos ? npos : m_text.find_first_of(";\n", start);
    if (end == npos) {
        write_log("settings::load - (%s) Syntax error: End of file reached while reading data string for value %s in "
                  "section [%s].\n",
                  m_path, name.c_str(), section_name());
        return false;
    }
    // Parsing goes on from the ';' or line break, so a ';' there starts a comment.
    m_pos = end;
    // Only spaces go. A tab after 12 stays in the text and makes it a string.
    std::string_view text = trim_end(m_text.substr(start, end - start), " ");

    // Comes after m_pos has moved, so the ignored value is passed over and the parse continues.
    if (m_section == nullptr) {
        write_log("settings::load - (%s) Syntax error: Value '%s' on line %i is not in a section, ignored.\n", m_path,
                  name.c_str(), m_line);
        return true;
    }
    // end was found without regard to quotes, so a ';' inside them cuts the text short: "a;b"
    // leaves "a with no closing quote, and the parse ends. The closing quote must match the
    // opening one; quotes in between are ordinary characters, as there are no escapes.
    bool quoted = !text.empty() && (text.front() == '"' || text.front() == '\'');
    if (quoted) {
        // A lone quote opens a string that nothing closes.
        if (text.size() < 2 || text.back() != text.front()) {
            write_log(text.front() == '"'
                          ? "settings::load - (%s) Syntax error: Quoted (\") string expected, but no ending quote "
                            "found, or extra data after string for data value %s in section [%s]\n"
                          : "settings::load - (%s) Syntax error: Quoted (') string expected, but no ending quote "
                            "found, or extra data after string for data value %s in section [%s]\n",
                      m_path, name.c_str(), section_name());
            return false;
        }
        // Trailing spaces were trimmed before the quotes come off, so blanks inside the quotes
        // survive.
        text = text.substr(1, text.size() - 2);
    }
    store(name, text, quoted);
    return true;
}

void fileparser::store(const std::string& name, std::string_view text, bool quoted) {
    // Find and add or replace as one step: another loader may share this section.
    global_lock_guard guard;
    settinglist& values = m_section->children();
    std::uint32_t kind = classify(text, quoted);
    settingnode* existing = values.find(name);
    if (existing == nullptr) {
        if (kind == ST_INT)
            m_given.insert(values.add_int(name, to_int(text, name)));
        else if (kind == ST_DOUBLE)
            m_given.insert(values.add_double(name, std::strtod(std::string(text).c_str(), nullptr)));
        else
            m_given.insert(values.add_string(name, text));
        return;
    }
    if (!m_given.insert(existing).second)
        write_log("settings::load - (%s) Warning: Overwriting value for '%s' in section [%s].\n", m_path, name.c_str(),
                  section_name());
    // A refused value leaves the old one in place, and the parse goes on with the next entry.
    if (!replace(*existing, name, text, kind))
        write_log("settings::load - (%s) Error: Cannot alter setting '%s' in section [%s] due to incompatible data "
                  "types.\n",
                  m_path, name.c_str(), section_name());
}

// An int takes only an int, a double an int or a double, a string any text.
bool fileparser::replace(settingnode& existing, const std::string& name, std::string_view text, std::uint32_t kind) {
    // Only the value changes; the node keeps its kind and its place in the list. A 5 read over the
    // double 1.5 gives 5.0, a 1.5 read over the int 5 is refused, and either one read over a
    // string is kept as its text.
    switch (existing.kind()) {
    case ST_INT:
        if (kind != ST_INT)
            return false;
        static_cast<intsettingnode&>(existing).set_value(to_int(text, name));
        return true;
    case ST_DOUBLE:
        if (kind != ST_INT && kind != ST_DOUBLE)
            return false;
        static_cast<doublesettingnode&>(existing).set_value(std::strtod(std::string(text).c_str(), nullptr));
        return true;
    case ST_STRING:
        static_cast<stringsettingnode&>(existing).set_value(text);
        return true;
    default:
        return false;
    }
}

// digits holds only 0-9 (or nothing, which is 0); too many of them saturate.
std::int32_t fileparser::to_int(std::string_view digits, const std::string& name) {
    constexpr long long largest = std::numeric_limits<std::int32_t>::max();
    std::string text(digits);
    // strtoll itself stops at the largest long long, so even a run of 30 digits compares as too
    // large instead of wrapping. 3000000000 is stored as 2147483647, with a warning.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value <= largest)
        return static_cast<std::int32_t>(value);
    write_log("settings::load - (%s) Warning: Value %s for '%s' in section [%s] is too large, using %i.\n", m_path,
              text.c_str(), name.c_str(), section_name(), static_cast<int>(largest));
    return static_cast<std::int32_t>(largest);
}

// value points at the text, the int32_t or the double that kind names.
void add_value(settinglist& values, const char* name, const void* value, std::uint32_t kind) {
    // The void pointer carries no type, so kind must tell the truth about it. set_setting lets
    // through only the three value kinds, which is why the last branch can take the value for a
    // double.
    if (kind == ST_STRING)
        values.add_string(name, static_cast<const char*>(value));
    else if (kind == ST_INT)
        values.add_int(name, *static_cast<const std::int32_t*>(value));
    else
        values.add_double(name, *static_cast<const double*>(value));
}

// Goes by the node's own kind. The caller has already checked that it equals the kind value was
// passed with; otherwise the pointer would be read as the wrong type.
void assign_value(settingnode& node, const void* value) {
    if (node.kind() == ST_STRING)
        static_cast<stringsettingnode&>(node).set_value(static_cast<const char*>(value));
    else if (node.kind() == ST_INT)
        static_cast<intsettingnode&>(node).set_value(*static_cast<const std::int32_t*>(value));
    else if (node.kind() == ST_DOUBLE)
        static_cast<doublesettingnode&>(node).set_value(*static_cast<const double*>(value));
}

} // namespace

bool settings::load(const char* path) {
    // has_file is also true for a file made by set_setting or load_from_memory, so with first
    // reads kept such a key is not read from disk either. A null path is not held and falls
    // through to the failure below.
    if (m_keepFirstReads && has_file(path))
        return true;
    std::string bytes;
    if (path == nullptr || !read_file(path, bytes)) {
        write_log("settings::load - failed to open file '%s'\n", path != nullptr ? path : "");
        return false;
    }
    return load_from_memory(path, bytes.data(), bytes.size());
}

bool settings::load_from_memory(const char* path, const char* bytes, std::size_t size) {
    // Null bytes with size 0 are accepted and give a file without sections.
    if (path == nullptr || (bytes == nullptr && size != 0))
        return false;
    std::string text = without_crlf(std::string_view(bytes, size));
    bool existed;
    // An existing file node is reused and not emptied: the new text is merged in, and values it
    // does not mention keep what they had.
    settinglistnode* file = find_or_add_list(m_files, path, existed);
    if (existed)
        write_log("settings::load - Warning: file \"%s\" has been loaded before.  Continuing to load...\n", path);
    // The parser keeps a view of text, which therefore has to stay alive until run returns. Syntax
    // errors do not change the result.
    fileparser(path, text, *file).run();
    return true;
}

namespace {

// The file syntax has no signed numbers: "-300" is stored as a string. A number reader still
// takes such a value when it is a sign followed by what would have been an int or a double.
std::optional<std::string_view> unsigned_part(std::string_view text) {
    // At least one character must follow the sign: the empty rest of a lone "-" would classify as
    // an int and read as 0.
    if (text.size() < 2 || (text[0] != '-' && text[0] != '+'))
        return std::nullopt;
    return text.substr(1);
}

// Quotes are gone once a value is stored, so a quoted "-5" is taken just like a bare -5. A quoted
// "5" has no sign and gives nothing, and "-1.5" is refused because its rest is a double.
std::optional<std::int32_t> signed_int(std::string_view text) {
    std::optional<std::string_view> digits = unsigned_part(text);
    if (!digits || classify(*digits, false) != ST_INT)
        return std::nullopt;
    // The cap is 2147483648, one more than the largest int32_t, so that "-2147483648" comes out
    // exact. "+2147483648" is then brought down to 2147483647 by the clamp.
    std::int64_t magnitude = std::min<std::int64_t>(std::strtoll(std::string(*digits).c_str(), nullptr, 10),
                                                    std::int64_t{1} << 31);
    std::int64_t value = text[0] == '-' ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::optional<double> signed_double(std::string_view text) {
    std::optional<std::string_view> number = unsigned_part(text);
    // Takes both number kinds, so "-3" gives -3.0 and "-.5" gives -0.5.
    if (!number || classify(*number, false) == ST_STRING)
        return std::nullopt;
    double magnitude = std::atof(std::string(*number).c_str());
    return text[0] == '-' ? -magnitude : magnitude;
}

} // namespace

// Takes no lock: the caller holds it until it has finished with the returned node. The node can be
// of another kind than the one wanted, so each getter checks kind before it casts.
const settingnode* settings::find_value(const char* file, const char* section, const char* name) const {
    if (file == nullptr || section == nullptr || name == nullptr)
        return nullptr;
    const settinglistnode* file_node = as_list(m_files.find(file));
    const settinglistnode* section_node = file_node != nullptr ? as_list(file_node->children().find(section)) : nullptr;
    return section_node != nullptr ? section_node->children().find(name) : nullptr;
}

// Each lookup holds the lock while it walks and copies, so a value being replaced on
// another thread is read whole.
std::optional<std::int32_t> settings::get_int(const char* file, const char* section, const char* name) const {
    global_lock_guard guard;
    const settingnode* node = find_value(file, section, name);
    // A double is not rounded to an int; it ends in the empty result.
    if (node != nullptr && node->kind() == ST_INT)
        return static_cast<const intsettingnode*>(node)->value();
    if (node != nullptr && node->kind() == ST_STRING)
        return signed_int(static_cast<const stringsettingnode*>(node)->value());
    return std::nullopt;
}

std::optional<double> settings::get_double(const char* file, const char* section, const char* name) const {
    global_lock_guard guard;
    const settingnode* node = find_value(file, section, name);
    if (node != nullptr && node->kind() == ST_DOUBLE)
        return static_cast<const doublesettingnode*>(node)->value();
    // A double holds every int32_t exactly, so nothing is lost here.
    if (node != nullptr && node->kind() == ST_INT)
        return static_cast<const intsettingnode*>(node)->value();
    if (node != nullptr && node->kind() == ST_STRING)
        return signed_double(static_cast<const stringsettingnode*>(node)->value());
    return std::nullopt;
}

std::optional<std::string> settings::get_string(const char* file, const char* section, const char* name) const {
    global_lock_guard guard;
    const settingnode* node = find_value(file, section, name);
    // Numbers are not turned into text: an unquoted 12 gives nothing, while an unquoted -300 was
    // stored as a string and is returned as such.
    if (node == nullptr || node->kind() != ST_STRING)
        return std::nullopt;
    return static_cast<const stringsettingnode*>(node)->value();
}

bool settings::has_file(const char* file) const {
    global_lock_guard guard;
    return file != nullptr && m_files.find(file) != nullptr;
}

std::vector<std::string> settings::section_names(const char* file) const {
    global_lock_guard guard;
    return names_of(file != nullptr ? as_list(m_files.find(file)) : nullptr);
}

std::vector<std::string> settings::value_names(const char* file, const char* section) const {
    global_lock_guard guard;
    const settinglistnode* file_node = file != nullptr ? as_list(m_files.find(file)) : nullptr;
    return names_of(file_node != nullptr && section != nullptr ? as_list(file_node->children().find(section))
                                                               : nullptr);
}

bool settings::set_setting(const char* file, const char* section, const char* name, const void* value,
                           std::uint32_t kind) {
    // Checked before anything is made, so a refused call leaves no empty file or section behind.
    // The range test relies on the three value kinds having adjacent numbers, from ST_STRING to
    // ST_DOUBLE.
    if (file == nullptr || section == nullptr || name == nullptr || value == nullptr || kind < ST_STRING ||
        kind > ST_DOUBLE)
        return false;
    // Held across finding and adding, so two threads setting the same new name cannot both add it.
    global_lock_guard guard;
    bool existed;
    settinglistnode* file_node = find_or_add_list(m_files, file, existed);
    settinglist& values = find_or_add_list(file_node->children(), section, existed)->children();
    settingnode* existing = values.find(name);
    if (existing == nullptr) {
        add_value(values, name, value, kind);
        return true;
    }
    // Stricter than a load: an int set on an existing double is refused here, while a file's int
    // is accepted for it.
    if (existing->kind() != kind) {
        write_log("settings::set_setting - Error: Not allowed to change datatype for '%s' in section [%s] in file "
                  "\"%s\".\n",
                  name, section, file);
        return false;
    }
    assign_value(*existing, value);
    return true;
}

bool settings::set_int(const char* file, const char* section, const char* name, std::int32_t value) {
    // The address of the parameter is enough, since value is read before the call returns.
    return set_setting(file, section, name, &value, ST_INT);
}

bool settings::set_double(const char* file, const char* section, const char* name, double value) {
    return set_setting(file, section, name, &value, ST_DOUBLE);
}

bool settings::set_string(const char* file, const char* section, const char* name, const char* value) {
    // A null value is refused by set_setting.
    return set_setting(file, section, name, value, ST_STRING);
}

// m_keepFirstReads stays as it was; with the files gone, the next load of each path reads it
// again.
void settings::clear() { m_files.clear(); }
