/*
 * Drives a mission through its whole life against the real globals: it is created, edited, saved,
 * loaded from generated or damaged bytes, and played for a few food steps. Most tests turn a
 * missionplan into a .crp file, load it into theGlobals.theMission and compare players, world
 * lists, map, fog and log with the plan. The world is global state, so a test that loads several
 * times has to empty it in between. Settings, the network flag, the local player and the network
 * slots must be in place before load, because the tests expect the loaded world to reflect them.
 */
#include "world/mission.h"

#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "netmsg/netmsg.h"
#include "world/datafiles.h"
#include "world/doodad.h"
#include "world/missiongenerator.h"
#include "world/player.h"
#include "world/tables.h"
#include "world/unit.h"

#include "bytes.h"
#include "support/log_capture.h"
#include "support/working_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>

namespace {

// A fresh engine per test, as the client creates it, over the generated data set, with an
// empty mission in play.
struct mission_world : ::testing::Test {
    // As a member it exists before SetUp and outlives TearDown, so the relative file names used
    // throughout resolve inside it for the whole test.
    scoped_working_dir here;

    void SetUp() override {
        // Order matters: the data set is installed into globals that already exist, and the
        // mission comes last. A failed ASSERT here keeps the test body from running on a
        // half-built world.
        ASSERT_TRUE(theGlobals.create_all(buildmode::client));
        ASSERT_TRUE(install_generated_world());
        theGlobals.theMission = new mission;
    }
    void TearDown() override { theGlobals.destroy_all(); }

    // Looks the mission up on each call. A reference taken from it dangles once reset_world has
    // deleted that mission, so loops call current() again after a reset.
    static mission& current() { return *theGlobals.theMission; }

    // A new empty mission in play and empty world lists, as after the end of a game.
    static void reset_world() {
        // Settings and tables are left alone, which lets a test change them and then load into an
        // empty world. Tests that need the tables gone must free them themselves.
        delete theGlobals.theMission;
        theGlobals.theMission = new mission;
        theGlobals.theUnitList->clear();
        theGlobals.theDoodadList->clear();
    }

    // Returns the bytes as written to disk, for tests that damage them before load_bytes; others
    // ignore the result and load the file by its path. The check is an EXPECT because gtest's
    // ASSERT macros can't be used in a function that returns a value.
    static std::vector<std::uint8_t> generated(const missionplan& plan, const char* path = "generated.crp") {
        EXPECT_TRUE(generate_mission(plan, path));
        const std::string text = read_text(path);
        return {text.begin(), text.end()};
    }
};

// Holds for a mission that was never filled: no players, a map of width 0 and empty world lists.
// It proves a refused load left nothing half built, provided the world was empty before the
// attempt.
void expect_empty_world() {
    const mission& now = *theGlobals.theMission;
    EXPECT_EQ(now.get_player_count(), 0);
    EXPECT_EQ(now.get_map().get_width(), 0);
    EXPECT_TRUE(now.get_food_regions().empty());
    EXPECT_EQ(theGlobals.theUnitList->count(), 0);
    EXPECT_EQ(theGlobals.theDoodadList->count(), 0);
}

// Takes the template from the player at the array index, so the placed unit carries that player's
// owner number. The ASSERTs end only this helper, not the calling test.
void place_unit(mission& on, std::int32_t owner_index, std::int32_t type, float x, float y) {
    unit placed;
    placed = *on.get_player_direct(owner_index)->get_unit_template(type);
    placed.place_at(x, y);
    // The node is moved one step past the last unit so that the copy is appended. The caller
    // relies on this when it takes the unit placed last from the back of the list.
    nodeptr<unit> end;
    theGlobals.theUnitList->get_last(end);
    theGlobals.theUnitList->increment(end);
    ASSERT_TRUE(theGlobals.theUnitList->add_copy(end, placed));
}

TEST_F(mission_world, the_writer_lays_out_every_field_in_order) {
    mission& editing = current();
    // The two last arguments are the tile everything is filled with and the number of players; the
    // expected bytes below show grass in each cell but one, and two player blocks.
    ASSERT_TRUE(editing.init("golden", GENERATED_TILESET, 64, 64, 1, 2));
    EXPECT_EQ(editing.get_file_name(), "golden.crp");
    ASSERT_TRUE(modify_tile_index(editing.get_map(), 1, 0, TILE_FIELD));
    editing.get_map().modify_tile_foodstuff(1, 0, 8);
    bitmap minimap;
    ASSERT_TRUE(minimap.create(2, 1));
    minimap.set_pixel(0, 0, make_rgb(255, 0, 0));
    minimap.set_pixel(1, 0, make_rgb(0, 0, 255));
    // Puts the top left corner of the 2 x 1 minimap at (3, 4) of the 128 x 128 preview, so red
    // lands on (3, 4) and blue on (4, 4).
    ASSERT_TRUE(editing.make_preview(minimap, 3, 4));
    place_unit(editing, 0, TYPE_KEEP, 300.0f, 300.0f);
    place_unit(editing, 1, TYPE_ARCHER, 100.5f, 200.25f);
    place_unit(editing, 1, TYPE_SOLDIER, 50.0f, 50.0f);
    // The soldier was appended last, so it is the one at the back. Its owner matches neither
    // player, and the writer is expected to drop it: player 1's block below counts one unit, the
    // archer, although two were placed for that player.
    snapshot(*theGlobals.theUnitList).back()->set_owner(5);  // a player the mission does not have
    doodad rock = *editing.get_map().get_doodad_template(1);
    rock.set_position(640, 320);
    nodeptr<doodad> end;
    // The doodad list is still empty here, so its first node is also its end and no step past the
    // last entry is needed.
    theGlobals.theDoodadList->get_first(end);
    ASSERT_TRUE(theGlobals.theDoodadList->add_copy(end, rock));
    ASSERT_TRUE(editing.save("golden.crp"));

    // Built independently of the writer, field by field, so a change in order, width or byte count
    // of any field shows up. The two leading 2s are the lengths of name and description, counting
    // the closing NUL: one blank plus NUL.
    bytes expected;
    // No name or description was given: each is saved as one blank.
    expected.text("mission").i32(2).i32(2).i32(64).i32(64).i32(2).text(" ").text(" ");
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const bool red = x == 3 && y == 4;
            const bool blue = x == 4 && y == 4;
            expected.u8(red ? 255 : 0).u8(0).u8(blue ? 255 : 0);
        }
    // Unlike the mission's name, the tileset name is stored without a NUL, so its length is the
    // bare 9 characters of "generated".
    expected.text("mapdata").i32(64).i32(64).i32(9).chars("generated");
    for (int cell = 0; cell < 64 * 64; ++cell)
        expected.i32(cell == 1 ? TILE_FIELD : TILE_GRASS);
    // Food follows as a second full table after the tiles, not interleaved with them. Cell 1 is x
    // = 1, y = 0 in row order; -1 marks a cell that carries no food.
    for (int cell = 0; cell < 64 * 64; ++cell)
        expected.i32(cell == 1 ? 7 : -1);
    // Two players: step 80, colours (255, 0, 0) and (0, 175, 0); fame, gold, food; units.
    expected.u8(255).u8(0).u8(0).i32(0).i32(300).i32(50).i32(1);
    // A unit record opens with the index of the player block it belongs to (0, then 1 for the
    // archer), not with the owner number the unit has in play.
    expected.i32(0).i32(TYPE_KEEP).f32(300.0f).f32(300.0f);
    expected.u8(0).u8(175).u8(0).i32(0).i32(300).i32(50).i32(1);
    expected.i32(1).i32(TYPE_ARCHER).f32(100.5f).f32(200.25f);
    expected.i32(1).i32(1).i32(640).i32(320);
    // Compared inside EXPECT_TRUE, so a mismatch doesn't print both files, each of more than
    // 80,000 bytes.
    EXPECT_TRUE(read_text("golden.crp") == expected.str());

