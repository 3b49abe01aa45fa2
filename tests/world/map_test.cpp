/*
 * Checks the map from its bytes to its pixels. Sections are built in memory and read through a
 * missionreader, or maps are made with init and changed by cell, then inspected, saved or drawn.
 * The fixture writes the tileset and food overlay files first, since loading a map also loads the
 * tileset it names. Tiles and food follow simple formulas of x and y, so expected values are
 * recomputed rather than stored. Failure tests look at the logged message as well as at the state
 * the map is left in.
 */
#include "world/map.h"

#include "bytes.h"
#include "support/log_capture.h"
#include "world/fogofwar.h"
#include "world/missionfile.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int TILES = 4; // tiles of the fixture tileset "ground"

// The different weights of x and y expose swapped axes: (1, 0) gives tile 1 but (0, 1) gives tile
// 2.
int tile_of(int x, int y) { return (x + 2 * y) % TILES; }
// Runs from -5 to 24, so the pattern holds cells without food as well as every food level: (0, 0)
// gives -5, (1, 0) gives 8 and (2, 0) gives 21.
std::int32_t food_of(int x, int y) { return (x * 13 + y * 7) % 30 - 5; }

// A map section with the fixture's pattern of tiles and food.
bytes map_section(int width, int height, const std::string& tilesetName = "ground") {
    bytes b;
    // The tag takes 8 bytes with its closing zero. Width, height and name length follow, then the
    // name without a terminator, then all tiles row by row and after them all food. Offsets in the
    // tests below depend on this order.
    b.text("mapdata").i32(width).i32(height).i32(static_cast<std::int32_t>(tilesetName.size())).chars(tilesetName);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.i32(tile_of(x, y));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.i32(food_of(x, y));
    return b;
}

class map_test : public ::testing::Test {
protected:
    // Runs before each test, so the tileset "ground" and the overlays are on disk before any map
    // asks for them.
    void SetUp() override {
        dir.write_tileset("ground", TILES);
        dir.write_food_overlays(32);
    }

    // Reads from a fresh reader at the start of the data, and may be called again on a map that is
    // already loaded.
    bool load(map& ground, const std::vector<std::uint8_t>& data) {
        missionreader in(data);
        return ground.load(in);
    }

    world_dir dir;
};

TEST_F(map_test, loads_tiles_food_and_tileset_from_the_section) {
    map ground;
    // Width and height differ, so a mix-up of the two would show in the sizes and in the corner
    // cells.
    bytes b = map_section(128, 64);
    b.i32(77); // what follows the section stays for the next reader
    missionreader in(b.data());
    ASSERT_TRUE(ground.load(in));
    EXPECT_EQ(in.remaining(), 4u);
    EXPECT_EQ(ground.get_width(), 128);
    EXPECT_EQ(ground.get_height(), 64);
    EXPECT_EQ(ground.get_pixel_width(), 128 * 32);
    EXPECT_EQ(ground.get_pixel_height(), 64 * 32);
    EXPECT_EQ(ground.get_tileset().get_name(), "ground");
    for (auto [x, y] : {std::pair{0, 0}, std::pair{127, 0}, std::pair{5, 63}, std::pair{127, 63}}) {
        EXPECT_EQ(ground.get_tile(x, y), tile_of(x, y));
        EXPECT_EQ(ground.get_tile_foodstuff(x, y), food_of(x, y));
    }
}

