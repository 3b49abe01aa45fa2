/*
 * Checks how a settings store reads ini text, answers typed lookups and takes values set in code.
 * A test loads text from a temporary file or from memory, and then path, section and name together
 * pick out a value, with the path used as a key exactly as it was given. A value gets its kind
 * when it is first stored, and that kind decides which later values it accepts. Log lines are part
 * of the tested behaviour, so the capture must be in place before the load whose messages are
 * counted. The last test loads, writes and reads one store from several threads with the global
 * lock installed.
 */
#include "foundation/globals.h"
#include "foundation/settingnode.h"
#include "foundation/settings.h"
#include "platform/sync.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

using expected = std::variant<std::monostate, std::int32_t, double, std::string>;

// Integers in a file that do not fit are clamped to this value, so 2147483647 and 2147483648 both
// read back as it.
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

// The value must be readable through the getter of its kind only (a double also takes an int).
void expect_value(const settings& store, const std::string& file, const char* section, const char* name,
                  const expected& value) {
    SCOPED_TRACE(std::string("[") + section + "] " + name);
    const char* path = file.c_str();
    std::optional<std::int32_t> as_int = store.get_int(path, section, name);
    std::optional<double> as_double = store.get_double(path, section, name);
    std::optional<std::string> as_string = store.get_string(path, section, name);
    if (auto* number = std::get_if<std::int32_t>(&value)) {
        // Comparing an optional with a plain value also fails when the optional is empty, so these
        // checks demand both that the getter found something and that it is right.
        EXPECT_EQ(as_int, *number);
        EXPECT_EQ(as_double, static_cast<double>(*number));
        EXPECT_EQ(as_string, std::nullopt);
    } else if (auto* real = std::get_if<double>(&value)) {
        EXPECT_EQ(as_int, std::nullopt);
        EXPECT_EQ(as_double, *real);
        EXPECT_EQ(as_string, std::nullopt);
    } else if (auto* text = std::get_if<std::string>(&value)) {
        // Signed numbers are strings that the number getters also read (tested on their own).
        if (text->empty() || (text->front() != '-' && text->front() != '+')) {
            EXPECT_EQ(as_int, std::nullopt);
            EXPECT_EQ(as_double, std::nullopt);
        }
        EXPECT_EQ(as_string, *text);
    } else {
        // The monostate alternative means that nothing is stored under this name, so all three
        // getters must come back empty.
        EXPECT_EQ(as_int, std::nullopt);
        EXPECT_EQ(as_double, std::nullopt);
        EXPECT_EQ(as_string, std::nullopt);
    }
}

// "{p}" in text stands for the loaded file's path.
std::string with_path(std::string text, const std::string& path) {
    // The search resumes behind the inserted path. Starting again from the front would never end
    // if the path itself contained the marker.
    for (std::size_t at = text.find("{p}"); at != std::string::npos; at = text.find("{p}", at + path.size()))
        text.replace(at, 3, path);
    return text;
}

// The engine's global lock, installed for the life of the object.
class global_lock_scope {
public:
    // The pointer is published in the constructor body, when m_lock is already constructed, and
    // taken back in the destructor body, before m_lock is destroyed. Threads that use the lock
    // must therefore have finished before this object goes out of scope.
    global_lock_scope() : m_previous(theGlobals.theGlobalLock) { theGlobals.theGlobalLock = &m_lock; }
    ~global_lock_scope() { theGlobals.theGlobalLock = m_previous; }
    global_lock_scope(const global_lock_scope&) = delete;
    global_lock_scope& operator=(const global_lock_scope&) = delete;

private:
    platform::recursive_lock m_lock;
    // Kept so that the earlier lock, or null, comes back afterwards and scopes can be nested.
    platform::recursive_lock* m_previous;
};

// A settings file written to a fresh folder and loaded into a fresh store, with the log
// captured from before the load.
struct loaded_file {
    // A constructor cannot use the ASSERT macros, because they return a value-less statement from
    // the function. A failed load is therefore only recorded, and the test goes on with whatever
    // the store holds.
    explicit loaded_file(const std::string& text) : path(dir.write("test.ini", text)) {
        EXPECT_TRUE(store.load(path.c_str()));
    }
    // The log holds line (with "{p}" for the path) exactly this many times.
    int logged(const std::string& line) const { return log.count(with_path(line, path)); }