    log_capture log;
    // A missing folder makes save fail with a logged error; it doesn't create the folders.
    EXPECT_FALSE(editing.save("no/such/folder/golden.crp"));
    EXPECT_TRUE(log.contains("Error: (mission::save) - failed to open mission file: no/such/folder/golden.crp"));
}

TEST_F(mission_world, a_generated_mission_comes_back_whole) {
    const missionplan plan = sample_plan(3);
    generated(plan);
    ASSERT_TRUE(current().load("generated.crp"));
    mission& loaded = current();

    EXPECT_EQ(loaded.get_name(), plan.name);
    EXPECT_EQ(loaded.get_description(), plan.description);
    EXPECT_EQ(loaded.get_path(), "generated.crp");
    const map& ground = loaded.get_map();
    ASSERT_EQ(ground.get_width(), plan.width);
    ASSERT_EQ(ground.get_height(), plan.height);
    EXPECT_EQ(ground.get_tileset().get_name(), GENERATED_TILESET);
    for (int y = 0; y < plan.height; ++y)
        for (int x = 0; x < plan.width; ++x) {
            // Plan tables are stored row by row, so cell (x, y) sits at y * width + x: on a map 64
            // wide, (5, 2) is entry 133.
            const std::size_t cell = static_cast<std::size_t>(y) * plan.width + x;
            ASSERT_EQ(ground.get_tile(x, y), plan.tiles[cell]) << x << "," << y;
            ASSERT_EQ(ground.get_tile_foodstuff(x, y), plan.food[cell]) << x << "," << y;
        }

    ASSERT_EQ(loaded.get_player_count(), 3);
    // Each unit spawns at the front of the world list, so the list holds the newest first.
    std::vector<unit*> units = snapshot(*theGlobals.theUnitList);
    // Turned round so that entry i is the unit of the plan's record i; the checks that follow
    // index both lists alike.
    std::reverse(units.begin(), units.end());
    ASSERT_EQ(units.size(), plan.units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(i);
        const missionplan::placedunit& planned = plan.units[i];
        EXPECT_EQ(units[i]->get_owner(), planned.player + 1) << "owned by the player's number";
        EXPECT_EQ(units[i]->get_type(), planned.type);
        EXPECT_EQ(units[i]->get_x(), planned.x);
        EXPECT_EQ(units[i]->get_y(), planned.y);
        // The six templates take the first ids, the units the next in file order.
        EXPECT_EQ(units[i]->get_id(), GENERATED_TYPE_COUNT + i);
    }
    for (std::int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        player& side = *loaded.get_player_direct(i);
        EXPECT_EQ(side.get_array_index(), i);
        EXPECT_EQ(side.get_number(), i + 1);
        EXPECT_EQ(side.get_color(), plan.players[static_cast<std::size_t>(i)].colour);
        EXPECT_EQ(side.get_gold(), plan.players[static_cast<std::size_t>(i)].gold);
        EXPECT_EQ(side.get_food(), plan.players[static_cast<std::size_t>(i)].food);
        EXPECT_EQ(side.get_fame(), 0);
        EXPECT_EQ(side.get_unit_template_count(), GENERATED_TYPE_COUNT);
        EXPECT_EQ(side.get_unit_template(TYPE_KEEP)->get_owner(), i + 1);
        // A player starts with room for 100 food, and the keep placed during the load adds its
        // housing on top.
        EXPECT_EQ(side.get_food_capacity(), 100 + GENERATED_KEEP_HOUSING) << "the placed keep houses food";
        // The plan lists three units per player, the keep first, so player i's keep is entry 3 *
        // i: 0, 3 and 6.
        const missionplan::placedunit& keep = plan.units[static_cast<std::size_t>(3 * i)];
        EXPECT_EQ(side.get_start_x(), static_cast<std::int32_t>(keep.x));
        EXPECT_EQ(side.get_start_y(), static_cast<std::int32_t>(keep.y));
        const std::vector<unit*> own = snapshot(side.get_units());
        ASSERT_EQ(own.size(), 3u);
        // Pointers are compared, so this also shows that a player's list refers to the very units
        // in the world list and not to copies of them.
        EXPECT_EQ(own[0], units[static_cast<std::size_t>(3 * i)]) << "a player's own list in file order";
        // Fog is kept per tile while units stand on pixels, hence the division by the tile side. A
        // value above 0 means the tile is seen; on a new mission it is -1.
        EXPECT_GT(side.get_fog().get(static_cast<int>(keep.x) / GENERATED_TILE_SIDE,
                                     static_cast<int>(keep.y) / GENERATED_TILE_SIDE),
                  0)
            << "its units see";
    }
    std::vector<doodad*> doodads = snapshot(*theGlobals.theDoodadList);
    ASSERT_EQ(doodads.size(), plan.doodads.size());
    for (std::size_t i = 0; i < doodads.size(); ++i) {
        EXPECT_EQ(doodads[i]->get_template_index(), plan.doodads[i].type);
        EXPECT_EQ(doodads[i]->get_x(), plan.doodads[i].x);
        EXPECT_EQ(doodads[i]->get_y(), plan.doodads[i].y);
        EXPECT_EQ(doodads[i]->get_width(), i == 0 ? 1 : 2) << "a copy of its template";
    }

    missionheader header;
    bitmap preview;
    // Reads the front of the file without going through the loaded mission. The preview is then
    // compared three ways: the loaded mission's, the bitmap filled here and the raw pixels in the
    // header.
    ASSERT_TRUE(mission::load_header("generated.crp", header, &preview));
    EXPECT_EQ(get_preview_pixels(loaded.get_preview()), header.preview);
    EXPECT_EQ(get_preview_pixels(preview), header.preview);
    EXPECT_EQ(header.preview[0], 0x3C9632u) << "the grass in the top left corner";
    EXPECT_EQ(header.players, 3);
}