TEST_F(map_test, refuses_bad_sections_and_is_left_empty) {
    const std::vector<std::uint8_t> good = map_section(64, 64).data();
    // Returns a maker that overwrites four bytes of a copy of the good section. Offset and value
    // are captured by value because they are gone once patched returns, while good lives as long
    // as the test.
    auto patched = [&](std::size_t offset, std::int32_t value) {
        return [&, offset, value] {
            std::vector<std::uint8_t> b = good;
            bytes v;
            v.i32(value);
            std::copy(v.data().begin(), v.data().end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
            return b;
        };
    };
    // Keeps only the first size bytes, to end the data in the middle of a chosen part.
    auto cut = [&](std::size_t size) {
        return [&, size] { return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
    };
    auto named = [](const std::string& name) { return [name] { return map_section(64, 64, name).data(); }; };
    // Tag 8, three numbers 12 and the name "ground" 6 put the tiles at byte 26. Their 4 * 64 * 64
    // = 16384 bytes put the food at 16410.
    const std::size_t tilesAt = 8 + 12 + 6;
    const std::size_t foodAt = tilesAt + 4 * 64 * 64;
    struct bad_case {
        const char* what;
        std::function<std::vector<std::uint8_t>()> make;
        const char* message;
    };
    const char* early = "Error: (map::load) - map data ends early.\n";
    const char* badName = "Error: (map::load) - invalid tileset name.\n";
    // The messages also fix the order of the checks: a huge name length is refused as a bad name
    // before anything that long is read. Tile entry 70 is 64 + 6, so cell (6, 1), and the four
    // bytes before the food are the last tile, cell (63, 63).
    const std::vector<bad_case> cases = {
        {"empty", cut(0), "Error: (map::load) - invalid map file.\n"},
        {"eighth tag byte", [&] { auto b = good; b[7] = '!'; return b; }, "Error: (map::load) - invalid map file.\n"},
        {"width 100", patched(8, 100), "Error: (map::load) - invalid map width.\n"},
        {"width -64", patched(8, -64), "Error: (map::load) - invalid map width.\n"},
        {"height 100", patched(12, 100), "Error: (map::load) - invalid map height.\n"},
        {"height 1024", patched(12, 1024), "Error: (map::load) - invalid map height.\n"},
        {"name length 0", patched(16, 0), badName},
        {"name length -1", patched(16, -1), badName},
        {"name length 256", patched(16, 256), badName},
        {"name length huge", patched(16, 0x7fffffff), badName},
        {"name with a folder", named("../ground"), badName},
        {"name with a slash", named("gfx/ground"), badName},
        {"name with a backslash", named("gfx\\ground"), badName},
        {"name with a NUL", named(std::string("gro\0nd", 6)), badName},
        {"header cut", cut(8 + 10), early},
        {"name cut", cut(8 + 12 + 3), early},
        {"tiles cut", cut(tilesAt + 100), early},
        {"food cut", cut(good.size() - 1), early},
        {"no such tileset", named("nowhere"), "Error: (map::load) - tileset failed to load.\n"},
        {"tile -1", patched(tilesAt + 4 * 70, -1), "Error: (map::load) - tile -1 of cell (6, 1) is not in tileset ground.\n"},
        {"tile = count", patched(foodAt - 4, TILES), "Error: (map::load) - tile 4 of cell (63, 63) is not in tileset ground.\n"},
    };
    for (const bad_case& c : cases) {
        // A new capture for each case, so a message from an earlier one cannot satisfy the check.
        log_capture log;
        map ground;
        // The map holds good data before the bad load. A refused section must empty it, not leave
        // the old map or half of the new one.
        ASSERT_TRUE(load(ground, map_section(64, 64).data()));
        EXPECT_FALSE(load(ground, c.make())) << c.what;
        EXPECT_TRUE(log.contains(c.message)) << c.what << ": " << log.text();
        EXPECT_EQ(ground.get_width(), 0) << c.what;
        EXPECT_EQ(ground.get_food_level(0), FOOD_LEVEL_NONE) << c.what;
    }
}

TEST_F(map_test, cells_outside_the_map_log_and_read_minus_one) {
    map ground;
    // Taller than wide on purpose: x 64 would pass if it were compared with the height of 128.
    ASSERT_TRUE(load(ground, map_section(64, 128).data()));
    log_capture log;
    for (auto [x, y] : {std::pair{64, 0}, std::pair{-1, 0}, std::pair{0, 128}, std::pair{0, -1}}) {
        EXPECT_EQ(ground.get_tile(x, y), -1);
        EXPECT_EQ(ground.get_tile_foodstuff(x, y), -1);
        ground.modify_tile_foodstuff(x, y, 5);
    }
    // Each of the four cells was used once with each method, so each message must appear exactly
    // four times.
    EXPECT_EQ(log.count("Error: (map::get_tile) - parameters out of bounds\n"), 4);
    EXPECT_EQ(log.count("Error: (map::get_tile_foodstuff) - parameters out of bounds\n"), 4);
    EXPECT_EQ(log.count("Error: (map::modify_tile_foodstuff) - parameters out of bounds\n"), 4);
}

TEST_F(map_test, food_changes_stay_between_zero_and_the_tile_maximum) {
    // Tile 3 of the fixture holds at most 30 food, tile 0 none.
    struct food_case {
        int tile;
        std::int32_t food;
        int delta;
        std::int32_t expected;
    };
    // Food 5 plus 40 is 45 and is cut to 30, and 5 minus 10 stops at 0. A negative amount stays as
    // it is unless the change is positive: -7 plus 1 gives 0, not -6. The last two sums would
    // leave the range of a 32-bit integer, so the limits must hold without overflow.
    const std::vector<food_case> cases = {
        {3, 5, 40, 30}, {3, 5, -10, 0}, {3, 5, 1, 6}, {3, 30, 1, 30},
        {3, -1, 1, 0},  // regrowth never does this, the editor may
        {3, -1, -5, -1}, {3, -7, -1, -7}, {3, -1, 0, -1}, // harvesting a cell without food changes nothing
        {3, -7, 1, 0},  {0, 5, 1, 0},
        {3, 20, -2147483647 - 1, 0}, {3, 20, 2147483647, 30}, // no overflow
    };
    for (const food_case& c : cases) {
        bytes b;
        b.text("mapdata").i32(64).i32(64).i32(6).chars("ground");
        // Only cell (0, 0) carries the values under test. The fill counts bytes, so 4 * 4095 zero
        // bytes complete the 4096 tiles, and likewise the food.
        b.i32(c.tile).fill(4 * (64 * 64 - 1), 0);
        b.i32(c.food).fill(4 * (64 * 64 - 1), 0);
        map ground;
        ASSERT_TRUE(load(ground, b.data()));
        ground.modify_tile_foodstuff(0, 0, c.delta);
        EXPECT_EQ(ground.get_tile_foodstuff(0, 0), c.expected) << "food " << c.food << " delta " << c.delta;
    }
}

TEST_F(map_test, food_levels) {
    // Pairs lie on both sides of each limit: level 0 from 20 up, 1 from 10, 2 from 1, 3 for
    // exactly 0 and 4 for anything negative.
    const std::vector<std::pair<std::int32_t, int>> cases = {{25, 0}, {20, 0}, {19, 1}, {10, 1}, {9, 2}, {1, 2},
                                                             {0, 3},  {-1, 4}, {-7, 4}};
    bytes b;
    b.text("mapdata").i32(64).i32(64).i32(6).chars("ground").fill(4 * 64 * 64, 0);
    for (const auto& c : cases)
        b.i32(c.first);
    // The cases take the first cells of the top row, so a case's position is also its cell index.
    // The rest is filled up to the full 4096 entries.
    b.fill(4 * (64 * 64 - cases.size()), 0);
    map ground;
    ASSERT_TRUE(load(ground, b.data()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ground.get_food_level(static_cast<int>(i)), cases[i].second) << cases[i].first;
    EXPECT_EQ(ground.get_food_level(64 * 64), FOOD_LEVEL_NONE);
    EXPECT_EQ(ground.get_food_level(-1), FOOD_LEVEL_NONE);
}

TEST_F(map_test, init_fills_with_the_last_flat_tile_of_the_level) {
    // Level 1 must choose tile 3 over tile 1, which has the same settings but comes earlier. Tile
    // 4 comes later still but differs in its last value and is passed over. Level 2 finds only
    // tile 2, and level 3 finds nothing and falls back to tile 0.
    std::string ini = tile_section(0, 1, 1, 1, 1, 0, 0, 3) + tile_section(1, 1, 1, 1, 1, 0, 0, 0) +
                      tile_section(2, 1, 1, 1, 1, 0, 1, 0) + tile_section(3, 1, 1, 1, 1, 0, 0, 0) +
                      tile_section(4, 1, 1, 1, 1, 0, 0, 5);
    dir.write("settings/levels.ini", ini);
    // Each of the five tiles needs 32 rows twice, once in the upper half of the strip and once in
    // the lower half for cells seen before, which makes 320.
    dir.write_strip("levels", 32, 64 * 5);
    for (auto [level, start] : {std::pair{1, 3}, std::pair{2, 2}, std::pair{3, 0}}) {
        map ground;
        ASSERT_TRUE(ground.init(64, 128, level, "levels"));
        EXPECT_EQ(ground.get_width(), 64);
        EXPECT_EQ(ground.get_height(), 128);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 127}}) {
            EXPECT_EQ(ground.get_tile(x, y), start) << "level " << level;
            // A new map starts without food, which is stored as -1 and not as 0.
            EXPECT_EQ(ground.get_tile_foodstuff(x, y), -1);
        }
    }
    log_capture log;
    map ground;
    EXPECT_FALSE(ground.init(64, 64, 1, "nowhere"));
    EXPECT_TRUE(log.contains("Error: (map::init) - Could not load tileset\n"));
    // The tileset exists this time, so only the size can be the reason: 100 is no multiple of 64,
    // and a negative height is refused although it is one.
    EXPECT_FALSE(ground.init(100, 64, 1, "levels"));
    EXPECT_FALSE(ground.init(64, -64, 1, "levels"));
    EXPECT_EQ(log.count("Error: (map::init) - invalid map size"), 2);
    EXPECT_EQ(ground.get_width(), 0);
}

