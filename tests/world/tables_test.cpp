/*
 * Runs the table and projectile loaders against small ini files written for each case, then checks
 * the values left in theGlobals and the text captured in the log. A load takes two steps: the main
 * settings file says where each table file lies, then the loader reads that file and builds its
 * table. Since settings and tables both live in theGlobals, a test that loads twice first clears
 * the settings and loads the main file again. The failing loads also check that an earlier good
 * table stays in use.
 */
#include "unitworld.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "support/log_capture.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class tablestest : public ::testing::Test {
protected:
    // The body runs after the members are constructed, so world can already write files and log is
    // already capturing when the main settings are loaded.
    tablestest() {
        world.write("settings/gamesettings.ini",
                    "[settings files]\narmor table = settings/armor.ini\nhero fame table = settings/fame.ini\n"
                    "projectiles = settings/projectiles.ini\nunit animations = settings/animations.ini\n");
        EXPECT_TRUE(theGlobals.theSettings->load("settings/gamesettings.ini"));
    }

    // Copies the raw array and its separate size into a vector, so that one comparison checks both
    // length and values; a size of 0 gives an empty vector.
    std::vector<float> armor_table() const {
        return std::vector<float>(theGlobals.theArmorTable, theGlobals.theArmorTable + theGlobals.theArmorTableSize);
    }

    unitworld world;
    log_capture log;
};

TEST_F(tablestest, the_armor_table_reads_its_entries_up_to_the_first_gap) {
    struct row {
        const char* name;
        std::string file;
        std::vector<float> entries;
    };
    // Reading goes up from key 0 and stops at the first missing number. In the first row key 2 is
    // missing, so the 80 under key 3 is dropped and two entries remain; in the second, key 10 is
    // missing, so 11 is ignored and ten remain.
    const row rows[] = {
        {"whole and decimal numbers", "[armor table]\n0 = 25\n1 = 12.5\n3 = 80\n", {25.0f, 12.5f}},
        {"ten and then eleven",
         "[armor table]\n0=0\n1=1\n2=2\n3=3\n4=4\n5=5\n6=6\n7=7\n8=8\n9=9\n11=11\n",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"a signed entry", "[armor table]\n0 = -5\n1 = 25.0\n", {-5.0f, 25.0f}},
    };
    for (const row& r : rows) {
        // Clearing keeps keys of the previous row from filling a gap in this one. The main file
        // must follow, because it holds the path of the armor file.
        theGlobals.theSettings->clear();
        ASSERT_TRUE(theGlobals.theSettings->load("settings/gamesettings.ini"));
        world.write("settings/armor.ini", r.file);
        ASSERT_TRUE(load_armor_table()) << r.name;
        EXPECT_EQ(armor_table(), r.entries) << r.name;
    }
    EXPECT_TRUE(log.contains("Armor Table settings (settings/armor.ini) loaded without any problems.\n\n"));
}

TEST_F(tablestest, a_broken_armor_table_keeps_the_one_loaded_before) {
    world.write("settings/armor.ini", "[armor table]\n0 = 10\n1 = 20\n");
    ASSERT_TRUE(load_armor_table());
    struct row {
        const char* name;
        std::string file; // empty: no file at all
        const char* line;
    };
    // Entry 0 is required, so a lone entry 1 is a failure and not an empty table. A word in place
    // of a number fails the whole load, even though entry 0 before it was good.
    const row rows[] = {
        {"no file", "", "Error: Failed to load armor table file (settings/armor.ini)\n"},
        {"no entry 0", "[armor table]\n1 = 5\n", "There were some problems while loading and constructing the Armor Table.\n"},
        {"an entry that is no number", "[armor table]\n0 = 5\n1 = thick\n",
         "There were some problems while loading and constructing the Armor Table.\n"},
    };
    for (const row& r : rows) {
        theGlobals.theSettings->clear();
        ASSERT_TRUE(theGlobals.theSettings->load("settings/gamesettings.ini"));
        // Runs for every row, so the row with an empty string really finds no file; on the first
        // pass it deletes the valid file written above.
        std::filesystem::remove("settings/armor.ini");
        if (!r.file.empty())
            world.write("settings/armor.ini", r.file);
        // A new capture for each row, since the last two rows expect the same message and the
        // earlier one would otherwise satisfy the later check.
        log_capture lines;
        EXPECT_FALSE(load_armor_table()) << r.name;
        EXPECT_TRUE(lines.contains(r.line)) << r.name;
        EXPECT_EQ(armor_table(), (std::vector<float>{10.0f, 20.0f})) << r.name;
    }
}

