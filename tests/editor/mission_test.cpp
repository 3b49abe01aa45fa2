/*
 * Makes, saves, damages, opens and closes missions through the editor object of the editor_world
 * fixture, then checks the mission, the world lists, the log and the recorded questions and
 * notices. The unit and doodad lists in theGlobals are shared state: the place helpers add to
 * them, saving and loading go through them, and content_of reads them back. Content is copied into
 * plain values before a save, so it can still be compared after another mission has taken the
 * place of the one it came from. The parameterized tests keep the steps in the test body and the
 * inputs with their expected results in the table that follows.
 */
#include "editor_world.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "world/doodad.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/missionfile.h"
#include "world/missiongenerator.h"
#include "world/player.h"
#include "world/unit.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <algorithm>
#include <tuple>

namespace {

// The defaulted comparison goes field by field in the declared order. It supplies both the < that
// content_of sorts with and the == that expect_same needs.
struct placedunit {
    int owner;  // array index
    int type;
    float x;
    float y;
    auto operator<=>(const placedunit&) const = default;
};

struct placeddoodad {
    int type;
    int x;
    int y;
    auto operator<=>(const placeddoodad&) const = default;
};

// What a saved mission must bring back.
struct missioncontent {
    // The struct has no comparison of its own: a field added here must also be filled in
    // content_of and compared in expect_same, or a loss of it goes unnoticed.
    int width = 0;
    int height = 0;
    std::string tileset;
    std::vector<int> tiles;
    std::vector<int> food;
    std::vector<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, int, int>> players;  // r, g, b, gold, food
    std::vector<placedunit> units;
    std::vector<placeddoodad> doodads;
};

// The content of the current mission and the world lists; owner_index maps a unit's owner
// to its player's array index.
template <class F>
missioncontent content_of(mission& m, F owner_index) {
    missioncontent c;
    map& ground = m.get_map();
    c.width = ground.get_width();
    c.height = ground.get_height();
    c.tileset = ground.get_tileset().get_name();
    // Row by row, so the cell (x, y) ends up at index y * width + x in both tiles and food.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            c.tiles.push_back(ground.get_tile(x, y));
            c.food.push_back(ground.get_tile_foodstuff(x, y));
        }
    // get_player_direct takes the array index, so the players are compared in their array order as
    // well as by value.
    for (int i = 0; i < m.get_player_count(); ++i) {
        const player& side = *m.get_player_direct(i);
        c.players.emplace_back(side.get_color().r, side.get_color().g, side.get_color().b, side.get_gold(),
                               side.get_food());
    }
    for (unit* each : snapshot(*theGlobals.theUnitList))
        c.units.push_back({owner_index(*each), each->get_type(), each->get_x(), each->get_y()});
    for (doodad* each : snapshot(*theGlobals.theDoodadList))
        c.doodads.push_back({each->get_template_index(), each->get_x(), each->get_y()});
    // Sorting makes the order of the world lists irrelevant. New things go in at the front, so a
    // list rebuilt from a file need not run in the same order. Duplicates stay in the vectors, so
    // a unit loaded twice still shows.
    std::sort(c.units.begin(), c.units.end());
    std::sort(c.doodads.begin(), c.doodads.end());
    return c;
}

void expect_same(const missioncontent& saved, const missioncontent& loaded) {
    EXPECT_EQ(loaded.width, saved.width);
    EXPECT_EQ(loaded.height, saved.height);
    EXPECT_EQ(loaded.tileset, saved.tileset);
    // Tiles and food are compared inside EXPECT_TRUE, so a mismatch is reported without printing
    // the values: the 64 x 256 trip has 16384 cells.
    EXPECT_TRUE(loaded.tiles == saved.tiles);
    EXPECT_TRUE(loaded.food == saved.food);
    EXPECT_EQ(loaded.players, saved.players);
    EXPECT_EQ(loaded.units, saved.units);
    EXPECT_EQ(loaded.doodads, saved.doodads);
}

