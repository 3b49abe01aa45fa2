/*
 * Saves settings stores to files and checks the text written, the values read back from it and the
 * cases where saving is refused. The usual path is to fill a store by loading or by set calls,
 * save it under a file name, load that into a second store and compare the two. A save takes the
 * path to write first and the key of the stored file second, and the two may differ. A refused
 * save must leave an existing file as it was.
 */
#include "foundation/settings.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// Every section, every name in order, and every value through all three getters.
void expect_same_store(const settings& original, const std::string& originalKey, const settings& copy,
                       const std::string& copyKey) {
    const char* a = originalKey.c_str();
    const char* b = copyKey.c_str();
    // Names are compared before values because the loops below use the original's names to look
    // into both stores. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(original.section_names(a), copy.section_names(b));
    for (const std::string& section : original.section_names(a)) {
        ASSERT_EQ(original.value_names(a, section.c_str()), copy.value_names(b, section.c_str())) << section;
        for (const std::string& name : original.value_names(a, section.c_str())) {
            SCOPED_TRACE("[" + section + "] " + name);
            const char* s = section.c_str();
            const char* n = name.c_str();
            EXPECT_EQ(original.get_int(a, s, n), copy.get_int(b, s, n));
            EXPECT_EQ(original.get_double(a, s, n), copy.get_double(b, s, n));
            EXPECT_EQ(original.get_string(a, s, n), copy.get_string(b, s, n));
        }
    }
}

struct round_trip_case {
    const char* what;
    const char* text;
};

// The rows hold values that would change if written carelessly. Without quotes, n="5" would come
// back as an int, and a string with outer blanks would lose them. The int 99999999999 is already
// clamped to 2147483647 by the first load, so that is the value to be preserved.
const round_trip_case round_trip_cases[] = {
    {"sections and the three kinds", "[a]\nx=5\ny=0.5\nz=abc\n[b]\nq = 12 ; comment\n"},
    {"numeric-looking strings stay strings", "[s]\nn=\"5\"\nd='3.25'\ne=\"\"\nneg=\"-7\"\n"},
    {"signed numbers stay readable as numbers", "[s]\ni=-300\nf=-2.25\np=+4\nlow=-2147483648\n"},
    {"doubles keep every digit", "[s]\na=0.1234567890123\nb=.5\nc=5.\nd=123456789012345678901234567890.5\n"},
    {"blanks and quotes inside strings",
     "[s]\na=\"  lead and trail  \"\nb=it's\nc=\"say \"hi\"\"\nd=tab\there\ne=two words\n"},
    {"large and empty ints", "[s]\nbig=99999999999\nempty=\nzero=0\n"},
    {"line ends, comments and a section met twice", "[a]\r\nx=1\r\n; note\r\n[b]\r\ny=2\r\n[a]\r\nz=3\r\n"},
    {"empty sections and odd names", "[empty]\n[ spaced name ]\nv=1\n=nameless\nk.e-y_1=v\n"},
};

TEST(settings_save, files_read_back_with_the_same_values) {
    log_capture log;
    temp_dir dir;
    for (const round_trip_case& entry : round_trip_cases) {
        SCOPED_TRACE(entry.what);
        const std::string source = dir.write("source.ini", entry.text);
        settings original;
        ASSERT_TRUE(original.load(source.c_str()));
        const std::string written = dir.file("written.ini");
        ASSERT_TRUE(original.save(written.c_str(), source.c_str()));

        settings reread;
        ASSERT_TRUE(reread.load(written.c_str()));
        expect_same_store(original, source, reread, written);

        // Written again, the text is a fixed point.
        const std::string again = dir.file("again.ini");
        ASSERT_TRUE(reread.save(again.c_str(), written.c_str()));
        EXPECT_EQ(read_text(again), read_text(written));
    }
}

TEST(settings_save, writes_sections_values_and_a_blank_line_after_each_section) {
    temp_dir dir;
    settings store;
    ASSERT_TRUE(store.set_int("game.ini", "s", "a", 5));
    ASSERT_TRUE(store.set_double("game.ini", "s", "b", 0.5));
    ASSERT_TRUE(store.set_string("game.ini", "s", "c", "abc"));
    ASSERT_TRUE(store.set_double("game.ini", "t", "whole", 3.0));
    const std::string path = dir.file("out.ini");
    ASSERT_TRUE(store.save(path.c_str(), "game.ini"));
    // The whole double is written as 3.0, because a bare 3 would be read back as an int. The
    // string is quoted although abc would not need it.
    EXPECT_EQ(read_text(path), "[s]\na=5\nb=0.5\nc=\"abc\"\n\n[t]\nwhole=3.0\n\n");

    settings empty;
    // A store holding nothing at all saves successfully and writes just a comment line, whatever
    // key is asked for.
    ASSERT_TRUE(empty.save(path.c_str(), "game.ini"));
    EXPECT_EQ(read_text(path), "; nothing has been set\n");
}