    // Members are constructed in this order, whatever the initializer list says: dir has to exist
    // before path is made by writing into it, and log has to be capturing before the constructor
    // body loads the file.
    temp_dir dir;
    log_capture log;
    settings store;
    std::string path;
};

struct value_case {
    std::string line;  // a line of section [s]
    const char* name;
    expected value;
};

TEST(settings, classifies_and_trims_values) {
    // Unquoted digits make an int (007 is 7), digits with one point a double (3. and .5), and an
    // empty value the int 0. Other unquoted text is a string, which includes 1.2.3, 1e5 and -3.
    // Quotes force a string and keep the blanks inside them. A semicolon ends the value, so in
    // a=1;b=2 the second pair is comment text and b is never stored. A carriage return is dropped
    // at the line end but kept inside a value, as x\ry shows.
    const value_case cases[] = {
        {"a = 5 ; note\n", "a", 5},
        {"a = 5\t; note\n", "a", std::string("5\t")},  // only spaces are trimmed from a value
        {"a =\n", "a", 0},
        {"a=\"\"\n", "a", std::string()},
        {"a = 3.\n", "a", 3.0},
        {"a = .5\n", "a", 0.5},
        {"a = 1.2.3\n", "a", std::string("1.2.3")},
        {"a = '42'\n", "a", std::string("42")},
        {"a = \"42\"\n", "a", std::string("42")},
        {"a = -3\n", "a", std::string("-3")},
        {"a = 1e5\n", "a", std::string("1e5")},
        {"a = 007\n", "a", 7},
        {"sampling rate \t= 22050\n", "sampling rate", 22050},
        {"a = hello world   \n", "a", std::string("hello world")},
        {"a = \" padded \"  \n", "a", std::string(" padded ")},
        {"a=1;b=2\n", "b", std::monostate()},
        {"a = 5\r\n", "a", 5},
        {"a = \"x\"\r\n", "a", std::string("x")},
        {"a = x\ry\r\n", "a", std::string("x\ry")},
        {"a = 2147483647\n", "a", int_max},
        {"a = 2147483648\n", "a", int_max},
        {"a = 99999999999999999999999\n", "a", int_max},
        {"a = 12345678901234567890.5\n", "a", 12345678901234567890.5},
        {"A = 1\n", "a", std::monostate()},
    };
    for (const value_case& test : cases) {
        SCOPED_TRACE(test.line);
        // A fresh file and store for each row, so an earlier value of a cannot fix the kind of the
        // next one.
        loaded_file file("[s]\n" + test.line);
        expect_value(file.store, file.path, "s", test.name, test.value);
    }
}

struct syntax_case {
    std::string text;
    std::string message;  // the whole log line, "{p}" for the path
    // A monostate entry states that the faulty text must not have stored this name.
    std::vector<std::pair<const char*, expected>> values;  // in section [s] afterwards
};