// Places a copy of the player's template at (x, y), owned by the player's array index, at
// the front of the world list, as the editor places units.
void place_unit(mission& m, int owner, int type, float x, float y) {
    // The mission needs at least one player, or the template lookup below would use index -1.
    unit placed;
    // An owner past the last player borrows the last player's template: with 4 players, owner 4
    // gives min(4, 3) = 3. This lets a test place a unit that belongs to no player.
    placed = *m.get_player_direct(std::min(owner, m.get_player_count() - 1))->get_unit_template(type);
    // Set after the assignment above, which would otherwise overwrite the owner with the
    // template's.
    placed.set_owner(owner);
    placed.place_at(x, y);
    nodeptr<unit> front;
    theGlobals.theUnitList->get_first(front);
    // The list must hold its own copy, since placed ends with this function. A failed ASSERT
    // leaves this helper but not the calling test, so tests that depend on the unit check the list
    // count as well.
    ASSERT_TRUE(theGlobals.theUnitList->add_copy(front, placed));
}

// Doodad templates belong to the map rather than to a player, so no owner is involved; type must
// be a valid template index, as it is not clamped here.
void place_doodad(mission& m, int type, int x, int y) {
    doodad placed = *m.get_map().get_doodad_template(type);
    placed.set_position(x, y);
    nodeptr<doodad> front;
    theGlobals.theDoodadList->get_first(front);
    ASSERT_TRUE(theGlobals.theDoodadList->add_copy(front, placed));
}

struct roundtrip {
    int width;
    int height;
    int level;
    int players;
    const char* tileset;
    int startTile;  // the tile every cell starts with
    // Where the map lies in the square preview: the longer side fills 128 and the shorter one is
    // centred. A 64 x 256 map is halved to 32 x 128, so left is (128 - 32) / 2 = 48 and right is
    // 80.
    platform::rect minimap;
    // May hold fewer colours than there are players; the test checks as many as are listed, and an
    // empty list skips the colour check.
    std::vector<rgb> colours;  // the first players' colours
};

// editor_world is already a gtest fixture, so the parameter comes in through WithParamInterface
// instead of a second test base.
class editor_missions : public editor_world, public ::testing::WithParamInterface<roundtrip> {};