TEST_F(tablestest, armor_absorption_clamps_the_armor_into_the_table) {
    // The empty optional tells a missing table apart from armor 0, which has a table entry and
    // absorbs 0.0.
    EXPECT_FALSE(armor_absorption(0).has_value()) << "no table";
    world.write("settings/armor.ini", "[armor table]\n0 = 0\n1 = 25\n2 = 50\n");
    ASSERT_TRUE(load_armor_table());
    // The table's indexes are 0 to 2, so armor 7 reads entry 2 and gives 50, while armor -3 reads
    // entry 0 and gives 0.
    const std::pair<int, float> rows[] = {{0, 0.0f}, {1, 25.0f}, {2, 50.0f}, {7, 50.0f}, {-3, 0.0f}};
    for (const auto& [armor, absorbed] : rows)
        EXPECT_EQ(armor_absorption(armor), absorbed) << armor;
    free_armor_table();
    EXPECT_EQ(theGlobals.theArmorTableSize, 0);
    EXPECT_FALSE(armor_absorption(1).has_value());
}

TEST_F(tablestest, the_fame_for_the_next_hero_uses_the_last_entry_beyond_the_table) {
    // Unlike armor_absorption, this returns a plain number, so a missing table shows as 0.
    EXPECT_EQ(hero_fame_needed(0), 0) << "no table asks for nothing";
    world.write("settings/fame.ini", "[hero fame table]\n0 = 100\n1 = 300\n2 = 600\n");
    ASSERT_TRUE(load_hero_fame_table());
    EXPECT_TRUE(log.contains("Hero Fame Table settings (settings/fame.ini) loaded without any problems.\n\n"));
    // Five heroes lie past the last index 2 and need 600; -1 is raised to index 0 and needs 100.
    const std::pair<int, int> rows[] = {{0, 100}, {1, 300}, {2, 600}, {5, 600}, {-1, 100}};
    for (const auto& [heroes, fame] : rows)
        EXPECT_EQ(hero_fame_needed(heroes), fame) << heroes;

    // A section without entry 0 fails to load, so the lookup for 4 heroes below still ends at the
    // old table's last entry, 600.
    world.write("settings/fame.ini", "[hero fame table]\n");
    theGlobals.theSettings->clear();
    ASSERT_TRUE(theGlobals.theSettings->load("settings/gamesettings.ini"));
    EXPECT_FALSE(load_hero_fame_table());
    EXPECT_TRUE(log.contains("There were some problems while loading and constructing the Hero Fame Table.\n"));
    EXPECT_EQ(hero_fame_needed(4), 600);
}

// Bolt carries the odd values: the negative speed and radius must come out as 300 and 4, and a
// Homing of 2 must count as true like any nonzero number.
const char* const projectiles_file = "[type]\n0 = Bolt\n1 = Arrow\n"
                                     "[Bolt]\nSpeed = -300\nHoming = 2\nRadius = -4\n"
                                     "[Arrow]\nSpeed = 500\nHoming = 0\nRadius = 3\n";

TEST_F(tablestest, projectile_templates_take_magnitudes_and_their_flight_animations) {
    // Eight directions of one frame share the 256 pixels, which gives the frame width of 32
    // checked below.
    world.write_picture("gfx/bolt8.bmp", 256, 32);
    world.write("settings/projectiles.ini", projectiles_file);
    world.write("settings/animations.ini", "[Bolt Moving]\nfps = 12\nnum frames = 1\nnum directions = 8\n"
                                           "image = gfx/bolt8.bmp\n"
                                           "[Arrow Moving]\nfps = 12\nnum frames = 1\nnum directions = 8\n");
    // The mission has to exist before the load, because the loader itself hands the template
    // copies to the local player.
    mission& current = world.make_mission(2);
    ASSERT_TRUE(load_template_projectiles());
    ASSERT_EQ(theGlobals.theProjectileTemplateCount, 2);
    const projectile& bolt = theGlobals.theProjectileTemplates[0];
    const projectile& arrow = theGlobals.theProjectileTemplates[1];
    EXPECT_EQ(bolt.get_speed(), 300);
    EXPECT_TRUE(bolt.is_homing());
    EXPECT_EQ(bolt.get_radius(), 4);
    EXPECT_EQ(bolt.get_sprite().get_frame_width(), 32);
    EXPECT_EQ(arrow.get_speed(), 500);
    EXPECT_FALSE(arrow.is_homing());
    EXPECT_EQ(arrow.get_radius(), 3);
    EXPECT_EQ(arrow.get_sprite().get_num_directions(), 8) << "no image: the default bolt";
    EXPECT_TRUE(log.contains("  Moving animation loaded for Bolt\n"));
    // Arrow's animation section names no image, so no success line appears for it, yet the load as
    // a whole still succeeds.
    EXPECT_FALSE(log.contains("  Moving animation loaded for Arrow\n"));
    EXPECT_TRUE(log.contains("Projectile settings (settings/projectiles.ini) and templates loaded without any "
                             "problems.\n\n"));

    const player& local = *current.get_player(0);
    EXPECT_EQ(local.get_projectile_color(), make_rgb(0, 255, 255));
    ASSERT_EQ(local.get_projectile_templates().size(), 2u);
    EXPECT_EQ(local.get_projectile_templates()[0].get_speed(), 300);
    EXPECT_TRUE(current.get_player(2)->get_projectile_templates().empty()) << "only the local player";
}