TEST_F(map_test, modify_tile_index_sets_cells_inside_the_map_only) {
    map ground;
    ASSERT_TRUE(ground.init(64, 64, 1, "ground"));
    EXPECT_TRUE(modify_tile_index(ground, 63, 2, 3));
    EXPECT_EQ(ground.get_tile(63, 2), 3);
    log_capture log;
    EXPECT_FALSE(modify_tile_index(ground, 64, 2, 1));
    EXPECT_FALSE(modify_tile_index(ground, -1, 2, 1));
    // Tile numbers run from 0 to 3 here, so TILES itself is already one too many.
    EXPECT_FALSE(modify_tile_index(ground, 1, 2, TILES));
    EXPECT_FALSE(modify_tile_index(ground, 1, 2, -1));
    EXPECT_EQ(log.count("Error: (modify_tile_index) - parameters out of bounds\n"), 4);
    // Both refused tile numbers were meant for this cell, which must still hold the tile given by
    // init.
    EXPECT_EQ(ground.get_tile(1, 2), 0);
}

// Sight reads the kept height levels instead of the tiles: they must follow every change of
// tiles or tileset.
TEST_F(map_test, height_levels_follow_the_tiles_through_load_init_brush_and_copy) {
    dir.write("settings/levels.ini", tile_section(0, 1, 1, 1, 1, 0, 0, 3) + tile_section(1, 1, 1, 1, 1, 0, 2, 0) +
                                         tile_section(2, 1, 1, 1, 1, 0, 1, 0) + tile_section(3, 1, 1, 1, 1, 0, 0, 0));
    dir.write_strip("levels", 32, 64 * 4);
    // Recomputes each level from the cell's tile and compares it with the kept one, then tries one
    // step beyond each edge. A cell whose tile is not in the tileset must read NO_LEVEL. For an
    // empty map the loops do nothing and only the outside cells are checked.
    auto expect_levels_of_tiles = [](const map& ground, const char* when) {
        for (int y = 0; y < ground.get_height(); ++y)
            for (int x = 0; x < ground.get_width(); ++x) {
                const tiledata* tile = ground.get_tileset().get_tile(ground.get_tile(x, y));
                ASSERT_EQ(ground.get_height_level(x, y), tile != nullptr ? tile->get_height_level() : map::NO_LEVEL)
                    << when << " cell " << x << "," << y;
            }
        for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{ground.get_width(), 0},
                            std::pair{0, ground.get_height()}})
            EXPECT_EQ(ground.get_height_level(x, y), map::NO_LEVEL) << when;
    };
    map loaded;
    ASSERT_TRUE(load(loaded, map_section(64, 128, "levels").data()));
    // Cells (1, 0) and (2, 0) hold tiles 1 and 2. If their levels were equal, a stale level could
    // go unnoticed in the comparison.
    ASSERT_NE(loaded.get_height_level(1, 0), loaded.get_height_level(2, 0)); // the fixture has two levels
    expect_levels_of_tiles(loaded, "loaded");
    map ground;
    ASSERT_TRUE(ground.init(64, 64, 1, "levels"));
    expect_levels_of_tiles(ground, "new");
    // 7 and 64 share no factor, so the 64 brushed cells fall in 64 different rows as well as
    // columns, with all four tiles in turn.
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(modify_tile_index(ground, i, (i * 7) % 64, i % 4));
    expect_levels_of_tiles(ground, "brushed");
    const map copy(ground); // without its tileset the copy's cells have no tile
    expect_levels_of_tiles(copy, "copied");
    EXPECT_EQ(copy.get_height_level(0, 0), map::NO_LEVEL);
    log_capture log;
    // The load fails after a good one, so levels left over from the old map would show up here.
    EXPECT_FALSE(load(loaded, map_section(64, 64, "nowhere").data()));
    expect_levels_of_tiles(loaded, "refused");
}

