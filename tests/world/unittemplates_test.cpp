/*
 * Tests load_template_units by turning ini text into unit templates and reading back the result. A
 * test composes unit, animation, portrait and sound sections, writes the optional files first, and
 * then calls load(), which writes the units file, fills the shared settings store and builds the
 * templates. Results are checked in three places: the returned array, the pointer and count in
 * theGlobals, and the captured log. The store keeps its contents between loads, so a test that
 * loads different unit files a second time clears it in between.
 */
#include "unitworld.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "support/log_capture.h"
#include "world/unit.h"
#include "world/unittemplates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

// Names the file behind each group of settings. The loader's messages quote these labels and
// paths, as in "button icons settings file (settings/buttons.ini)", so changing one here also
// changes the log lines expected below.
const char* const game_settings = "[settings files]\nunits = settings/units.ini\nunit animations = "
                                  "settings/unitanimations.ini\nportraits = settings/portraits.ini\nbutton icons = "
                                  "settings/buttons.ini\nsound effects = settings/sfx.ini\n";

// A complete units-file section, with the values given in place of the defaults (a value of
// "" leaves the key out).
std::string unit_section(const std::string& name, const std::map<std::string, std::string>& values = {}) {
    // The 22 keys a unit type must have. A type with no section at all is expected to give 22
    // "setting not found" errors, so that number has to follow this list.
    const char* keys[] = {"Cost",          "AttackDelay",   "MaxHealth",       "Damage",       "MoveSpeed",
                          "Range",         "Sight",         "Armor",           "FoodCapacity", "FoodIntake",
                          "Regeneration",  "SelectionLeft", "SelectionTop",    "SelectionRight", "SelectionBottom",
                          "Capabilities",  "Tech",          "Category",        "BaseUnit",     "TrainUnit",
                          "Rank",          "Size"};
    std::string text = "[" + name + "]\n";
    for (const char* key : keys) {
        auto given = values.find(key);
        // The default of 10 is a number above 0, so it also passes the check on MaxHealth.
        const std::string value = given != values.end() ? given->second : "10";
        if (!value.empty())
            text += std::string(key) + " = " + value + "\n";
    }
    // BuildSpeed is optional to the loader, so it stays out of the list above and is written only
    // when asked for. Leaving it out must give 0, not an error.
    auto build_speed = values.find("BuildSpeed");
    if (build_speed != values.end())
        text += "BuildSpeed = " + build_speed->second + "\n";
    return text;
}

// Indices are passed explicitly so that a caller can leave a gap: {0, 1, 3} writes no line for 2,
// which is where the loader must stop.
std::string type_list(std::initializer_list<std::pair<int, const char*>> types) {
    std::string text = "[type]\n";
    for (const auto& [index, name] : types)
        text += std::to_string(index) + " = " + name + "\n";
    return text;
}

// With 8 directions across and 4 frames down, bitmap 0 (256 x 128) gives frames of 32 x 32, and
// bitmap 1 (64 x 64) gives frames 16 high. leave_out drops one key by name, to make an incomplete
// section.
std::string animation_section(const std::string& section, int bitmap_index, const char* leave_out = nullptr) {
    const std::pair<const char*, int> keys[] = {
        {"fps", 5},          {"num frames", 4},     {"num directions", 8},   {"bitmap index", bitmap_index},
        {"SelectionLeft", -8}, {"SelectionTop", -20}, {"SelectionRight", 8}, {"SelectionBottom", 4},
        {"hotspot x", 16},   {"hotspot y", 30}};
    std::string text = "[" + section + "]\n";
    for (const auto& [key, value] : keys)
        if (leave_out == nullptr || std::string(key) != leave_out)
            text += std::string(key) + " = " + std::to_string(value) + "\n";
    return text;
}

class unittemplatestest : public ::testing::Test {
protected:
    // Empty files stand in for the optional settings because load() expects every file to exist. A
    // test overwrites the ones it needs before calling load(). The picture sizes here decide the
    // frame sizes checked below.
    unittemplatestest() {
        world.make_bins({{256, 128}, {64, 64}}, 2);
        world.write("settings/gamesettings.ini", game_settings);
        world.write("settings/portraits.ini", "");
        world.write("settings/buttons.ini", "");
        world.write("settings/sfx.ini", "");
        world.write("settings/unitanimations.ini", "");
    }

