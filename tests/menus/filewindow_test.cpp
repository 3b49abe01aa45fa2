/*
 * Checks a scrolling list of file names, from the directory listing behind it to the path that a
 * click hands back. The fixture loads the window's layout, the helpers fill folders with numbered
 * files, and the tests call init, draw and click in that order. The draw matters because it
 * measures the line height, and without it a click cannot be turned into a name. After that,
 * clicks change the top line and the selection at once, with no new draw between them.
 */
#include "menuworld.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "menus/filewindow.h"
#include "platform/directory.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* window_layout = "client/settings/filewindow.ini";
constexpr int list_x = 100;
constexpr int list_y = 200;

class filewindow_test : public ::testing::Test {
protected:
    // The env member is already built when this body runs, so the settings object and the layout
    // file are there to be used.
    filewindow_test() { theGlobals.theSettings->load(window_layout); }

    // A folder of count empty .crp files named n00.crp, n01.crp, ...
    std::string make_folder(const std::string& folder, int count) {
        std::filesystem::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            // The padding to two digits makes name order equal to number order, so index 2 is
            // n02.crp and n10.crp does not sort before it. This holds for up to 100 files.
            const std::string name = (i < 10 ? "n0" : "n") + std::to_string(i) + ".crp";
            env.write_ini(folder + "/" + name, {});
        }
        // The slash is part of the result because the picked path is the folder text followed
        // directly by the name.
        return folder + "/";
    }

    // The window over the folder, drawn once so that its lines are measured.
    void show(filewindow& window, const std::string& folder, int height) {
        // A failed assertion here leaves this helper but not the calling test, which goes on with
        // its next statement.
        ASSERT_TRUE(window.init(window_layout, folder.c_str(), "*.crp", list_x, list_y, 300, height));
        window.draw(env.picture());
        ASSERT_GT(window.get_line_height(), 0);
    }

    menuworld env;
};

// The pattern has to match the whole name, so e.crpx is left out. Writing d.crp/x creates a folder
// called d.crp, and the listing takes it like a file.
TEST_F(filewindow_test, a_listing_matches_the_pattern_in_either_case_and_is_sorted) {
    for (const char* name : {"b.CRP", "a.crp", "c.txt", "e.crpx", "d.crp/x"})
        env.write_ini(std::string("found/") + name, {});
    EXPECT_EQ(platform::list_directory("found/", "*.crp"), (std::vector<std::string>{"a.crp", "b.CRP", "d.crp"}));
    EXPECT_EQ(platform::list_directory("FOUND", "*.crp").size(), 3u) << "the folder is found in any case";
    // A missing folder yields an empty list and not an error.
    EXPECT_TRUE(platform::list_directory("missing/", "*").empty());
}

TEST_F(filewindow_test, init_needs_every_layout_key) {
    const std::vector<std::pair<std::pair<const char*, const char*>, const char*>> keys{
        {{"uparrow", "name"}, "Error in filewindow::init - uparrow name not loaded\n"},
        {{"downarrow", "name"}, "Error in filewindow::init - downarrow name not loaded\n"},
        {{"slidebackground", "name"}, "Error in filewindow::init - slidebackground name not loaded\n"},
        {{"uparrow", "x"}, "Error in filewindow::init - uparrow x position not loaded\n"},
        {{"uparrow", "y"}, "Error in filewindow::init - uparrow y position not loaded\n"},
        {{"downarrow", "x"}, "Error in filewindow::init - downarrow x position not loaded\n"},
        {{"downarrow", "y"}, "Error in filewindow::init - downarrow y position not loaded\n"},
    };
    for (const auto& [missing, message] : keys) {
        SCOPED_TRACE(message);
        inifile layout = menuworld::standard_files().at(window_layout);
        layout[missing.first].erase(missing.second);
        env.write_ini("partial.ini", layout);
        // The same file name is written again for each row, so the settings must forget the
        // earlier reading before the next load.
        theGlobals.theSettings->clear();
        theGlobals.theSettings->load("partial.ini");
        log_capture log;
        filewindow window;
        EXPECT_FALSE(window.init("partial.ini", "missions/", "*.crp", 0, 0, 100, 100));
        EXPECT_TRUE(log.contains(message));
    }
}

TEST_F(filewindow_test, names_that_fit_are_picked_by_their_line) {
    filewindow window;
    std::string path;
    // The window is 100 pixels high and the five names fit into it, so this test covers the case
    // without scrolling.
    ASSERT_TRUE(window.init(window_layout, make_folder("five", 5).c_str(), "*.crp", list_x, list_y, 300, 100));
    EXPECT_FALSE(window.click(list_x + 10, list_y + 1, path)) << "no click before the first draw";
    EXPECT_EQ(window.get_names().front(), "n00.crp") << "in name order";

    // Starting from black gives the pixel checks a known value wherever the window paints nothing.
    env.picture().clear(make_rgb(0, 0, 0));
    window.draw(env.picture());
    const int line = window.get_line_height();
    ASSERT_GT(line, 0);
    ASSERT_LE(5 * line, 100) << "the five names fit";
    EXPECT_TRUE(window.click(list_x + 10, list_y + 2 * line + 1, path));
    EXPECT_EQ(path, "five/n02.crp");
    EXPECT_EQ(window.get_selected(), 2);
    EXPECT_FALSE(window.click(list_x + 10, list_y + 5 * line + 1, path)) << "below the last name";
    EXPECT_FALSE(window.click(list_x + 10, list_y - 1, path)) << "above the list";
    // The two clicks that missed must not clear or move the earlier choice.
    EXPECT_EQ(window.get_selected(), 2);

    env.picture().clear(make_rgb(0, 0, 0));
    window.draw(env.picture());
    EXPECT_EQ(env.pixel(list_x + 4, list_y + 2 * line), 0x0000A5u) << "the selected name on dark blue";
    EXPECT_EQ(env.pixel(list_x + 4, list_y + line), 0u) << "the others on the screen's background";
    EXPECT_EQ(env.pixel(list_x + 360, list_y + 1), 0u) << "no scroll bar";
}