TEST_F(map_test, save_writes_the_exact_section_and_loads_back) {
    map ground;
    ASSERT_TRUE(ground.init(64, 128, 1, "ground"));
    ASSERT_TRUE(modify_tile_index(ground, 1, 0, 2));
    ASSERT_TRUE(modify_tile_index(ground, 63, 127, 3));
    ground.modify_tile_foodstuff(2, 0, 7); // -1 + 7, cut to tile 0's maximum 0
    // The tile has to be set before the food, because the limit comes from the tile: under tile 0
    // the 21 would be cut to 0.
    ASSERT_TRUE(modify_tile_index(ground, 3, 0, 3));
    ground.modify_tile_foodstuff(3, 0, 22); // -1 + 22

    bytes expected;
    expected.text("mapdata").i32(64).i32(128).i32(6).chars("ground");
    // Four tiles, then 8192 - 5 zeros, then the tile at (63, 127), which is the very last entry.
    expected.i32(0).i32(2).i32(0).i32(3).fill(4 * (64 * 128 - 5), 0).i32(3);
    expected.i32(-1).i32(-1).i32(0).i32(21);
    for (int i = 4; i < 64 * 128; ++i)
        expected.i32(-1);

    log_capture log;
    // A writer that was never opened must make save fail with a message, not write anywhere.
    missionwriter unopened;
    EXPECT_FALSE(ground.save(unopened));
    EXPECT_TRUE(log.contains("Error: (map::save) - file pointer is NULL\n"));

    const std::string saved = dir.written([&](missionwriter& out) { return ground.save(out); });
    // The size is 26 + 2 * 4 * 8192 = 65562 bytes. It is compared first, and the contents only as
    // true or false, so a failure does not print the whole binary section.
    ASSERT_EQ(saved.size(), expected.size());
    EXPECT_TRUE(saved == expected.str());

    map back;
    ASSERT_TRUE(load(back, expected.data()));
    EXPECT_EQ(back.get_tile(1, 0), 2);
    EXPECT_EQ(back.get_tile(63, 127), 3);
    EXPECT_EQ(back.get_tile_foodstuff(3, 0), 21);
    EXPECT_EQ(back.get_tile_foodstuff(2, 0), 0);
}