// Where the sections of a generated file lie.
struct layout {
    // Byte offsets from the start of the file; doodads points at the doodad count, not at the
    // first record. With two blocks of three units each, the arithmetic fits only plans of two
    // players.
    std::size_t front_end, map_end, blocks[2], doodads;

    explicit layout(const missionplan& plan) {
        // 28 is the 8-byte tag plus five 32-bit numbers: name length at 8, description length at
        // 12, width at 16, height at 20 and player count at 24. Each of the two texts adds one
        // byte for its NUL.
        front_end = 28 + plan.name.size() + 1 + plan.description.size() + 1 + MISSION_PREVIEW_BYTES;
        // The map's 8-byte tag, then width, height and tileset name length (12 bytes), the name
        // without a NUL, and 8 bytes per cell: 4 for the tile and 4 for the food.
        map_end = front_end + 8 + 12 + std::strlen(GENERATED_TILESET) + 8u * plan.width * plan.height;
        blocks[0] = map_end;
        // A block starts with 19 bytes: three of colour, then fame at +3, gold at +7, food at +11
        // and the unit count at +15. Three 16-byte unit records follow, so a block takes 67 bytes.
        blocks[1] = blocks[0] + 19 + 16 * 3;
        doodads = blocks[1] + 19 + 16 * 3;
    }
    // Found by counting back from the end of the map, 8 * 64 * 64 = 32768 bytes, so it is right
    // only for a 64 x 64 map. The food table begins halfway, 16384 bytes further on.
    std::size_t tiles() const { return map_end - 8u * 64 * 64; }
    // Within a record the player index is at +0, the unit type at +4, x at +8 and y at +12; the
    // cases below add these to reach a single field.
    std::size_t record(int block, int index) const { return blocks[block] + 19 + 16 * static_cast<std::size_t>(index); }
};

// Overwrites four bytes in place, lowest byte first, without changing the file's size: 100 becomes
// 64 00 00 00 in hex. The caller must pass an offset with four bytes left behind it, as nothing
// checks it. The value is made unsigned so the shifts work on the plain bit pattern, which turns
// -1 into four FF bytes.
void put_i32(std::vector<std::uint8_t>& file, std::size_t at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Copies the bit pattern instead of converting the number, so NaN and infinity reach the file
// unaltered; 1.0f is stored as 00 00 80 3F.
void put_f32(std::vector<std::uint8_t>& file, std::size_t at, float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put_i32(file, at, bits);
}

// One damaged file and its outcome. The counts are those of the whole world after the load: an
// undamaged file gives 6 units and 2 doodads, so a skipped record shows as 5 or 1.
struct malformed_case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> change;
    const char* logged;
    int units;  // -1: the file is refused
    int doodads;
};