TEST(settings, logs_syntax_errors_and_keeps_what_came_before) {
    // The four quoting errors differ only in the quote character in front of this text.
    const std::string quote_error =
        "string expected, but no ending quote found, or extra data after string for data value a in section [s]\n";
    // An error costs the rest of its line and reading resumes on the next: after [a;b] c = 1 the
    // name c is missing, but d = 2 is stored in [s], which is still the current section. An
    // unclosed quote is worse, as it runs on to the end of the file and takes b = 2 with it. A
    // value needs a newline to end it, so b = 2 at the very end of the text is an error and is not
    // stored.
    const syntax_case cases[] = {
        {"[s]\na = 1\nb = 2",
         "settings::load - ({p}) Syntax error: End of file reached while reading data string for value b in section "
         "[s].\n",
         {{"a", 1}, {"b", std::monostate()}}},
        {"[s]\n[a;b] c = 1\nd = 2\n",
         "settings::load - ({p}) Syntax error: Unexpected ';' found in section name on line 2\n",
         {{"c", std::monostate()}, {"d", 2}}},
        {"[s]\na = 1\n[open",
         "settings::load - ({p}) Syntax error: End of file reached while reading section name.  Missing ']'?\n",
         {{"a", 1}}},
        {"[s]\n[open\nb = 2\n", "settings::load - ({p}) Syntax error: Unexpected newline in section name on line 2\n",
         {{"b", 2}}},
        {"[s]\nlonely\nb = 2\n",
         "settings::load - ({p}) Syntax error: Unexpected newline in setting name in section [s], on line 2\n",
         {{"b", 2}}},
        {"; c\r\n[s]\r\n\r\nlonely\r\nb = 2\r\n",
         "settings::load - ({p}) Syntax error: Unexpected newline in setting name in section [s], on line 4\n",
         {{"b", 2}}},
        {"[s]\nbad ; x = 1\nb = 2\n",
         "settings::load - ({p}) Syntax error: Unexpected ';' found in setting name in section [s], on line 2\n",
         {{"bad", std::monostate()}, {"x", std::monostate()}, {"b", 2}}},
        {"[s]\na = 1\nname",
         "settings::load - ({p}) Syntax error: End of file reached while reading setting name in section [s].\n",
         {{"a", 1}}},
        {"[s]\na = \"\nb = 2\n", "settings::load - ({p}) Syntax error: Quoted (\") " + quote_error,
         {{"a", std::monostate()}, {"b", std::monostate()}}},
        {"[s]\na = '\nb = 2\n", "settings::load - ({p}) Syntax error: Quoted (') " + quote_error,
         {{"a", std::monostate()}, {"b", std::monostate()}}},
        {"[s]\na = \"abc\" x\n", "settings::load - ({p}) Syntax error: Quoted (\") " + quote_error,
         {{"a", std::monostate()}}},
        {"[s]\na = 'x ; y'\n", "settings::load - ({p}) Syntax error: Quoted (') " + quote_error,
         {{"a", std::monostate()}}},
        {"a = 1\n[s]\nb = 2\n",
         "settings::load - ({p}) Syntax error: Value 'a' on line 1 is not in a section, ignored.\n",
         {{"a", std::monostate()}, {"b", 2}}},
        {"[s]\na = 2147483648\n",
         "settings::load - ({p}) Warning: Value 2147483648 for 'a' in section [s] is too large, using 2147483647.\n",
         {{"a", int_max}}},
    };
    for (const syntax_case& test : cases) {
        SCOPED_TRACE(test.text);
        loaded_file file(test.text);
        EXPECT_EQ(file.logged(test.message), 1);
        // The prefix is common to the messages here, so a count of one shows that the fault sets
        // off no further errors or warnings.
        EXPECT_EQ(file.logged("settings::"), 1);
        // A broken header must not create a section, and the value before the first header must
        // not create an unnamed one.
        EXPECT_EQ(file.store.section_names(file.path.c_str()), std::vector<std::string>{"s"});
        for (const auto& [name, value] : test.values)
            expect_value(file.store, file.path, "s", name, value);
    }
}

TEST(settings, tokens_follow_a_section_header_on_its_line_and_comments_hide_everything) {
    loaded_file file("[a] x = 1 ; [b] y = 2\n[c]y=\"q\";z=3\n; [d]\n");
    // The headers [b] and [d] stand behind semicolons and so never become sections, while x and y
    // are read although they share a line with their header.
    EXPECT_EQ(file.store.section_names(file.path.c_str()), (std::vector<std::string>{"a", "c"}));
    expect_value(file.store, file.path, "a", "x", 1);
    expect_value(file.store, file.path, "c", "y", std::string("q"));
    EXPECT_EQ(file.store.value_names(file.path.c_str(), "c"), std::vector<std::string>{"y"});
}