TEST_P(editor_missions, a_new_mission_saved_comes_back_in_the_editor_and_in_the_game) {
    const roundtrip& trip = GetParam();
    ASSERT_TRUE(edit.new_mission("trip", trip.tileset, trip.width, trip.height, trip.level, trip.players));
    mission& made = *edit.get_mission();
    EXPECT_EQ(theGlobals.theMission, &made);
    EXPECT_EQ(made.get_file_name(), "trip.crp");
    EXPECT_EQ(edit.get_tool(), EDITORTOOL_ISO);
    EXPECT_EQ(edit.get_layer(), EDITORLAYER_TERRAIN);
    const platform::rect& rect = edit.get_minimap_rect();
    EXPECT_EQ(std::tie(rect.left, rect.top, rect.right, rect.bottom),
              std::tie(trip.minimap.left, trip.minimap.top, trip.minimap.right, trip.minimap.bottom));
    map& ground = made.get_map();
    // One counter walks all cells: on a map 128 wide, cell 130 is x = 130 % 128 = 2, y = 130 / 128
    // = 1.
    for (int cell = 0; cell < trip.width * trip.height; ++cell)
        ASSERT_EQ(ground.get_tile(cell % trip.width, cell / trip.width), trip.startTile) << cell;
    for (std::size_t i = 0; i < trip.colours.size(); ++i)
        EXPECT_EQ(made.get_player_direct(static_cast<int>(i))->get_color(), trip.colours[i]) << i;

    // The last tile of the tileset, which has to differ from startTile for the edits below to
    // change anything.
    const int other = ground.get_tileset().get_tile_count() - 1;
    // The far corner and (5, 1) would land elsewhere if x and y were swapped on the way to the
    // file or back. Cell (0, 0) keeps its start tile, because the minimap check further down reads
    // it.
    ASSERT_TRUE(modify_tile_index(ground, trip.width - 1, trip.height - 1, other));
    ASSERT_TRUE(modify_tile_index(ground, 5, 1, other));
    ground.modify_tile_foodstuff(0, 0, 21);
    made.set_name("Trip");
    made.set_description("Two\nlines");
    // One unit for each player, with the type wrapped to stay within the generated types. The half
    // in 200.5 shows whether positions keep their fraction; it is exact in a float, so comparing
    // with == is sound.
    for (int i = 0; i < trip.players; ++i)
        place_unit(made, i, i % GENERATED_TYPE_COUNT, 100.0f + 40.0f * static_cast<float>(i), 200.5f);
    place_doodad(made, 1, 320, 96);
    place_doodad(made, 0, 64, 32);
    // In the editor a unit's owner already is the array index. The content is taken before the
    // unit of no player is added, so that one is not expected back.
    const missioncontent saved = content_of(made, [](const unit& u) { return u.get_owner(); });
    // Without these counts a failed placement would leave empty lists on both sides, which would
    // compare as equal.
    ASSERT_EQ(saved.units.size(), static_cast<std::size_t>(trip.players));
    ASSERT_EQ(saved.doodads.size(), 2u);
    // A unit of no player of the mission is not saved.
    place_unit(made, trip.players, 0, 90.0f, 90.0f);

    ASSERT_TRUE(edit.save("missions/trip.crp"));
    // Neither making the first mission nor saving to a path with no file yet asks anything.
    EXPECT_TRUE(questions.empty());
    // The minimap shows each cell by its tile's middle pixel.
    bitmap& minimap = edit.get_minimap();
    bitmap start;
    ASSERT_TRUE(ground.get_tileset().get_tile_bitmap(trip.startTile, start));
    EXPECT_EQ(minimap.get_pixel(0, 0), start.get_pixel(16, 16));
    missionheader header;
    ASSERT_TRUE(load_mission_header("missions/trip.crp", header));
    EXPECT_STREQ(header.name, "Trip");
    EXPECT_STREQ(header.description, "Two\nlines");
    EXPECT_EQ(header.players, trip.players);
    for (int y = 0; y < MISSION_PREVIEW_SIDE; ++y)
        for (int x = 0; x < MISSION_PREVIEW_SIDE; ++x) {
            // right and bottom are exclusive. For the 128 x 64 map the rectangle is rows 32 to 95:
            // preview row 32 shows minimap row 0, and the rows above and below must be black.
            const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            const rgb expected = inside ? minimap.get_pixel(x - rect.left, y - rect.top) : make_rgb(0, 0, 0);
            ASSERT_EQ(rgb_from_pixel(header.preview[static_cast<std::size_t>(y * MISSION_PREVIEW_SIDE + x)]), expected)
                << x << "," << y;
        }

    // Opened again in the editor, asking first.
    ASSERT_TRUE(edit.load("missions/trip.crp"));
    // Counted from the start of the test, so this one question is the load's.
    EXPECT_EQ(questions.size(), 1u);
    // The mission is fetched again because the load replaced the open one; made and ground must
    // not be used from here on. saved holds values and is unaffected.
    expect_same(saved, content_of(*edit.get_mission(), [](const unit& u) { return u.get_owner(); }));

    // And in the game.
    edit.shutdown();
    // The editor is shut down first, so its mission and placed things do not mix with those the
    // client mission loads into the same globals.
    theGlobals.theBuildMode = buildmode::client;
    theGlobals.theMission = new mission;
    mission& played = *theGlobals.theMission;
    ASSERT_TRUE(played.load("missions/trip.crp"));
    // In the game a unit's owner is a player's id, not an array index, so it is looked up with
    // get_player and turned into the index that saved holds.
    expect_same(saved, content_of(played, [&](const unit& u) { return played.get_player(u.get_owner())->get_array_index(); }));
}

