#include "gamefolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every file of a folder, relative to it, with its size.
std::map<std::string, std::uintmax_t> contents(const fs::path& folder) {
    std::map<std::string, std::uintmax_t> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = entry.file_size();
    return files;
}

} // namespace

// The shared folder outlives the test program's run, so a file a test leaves in it would be
// found by every later run of every test: a test's writes must stay in its own folder.
TEST(gamecopy, files_a_test_adds_or_replaces_stay_in_its_own_folder) {
    const auto before = contents(game_root());
    {
        gamecopy folder;
        EXPECT_TRUE(fs::exists("gfx/generated.bmp"));
        EXPECT_TRUE(fs::exists(SMALL_MISSION));
        fs::copy_file(SMALL_MISSION, "missions/another.crp");
        folder.write("settings/menus/added.ini", "[added]\n");
        folder.write("settings/units.ini", "[replaced]\n");
        folder.write("gfx/generated.bmp", "");
        folder.remove(LARGE_MISSION);
        EXPECT_TRUE(fs::exists("missions/another.crp"));
        EXPECT_FALSE(fs::exists(LARGE_MISSION));
    }
    EXPECT_EQ(contents(game_root()), before);
}