TEST(settings, a_repeated_section_collects_its_values_and_later_values_overwrite) {
    // The second [s] goes back to the section made by the first, so the order stays s, t. In the
    // same way a keeps its place before b when its value changes from 1 to 2, and only c is added
    // at the end.
    loaded_file file("[s]\na = 1\nb = x\n[t]\n[s]\na = 2\nc = 3\n");
    EXPECT_EQ(file.logged("settings::load - ({p}) Warning: section [s] already loaded, or is fragmented.\n"), 1);
    EXPECT_EQ(file.logged("settings::load - ({p}) Warning: Overwriting value for 'a' in section [s].\n"), 1);
    EXPECT_EQ(file.store.section_names(file.path.c_str()), (std::vector<std::string>{"s", "t"}));
    EXPECT_EQ(file.store.value_names(file.path.c_str(), "s"), (std::vector<std::string>{"a", "b", "c"}));
    expect_value(file.store, file.path, "s", "a", 2);
    expect_value(file.store, file.path, "s", "b", std::string("x"));
    expect_value(file.store, file.path, "s", "c", 3);
}

TEST(settings, an_overwrite_keeps_the_kind_of_the_first_value) {
    struct change {
        const char* first;
        const char* second;
        expected result;
        bool refused;
    };
    // An int accepts only another int. A double also accepts an int and widens it, so 3 is stored
    // as 3.0. A string takes the text of whatever follows, so 7 becomes "7" and an empty value
    // becomes the empty string, not the 0 it would be as a first value. Quoted numbers count as
    // strings, which is why '2' and "3" are refused by the number kinds.
    const change changes[] = {
        {"1", "8", 8, false},
        {"1", "2.5", 1, true},
        {"1", "x", 1, true},
        {"1", "'2'", 1, true},
        {"1.5", "3", 3.0, false},
        {"1.5", "2.25", 2.25, false},
        {"1.5", "\"3\"", 1.5, true},
        {"text", "7", std::string("7"), false},
        {"text", "'q'", std::string("q"), false},
        {"text", "", std::string(), false},
    };
    for (const change& test : changes) {
        SCOPED_TRACE(std::string(test.first) + " then " + test.second);
        loaded_file file(std::string("[s]\na = ") + test.first + "\na = " + test.second + "\n");
        expect_value(file.store, file.path, "s", "a", test.result);
        // The overwrite warning comes in the refused cases too, in addition to the error about the
        // types.
        EXPECT_EQ(file.logged("Warning: Overwriting value for 'a' in section [s]"), 1);
        EXPECT_EQ(file.logged("settings::load - ({p}) Error: Cannot alter setting 'a' in section [s] due to "
                              "incompatible data types.\n"),
                  test.refused ? 1 : 0);
    }
}

TEST(settings, loading_a_path_again_merges_into_the_first_load) {
    loaded_file file("[s]\na = 1\nb = 1\n");
    EXPECT_EQ(file.logged("settings::"), 0);
    // Replaces the file under the same path. The new text has no a, so the 1 from the first load
    // must survive, while b goes from 1 to 2 and section t is new.
    file.dir.write("test.ini", "[s]\nb = 2\n[t]\nc = 3\n");
    ASSERT_TRUE(file.store.load(file.path.c_str()));
    // One line for the reload, none for each section and value it replaces.
    EXPECT_EQ(
        file.logged("settings::load - Warning: file \"{p}\" has been loaded before.  Continuing to load...\n"), 1);
    // The count was 0 after the first load, so this one line is all that the second load wrote.
    EXPECT_EQ(file.logged("settings::"), 1);
    expect_value(file.store, file.path, "s", "a", 1);
    expect_value(file.store, file.path, "s", "b", 2);
    expect_value(file.store, file.path, "t", "c", 3);
}

TEST(settings, files_are_keyed_by_the_path_as_given_to_load) {
    temp_dir dir;
    std::string stored = dir.write("Data/Conf.ini", "[s]\na = 1\n");
    // The same file spelled with backslashes and other letter case. Opening it must succeed, yet
    // the values are filed under this spelling only, so a lookup with the path returned by write
    // finds nothing.
    std::string spelled = dir.path().string() + "\\data\\CONF.INI";
    settings store;
    ASSERT_TRUE(store.load(spelled.c_str()));
    expect_value(store, spelled, "s", "a", 1);
    expect_value(store, stored, "s", "a", std::monostate());
}