// Separates two kinds of damage. Where the structure can't be relied on (cut data, impossible
// lengths or counts, an unknown tile) the whole file is refused; where one unit or doodad record
// holds bad values, only that record is dropped and the rest is loaded.
TEST_F(mission_world, malformed_files_are_refused_or_their_bad_records_skipped) {
    const missionplan plan = sample_plan(2);
    const std::vector<std::uint8_t> valid = generated(plan);
    const layout at(plan);
    // Confirms the computed offsets against a real file before any byte is changed: a 4-byte
    // doodad count and two 12-byte records (template, x, y) must end exactly at the file's end.
    ASSERT_EQ(valid.size(), at.doodads + 4 + 12 * 2);
    // The returned function holds size by value, since it runs long after this call has ended; the
    // two helpers below do the same with offset and value.
    auto cut = [](std::size_t size) { return [size](std::vector<std::uint8_t>& f) { f.resize(size); }; };
    auto set = [](std::size_t where, std::int32_t value) {
        return [where, value](std::vector<std::uint8_t>& f) { put_i32(f, where, value); };
    };
    auto set_float = [](std::size_t where, float value) {
        return [where, value](std::vector<std::uint8_t>& f) { put_f32(f, where, value); };
    };
    // Large enough that multiplying it by a record size overflows 32 bits, so a count has to be
    // checked without trusting such a product.
    constexpr std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    // NaN compares false with every number, so a check that only asks whether a position is too
    // small or too large would let it pass.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cuts are chosen to land inside one particular field. Cutting 8 bytes into the third unit
    // record leaves a count of 3 that the remaining bytes can't hold, so the count is what gets
    // reported. Cutting 18 bytes after the doodad count leaves one whole record and 6 bytes of the
    // second, which makes the count of 2 invalid. Tile offset 4 * 5 is the sixth cell, reported as
    // (5, 0).
    const malformed_case cases[] = {
        {"cut in the tag", cut(4), "is not a mission file", -1, 0},
        {"cut in the header", cut(20), "ends early", -1, 0},
        {"cut in the name", cut(30), "ends early", -1, 0},
        {"cut in the preview", cut(at.front_end - 100), "ends early", -1, 0},
        {"cut in the map tag", cut(at.front_end + 4), "invalid map file", -1, 0},
        {"cut in the tiles", cut(at.tiles() + 100), "map data ends early", -1, 0},
        {"cut in the food", cut(at.map_end - 4), "map data ends early", -1, 0},
        {"cut in a player block", cut(at.blocks[1] + 10), "ends early", -1, 0},
        {"cut in a unit record", cut(at.record(0, 2) + 8), "invalid unit count (3) for player 0", -1, 0},
        {"cut before the doodad count", cut(at.doodads), "ends early", -1, 0},
        {"cut in a doodad record", cut(at.doodads + 4 + 18), "invalid doodad count (2)", -1, 0},
        {"tag without its NUL", [](std::vector<std::uint8_t>& f) { f[7] = 'x'; }, "is not a mission file", -1, 0},
        {"name length 0", set(8, 0), "invalid name length (0)", -1, 0},
        {"name length -1", set(8, -1), "invalid name length (-1)", -1, 0},
        {"name length huge", set(8, huge), "invalid name length", -1, 0},
        {"description length 0", set(12, 0), "invalid description length (0)", -1, 0},
        {"description length -1", set(12, -1), "invalid description length (-1)", -1, 0},
        {"description length huge", set(12, huge), "invalid description length", -1, 0},
        {"no players", set(24, 0), "invalid player count (0)", -1, 0},
        {"players -1", set(24, -1), "invalid player count (-1)", -1, 0},
        {"65 players", set(24, 65), "invalid player count (65)", -1, 0},
        {"tileset name length 0", set(at.front_end + 16, 0), "invalid tileset name", -1, 0},
        {"tileset name length -1", set(at.front_end + 16, -1), "invalid tileset name", -1, 0},
        {"tileset name length huge", set(at.front_end + 16, huge), "invalid tileset name", -1, 0},
        {"map width 100", set(at.front_end + 8, 100), "invalid map width", -1, 0},
        {"map height 0", set(at.front_end + 12, 0), "invalid map height", -1, 0},
        {"tile -1", set(at.tiles(), -1), "tile -1 of cell (0, 0)", -1, 0},
        {"tile beyond the tileset", set(at.tiles() + 4 * 5, GENERATED_TILE_COUNT), "tile 4 of cell (5, 0)", -1, 0},
        {"unit count -1", set(at.blocks[0] + 15, -1), "invalid unit count (-1)", -1, 0},
        {"unit count huge", set(at.blocks[1] + 15, huge), "invalid unit count", -1, 0},
        {"doodad count -1", set(at.doodads, -1), "invalid doodad count (-1)", -1, 0},
        {"doodad count huge", set(at.doodads, huge), "invalid doodad count", -1, 0},
        {"the header's map size is only shown", set(16, 100), "", 6, 2},
        {"x not a number", set_float(at.record(0, 1) + 8, nan), "dunit::load - Error: unit position", 5, 2},
        {"y infinite", set_float(at.record(1, 0) + 12, std::numeric_limits<float>::infinity()),
         "dunit::load - Error: unit position", 5, 2},
        {"x off the map", set_float(at.record(1, 2) + 8, -5.0f), "dunit::load - Error: unit position", 5, 2},
        {"template 99", set(at.record(0, 0) + 4, 99), "has no unit template 99", 5, 2},
        {"template -1", set(at.record(1, 1) + 4, -1), "has no unit template -1", 5, 2},
        {"a unit of another player's block", set(at.record(0, 2), 1), "a unit record of player 0 names player 1", 5, 2},
        {"doodad template 7", set(at.doodads + 4, 7), "doodad template 7 does not exist", 6, 1},
    };
    for (const malformed_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused file leaves the previous mission in play, so without this reset the units of
        // an earlier accepted case would still be there when an empty world is expected.
        reset_world();
        std::vector<std::uint8_t> file = valid;
        c.change(file);
        // A new capture for each case keeps messages of earlier cases from satisfying this one.
        log_capture log;
        const bool loaded = current().load_bytes(file, "bad.crp");
        EXPECT_EQ(loaded, c.units >= 0);
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        if (loaded) {
            EXPECT_EQ(current().get_player_count(), 2);
            EXPECT_EQ(theGlobals.theUnitList->count(), c.units);
            EXPECT_EQ(theGlobals.theDoodadList->count(), c.doodads);
        } else {
            expect_empty_world();
        }
    }
}

TEST_F(mission_world, a_refused_file_leaves_the_loaded_mission_in_play) {
    std::vector<std::uint8_t> file = generated(sample_plan(2));
    ASSERT_TRUE(current().load_bytes(file, "good.crp"));
    const player* before = current().get_player(1);
    // Three bytes less cuts into the last number of the last doodad. Even damage at the very end
    // must be found before the old mission is touched.
    file.resize(file.size() - 3);
    EXPECT_FALSE(current().load_bytes(file, "cut.crp"));
    // Same address, so the player was neither replaced nor rebuilt by the failed load.
    EXPECT_EQ(current().get_player(1), before);
    EXPECT_EQ(current().get_path(), "good.crp");
    EXPECT_EQ(theGlobals.theUnitList->count(), 6);
    EXPECT_EQ(current().get_player(1)->get_units().count(), 3);
}