    // Loads the five unit files (as the mission loader does) and then the templates.
    unit* load(const std::string& units) {
        // Written here and loaded at once, so other files a test changes must be written before
        // this call.
        world.write("settings/units.ini", units);
        settings& store = *theGlobals.theSettings;
        // EXPECT_TRUE only records a file that fails to load and names it; the loop goes on and
        // the templates are still attempted.
        for (const char* file : {"settings/gamesettings.ini", "settings/units.ini", "settings/unitanimations.ini",
                                 "settings/portraits.ini", "settings/buttons.ini", "settings/sfx.ini"})
            EXPECT_TRUE(store.load(file)) << file;
        return load_template_units();
    }

    // Members are destroyed in reverse order, so the log capture goes first and the engine after
    // it.
    unitworld world;
    log_capture log;
};

// The numeric values are all different, 11 to 33 in size, so a key stored in the wrong attribute
// shows up as a mismatch. The negative ones check that the sign survives.
TEST_F(unittemplatestest, every_key_sets_its_own_attribute) {
    // The two animations use different bitmaps, so mixing up their sections would change the frame
    // height from 32 to 16 or back.
    world.write("settings/unitanimations.ini",
                animation_section("Knight Standing", 0) + animation_section("Knight Construction", 1));
    world.write("settings/portraits.ini", "[Knight]\nfps = 2\nnum frames = 2\nnum directions = 1\nbitmap index = 1\n");
    // The lists differ in length and share no number, so a sound filed under the wrong event
    // cannot go unnoticed.
    world.write("settings/sfx.ini",
                "[Knight Selected Sfx]\n0 = 4\n1 = 5\n[Knight Confirmation Sfx]\n0 = 6\n[Knight Report Sfx]\n0 = 7\n"
                "[Knight Distress Sfx]\n0 = 8\n[Knight Complete Sfx]\n0 = 9\n[Knight Attack Sfx]\n0 = 10\n1 = 11\n2 = 12\n");
    const std::map<std::string, std::string> values{
        {"Cost", "11"},          {"AttackDelay", "12"},    {"MaxHealth", "13"},       {"Damage", "14"},
        {"MoveSpeed", "15"},     {"Range", "16"},          {"Sight", "17"},           {"Armor", "18"},
        {"FoodCapacity", "19"},  {"FoodIntake", "-20"},    {"Regeneration", "21"},    {"SelectionLeft", "-22"},
        {"SelectionTop", "-23"}, {"SelectionRight", "24"}, {"SelectionBottom", "25"}, {"Capabilities", "26"},
        {"Tech", "27"},          {"Category", "28"},       {"BaseUnit", "29"},        {"TrainUnit", "30"},
        {"Rank", "31"},          {"Size", "32"},           {"BuildSpeed", "33"}};
    unit* templates = load(type_list({{0, "Knight"}}) + unit_section("Knight", values));
    // These two are assertions because the lines below read templates[0], which needs a non-null
    // array with at least one entry.
    ASSERT_NE(templates, nullptr);
    ASSERT_EQ(theGlobals.theUnitTemplateCount, 1);
    const unit& knight = templates[0];
    EXPECT_EQ(knight.get_cost(), 11);
    EXPECT_DOUBLE_EQ(knight.get_attack_delay(), 12.0);
    EXPECT_EQ(knight.get_max_health(), 13);
    // No key sets the current health; a template starts with its maximum, here 13.
    EXPECT_EQ(knight.get_health(), 13);
    EXPECT_DOUBLE_EQ(knight.get_damage(), 14.0);
    EXPECT_EQ(knight.get_move_speed(), 15);
    EXPECT_EQ(knight.get_range(), 16);
    EXPECT_EQ(knight.get_sight(), 17);
    EXPECT_EQ(knight.get_armor(), 18);
    EXPECT_EQ(knight.get_food_capacity(), 19);
    EXPECT_EQ(knight.get_food_intake(), -20);
    EXPECT_EQ(knight.get_regeneration(), 21);
    EXPECT_EQ(knight.get_selection_rect().left, -22);
    EXPECT_EQ(knight.get_selection_rect().top, -23);
    EXPECT_EQ(knight.get_selection_rect().right, 24);
    EXPECT_EQ(knight.get_selection_rect().bottom, 25);
    EXPECT_EQ(knight.get_capabilities(), 26u);
    EXPECT_EQ(knight.get_tech(), 27u);
    EXPECT_EQ(knight.get_category(), 28);
    EXPECT_EQ(knight.get_base_unit(), 29);
    EXPECT_EQ(knight.get_train_unit(), 30);
    EXPECT_EQ(knight.get_rank(), 31);
    EXPECT_EQ(knight.get_size(), 32);
    EXPECT_EQ(knight.get_build_speed(), 33);
    // The type is the index from the [type] list, not a key of the section. The owner is -1
    // instead of a player number.
    EXPECT_EQ(knight.get_type(), 0);
    EXPECT_EQ(knight.get_owner(), -1);

    // Bitmap 0 is 256 x 128: 256 / 8 directions = 32 wide and 128 / 4 frames = 32 high. The
    // offsets are the hotspot values.
    const advbinsprite& standing = knight.get_animation(unitanimation::standing);
    EXPECT_EQ(standing.get_frame_width(), 32);
    EXPECT_EQ(standing.get_frame_height(), 32);
    EXPECT_EQ(standing.get_offset_x(), 16);
    EXPECT_EQ(standing.get_offset_y(), 30);
    // Bitmap 1 is 64 high, and 64 / 4 frames = 16.
    EXPECT_EQ(knight.get_animation(unitanimation::construction).get_frame_height(), 16);
    EXPECT_EQ(knight.get_animation(unitanimation::moving).get_frame_width(), 0) << "not described: the default";
    EXPECT_EQ(knight.get_portrait().get_num_frames(), 2);
    EXPECT_TRUE(templates[0].get_portrait().has_surface());

    const unitsfx& sounds = knight.get_sfx();
    EXPECT_EQ(sounds.get_selected(), (std::vector<int>{4, 5}));
    EXPECT_EQ(sounds.get_confirmation(), std::vector<int>{6});
    EXPECT_EQ(sounds.get_report(), std::vector<int>{7});
    EXPECT_EQ(sounds.get_distress(), std::vector<int>{8});
    EXPECT_EQ(sounds.get_complete(), std::vector<int>{9});
    EXPECT_EQ(sounds.get_attack(), (std::vector<int>{10, 11, 12}));

    EXPECT_TRUE(log.contains("  Portrait animation loaded for Knight\n"));
    EXPECT_TRUE(log.contains("Unit settings (settings/units.ini) and templates loaded without any problems.\n\n"));
}