TEST(settings, a_file_that_cannot_be_read_fails_and_stores_nothing) {
    temp_dir dir;
    // One path does not exist and the other names a folder, which exists but cannot be read as a
    // file. Both must fail with the same message and leave no entry for the path.
    for (const std::string& path : {dir.file("missing.ini"), dir.path().string()}) {
        SCOPED_TRACE(path);
        log_capture log;
        settings store;
        EXPECT_FALSE(store.load(path.c_str()));
        EXPECT_TRUE(log.contains("settings::load - failed to open file '" + path + "'\n"));
        EXPECT_TRUE(store.section_names(path.c_str()).empty());
    }
    settings store;
    EXPECT_FALSE(store.load(nullptr));
}

TEST(settings, zero_bytes_are_blanks_and_binary_junk_never_breaks_the_parse) {
    temp_dir dir;
    // The explicit length of 16 is needed because the text starts with a zero byte; a string made
    // from the bare literal would stop there and be empty.
    std::string path = dir.write("zeros.ini", std::string("\0\0[s]\0\n\0a = 1\n\0\0", 16));
    settings store;
    ASSERT_TRUE(store.load(path.c_str()));
    expect_value(store, path, "s", "a", 1);

    // Small files over the characters the parser cares about, and some it does not.
    const std::string alphabet("[]=;'\" \t\r\n\0ab1.\xff", 17);
    // The fixed seed makes every run produce the same 300 inputs, so a failing one can be
    // reproduced.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::string junk;
        for (int i = 0; i < 48; ++i)
            junk += alphabet[random() % alphabet.size()];
        settings fuzzed;
        // Syntax errors are logged but do not fail the load, so the result must be true for
        // arbitrary bytes.
        ASSERT_TRUE(fuzzed.load_from_memory("junk", junk.data(), junk.size()));
        for (const std::string& section : fuzzed.section_names("junk")) {
            for (const std::string& name : fuzzed.value_names("junk", section.c_str())) {
                bool is_int = fuzzed.get_int("junk", section.c_str(), name.c_str()).has_value();
                bool is_double = fuzzed.get_double("junk", section.c_str(), name.c_str()).has_value();
                bool is_string = fuzzed.get_string("junk", section.c_str(), name.c_str()).has_value();
                EXPECT_TRUE(is_double || is_string) << "a value no getter reads";
                // Exclusive only because the alphabet has no plus or minus sign: a signed number
                // such as -3 is stored as a string that the number getters read as well.
                EXPECT_FALSE(is_string && (is_int || is_double));
            }
        }
    }
}

TEST(settings, number_getters_read_signed_numbers_that_the_syntax_stores_as_strings) {
    settings store;
    // The sign makes the loader store each of these as a string, and the number getters convert
    // the text at lookup. The int getter refuses -2.5 but clamps -99999999999 to the lowest int,
    // while the double getter returns both in full. Text that is not wholly a number, such as -3x
    // or a lone sign, gives neither.
    std::string text = "[s]\nneg = -300\nplus = +7\nreal = -2.5\nhuge = -99999999999\nbad = -3x\n"
                       "twodots = -1.2.3\nsign = -\nmid = 3-4\n";
    ASSERT_TRUE(store.load_from_memory("f", text.data(), text.size()));
    struct signed_case {
        const char* name;
        std::optional<std::int32_t> as_int;
        std::optional<double> as_double;
    } cases[] = {
        {"neg", -300, -300.0},       {"plus", 7, 7.0},
        {"real", std::nullopt, -2.5}, {"huge", std::numeric_limits<std::int32_t>::min(), -99999999999.0},
        {"bad", std::nullopt, std::nullopt}, {"twodots", std::nullopt, std::nullopt},
        {"sign", std::nullopt, std::nullopt}, {"mid", std::nullopt, std::nullopt},
    };
    for (const signed_case& c : cases) {
        EXPECT_EQ(store.get_int("f", "s", c.name), c.as_int) << c.name;
        EXPECT_EQ(store.get_double("f", "s", c.name), c.as_double) << c.name;
        // A successful number lookup must not change the stored kind, so the text stays readable.
        EXPECT_TRUE(store.get_string("f", "s", c.name).has_value()) << c.name;
    }
}

