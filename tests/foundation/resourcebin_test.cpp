/*
 * Checks a bin that loads an array of resources listed in an ini file: "size" and "directory"
 * under [main], and file names by index under [resources]. Most tests use a small text resource in
 * place of pictures, so that an element's content tells which file it came from and whether it was
 * copied. Single files that fail cost only their own element, while an unusable ini file or a
 * requested stop leaves the whole bin empty. The last test repeats the copying with real bitmaps.
 */
#include "foundation/resourcebin.h"
#include "graphics/bitmap.h"
#include "platform/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A resource whose content is the text of its file; deep copies are counted so the bin's
// copy can be told apart from sharing.
struct textresource {
    // Null until a load succeeds, which is how the tests recognise a default element. Plain copies
    // of the struct share the text, so a change through one would show in the other.
    std::shared_ptr<std::string> content;
    std::string path;
    bool deep = false;

    bool load(const char* file) {
        // Kept before the file is looked for, so the path shows what the bin asked for even if the
        // load then fails.
        path = file;
        if (!platform::file_exists(file))
            return false;
        content = std::make_shared<std::string>(read_text(file));
        return true;
    }
    void copy_from(const textresource& other) {
        // Makes a new string rather than sharing the old one, and keeps null as null so that
        // elements which never loaded can be copied too.
        content = other.content ? std::make_shared<std::string>(*other.content) : nullptr;
        path = other.path;
        deep = true;
    }
};

struct resourcebin_test : ::testing::Test {
    temp_dir dir;
    log_capture log;

    // Each call writes the same bin.ini, so a later body replaces the earlier one.
    std::string bin_file(const std::string& body) { return dir.write("bin.ini", body); }
    // The slash at the end is needed because the bin puts the directory and the file name together
    // as they are.
    std::string prefix() const { return dir.path().string() + "/"; }
};

// Of four elements, index 1 has no name and index 3 names a file that does not exist. Both end up
// as defaults with a log line of their own, and initialize still returns true.
TEST_F(resourcebin_test, missing_and_unloadable_elements_take_the_default_and_the_bin_still_loads) {
    dir.write("a.bmp", "A");
    dir.write("c.bmp", "C");
    std::string ini = bin_file("[main]\nsize = 4\ndirectory = \"" + prefix() +
                               "\"\n[resources]\n0 = a.bmp\n2 = c.bmp\n3 = gone.bmp\n");
    resourcebin<textresource> bin;
    ASSERT_TRUE(bin.initialize(ini.c_str()));
    ASSERT_EQ(bin.size(), 4);
    EXPECT_EQ(*bin[0].content, "A");
    EXPECT_EQ(bin[1].content, nullptr);
    EXPECT_EQ(*bin[2].content, "C");
    EXPECT_EQ(bin[3].content, nullptr);
    EXPECT_TRUE(log.contains("resourcebin::initialize() Failed to find resource name under index 1\n"));
    EXPECT_TRUE(log.contains("resourcebin::initialize() Resource failed to load, check " + ini + " under index 3\n"));
}

// The directory ends in "gfx" and the name is "a.bmp", so the file read must be "gfxa.bmp" and not
// "gfx/a.bmp".
TEST_F(resourcebin_test, the_directory_is_joined_to_names_without_a_separator) {
    dir.write("gfxa.bmp", "joined");
    std::string ini = bin_file("[main]\nsize = 1\ndirectory = \"" + dir.file("gfx") + "\"\n[resources]\n0 = a.bmp\n");
    resourcebin<textresource> bin;
    ASSERT_TRUE(bin.initialize(ini.c_str()));
    EXPECT_EQ(bin[0].path, dir.file("gfxa.bmp"));
    EXPECT_EQ(*bin[0].content, "joined");
}

TEST_F(resourcebin_test, bad_indexes_log_and_yield_the_default) {
    dir.write("a.bmp", "A");
    std::string ini = bin_file("[main]\nsize = 1\ndirectory = \"" + prefix() + "\"\n[resources]\n0 = a.bmp\n");
    resourcebin<textresource> bin;
    ASSERT_TRUE(bin.initialize(ini.c_str()));
    // One below the range, one just past it and one far outside. None may reach memory beyond the
    // single element.
    for (int index : {-1, 1, 1 << 30}) {
        EXPECT_EQ(bin[index].content, nullptr) << index;
        EXPECT_TRUE(log.contains("Invalid array index passed: Index " + std::to_string(index) +
                                 " with only 1 elements in the array.\n"));
    }
}

TEST_F(resourcebin_test, files_that_do_not_describe_a_bin_are_refused_and_leave_it_empty) {
    // A body for the ini file and a part of the log line that must explain the refusal.
    struct bad_file {
        const char* body;
        const char* message;
    } cases[] = {
        {"[main]\ndirectory = \"x\"\n", "Array size or directory path not found in ini file"},
        {"[main]\nsize = 3\n", "Array size or directory path not found in ini file"},
        {"[main]\nsize = -3\ndirectory = \"x\"\n", "Array size -3 is outside 0 to 65536"},
        {"[main]\nsize = 99999999\ndirectory = \"x\"\n", "Array size 99999999 is outside 0 to 65536"},
        {"[main]\nsize = \"3\"\ndirectory = \"x\"\n", "Array size or directory path not found in ini file"},
    };
    // The rows cover a missing size, a missing directory, a size below and one above the limits,
    // and a size in quotes, which counts as not found.
    for (const bad_file& c : cases) {
        resourcebin<textresource> bin;
        EXPECT_FALSE(bin.initialize(bin_file(c.body).c_str())) << c.body;
        EXPECT_EQ(bin.size(), 0) << c.body;
        EXPECT_TRUE(log.contains(c.message)) << c.body;
    }
    resourcebin<textresource> bin;
    EXPECT_FALSE(bin.initialize(dir.file("missing.ini").c_str()));
    EXPECT_TRUE(log.contains("resourcebin::initialize() Error loading settings file: " + dir.file("missing.ini")));
    EXPECT_FALSE(bin.initialize(nullptr));
    EXPECT_TRUE(log.contains("resourcebin::initialize() NULL filename passed.\n"));
}

