// The generator itself: one file per planned path, the same bytes on every run, and a run of
// the build's target only when a file is missing or the generator is newer than the data.

#include "datagen/gamedata.h"
#include "gamedata_root.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>

namespace {

TEST(generator, writes_each_planned_file_once_with_the_same_bytes_on_every_run) {
    const datagen::dataplan plan = datagen::plan_game_data();
    ASSERT_GT(plan.size(), 200u);
    std::set<std::string> paths;
    for (const datagen::datafile& file : plan) {
        EXPECT_TRUE(paths.insert(file.path).second) << file.path << " is planned twice";
        EXPECT_FALSE(file.path.starts_with("/") || file.path.find("..") != std::string::npos) << file.path;
    }

    // The missions are written over the settings kept with the sources.
    temp_dir first;
    copy_settings(first.path());
    ASSERT_TRUE(datagen::write_game_data(first.path()));
    for (const datagen::datafile& file : plan)
        EXPECT_GT(std::filesystem::file_size(first.path() / file.path), 0u) << file.path;
    EXPECT_FALSE(datagen::game_data_stale(first.path(), std::filesystem::file_time_type::min()));

    // Drawing and synthesis depend on nothing but the recipe: a second run writes the same.
    temp_dir second;
    copy_settings(second.path());
    for (std::size_t i = 0; i < plan.size(); i += 4) {
        ASSERT_TRUE(plan[i].write(second.file(plan[i].path))) << plan[i].path;
        EXPECT_TRUE(read_text(second.file(plan[i].path)) == read_text(first.file(plan[i].path)))
            << plan[i].path << " differs between runs";
    }
}

TEST(generator, runs_again_only_when_a_file_is_missing_or_the_generator_is_newer) {
    temp_dir root;
    using namespace std::chrono_literals;
    const auto now = std::filesystem::file_time_type::clock::now();
    EXPECT_TRUE(datagen::game_data_stale(root.path(), now - 1h)) << "nothing written yet";

    // Stand-ins for the files are enough: staleness looks at names and times only.
    for (const datagen::datafile& file : datagen::plan_game_data())
        root.write(file.path, "x");
    EXPECT_TRUE(datagen::game_data_stale(root.path(), now - 1h)) << "no stamp";
    root.write(datagen::stamp_path, "written\n");
    const auto stamped = std::filesystem::last_write_time(root.path() / datagen::stamp_path);
    EXPECT_FALSE(datagen::game_data_stale(root.path(), stamped - 1s));
    EXPECT_TRUE(datagen::game_data_stale(root.path(), stamped + 1s)) << "the generator was rebuilt";

    std::filesystem::remove(root.path() / "sfx/refused.wav");
    EXPECT_TRUE(datagen::game_data_stale(root.path(), stamped - 1s)) << "a file was deleted";
}

} // namespace