// The game settings may leave the armor and hero fame tables out: only a table that is named
// and does not load is an error.
TEST_F(mission_world, a_table_the_game_settings_do_not_name_is_no_error) {
    struct tablecase {
        const char* what;
        const char* named;  // the lines naming the tables under [settings files]
        std::vector<std::string> logged;
        int errors;
        bool tables;
    };
    const tablecase cases[] = {
        {"named",
         "armor table = settings/armortable.ini\nhero fame table = settings/herofametable.ini\n",
         {"Armor Table settings (settings/armortable.ini) loaded without any problems.\n",
          "Hero Fame Table settings (settings/herofametable.ini) loaded without any problems.\n"},
         0,
         true},
        {"not named", "", {}, 0, false},
        {"named but not there",
         "armor table = settings/gone.ini\nhero fame table = settings/lost.ini\n",
         {"Error: Failed to load armor table file (settings/gone.ini)\n",
          "Error: Failed to load hero fame table file (settings/lost.ini)\n"},
         2,
         false},
    };
    generated(sample_plan(2));
    std::string settings = read_text(GAME_SETTINGS_FILE);
    // Takes both lines out so that each case starts from settings naming no table. The ASSERT
    // matters because erase throws when given npos, and it names the line that was not found.
    for (const char* line : {"armor table = \"settings/armortable.ini\"\n", "hero fame table = \"settings/herofametable.ini\"\n"}) {
        const std::size_t at = settings.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        settings.erase(at, std::strlen(line));
    }
    for (const tablecase& c : cases) {
        std::string named = settings;
        // Inserting right before [game] puts the lines at the end of the section ahead of it,
        // which is where the table names are looked up.
        named.insert(named.find("[game]"), c.named);
        // The stream is a temporary, destroyed at the end of this statement; that flushes and
        // closes the file before the settings are read back.
        std::ofstream(GAME_SETTINGS_FILE, std::ios::binary) << named;
        // Cleared first so that table names from the previous case don't linger beside the new
        // file's contents.
        theGlobals.theSettings->clear();
        ASSERT_TRUE(theGlobals.theSettings->load(GAME_SETTINGS_FILE));
        // The first case leaves both tables loaded; unless they are freed, the cases after it
        // would find them set and the null checks would fail.
        free_armor_table();
        free_hero_fame_table();
        reset_world();
        log_capture log;
        // The load succeeds in all three cases: a missing table file is logged but doesn't stop
        // the mission.
        ASSERT_TRUE(current().load("generated.crp")) << c.what;
        for (const std::string& line : c.logged)
            EXPECT_TRUE(log.contains(line)) << c.what << ": " << line;
        EXPECT_EQ(log.count("Error: Failed to load"), c.errors) << c.what << "\n" << log.text();
        EXPECT_EQ(theGlobals.theArmorTable != nullptr, c.tables) << c.what;
        EXPECT_EQ(theGlobals.theHeroFameTable != nullptr, c.tables) << c.what;
    }
}

TEST_F(mission_world, resources_from_the_file_are_kept_within_bounds) {
    const missionplan plan = sample_plan(2);
    std::vector<std::uint8_t> file = generated(plan);
    const layout at(plan);
    // Offsets count from the start of a player block: +3 fame, +7 gold, +11 food. Gold of -50 is
    // raised to 0 while 5000 passes unchanged, and food of 500 and of 150 are both cut to 100.
    put_i32(file, at.blocks[0] + 3, 7);  // fame
    put_i32(file, at.blocks[0] + 7, -50);
    put_i32(file, at.blocks[0] + 11, 500);
    put_i32(file, at.blocks[1] + 7, 5000);
    put_i32(file, at.blocks[1] + 11, 150);
    ASSERT_TRUE(current().load_bytes(file, "rich.crp"));
    const player& first = *current().get_player(1);
    EXPECT_EQ(first.get_fame(), 0) << "players start without fame";
    EXPECT_EQ(first.get_gold(), 0);
    // Shows the order inside the load: food is limited while the capacity is still 100, and the
    // keep's housing is added only when the units are placed.
    EXPECT_EQ(first.get_food(), 100) << "cut to the capacity before the keep adds room";
    EXPECT_EQ(current().get_player(2)->get_gold(), 5000);
    EXPECT_EQ(current().get_player(2)->get_food(), 100);
}

TEST_F(mission_world, a_mission_whose_unit_files_fail_builds_nothing) {
    generated(sample_plan(2));
    // Removed after the globals were set up, so the failure arises within the load itself.
    std::filesystem::remove("settings/units.ini");
    log_capture log;
    EXPECT_FALSE(current().load("generated.crp"));
    EXPECT_TRUE(log.contains("Error: Failed to load unit settings file (settings/units.ini)"));
    expect_empty_world();

    // A mission that isn't theGlobals.theMission is refused even with a good file, since loading
    // fills the global unit and doodad lists.
    mission other;
    EXPECT_FALSE(other.load("generated.crp"));
    EXPECT_TRUE(log.contains("is not the current mission"));
    EXPECT_FALSE(current().load("missing.crp"));
    EXPECT_TRUE(log.contains("Error: (mission::load) - failed to open mission file: missing.crp"));
}