TEST(settings_save, values_set_in_code_read_back_through_the_number_getters) {
    temp_dir dir;
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    settings store;
    // A number with a minus sign comes back from the file as a string, so these values survive
    // only through the number getters, not with their kind.
    ASSERT_TRUE(store.set_int("f", "s", "negative", -5));
    ASSERT_TRUE(store.set_int("f", "s", "lowest", lowest));
    ASSERT_TRUE(store.set_double("f", "s", "negative_real", -0.1));
    // The loader takes text such as 1e5 for a plain string that no number getter reads, so these
    // two must be written out without an exponent.
    ASSERT_TRUE(store.set_double("f", "s", "tiny", 1e-300));
    ASSERT_TRUE(store.set_double("f", "s", "huge", 1e300));
    const std::string path = dir.file("out.ini");
    ASSERT_TRUE(store.save(path.c_str(), "f"));

    settings reread;
    ASSERT_TRUE(reread.load(path.c_str()));
    EXPECT_EQ(reread.get_int(path.c_str(), "s", "negative"), -5);
    EXPECT_EQ(reread.get_int(path.c_str(), "s", "lowest"), lowest);
    // The comparison is exact: enough digits must be written for the same double to come back.
    EXPECT_EQ(reread.get_double(path.c_str(), "s", "negative_real"), -0.1);
    EXPECT_EQ(reread.get_double(path.c_str(), "s", "tiny"), 1e-300);
    EXPECT_EQ(reread.get_double(path.c_str(), "s", "huge"), 1e300);
}

TEST(settings_save, refuses_what_it_cannot_write_and_keeps_the_old_file) {
    log_capture log;
    temp_dir dir;
    const std::string path = dir.write("keep.ini", "[old]\nv=1\n");

    settings store;
    ASSERT_TRUE(store.set_int("f", "s", "v", 1));
    // Unlike an empty store, one that holds other files reports an unknown key as an error.
    EXPECT_FALSE(store.save(path.c_str(), "other"));
    EXPECT_TRUE(log.contains("settings::save - Error: no file 'other' has been loaded.\n"));

    struct unwritable {
        const char* section;
        const char* name;
        const char* text;  // a string value, or null for an infinite double
    };
    // Each row would be misread on loading. A semicolon starts a comment even inside quotes, and a
    // newline ends the value. An equals sign would split the name, a leading blank would be
    // trimmed, and a leading bracket would open a header. A closing bracket would end the section
    // name early. Infinity has no digits to write.
    const unwritable cases[] = {
        {"s", "semicolon", "a;b"},
        {"s", "line", "a\nb"},
        {"s", "infinite", nullptr},
        {"s", "a=b", "x"},
        {"s", " lead", "x"},
        {"s", "[bracket", "x"},
        {"bad]section", "v", "x"},
    };
    for (const unwritable& entry : cases) {
        SCOPED_TRACE(std::string(entry.section) + " " + entry.name);
        // A new store for each row, so that the row's own entry is the only possible reason for
        // the refusal.
        settings bad;
        if (entry.text != nullptr)
            ASSERT_TRUE(bad.set_string("f", entry.section, entry.name, entry.text));
        else
            ASSERT_TRUE(bad.set_double("f", entry.section, entry.name, std::numeric_limits<double>::infinity()));
        EXPECT_FALSE(bad.save(path.c_str(), "f"));
    }
    EXPECT_TRUE(log.contains("settings::save - Error: value 'semicolon' in section [s] cannot be written.\n"));
    EXPECT_TRUE(log.contains("settings::save - Error: section [bad]section] cannot be written.\n"));

    // The store itself can be written, but the folder does not exist, so this failure comes from
    // creating the file.
    EXPECT_FALSE(store.save(dir.file("missing/out.ini").c_str(), "f"));
    EXPECT_EQ(read_text(path), "[old]\nv=1\n");
    // Failed saves must not leave a temporary file beside the target.
    EXPECT_FALSE(std::filesystem::exists(dir.file("keep.ini.tmp")));
}

} // namespace