TEST_F(filewindow_test, a_long_list_scrolls_by_arrows_pages_and_stops_at_its_end) {
    // The arrows at the top and the bottom of a list 100 pixels high.
    inifile tall = menuworld::standard_files().at(window_layout);
    // This puts the down arrow at the bottom of the 100-pixel window. The track used below then
    // runs between the arrows, from about 17 to 83 pixels down.
    tall["downarrow"]["y"] = "84";
    env.write_ini("tall.ini", tall);
    theGlobals.theSettings->load("tall.ini");
    filewindow window;
    ASSERT_TRUE(window.init("tall.ini", make_folder("twenty", 20).c_str(), "*.crp", list_x, list_y, 300, 100));
    window.draw(env.picture());
    const int line = window.get_line_height();
    ASSERT_GT(line, 0);
    // A page is the number of whole lines that fit. With lines of 16 pixels it would be 100 / 16 =
    // 6, and the loop below would stop at 14, since 6 lines take 96 pixels and 7 would take 112.
    const int page = 100 / line;
    // The last top that still leaves names below the window.
    int last_top = 0;
    while (100 < (20 - last_top) * line)
        ++last_top;
    std::string path;
    const int arrow_x = list_x + 360 + 5;
    const int up_y = list_y + 5;
    const int down_y = list_y + 84 + 5;
    const int track_top = list_y + 17;
    const int track_bottom = list_y + 83;
    EXPECT_EQ(env.pixel(arrow_x, up_y), 0x8080C0u) << "the up arrow";
    EXPECT_EQ(env.pixel(arrow_x, down_y), 0x80C080u) << "the down arrow";
    EXPECT_EQ(env.pixel(arrow_x, track_bottom), 0x606060u) << "the track below the thumb";

    // Twenty names need fewer than 30 steps, so the surplus clicks test that the list stops at its
    // end. Clicks on an arrow return false because they pick no name.
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE(window.click(arrow_x, down_y, path));
    EXPECT_EQ(window.get_top(), last_top);
    for (int i = 0; i < 30; ++i)
        window.click(arrow_x, up_y, path);
    EXPECT_EQ(window.get_top(), 0);

    // The track below the thumb pages down, but never past the last page.
    EXPECT_FALSE(window.click(arrow_x, track_bottom, path));
    EXPECT_EQ(window.get_top(), page);
    // Together with the click above these would run past the end, so the top is held at 20 - page,
    // which is 14 for a page of 6.
    for (int i = 0; i < 5; ++i)
        window.click(arrow_x, track_bottom, path);
    EXPECT_EQ(window.get_top(), 20 - page);
    // The thumb is now at the bottom, so the upper end of the track is free and a click there goes
    // back one page, from 14 to 8 in the same example.
    EXPECT_FALSE(window.click(arrow_x, track_top, path));
    EXPECT_EQ(window.get_top(), 20 - 2 * page);

    while (window.get_top() > 3)
        window.click(arrow_x, up_y, path);
    // The first visible line stands for the name at the current top, so the index is 3 + 0 and not
    // 0.
    EXPECT_TRUE(window.click(list_x + 10, list_y + 1, path));
    EXPECT_EQ(window.get_selected(), 3);
    EXPECT_EQ(path, "twenty/n03.crp");
}

TEST_F(filewindow_test, empty_folders_and_long_paths_are_safe) {
    filewindow empty;
    std::filesystem::create_directories("nothing");
    // A folder without matches is no reason for init to fail. The line height stays 0 since there
    // is no name to measure, and a click has to cope with that.
    ASSERT_TRUE(empty.init(window_layout, "nothing/", "*.crp", list_x, list_y, 300, 100));
    empty.draw(env.picture());
    std::string path;
    EXPECT_FALSE(empty.click(list_x + 10, list_y + 1, path));
    EXPECT_EQ(empty.get_line_height(), 0);

    // A folder name far longer than any fixed buffer would hold.
    const std::string deep = std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(60, 'c');
    // The folder text has 120 + 1 + 120 + 1 + 60 = 302 characters, while the single names stay
    // below the 255 that common file systems allow. The whole path must come back uncut.
    filewindow window;
    show(window, make_folder(deep, 1), 100);
    EXPECT_TRUE(window.click(list_x + 10, list_y + 1, path));
    EXPECT_EQ(path, deep + "/n00.crp");
}

} // namespace