TEST_F(mission_world, placed_units_stand_on_the_map_and_the_first_keep_marks_the_start) {
    // Pictures 40 x 40 for every unit type: a keep's foot point stays 20 pixels from the left
    // and 30 from the top.
    std::string list = "[main]\nsize = 6\ndirectory = \"units/\"\n[resources]\n";
    for (int i = 0; i < GENERATED_TYPE_COUNT; ++i) {
        bitmap picture;
        ASSERT_TRUE(picture.create(40, 40));
        std::filesystem::create_directories("units");
        ASSERT_TRUE(picture.save("units/" + std::to_string(i) + ".bmp"));
        list += std::to_string(i) + " = \"" + std::to_string(i) + ".bmp\"\n";
    }
    // Must precede the load, because the placing of units depends on the size of their pictures.
    ASSERT_TRUE(theGlobals.theGraphicsBin->initialize(here.dir().write("graphics.ini", list).c_str()));
    missionplan plan = sample_plan(1);
    // Replaces the sample's units with two keeps of player 0. The first, at (1, 1), is too close
    // to the corner for its 40 x 40 picture and is moved to (20, 30); the second, at (900, 900),
    // must not move the start point but does add its housing.
    plan.units = {{0, TYPE_KEEP, 1.0f, 1.0f}, {0, TYPE_KEEP, 900.0f, 900.0f}};
    generated(plan);
    ASSERT_TRUE(current().load("generated.crp"));
    const player& side = *current().get_player(1);
    EXPECT_EQ(side.get_start_x(), 20);
    EXPECT_EQ(side.get_start_y(), 30);
    EXPECT_EQ(side.get_food_capacity(), 100 + 2 * GENERATED_KEEP_HOUSING);
    // New units go to the front of the world list, so the back holds the first keep.
    EXPECT_EQ(snapshot(*theGlobals.theUnitList).back()->get_x(), 20.0f);
}

TEST_F(mission_world, local_games_number_players_from_one) {
    generated(sample_plan(3));
    ASSERT_TRUE(current().load("generated.crp"));
    EXPECT_EQ(theGlobals.theLocalPlayer, 1);
    // Entry n gives the array index of player number n: 1 to 0, 2 to 1, 3 to 2. Entry 0 is
    // different: it holds the local player's number, so get_player(0) goes through 1 to index 0.
    EXPECT_EQ(current().get_index_table(), (std::vector<std::int32_t>{1, 0, 1, 2}));
    EXPECT_EQ(current().get_player(0), current().get_player_direct(0));
    EXPECT_EQ(current().get_player(1), current().get_player_direct(0));
    EXPECT_EQ(current().get_player(3), current().get_player_direct(2));
    log_capture log;
    // 4 is one past the table and -1 lies before it; both give null and one logged error each,
    // which the count of 2 confirms.
    EXPECT_EQ(current().get_player(4), nullptr);
    EXPECT_EQ(current().get_player(-1), nullptr);
    EXPECT_EQ(log.count("Error: (mission::get_player) - failed, tried to access a player that isn't there"), 2);
    EXPECT_EQ(current().get_player_direct(3), nullptr);
    EXPECT_TRUE(log.contains("player::get_player_direct - Error: failed to get player 3 from array of players"));
}

TEST_F(mission_world, network_games_number_players_by_their_clients) {
    generated(sample_plan(2));
    theGlobals.theNetworkGame = true;
    theGlobals.theLocalPlayer = 2;
    // Each pair is a slot in the file and the number of the client playing it. Slot 0 is played by
    // 4 and slot 1 by 2; client 3 has slot -1, meaning none, so its table entry stays -1.
    current().set_network_players({{0, 4}, {1, 2}, {-1, 3}});
    ASSERT_TRUE(current().load("generated.crp"));
    EXPECT_EQ(current().get_index_table(), (std::vector<std::int32_t>{2, -1, 1, -1, 0}));
    EXPECT_EQ(current().get_player_direct(0)->get_number(), 4);
    EXPECT_EQ(current().get_player_direct(1)->get_number(), 2);
    // Entry 0 holds the number 2, and entry 2 holds index 1: two steps lead to the second player.
    EXPECT_EQ(current().get_player(0), current().get_player_direct(1)) << "this client plays net number 2";
    EXPECT_EQ(current().get_player(4), current().get_player_direct(0));
    log_capture log;
    // Three ways to miss: 3 is in the table but has no slot, 7 is past its five entries, and -1 is
    // below it.
    EXPECT_EQ(current().get_player(3), nullptr);
    EXPECT_EQ(current().get_player(7), nullptr);
    EXPECT_EQ(current().get_player(-1), nullptr);
    EXPECT_EQ(log.count("tried to access a player that isn't there"), 3);
    std::vector<unit*> units = snapshot(*theGlobals.theUnitList);
    ASSERT_EQ(units.size(), 6u);
    // Slot 1's units come last in the file and so stand first in the list. Their owner is the
    // client's number 2, not the slot.
    EXPECT_EQ(units[0]->get_owner(), 2) << "the newest first";
    EXPECT_EQ(units[5]->get_owner(), 4);
    EXPECT_EQ(current().get_player_direct(0)->get_unit_template(0)->get_owner(), 4);
}

TEST_F(mission_world, a_slot_nobody_plays_has_no_units_and_is_out_of_the_game_unannounced) {
    generated(sample_plan(3));
    theGlobals.theBuildMode = buildmode::server;
    int sent = 0;
    theGlobals.theSendToAll = [&sent](const netmsg&) { ++sent; };
    // Slot 1 gets no client, so its three units out of the file's nine are left out.
    current().set_network_players({{0, 4}, {2, 2}});
    log_capture log;
    ASSERT_TRUE(current().load("generated.crp"));
    std::vector<unit*> units = snapshot(*theGlobals.theUnitList);
    EXPECT_EQ(units.size(), 6u) << "three units for each played slot";
    // A unit whose owner has no player would make later lookups fail; the log check at the end
    // confirms that the load made no such lookup either.
    for (const unit* member : units)
        EXPECT_NE(current().get_player(member->get_owner()), nullptr);
    EXPECT_TRUE(current().get_player_direct(1)->has_lost());
    EXPECT_FALSE(current().get_player_direct(0)->has_lost());
    EXPECT_EQ(sent, 0);
    EXPECT_FALSE(log.contains("tried to access a player that isn't there"));
}