// Square, wide and tall maps give the three placements of the minimap, and the MEADOW rows start
// on tiles 0, 1 and 2 for levels 1, 2 and 3. Apart from the first red, the expected colours differ
// between the rows with 4 and 8 players, so a new row needs its own list.
INSTANTIATE_TEST_SUITE_P(
    sizes_levels_and_players, editor_missions,
    ::testing::Values(
        roundtrip{64, 64, 1, 1, MEADOW, 0, {0, 0, 128, 128}, {make_rgb(255, 0, 0)}},
        roundtrip{128, 64, 2, 4, MEADOW, 1, {0, 32, 128, 96},
                  {make_rgb(255, 0, 0), make_rgb(0, 215, 0), make_rgb(0, 0, 175), make_rgb(135, 135, 0)}},
        roundtrip{64, 256, 3, 8, MEADOW, 2, {48, 0, 80, 128},
                  {make_rgb(255, 0, 0), make_rgb(0, 235, 0), make_rgb(0, 0, 215), make_rgb(195, 195, 0),
                   make_rgb(0, 175, 175), make_rgb(155, 0, 155), make_rgb(255, 0, 248), make_rgb(255, 0, 12)}},
        // The generated tileset has no flat tile of level 3: the map starts with tile 0.
        roundtrip{64, 64, 3, 2, GENERATED_TILESET, 0, {0, 0, 128, 128}, {}}));

TEST_F(editor_world, the_editors_unit_types_come_from_its_own_files) {
    ASSERT_TRUE(edit.new_mission("types", MEADOW, 64, 64, 1, 2));
    const player& first = *edit.get_mission()->get_player_direct(0);
    // Asserted before templates 0 and 5 are dereferenced.
    ASSERT_EQ(first.get_unit_template_count(), 14);
    const unit& soldier = *first.get_unit_template(0);
    EXPECT_EQ(soldier.get_type(), 0);
    EXPECT_EQ(soldier.get_cost(), 50);
    EXPECT_EQ(soldier.get_max_health(), 120);
    EXPECT_EQ(soldier.get_move_speed(), 70);
    const platform::rect& box = soldier.get_selection_rect();
    EXPECT_EQ(std::tie(box.left, box.top, box.right, box.bottom), std::make_tuple(-10, -22, 10, 4));
    // The hotspot of the standing picture; the broken file test below takes out the line "hotspot
    // x = 16" that this value depends on.
    EXPECT_EQ(soldier.get_animation(unitanimation::standing).get_offset_x(), 16);
    EXPECT_EQ(soldier.get_animation(unitanimation::standing).get_offset_y(), 24);
    EXPECT_TRUE(first.get_unit_template(5)->is_building());
}

struct brokenfile {
    const char* file;
    // Includes the line break, so no empty line is left behind. The text must match the file
    // exactly.
    const char* remove;  // the line taken out
    const char* logged;
};

class broken_unit_files : public editor_world, public ::testing::WithParamInterface<brokenfile> {};