TEST(settings, lookups_with_missing_parts_find_nothing) {
    settings store;
    ASSERT_TRUE(store.set_int("f", "s", "a", 1));
    // Only f, s, a exists. Each row spoils one part of that key: an unknown name, a null, or the
    // same letter in upper case, since lookups distinguish case.
    const char* lookups[][3] = {{"g", "s", "a"}, {"f", "t", "a"}, {"f", "s", "b"}, {nullptr, "s", "a"},
                                {"f", nullptr, "a"}, {"f", "s", nullptr}, {"F", "s", "a"}, {"f", "S", "a"}};
    for (const auto& lookup : lookups) {
        EXPECT_EQ(store.get_int(lookup[0], lookup[1], lookup[2]), std::nullopt);
        EXPECT_EQ(store.get_string(lookup[0], lookup[1], lookup[2]), std::nullopt);
    }
    EXPECT_TRUE(store.section_names(nullptr).empty());
    EXPECT_TRUE(store.value_names("f", nullptr).empty());
    EXPECT_TRUE(store.value_names("f", "t").empty());
}

TEST(settings, set_setting_adds_and_replaces_values_but_never_changes_their_kind) {
    log_capture log;
    settings store;
    std::int32_t number = 1;
    EXPECT_FALSE(store.set_setting(nullptr, "s", "a", &number, ST_INT));
    EXPECT_FALSE(store.set_setting("f", nullptr, "a", &number, ST_INT));
    EXPECT_FALSE(store.set_setting("f", "s", nullptr, &number, ST_INT));
    EXPECT_FALSE(store.set_setting("f", "s", "a", nullptr, ST_INT));
    // Neither the node and list kinds nor a number just past ST_DOUBLE can describe a plain value,
    // so they are refused before the data pointer matters.
    for (std::uint32_t kind : {ST_NODE, ST_LIST, ST_DOUBLE + 1})
        EXPECT_FALSE(store.set_setting("f", "s", "a", &number, kind));
    // A refused call must not leave an empty file entry or section behind.
    EXPECT_TRUE(store.section_names("f").empty());

    ASSERT_TRUE(store.set_int("f", "s", "i", 7));
    ASSERT_TRUE(store.set_double("f", "s", "d", 2.5));
    ASSERT_TRUE(store.set_string("f", "s", "str", "one"));
    EXPECT_EQ(store.value_names("f", "s"), (std::vector<std::string>{"i", "d", "str"}));

    EXPECT_FALSE(store.set_string("f", "s", "i", "x"));
    EXPECT_TRUE(log.contains(
        "settings::set_setting - Error: Not allowed to change datatype for 'i' in section [s] in file \"f\".\n"));
    EXPECT_FALSE(store.set_double("f", "s", "i", 1.0));
    // Stricter than loading: a file may put 3 over a double and get 3.0, but set_int on a double
    // is refused and 2.5 stays.
    EXPECT_FALSE(store.set_int("f", "s", "d", 3));
    expect_value(store, "f", "s", "i", 7);
    expect_value(store, "f", "s", "d", 2.5);

    // The getter returns a string of its own, so held must still read "one" after the stored text
    // has been replaced.
    std::optional<std::string> held = store.get_string("f", "s", "str");
    EXPECT_TRUE(store.set_string("f", "s", "str", "two"));
    EXPECT_TRUE(store.set_int("f", "s", "i", 8));
    EXPECT_EQ(held, "one");
    expect_value(store, "f", "s", "str", std::string("two"));
    expect_value(store, "f", "s", "i", 8);
    // Replacing happens in place; a second entry for str or i would raise the count above three.
    EXPECT_EQ(store.value_names("f", "s").size(), 3u);
}