TEST_F(tablestest, projectile_kinds_missing_a_key_keep_the_templates_loaded_before) {
    world.write("settings/projectiles.ini", projectiles_file);
    // An empty animation file is enough for success, as kinds without a section of their own are
    // accepted; only a missing file fails, as the end of this test shows.
    world.write("settings/animations.ini", "");
    ASSERT_TRUE(load_template_projectiles()) << "no mission: nobody to give copies to";
    const projectile* before = theGlobals.theProjectileTemplates;

    theGlobals.theSettings->clear();
    ASSERT_TRUE(theGlobals.theSettings->load("settings/gamesettings.ini"));
    world.write("settings/projectiles.ini", "[type]\n0 = Dart\n[Dart]\nSpeed = 100\nHoming = 0\n");
    log_capture lines;
    EXPECT_FALSE(load_template_projectiles());
    EXPECT_TRUE(lines.contains("Error: 'Radius' setting not found for unit type 'Dart'\n"));
    EXPECT_TRUE(lines.contains("There were some problems while loading and constructing the template projectiles.\n"));
    // Comparing the pointer as well as the count shows that the failed load left the old array in
    // place, so Dart replaced nothing.
    EXPECT_EQ(theGlobals.theProjectileTemplates, before);
    EXPECT_EQ(theGlobals.theProjectileTemplateCount, 2);

    std::filesystem::remove("settings/animations.ini");
    EXPECT_FALSE(load_template_projectiles());
    EXPECT_TRUE(lines.contains("Error: Failed to load unit animation settings file (settings/animations.ini)\n"));
}

TEST(projectile, a_fresh_projectile_flies_with_the_default_bolt) {
    unitworld world;
    world.write_picture("gfx/bolt.bmp", 128, 16);
    projectile shot;
    EXPECT_TRUE(shot.is_alive());
    EXPECT_FALSE(shot.is_homing());
    EXPECT_EQ(shot.get_sprite().get_num_directions(), 8);
    EXPECT_EQ(shot.get_sprite().get_frame_width(), 16);
    shot.set_speed(-250);
    // The magnitude of INT32_MIN is 2147483648, one more than an int32 can hold, so the setter
    // stops at INT32_MAX instead of overflowing.
    shot.set_radius(INT32_MIN);
    EXPECT_EQ(shot.get_speed(), 250);
    EXPECT_EQ(shot.get_radius(), INT32_MAX);
    shot.reset();
    EXPECT_EQ(shot.get_speed(), 0);
}

TEST(projectile, the_plain_shot_reads_the_default_bolt_once_a_game) {
    unitworld world;
    world.write_picture("gfx/bolt.bmp", 128, 16);
    EXPECT_EQ(plain_shot().get_sprite().get_frame_width(), 16);
    EXPECT_EQ(plain_shot().get_speed(), projectile().get_speed());
    // Within the game the picture read first stays; the next game reads the file again.
    world.write_picture("gfx/bolt.bmp", 64, 8);
    EXPECT_EQ(plain_shot().get_sprite().get_frame_width(), 16);
    // Freeing the templates also drops the kept plain shot, so the next call reads the new
    // picture: 64 pixels over 8 directions give a width of 8, where the first gave 128 / 8 = 16.
    free_template_projectiles();
    EXPECT_EQ(plain_shot().get_sprite().get_frame_width(), 8);
}

} // namespace