// A bad type makes the whole load fail, but only after the remaining problems have been logged
// too, so one run shows them together.
TEST_F(unittemplatestest, missing_or_unusable_keys_are_all_reported_and_no_templates_are_made) {
    struct row {
        const char* name;
        std::string units;
        // Messages that must each appear exactly once.
        std::vector<std::string> lines;
        // Total of "setting not found" messages over the row's types. It catches errors that lines
        // does not list, and is 0 when a key is present but out of range.
        int missing_keys;
    };
    // Archer is complete and stands beside the faulty Page, which shows that one bad type is
    // enough to drop the good ones. A value that is not a number, such as "plenty", is reported in
    // the same words as a missing key.
    const row rows[] = {
        {"two keys missing from one type",
         type_list({{0, "Archer"}, {1, "Page"}}) + unit_section("Archer") +
             unit_section("Page", {{"Rank", ""}, {"Size", ""}}),
         {"Error: 'Rank' setting not found for unit type 'Page'\n",
          "Error: 'Size' setting not found for unit type 'Page'\n"},
         2},
        {"a type without a section", type_list({{0, "Ghost"}}),
         {"Error: 'Cost' setting not found for unit type 'Ghost'\n",
          "Error: 'Size' setting not found for unit type 'Ghost'\n"},
         22},
        {"a cost that is no number", type_list({{0, "Miser"}}) + unit_section("Miser", {{"Cost", "plenty"}}),
         {"Error: 'Cost' setting not found for unit type 'Miser'\n"},
         1},
        {"a unit without health", type_list({{0, "Shade"}}) + unit_section("Shade", {{"MaxHealth", "0"}}),
         {"Error: 'MaxHealth' setting must be above 0 for unit type 'Shade'\n"},
         0},
    };
    for (const row& r : rows) {
        // A capture of its own for each row keeps the counts free of messages from earlier rows.
        log_capture lines;
        // A stale count, so that the 0 expected below proves the failed load reset it.
        theGlobals.theUnitTemplateCount = 5;
        EXPECT_EQ(load(r.units), nullptr) << r.name;
        EXPECT_EQ(theGlobals.theUnitTemplates, nullptr) << r.name;
        EXPECT_EQ(theGlobals.theUnitTemplateCount, 0) << r.name;
        for (const std::string& line : r.lines)
            EXPECT_EQ(lines.count(line), 1) << r.name << ": " << line;
        EXPECT_EQ(lines.count("setting not found"), r.missing_keys) << r.name;
        EXPECT_TRUE(lines.contains("There were some problems while loading and constructing the template units.\n"))
            << r.name;
        theGlobals.theSettings->clear(); // the next row's files replace these
    }
}