TEST(settings, set_values_join_a_loaded_file_and_clear_forgets_everything) {
    loaded_file file("[s]\na = 1\n");
    const char* path = file.path.c_str();
    // Using the loaded path as the key puts b into the section read from disk, behind a.
    ASSERT_TRUE(file.store.set_int(path, "s", "b", 2));
    EXPECT_EQ(file.store.value_names(path, "s"), (std::vector<std::string>{"a", "b"}));

    file.store.clear();
    expect_value(file.store, file.path, "s", "a", std::monostate());
    ASSERT_TRUE(file.store.load(path));
    // Clearing also forgets which paths were loaded, so this load counts as a first one and gives
    // no repeat warning.
    EXPECT_EQ(file.logged("loaded before"), 0);
    expect_value(file.store, file.path, "s", "a", 1);
}

// Loader threads share one store, as the client's loading threads share its settings, while
// another thread keeps replacing and reading a string in it.
TEST(settings, concurrent_loads_share_one_store_under_the_global_lock) {
    // Declared first and therefore destroyed last, so the lock outlives the store and everything
    // else in the test that may use it.
    global_lock_scope lock;
    temp_dir dir;
    constexpr int loaders = 4;
    std::string shared = dir.file("shared.ini");
    std::vector<std::string> own;
    for (int t = 0; t < loaders; ++t) {
        std::string text = "[t" + std::to_string(t) + "]\n";
        // Values are t * 1000 + v, so a number found in the wrong section reveals the thread it
        // came from.
        for (int v = 0; v < 200; ++v)
            text += "v" + std::to_string(v) + " = " + std::to_string(t * 1000 + v) + "\n";
        dir.write("shared" + std::to_string(t) + ".ini", text);
        own.push_back(dir.write("own" + std::to_string(t) + ".ini", text));
    }
    log_capture log;
    settings store;
    std::atomic<int> running{loaders};
    std::vector<std::thread> threads;
    for (int t = 0; t < loaders; ++t) {
        // t is captured by value because the loop changes it while the thread runs; the other
        // locals are shared by reference and outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            std::string text = read_text(dir.file("shared" + std::to_string(t) + ".ini"));
            // Each loader first reads a file of its own, then merges its section into the one key
            // that all loaders share.
            EXPECT_TRUE(store.load(own[t].c_str()));
            EXPECT_TRUE(store.load_from_memory(shared.c_str(), text.data(), text.size()));
            --running;
        });
    }
    const char* texts[] = {"even", "a much longer odd text"};
    // Stored before the writer and reader start, so the reader can demand one of the two texts
    // from its first round on.
    ASSERT_TRUE(store.set_string("live", "s", "text", texts[0]));
    threads.emplace_back([&] {
        // Keeps going while any loader is at work, and for at least 200 rounds even if the loaders
        // finish first.
        for (int round = 0; running > 0 || round < 200; ++round)
            EXPECT_TRUE(store.set_string("live", "s", "text", texts[round % 2]));
    });
    threads.emplace_back([&] {
        for (int round = 0; running > 0 || round < 200; ++round) {
            std::optional<std::string> text = store.get_string("live", "s", "text");
            // The two texts differ in length and content, so a mixture of old and new, or a
            // missing value, would match neither.
            EXPECT_TRUE(text == texts[0] || text == texts[1]);
            // The result is ignored, as the value may not have been loaded yet; the call is there
            // to read the shared key while sections are being added to it.
            store.get_int(shared.c_str(), "t0", "v199");
        }
    });
    for (std::thread& thread : threads)
        thread.join();

    // Of the four loads under the shared key only the first is new, so three warn. The loaders'
    // own paths are loaded once each and add none.
    EXPECT_EQ(log.count("has been loaded before"), loaders - 1);
    EXPECT_EQ(store.section_names(shared.c_str()).size(), static_cast<std::size_t>(loaders));
    for (int t = 0; t < loaders; ++t) {
        std::string section = "t" + std::to_string(t);
        EXPECT_EQ(store.value_names(own[t].c_str(), section.c_str()).size(), 200u);
        // For t = 2 the last value must be 2199.
        EXPECT_EQ(store.get_int(shared.c_str(), section.c_str(), "v199"), t * 1000 + 199);
    }
}

} // namespace