TEST_F(mission_world, the_server_looks_up_its_own_entry_and_sends_nothing_while_loading) {
    generated(sample_plan(2));
    theGlobals.theBuildMode = buildmode::server;
    theGlobals.theLocalPlayer = 1;
    int sent = 0;
    theGlobals.theSendToAll = [&sent](const netmsg&) { ++sent; };
    current().set_network_players({{0, 4}, {1, 2}});
    ASSERT_TRUE(current().load("generated.crp"));
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(current().get_index_table(), (std::vector<std::int32_t>{1, -1, 1, -1, 0}));
    // On the server entry 0 is used directly as index 1. Followed as a player number, as on a
    // client, it would lead to entry 1, which is -1 and no player.
    EXPECT_EQ(current().get_player(0), current().get_player_direct(1)) << "entry 0 is taken as an index";
    EXPECT_EQ(current().get_player(4), current().get_player_direct(0));
    // Shows that the counter works: the same hook that stayed at 0 during the load sees one
    // message as soon as gold changes in play.
    current().get_player(4)->add_gold(1);
    EXPECT_EQ(sent, 1);
}

// A map of grass with fields only where food is given: cells (x, y, amount).
missionplan food_plan(const std::vector<std::array<int, 3>>& fields) {
    // Starts from a one-player sample and wipes its tiles and food, so the given cells are the
    // only ones that can grow. Cells must lie on the map; the indices aren't checked. An amount of
    // 0 is an emptied field and differs from NO_FOOD.
    missionplan plan = sample_plan(1);
    std::fill(plan.tiles.begin(), plan.tiles.end(), TILE_GRASS);
    std::fill(plan.food.begin(), plan.food.end(), NO_FOOD);
    for (const auto& [x, y, amount] : fields) {
        plan.tiles[static_cast<std::size_t>(y * plan.width + x)] = TILE_FIELD;
        plan.food[static_cast<std::size_t>(y * plan.width + x)] = amount;
    }
    return plan;
}