TEST_F(resourcebin_test, a_stop_between_files_loads_no_further_file_and_empties_the_bin) {
    dir.write("a.bmp", "A");
    dir.write("b.bmp", "B");
    dir.write("c.bmp", "C");
    std::string ini = bin_file("[main]\nsize = 3\ndirectory = \"" + prefix() +
                               "\"\n[resources]\n0 = a.bmp\n1 = b.bmp\n2 = c.bmp\n");
    // Each row: the ask that first says stop (0: never), whether the bin loads, the files read.
    struct row {
        int stop_at;
        bool loads;
        int read;
    };
    // The callback is asked before each file. When ask 3 says stop, asks 1 and 2 have let two
    // files through; when ask 1 does, none is read. With 0 the count never matches, so all three
    // files load.
    for (const row& r : {row{1, false, 0}, row{3, false, 2}, row{0, true, 3}}) {
        int asked = 0;
        resourcebin<textresource> bin;
        // A bin filled before is emptied too: nothing half-loaded or stale is left to use.
        ASSERT_TRUE(bin.initialize(ini.c_str()));
        EXPECT_EQ(bin.initialize(ini.c_str(), [&] { return ++asked == r.stop_at; }), r.loads) << r.stop_at;
        // The files read are worked out from the asks: one file for each ask, less the ask that
        // stopped the load.
        EXPECT_EQ(r.loads ? asked : asked - 1, r.read) << r.stop_at;
        EXPECT_EQ(bin.size(), r.loads ? 3 : 0) << r.stop_at;
    }
}

// The second file lists fewer elements, so a size of 1 shows that the old array was replaced and
// not just overwritten at the front.
TEST_F(resourcebin_test, initializing_again_replaces_the_first_array) {
    dir.write("a.bmp", "A");
    dir.write("b.bmp", "B");
    resourcebin<textresource> bin;
    ASSERT_TRUE(bin.initialize(
        bin_file("[main]\nsize = 2\ndirectory = \"" + prefix() + "\"\n[resources]\n0 = a.bmp\n1 = a.bmp\n").c_str()));
    ASSERT_TRUE(bin.initialize(
        dir.write("second.ini", "[main]\nsize = 1\ndirectory = \"" + prefix() + "\"\n[resources]\n0 = b.bmp\n").c_str()));
    EXPECT_EQ(bin.size(), 1);
    EXPECT_EQ(*bin[0].content, "B");
}

TEST_F(resourcebin_test, a_copied_bin_owns_independent_elements) {
    dir.write("a.bmp", "A");
    resourcebin<textresource> bin;
    ASSERT_TRUE(bin.initialize(
        bin_file("[main]\nsize = 1\ndirectory = \"" + prefix() + "\"\n[resources]\n0 = a.bmp\n").c_str()));
    resourcebin<textresource> copy;
    copy = bin;
    ASSERT_EQ(copy.size(), 1);
    // The flag is set by copy_from alone, so it shows that the bin copied its elements through
    // that and not by plain assignment.
    EXPECT_TRUE(copy[0].deep);
    *copy[0].content = "recoloured";
    EXPECT_EQ(*bin[0].content, "A");
    // Assigns the bin to itself through a reference. Freeing the old elements before copying would
    // lose the text checked next.
    const resourcebin<textresource>& same = copy;
    copy = same;
    EXPECT_EQ(*copy[0].content, "recoloured");
}

} // namespace

namespace {

// Each player recolours its own copy of the unit graphics; the shared bin must keep its
// colours, or every player would end up in the first player's colour.
TEST(resourcebin_of_bitmaps, a_copied_bin_is_recoloured_alone) {
    temp_dir dir;
    bitmap picture;
    ASSERT_TRUE(picture.create(4, 4));
    ASSERT_TRUE(picture.clear(make_rgb(200, 0, 200)));
    ASSERT_TRUE(picture.save(dir.file("unit.bmp")));
    std::string ini = dir.write("bin.ini", "[main]\nsize = 1\ndirectory = \"" + dir.path().string() +
                                               "/\"\n[resources]\n0 = unit.bmp\n");
    resourcebin<bitmap> shared;
    ASSERT_TRUE(shared.initialize(ini.c_str()));
    ASSERT_EQ(shared[0].get_width(), 4);

    // One copy is made by assignment and the other by the copy constructor, since both must give
    // the new bin its own pixels.
    resourcebin<bitmap> red;
    red = shared;
    resourcebin<bitmap> blue(shared);
    red[0].colorize(make_rgb(255, 0, 0));
    blue[0].colorize(make_rgb(0, 0, 255));
    // Pixels read as 0x00RRGGBB. The 200 in the picture is 0xC8; recolouring leaves 0xC7 in the
    // red or the blue part alone, while the shared bin still has 0xC8 in both.
    EXPECT_EQ(rgb_to_pixel(red[0].get_pixel(1, 1)), 0x00C70000u);
    EXPECT_EQ(rgb_to_pixel(blue[0].get_pixel(1, 1)), 0x000000C7u);
    EXPECT_EQ(rgb_to_pixel(shared[0].get_pixel(1, 1)), 0x00C800C8u);
}

} // namespace