// Draws views over a map with a pattern of tiles, food and fog, and compares every pixel with
// what that world point should show.
TEST_F(map_test, draws_every_cell_a_view_touches_as_the_fog_says) {
    map ground;
    ASSERT_TRUE(load(ground, map_section(64, 64).data()));
    fogofwar fog;
    ASSERT_TRUE(fog.init(64, 64));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Cell (0, 0) gives kind 0 and stays unseen; (1, 0) gives 7 % 5 = 2 and is revealed,
            // then hidden, which leaves its counter at 0.
            const int kind = (x * 7 + y * 3) % 5; // 0, 1: never seen; 2: seen before; 3, 4: seen now
            if (kind >= 2)
                fog.reveal(x, y);
            if (kind == 2)
                fog.hide(x, y);
        }
    const std::uint32_t background = 0x123456;
    const int stripHalf = 32 * TILES;
    // Works out one pixel from its world position alone, without any clipping, as an independent
    // reference for draw. Points outside the map are sorted out first, because dividing -1 by 32
    // gives 0 and would wrongly land in the first cell.
    auto expected_pixel = [&](long long wx, long long wy) -> std::uint32_t {
        if (wx < 0 || wy < 0 || wx >= 64 * 32 || wy >= 64 * 32)
            return background;
        const int x = static_cast<int>(wx / 32), y = static_cast<int>(wy / 32);
        const int inner_x = static_cast<int>(wx % 32), inner_y = static_cast<int>(wy % 32);
        const int seen = fog.get(x, y);
        // Draw must leave never-seen cells untouched, so the colour the bitmap was cleared to
        // shows through.
        if (seen < 0)
            return background;
        const int level = ground.get_food_level(y * 64 + x);
        // The fixture's overlay shows at this one pixel of a cell and leaves the tile visible
        // elsewhere. It looks the same in cells seen now and seen before.
        if (level != FOOD_LEVEL_NONE && inner_x == 1 && inner_y == 1)
            return overlay_pixel(level);
        // Tiles lie below each other in the strip. Row 5 of tile 3 is strip row 101, or 101 + 128
        // = 229 when the cell was only seen before.
        return strip_pixel(inner_x, tile_of(x, y) * 32 + inner_y + (seen == 0 ? stripHalf : 0));
    };
    struct view_case {
        int x, y, width, height;
    };
    const std::vector<view_case> views = {
        {40, 70, 640, 480},           // cells 1..21 x 2..18 from screen (-8, -6)
        {0, 0, 640, 480},
        {-40, -70, 640, 480},         // left of and above the map
        {64 * 32 - 100, 64 * 32 - 50, 640, 480}, // past the right and bottom edges
        {31, 5, 650, 470},            // a width that is no multiple of the tile width
        {-5000, 300, 640, 480},       // wholly outside
        {-2147483647 - 1, -2147483647 - 1, 640, 480},
    };
    for (const view_case& v : views) {
        bitmap dest;
        ASSERT_TRUE(dest.create(v.width, v.height));
        dest.clear(rgb_from_pixel(background));
        EXPECT_TRUE(ground.draw(dest, v.x, v.y, v.width, v.height, fog));
        bitmap::lockedview view;
        ASSERT_TRUE(dest.lock(view));
        // Every wrong pixel is counted, but only the first three of a view are reported one by
        // one, so a shifted picture does not flood the output.
        int wrong = 0;
        for (int sy = 0; sy < v.height; ++sy)
            for (int sx = 0; sx < v.width; ++sx)
                if (view.pixels[sy * view.pitch + sx] != expected_pixel(static_cast<long long>(v.x) + sx, static_cast<long long>(v.y) + sy) &&
                    wrong++ < 3)
                    ADD_FAILURE() << "view (" << v.x << ", " << v.y << ") pixel (" << sx << ", " << sy << ")";
        dest.unlock();
        EXPECT_EQ(wrong, 0) << "view (" << v.x << ", " << v.y << ")";
    }
}

TEST_F(map_test, a_map_without_tileset_draws_nothing) {
    // Neither the map nor the fog has been set up. Draw still reports success, and the new bitmap
    // keeps its initial 0 pixels.
    map ground;
    fogofwar fog;
    bitmap dest;
    ASSERT_TRUE(dest.create(64, 64));
    EXPECT_TRUE(ground.draw(dest, 0, 0, 64, 64, fog));
    EXPECT_EQ(rgb_to_pixel(dest.get_pixel(0, 0)), 0u);
}

} // namespace