TEST_F(mission_world, food_regions_cover_the_food_cells_and_each_grows_once_a_step) {
    // Regions are left, top, right, bottom, with right and bottom one past the last cell: the
    // single cell (5, 5) gives {5, 5, 6, 6}. The L's box {0, 0, 4, 3} also covers cells without
    // food. In the second case (2, 1) lies in both regions, yet must go from 5 to 6 and not to 7.
    struct {
        const char* what;
        std::vector<std::array<int, 3>> fields;
        std::vector<foodregion> regions;
    } const cases[] = {
        {"an L", {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}, {3, 0, 5}, {0, 1, 5}, {0, 2, 5}}, {{0, 0, 4, 3}}},
        {"overlapping runs",
         {{2, 0, 5}, {2, 1, 5}, {2, 2, 5}, {0, 1, 5}, {1, 1, 5}},
         {{2, 0, 3, 3}, {0, 1, 3, 2}}},
        {"an emptied cell still grows", {{5, 5, 0}}, {{5, 5, 6, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_world();
        generated(food_plan(c.fields));
        ASSERT_TRUE(current().load("generated.crp"));
        EXPECT_EQ(current().get_food_regions(), c.regions);
        // The rate is in seconds and regrow_food takes milliseconds, so this is the time of
        // exactly one step.
        current().regrow_food(GENERATED_FOOD_REGEN_RATE * 1000);
        const map& ground = current().get_map();
        int with_food = 0;
        // Counts cells with 0 or more food, so a cell without food inside a region's box that
        // began to grow would raise the total.
        for (int y = 0; y < ground.get_height(); ++y)
            for (int x = 0; x < ground.get_width(); ++x)
                with_food += ground.get_tile_foodstuff(x, y) >= 0 ? 1 : 0;
        EXPECT_EQ(with_food, static_cast<int>(c.fields.size())) << "cells without food stay without";
        for (const auto& [x, y, amount] : c.fields)
            EXPECT_EQ(ground.get_tile_foodstuff(x, y), amount + 1) << x << "," << y;
    }
}

TEST_F(mission_world, food_grows_by_the_regen_rate_up_to_the_tiles_maximum) {
    generated(food_plan({{10, 10, 0}}));
    ASSERT_TRUE(current().load("generated.crp"));
    map& ground = current().get_map();
    // A rate of 5 seconds and frames of 100 ms: one food about every 50 frames.
    for (int frame = 0; frame < 49; ++frame)
        current().regrow_food(100);
    EXPECT_EQ(ground.get_tile_foodstuff(10, 10), 0);
    for (int frame = 0; frame < 3; ++frame)
        current().regrow_food(100);
    EXPECT_EQ(ground.get_tile_foodstuff(10, 10), 1);
    // A day is 86,400,000 ms, or 17,280 steps at this rate, far more than the field can hold, so
    // the result is the limit. Negative time afterwards must not take food away.
    current().regrow_food(24 * 3600 * 1000);
    EXPECT_EQ(ground.get_tile_foodstuff(10, 10), 40) << "the field's maximum";
    current().regrow_food(-1000);
    EXPECT_EQ(ground.get_tile_foodstuff(10, 10), 40);
}

TEST_F(mission_world, a_regen_rate_of_zero_or_less_grows_nothing) {
    generated(food_plan({{10, 10, 3}}));
    for (std::int32_t rate : {0, -5}) {
        SCOPED_TRACE(rate);
        reset_world();
        // Set after the file is generated and before the load, in the settings held in memory. At
        // the usual 5 seconds, the 60 seconds below would add 12 food.
        ASSERT_TRUE(theGlobals.theSettings->set_int(GAME_SETTINGS_FILE, "game", "food regen rate", rate));
        ASSERT_TRUE(current().load("generated.crp"));
        current().regrow_food(60 * 1000);
        EXPECT_EQ(current().get_map().get_tile_foodstuff(10, 10), 3);
    }
}

// What two loads of one file must agree on: every unit's id, type, owner and place, and every
// player's fog.
struct world_picture {
    // One row per unit in world list order: id, type, owner, x, y. Positions are cut to whole
    // pixels, so differences below a pixel go unnoticed, while a different list order does count.
    std::vector<std::array<std::int64_t, 5>> units;
    std::vector<std::vector<int>> fog;

    friend bool operator==(const world_picture&, const world_picture&) = default;
};

// Reads players by array index, so the result covers all of them whatever numbers they carry.
world_picture picture_of_world() {
    world_picture picture;
    for (const unit* member : snapshot(*theGlobals.theUnitList))
        picture.units.push_back({member->get_id(), member->get_type(), member->get_owner(),
                                 static_cast<std::int64_t>(member->get_x()),
                                 static_cast<std::int64_t>(member->get_y())});
    mission& loaded = *theGlobals.theMission;
    for (std::int32_t i = 0; i < loaded.get_player_count(); ++i) {
        const fogofwar& fog = loaded.get_player_direct(i)->get_fog();
        std::vector<int> cells;
        for (int cell = 0; cell < fog.get_width() * fog.get_height(); ++cell)
            cells.push_back(fog.get_index(cell));
        picture.fog.push_back(cells);
    }
    return picture;
}

TEST_F(mission_world, one_file_in_two_fresh_worlds_gives_the_same_ids_and_fog) {
    generated(sample_plan(4), "shared.crp");
    ASSERT_TRUE(current().load("shared.crp"));
    const world_picture first = picture_of_world();
    EXPECT_EQ(first.units.size(), 12u);
    // Makes sure some fog is actually lifted, since comparing two untouched fogs would prove
    // nothing.
    EXPECT_GT(std::count_if(first.fog[0].begin(), first.fog[0].end(), [](int cell) { return cell > 0; }), 0);

    // Rebuilds everything in memory while the files stay in the working directory. The new globals
    // need their settings loaded again, and a mission put in place, before the file can be loaded.
    theGlobals.destroy_all();
    ASSERT_TRUE(theGlobals.create_all(buildmode::client));
    ASSERT_TRUE(theGlobals.theSettings->load(GAME_SETTINGS_FILE));
    // Units made before the load (a game played earlier) take ids the load must not go on from.
    unit earlier[3];
    theGlobals.theMission = new mission;
    ASSERT_TRUE(current().load("shared.crp"));
    EXPECT_TRUE(picture_of_world() == first);
}

TEST_F(mission_world, new_missions_colour_their_players_by_index) {
    ASSERT_TRUE(current().init("four", GENERATED_TILESET, 64, 128, 1, 4));
    // With four players each step takes 40 off: 255, 215, 175, 135, moving from red to green to
    // blue and then to red and green together. With two players the step is 80, hence the 175 in
    // the saved file.
    const rgb four[] = {make_rgb(255, 0, 0), make_rgb(0, 215, 0), make_rgb(0, 0, 175), make_rgb(135, 135, 0)};
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(current().get_player_direct(i)->get_color(), four[i]);
        EXPECT_EQ(current().get_player_direct(i)->get_gold(), 300);
        EXPECT_EQ(current().get_player_direct(i)->get_food(), 50);
        // Cell (0, 127) exists only if the fog follows the map's height of 128; width and height
        // differ here so that mixing them up would show.
        EXPECT_EQ(current().get_player_direct(i)->get_fog().get(0, 127), -1);
    }
    EXPECT_EQ(current().get_map().get_height(), 128);
    // A mission made by init numbers players from 0, whereas a loaded local game starts at 1,
    // where index 2 is player 3.
    EXPECT_EQ(current().get_player(2), current().get_player_direct(2)) << "numbered by index";
    ASSERT_TRUE(current().init("eight", GENERATED_TILESET, 64, 64, 1, 8));
    EXPECT_EQ(current().get_player_direct(6)->get_color(), make_rgb(255, 0, 248));
    EXPECT_EQ(current().get_player_direct(7)->get_color(), make_rgb(255, 0, 12));
    log_capture log;
    // Player counts of 0 and 65 and a map width of 65 are each refused, and the eight-player
    // mission made before must survive all three.
    EXPECT_FALSE(current().init("none", GENERATED_TILESET, 64, 64, 1, 0));
    EXPECT_FALSE(current().init("many", GENERATED_TILESET, 64, 64, 1, 65));
    EXPECT_FALSE(current().init("odd", GENERATED_TILESET, 65, 64, 1, 2));
    EXPECT_TRUE(log.contains("Error: (mission::init) - couldn't initialize map"));
    EXPECT_EQ(current().get_player_count(), 8) << "a refused new mission keeps the one there was";
}

TEST_F(mission_world, names_and_the_preview) {
    current().set_file_name("Hills");
    current().set_name("Hills");
    current().set_description("Two\nlines");
    EXPECT_EQ(current().get_file_name(), "Hills.crp");
    EXPECT_EQ(current().get_name(), "Hills");
    EXPECT_EQ(current().get_description(), "Two\nlines");
    bitmap minimap;
    ASSERT_TRUE(minimap.create(64, 128));
    minimap.clear(make_rgb(9, 8, 7));
    // A map 64 wide is centred in the 128-wide preview by starting at column 32, so it fills
    // columns 32 to 95.
    ASSERT_TRUE(current().make_preview(minimap, 32, 0));
    bitmap screen;
    ASSERT_TRUE(screen.create(200, 200));
    screen.clear(make_rgb(1, 1, 1));
    ASSERT_TRUE(current().draw_preview(screen, 10, 20));
    // The preview is drawn at (10, 20), so screen column 41 is the last black one, 42 the first of
    // the map, and 138 the first beyond the preview, where the screen keeps its own colour.
    EXPECT_EQ(screen.get_pixel(10 + 31, 20), make_rgb(0, 0, 0)) << "black beside a narrow map";
    EXPECT_EQ(screen.get_pixel(10 + 32, 20), make_rgb(9, 8, 7));
    EXPECT_EQ(screen.get_pixel(10 + 128, 20), make_rgb(1, 1, 1));
}

} // namespace