TEST_P(broken_unit_files, leave_no_templates_and_no_mission) {
    const brokenfile& broken = GetParam();
    std::string text = read_text(broken.file);
    // Takes the first match, so the expected log text has to name the unit or picture that comes
    // first in the file with this line.
    const std::size_t at = text.find(broken.remove);
    // If the settings file changes and the line is no longer there, the test stops here instead of
    // running on an undamaged file.
    ASSERT_NE(at, std::string::npos);
    text.erase(at, std::string(broken.remove).size());
    {
        // Binary mode writes the line breaks as they stand. The file is closed before new_mission
        // reads it, so no text is left in the buffer.
        std::FILE* out = std::fopen(broken.file, "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    log_capture log;
    EXPECT_FALSE(edit.new_mission("broken", MEADOW, 64, 64, 1, 2));
    EXPECT_TRUE(log.contains(broken.logged)) << log.text();
    EXPECT_TRUE(log.contains("There were some problems while loading and constructing the template units."));
    // No mission was open before, so after the failure both the editor and the globals must hold
    // none.
    EXPECT_EQ(edit.get_mission(), nullptr);
    EXPECT_EQ(theGlobals.theMission, nullptr);
}

// One row breaks the unit settings and the other the animation settings; both must end in the same
// summary line and no mission.
INSTANTIATE_TEST_SUITE_P(
    missing_keys, broken_unit_files,
    ::testing::Values(brokenfile{"morvik/settings/units.ini", "Tech = 0\n",
                                 "Error: 'Tech' setting not found for unit type 'Soldier'"},
                      // A standing picture without its hotspot cannot be placed.
                      brokenfile{"morvik/settings/unitanimations.ini", "hotspot x = 16\n",
                                 "'Soldier Standing' lacks a selection or hotspot setting"}));

struct refusal {
    const char* what;
    int players;
    // Given to whatever is asked during the second new_mission; the first one runs before it is
    // set.
    bool answer;
    const char* question;  // null: none asked
    const char* notice;    // null: none shown
    bool declined;         // the question answered no, rather than a refusal told
};

class refused_new_missions : public editor_world, public ::testing::WithParamInterface<refusal> {};

// A new mission that is refused leaves the open one and its placed units alone.
TEST_P(refused_new_missions, keep_the_open_mission) {
    const refusal& refused = GetParam();
    ASSERT_TRUE(edit.new_mission("kept", MEADOW, 64, 64, 1, 2));
    mission* kept = edit.get_mission();
    place_unit(*kept, 1, 0, 50.0f, 50.0f);
    answer(refused.answer);
    // Starts as the opposite of what is expected, so the check fails if new_mission leaves it
    // unwritten. For 65 players false is expected, and it starts as true.
    bool declined = !refused.declined;
    EXPECT_FALSE(edit.new_mission("other", MEADOW, 128, 128, 1, refused.players, &declined)) << refused.what;
    EXPECT_EQ(declined, refused.declined) << refused.what;
    EXPECT_EQ(edit.get_mission(), kept);
    EXPECT_EQ(theGlobals.theMission, kept);
    // The one unit placed above is the mark that the world lists were not cleared.
    EXPECT_EQ(theGlobals.theUnitList->count(), 1);
    // A bad player count expects no question even though a mission is open, so the count has to be
    // checked before the user is asked.
    EXPECT_EQ(questions, refused.question ? std::vector<std::string>{refused.question} : std::vector<std::string>{});
    EXPECT_EQ(notices, refused.notice ? std::vector<std::string>{refused.notice} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    answers_and_counts, refused_new_missions,
    ::testing::Values(refusal{"no players", 0, true, nullptr, "Invalid number of players.", false},
                      refusal{"too many players", 65, true, nullptr, "Invalid number of players.", false},
                      refusal{"answered no", 4, false, "Would you like to make a new map?", nullptr, true}));

struct failedopen {
    const char* what;
    // Also selects the path under test: with a tileset the test calls new_mission, without one it
    // loads missions/broken.crp.
    const char* tileset;    // New with this tileset; null: Open
    const char* fileText;   // Open: what the file holds (null: there is no file)
    std::size_t cutTo;      // Open: a saved mission cut to so many bytes (0: none)
    const char* cause;      // in the notice after the words every failure shows
};

class failed_new_and_open : public editor_world, public ::testing::WithParamInterface<failedopen> {};

// The new or opened mission is made and checked beside the open one: a failure tells why and
// leaves the open mission, its placed things and its file as they were.
TEST_P(failed_new_and_open, keep_the_open_mission_and_tell_why) {
    const failedopen& failed = GetParam();
    ASSERT_TRUE(edit.new_mission("kept", MEADOW, 64, 64, 1, 2));
    mission* kept = edit.get_mission();
    place_unit(*kept, 1, 0, 50.0f, 50.0f);
    place_doodad(*kept, 0, 64, 64);
    // An ofstream does not create directories, and the broken file may be written before any save
    // has been made.
    std::filesystem::create_directories("missions");
    if (failed.fileText != nullptr)
        std::ofstream("missions/broken.crp") << failed.fileText;
    if (failed.cutTo > 0) {
        // Cutting a real save keeps its beginning intact, so the load gets past the check that
        // tells a mission file from other files and fails on the length.
        ASSERT_TRUE(edit.save("missions/broken.crp"));
        std::filesystem::resize_file("missions/broken.crp", failed.cutTo);
    }
    // Starts after the preparations, so the lines found come from the failing call.
    log_capture log;
    const bool made = failed.tileset != nullptr ? edit.new_mission("lost", failed.tileset, 64, 64, 1, 2)
                                                : edit.load("missions/broken.crp");
    EXPECT_FALSE(made) << failed.what;
    EXPECT_TRUE(log.contains(failed.tileset != nullptr ? "Error editor::new_mission - Could not initialize mission"
                                                       : "Error editor::load - Could not initialize mission"));
    // Asserted because notices[0] is read next.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::string("Couldn't initialize map file\n") + failed.cause) << failed.what;
    EXPECT_EQ(edit.get_mission(), kept);
    EXPECT_EQ(theGlobals.theMission, kept);
    EXPECT_EQ(theGlobals.theUnitList->count(), 1);
    EXPECT_EQ(theGlobals.theDoodadList->count(), 1);
    // Holds in the cut case too, where the kept mission was saved to broken.crp: saving to another
    // path does not change its file name.
    EXPECT_EQ(edit.get_mission()->get_file_name(), "kept.crp");
    // The kept mission is whole: it saves with its unit.
    EXPECT_TRUE(edit.save("missions/kept.crp"));
    ASSERT_TRUE(edit.load("missions/kept.crp"));
    // One unit, not two: a load replaces the placed units instead of adding to them. kept is no
    // longer valid after this load.
    EXPECT_EQ(theGlobals.theUnitList->count(), 1);
}

// "a text file" is shorter than the 20 bytes of the cut save, yet it is reported as no mission
// file and not as ending early: the kind of file is judged before its length.
INSTANTIATE_TEST_SUITE_P(
    tilesets_and_files, failed_new_and_open,
    ::testing::Values(
        failedopen{"no such tileset", "nosuch", nullptr, 0, "settings::load - failed to open file 'settings/nosuch.ini'"},
        failedopen{"no such file", nullptr, nullptr, 0, "failed to open mission file: missions/broken.crp"},
        failedopen{"not a mission", nullptr, "a text file", 0, "file: missions/broken.crp is not a mission file"},
        failedopen{"cut short", nullptr, nullptr, 20, "file: missions/broken.crp ends early"}));

// A unit record and a doodad record as the file holds them.
struct unitrecord {
    // Matched byte for byte against the file, so the order and width of the fields must be those
    // of the saved record: four fields of 4 bytes, 16 in all, with no padding. The owner is the
    // array index the unit was placed with.
    std::int32_t owner;
    std::int32_t type;
    float x;
    float y;
};

// Three fields of 4 bytes, 12 in all, under the same rule as the unit record.
struct doodadrecord {
    std::int32_t type;
    std::int32_t x;
    std::int32_t y;
};

// Overwrites the one record of the file whose bytes are those of from with to.
template <class Record>
void patch_record(const std::string& path, const Record& from, const Record& to) {
    std::string bytes = read_text(path);
    // The record's bytes as they lie in memory, so Record must be a plain struct without pointers
    // or padding.
    const std::string was(reinterpret_cast<const char*>(&from), sizeof from);
    const std::size_t at = bytes.find(was);
    ASSERT_NE(at, std::string::npos);
    // A second match would make it unclear which bytes are the record. When several records are
    // patched in turn, an earlier replacement must not equal a later original.
    ASSERT_EQ(bytes.find(was, at + 1), std::string::npos);
    // Both records have the same size, so the file keeps its length and everything after the
    // record stays at its offset.
    bytes.replace(at, sizeof to, reinterpret_cast<const char*>(&to), sizeof to);
    // Opening for output empties the file, so the whole content is written back, not just the
    // changed bytes.
    std::ofstream(path, std::ios::binary) << bytes;
}

struct damagedfile {
    const char* what;
    // Entry i replaces saved record i. An entry equal to the saved one leaves it as it was, and
    // records past the end of the list are not touched; there can be at most 3 units and 2
    // doodads.
    std::vector<unitrecord> units;      // each written as saved, then as given here
    std::vector<doodadrecord> doodads;  // likewise
    int placedUnits;
    int placedDoodads;
    const char* notice;  // null: none
};

class damaged_records : public editor_world, public ::testing::WithParamInterface<damagedfile> {};

// A file some of whose records the editor cannot place opens with what it can place, and says
// how many it left out and that a save drops them, as it does.
TEST_P(damaged_records, open_saying_how_many_were_left_out) {
    const damagedfile& damaged = GetParam();
    ASSERT_TRUE(edit.new_mission("odd", MEADOW, 64, 64, 1, 2));
    mission& made = *edit.get_mission();
    place_unit(made, 0, 0, 40.0f, 40.0f);
    place_unit(made, 1, 1, 80.0f, 80.0f);
    place_unit(made, 1, 2, 120.0f, 120.0f);
    place_doodad(made, 0, 64, 64);
    place_doodad(made, 1, 128, 128);
    ASSERT_TRUE(edit.save("missions/odd.crp"));
    // Must repeat the placements above exactly, as owner, type, x and y, or patch_record will not
    // find the bytes.
    const std::vector<unitrecord> saved{{0, 0, 40.0f, 40.0f}, {1, 1, 80.0f, 80.0f}, {1, 2, 120.0f, 120.0f}};
    const std::vector<doodadrecord> savedDoodads{{0, 64, 64}, {1, 128, 128}};
    for (std::size_t i = 0; i < damaged.units.size(); ++i)
        patch_record("missions/odd.crp", saved[i], damaged.units[i]);
    for (std::size_t i = 0; i < damaged.doodads.size(); ++i)
        patch_record("missions/odd.crp", savedDoodads[i], damaged.doodads[i]);

    ASSERT_TRUE(edit.load("missions/odd.crp")) << damaged.what;
    // The first save went to a new path, so the load's question is the only one so far.
    EXPECT_EQ(questions, std::vector<std::string>{"Are you sure you want to open a new mission?\n"
                                                  "You will lose changes to the current mission."});
    EXPECT_EQ(theGlobals.theUnitList->count(), damaged.placedUnits) << damaged.what;
    EXPECT_EQ(theGlobals.theDoodadList->count(), damaged.placedDoodads) << damaged.what;
    EXPECT_EQ(notices, damaged.notice != nullptr ? std::vector<std::string>{damaged.notice} : std::vector<std::string>{})
        << damaged.what;
    // As said: the save writes the file without them.
    answer(true);
    ASSERT_TRUE(edit.save("missions/odd.crp"));
    // Drops the notice of the first load, so the last check sees only what the second load says.
    notices.clear();
    ASSERT_TRUE(edit.load("missions/odd.crp"));
    EXPECT_EQ(theGlobals.theUnitList->count(), damaged.placedUnits) << damaged.what;
    EXPECT_TRUE(notices.empty()) << damaged.what;
}

// In the last row two of three units and one of two doodads are left out, which leaves 1 and 1 and
// gives the 3 in the notice. The first unit's owner becomes 1, a player the mission does have, and
// it is still left out because only the record was changed. The wording also switches between one
// record and several.
INSTANTIATE_TEST_SUITE_P(
    records, damaged_records,
    ::testing::Values(
        damagedfile{"whole", {}, {}, 3, 2, nullptr},
        damagedfile{"a unit of type 999",
                    {{0, 0, 40.0f, 40.0f}, {1, 999, 80.0f, 80.0f}},
                    {},
                    2,
                    2,
                    "Left out 1 unit or doodad record of missions/odd.crp:\n"
                    "its player, type or place is not in the mission (the log says which).\n"
                    "Saving the mission will drop it."},
        damagedfile{"a unit of another player, a unit off the map and a doodad of no template",
                    {{1, 0, 40.0f, 40.0f}, {1, 1, 80.0f, 1.0e9f}},
                    {{0, 64, 64}, {99, 128, 128}},
                    1,
                    1,
                    "Left out 3 unit or doodad records of missions/odd.crp:\n"
                    "their player, type or place is not in the mission (the log says which).\n"
                    "Saving the mission will drop them."}));

// The editor's settings name no armor or hero fame table, so opening a mission says nothing of
// them.
TEST_F(editor_world, opening_a_mission_logs_nothing_of_the_tables_it_has_no_name_for) {
    ASSERT_TRUE(edit.new_mission("tables", MEADOW, 64, 64, 1, 2));
    ASSERT_TRUE(edit.save("missions/tables.crp"));
    // The program holds its own settings only; this world also read the game's for the client.
    theGlobals.theSettings->clear();
    ASSERT_TRUE(theGlobals.theSettings->load(EDITOR_SETTINGS_PATH));
    // Started after the settings are reloaded, so nothing logged by that reload counts.
    log_capture log;
    ASSERT_TRUE(edit.load("missions/tables.crp"));
    EXPECT_FALSE(log.contains("table file")) << log.text();
}

TEST_F(editor_world, saving_over_a_file_asks_and_no_writes_nothing) {
    ASSERT_TRUE(edit.new_mission("twice", MEADOW, 64, 64, 1, 2));
    ASSERT_TRUE(edit.save("missions/twice.crp"));
    const std::string first = read_text("missions/twice.crp");
    // Makes the mission differ from the file. Without this change, both comparisons with the first
    // bytes would tell nothing about whether a save was written.
    ASSERT_TRUE(modify_tile_index(edit.get_mission()->get_map(), 3, 3, 9));

    answer(false);
    EXPECT_FALSE(edit.save("missions/twice.crp"));
    // The question shows the file name without its directory.
    EXPECT_EQ(questions, std::vector<std::string>{"The file twice.crp already exists. Would you like to save over it?"});
    EXPECT_TRUE(read_text("missions/twice.crp") == first);

    answer(true);
    EXPECT_TRUE(edit.save("missions/twice.crp"));
    EXPECT_FALSE(read_text("missions/twice.crp") == first);
}

TEST_F(editor_world, closing_takes_the_placed_things_with_the_mission) {
    ASSERT_TRUE(edit.new_mission("closed", MEADOW, 64, 64, 1, 2));
    place_unit(*edit.get_mission(), 0, 0, 40.0f, 40.0f);
    place_doodad(*edit.get_mission(), 0, 64, 64);
    nodeptr<unit> selected;
    edit.get_selected_units().get_first(selected);
    // The selection gets a pointer to the very unit in the world list, not a copy.
    edit.get_selected_units().add(selected, snapshot(*theGlobals.theUnitList)[0]);
    edit.close_mission();
    EXPECT_EQ(edit.get_mission(), nullptr);
    EXPECT_EQ(theGlobals.theMission, nullptr);
    EXPECT_EQ(theGlobals.theUnitList->count(), 0);
    EXPECT_EQ(theGlobals.theDoodadList->count(), 0);
    // A selection left over here would point to units that no longer exist.
    EXPECT_EQ(edit.get_selected_units().count(), 0);
}

TEST_F(editor_world, deleting_the_selection_takes_it_out_of_the_world) {
    ASSERT_TRUE(edit.new_mission("cut", MEADOW, 64, 64, 1, 2));
    mission& m = *edit.get_mission();
    place_unit(m, 0, 0, 40.0f, 40.0f);
    place_unit(m, 1, 1, 80.0f, 80.0f);
    place_doodad(m, 0, 64, 64);
    nodeptr<unit> unitEnd;
    edit.get_selected_units().get_first(unitEnd);
    // Units are added at the front, so entry 0 is the one placed last, at (80, 80).
    edit.get_selected_units().add(unitEnd, snapshot(*theGlobals.theUnitList)[0]);
    nodeptr<doodad> doodadEnd;
    edit.get_selected_doodads().get_first(doodadEnd);
    edit.get_selected_doodads().add(doodadEnd, snapshot(*theGlobals.theDoodadList)[0]);

    edit.delete_selection();
    // Asserted before entry 0 is read; the unit left must be the unselected one at x = 40.
    ASSERT_EQ(theGlobals.theUnitList->count(), 1);
    EXPECT_EQ(snapshot(*theGlobals.theUnitList)[0]->get_x(), 40.0f);
    EXPECT_EQ(theGlobals.theDoodadList->count(), 0);
    EXPECT_EQ(edit.get_selected_units().count(), 0);
    EXPECT_EQ(edit.get_selected_doodads().count(), 0);
}

} // namespace