TEST_F(unittemplatestest, the_type_list_ends_at_its_first_gap_and_optional_parts_keep_their_defaults) {
    // Scout Moving lacks one key, so that animation as a whole keeps its default width of 0. Guard
    // Moving uses the same bitmap with every key and gets 32, so the missing key is what makes the
    // difference.
    world.write("settings/unitanimations.ini", animation_section("Scout Standing", 0) +
                                                   animation_section("Scout Moving", 0, "hotspot y") +
                                                   animation_section("Guard Moving", 0));
    // Index 2 is absent, so the sound list ends after 1 and 2, and the 4 at index 3 is not read.
    world.write("settings/sfx.ini", "[Scout Attack Sfx]\n0 = 1\n1 = 2\n3 = 4\n");
    // Index 2 is absent here as well. "Never" has no section, so reading past the gap would log
    // missing keys and return null.
    unit* templates = load(type_list({{0, "Scout"}, {1, "Guard"}, {3, "Never"}}) + unit_section("Scout") +
                           unit_section("Guard"));
    ASSERT_NE(templates, nullptr);
    EXPECT_EQ(theGlobals.theUnitTemplateCount, 2);
    EXPECT_EQ(templates[1].get_type(), 1);
    EXPECT_EQ(templates[0].get_build_speed(), 0) << "no BuildSpeed: the default";
    EXPECT_EQ(templates[0].get_animation(unitanimation::standing).get_frame_width(), 32);
    EXPECT_EQ(templates[0].get_animation(unitanimation::moving).get_frame_width(), 0) << "no hotspot y";
    EXPECT_EQ(templates[1].get_animation(unitanimation::moving).get_frame_width(), 32);
    EXPECT_EQ(templates[0].get_sfx().get_attack(), (std::vector<int>{1, 2}));
    // Missing or incomplete animations, portraits and sounds are not errors, unlike the required
    // keys of a unit section.
    EXPECT_FALSE(log.contains("Error"));
    EXPECT_FALSE(log.contains("Portrait animation loaded"));
}

// An empty list is a success with a non-null array, so callers can take null to mean failure and
// must use the count before reading an element.
TEST_F(unittemplatestest, no_types_make_an_empty_set_of_templates) {
    unit* templates = load("[type]\n");
    EXPECT_NE(templates, nullptr);
    EXPECT_EQ(theGlobals.theUnitTemplateCount, 0);
    EXPECT_TRUE(log.contains("Unit settings (settings/units.ini) and templates loaded without any problems.\n\n"));
}

TEST_F(unittemplatestest, loading_again_replaces_the_templates_and_ids_keep_counting) {
    ASSERT_NE(load(type_list({{0, "A"}, {1, "B"}}) + unit_section("A") + unit_section("B")), nullptr);
    // Taken from B, the second template, and copied now because the next load replaces the array.
    const std::uint32_t first_id = theGlobals.theUnitTemplates[1].get_id();
    // Without this, B's entry from the first list could linger in the store and give two templates
    // again.
    theGlobals.theSettings->clear();
    ASSERT_NE(load(type_list({{0, "A"}}) + unit_section("A")), nullptr);
    EXPECT_EQ(theGlobals.theUnitTemplateCount, 1);
    EXPECT_GT(theGlobals.theUnitTemplates[0].get_id(), first_id);
    free_template_units();
    EXPECT_EQ(theGlobals.theUnitTemplates, nullptr);
    // The count stays at 1 after the array is gone, so it does not show that the array exists;
    // test the pointer for that.
    EXPECT_EQ(theGlobals.theUnitTemplateCount, 1) << "the number of types outlives the shared array";
}

TEST_F(unittemplatestest, the_server_loads_the_unit_files_itself_and_stops_at_the_first_missing) {
    // This is global state, put back to client by the destructor of unitworld.
    theGlobals.theBuildMode = buildmode::server;
    world.write("settings/units.ini", type_list({{0, "Pike"}}) + unit_section("Pike"));
    // Only the game settings are loaded by hand, bypassing load(). The loader has to find the
    // other files through the paths listed there.
    ASSERT_TRUE(theGlobals.theSettings->load("settings/gamesettings.ini"));
    ASSERT_NE(load_template_units(), nullptr);
    EXPECT_EQ(theGlobals.theUnitTemplateCount, 1);

    // The relative path works because the fixture's temporary folder is the working directory. The
    // other files stay in place, so this one alone makes the second call fail.
    std::filesystem::remove("settings/buttons.ini");
    EXPECT_EQ(load_template_units(), nullptr);
    EXPECT_TRUE(log.contains("Error: Failed to load button icons settings file (settings/buttons.ini)\n"));
}

} // namespace
