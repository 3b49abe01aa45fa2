/*
 * Checks how a map's tiles and the doodads on it become a grid of free and blocked cells, four
 * cells to a tile. SetUp writes a small tileset and puts a node pool and an empty doodad list into
 * theGlobals; a test then makes the map, changes tiles or places doodads, calls set_map and asks
 * for single cells. TearDown puts the old globals back.
 */
#include "path_fixture.h"

#include "foundation/genericnode.h"
#include "foundation/globals.h"
#include "foundation/memorymanager.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "pathfinding/pathfinding.h"
#include "support/log_capture.h"
#include "support/working_dir.h"
#include "world/doodad.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr std::int32_t TILE = 32;

// A tileset of 16 tiles of 32 pixels: tile i has the corners of bits i free (1 upper left,
// 2 upper right, 4 lower left, 8 lower right).
void write_corner_tileset(const scoped_working_dir& here) {
    std::string ini;
    // Tile 6, for example, has bits 2 and 4 set: upper right and lower left are 1, the other two
    // 0. Tile 0 is blocked throughout and tile 15 is free throughout.
    for (int i = 0; i < 16; ++i)
        ini += "[" + std::to_string(i) + "]\nupper left = " + std::to_string(i & 1) + "\nupper right = " +
               std::to_string((i >> 1) & 1) + "\nlower left = " + std::to_string((i >> 2) & 1) +
               "\nlower right = " + std::to_string((i >> 3) & 1) + "\nfood = 0\nheight = 0\ntype = 0\n";
    here.dir().write("settings/corners.ini", ini);
    bitmap strip;
    ASSERT_TRUE(strip.create(TILE, TILE * 16 * 2));
    std::filesystem::create_directories(here.dir().file("gfx"));
    ASSERT_TRUE(strip.save(here.dir().file("gfx/corners.bmp")));
}

class grid_test : public ::testing::Test {
protected:
    void SetUp() override {
        write_corner_tileset(here);
        // theGlobals is shared by the whole test program, so what was there is kept and put back
        // in TearDown.
        previousNodePool = theGlobals.theNodePool;
        theGlobals.theNodePool = new memorymanager(genericnode_size, 10, 2, true);
        previousDoodads = theGlobals.theDoodadList;
        theGlobals.theDoodadList = &doodads;
    }
    void TearDown() override {
        theGlobals.theDoodadList = previousDoodads;
        // The list member is destroyed only after TearDown, when the pool is gone, so it has to be
        // emptied here, before the pool is deleted.
        doodads.clear();
        delete theGlobals.theNodePool;
        theGlobals.theNodePool = previousNodePool;
    }

    // A map of width x height tiles, all of them free but for the tiles given.
    void make_map(int width, int height) { ASSERT_TRUE(ground.init(width, height, 1, "corners")); }

    // A doodad of kind 0 of width x height tiles with the collision rows given, at (x, y).
    void place(int width, int height, const std::vector<std::string>& rows, int x, int y) {
        // Each tile takes two characters across and two rows down: a doodad of 2 x 1 tiles has two
        // rows of four characters.
        std::string text = "[0]\ntile width = " + std::to_string(width) + "\ntile height = " + std::to_string(height) + "\n";
        for (std::size_t r = 0; r < rows.size(); ++r)
            text += "row" + std::to_string(r) + " = \"" + rows[r] + "\"\n";
        settings store;
        ASSERT_TRUE(store.load_from_memory("doodads.ini", text.data(), text.size()));
        doodad placed(store, "doodads.ini", 0);
        placed.set_position(x, y);
        // The new doodad goes behind the last one, so the list keeps the order of the place calls,
        // which decides the winner where footprints overlap.
        nodeptr<doodad> end;
        doodads.get_last(end);
        doodads.increment(end);
        ASSERT_TRUE(doodads.add_copy(end, placed));
    }

    // The grid's cell (x, y): 1 free, 0 blocked.
    int cell(std::int32_t x, std::int32_t y) const { return finder.is_passable(x * 16 + 15, y * 16 + 15); }

    scoped_working_dir here;
    memorymanager* previousNodePool = nullptr;
    thingptrlist<doodad>* previousDoodads = nullptr;
    map ground;
    thingptrlist<doodad> doodads;
    pathfinding finder;
};

TEST_F(grid_test, each_tile_gives_its_four_cells_its_corner_bits) {
    make_map(64, 64);
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(modify_tile_index(ground, 3 + i, 5, i));
    ASSERT_TRUE(finder.set_map(ground));
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        // Tile 3 + i starts at this cell, and tile row 5 covers cell rows 10 and 11. For i = 4, x
        // is 14 and only (14,11), the lower left cell, is free.
        const std::int32_t x = 2 * (3 + i);
        EXPECT_EQ(cell(x, 10), i & 1);
        EXPECT_EQ(cell(x + 1, 10), (i >> 1) & 1);
        EXPECT_EQ(cell(x, 11), (i >> 2) & 1);
        EXPECT_EQ(cell(x + 1, 11), (i >> 3) & 1);
    }
}

TEST_F(grid_test, the_two_outermost_rows_and_columns_are_blocked_on_maps_of_any_shape) {
    // The oblong maps catch a mix-up of width and height, which a square one would hide.
    for (auto [width, height] : {std::pair{64, 64}, std::pair{128, 64}, std::pair{64, 128}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        make_map(width, height);
        // One blocked tile near the far corner, inside the frame: every tile is read.
        ASSERT_TRUE(modify_tile_index(ground, width - 2, height - 2, 0));
        ASSERT_TRUE(finder.set_map(ground));
        const std::int32_t w = 2 * width;
        const std::int32_t h = 2 * height;
        for (std::int32_t x = 0; x < w; ++x) {
            for (std::int32_t y = 0; y < h; ++y) {
                const bool frame = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
                // On a 64 x 64 map this is tile (62,62), cells 124 and 125 each way, right beside
                // the frame that starts at 126.
                const bool blockedTile = x / 2 == width - 2 && y / 2 == height - 2;
                // Fatal, so that a wrong grid reports its first bad cell and not up to thousands
                // of them.
                ASSERT_EQ(cell(x, y), frame || blockedTile ? 0 : 1) << x << "," << y;
            }
        }
        EXPECT_EQ(finder.is_passable(-1, 100), 0);
        EXPECT_EQ(finder.is_passable(w * 16, 100), 0);
    }
}

TEST_F(grid_test, doodad_footprints_keep_free_or_block_cells_from_the_tile_they_stand_on) {
    make_map(64, 64);
    ASSERT_TRUE(modify_tile_index(ground, 10, 10, 0));  // all four corners blocked
    // Two tiles wide, one high, standing inside tile (10, 10): footprint from cell (20, 20).
    place(2, 1, {".1.0", "1..0"}, 10 * TILE + 7, 10 * TILE + 30);
    ASSERT_TRUE(finder.set_map(ground));
    // A dot keeps what the tile gave: blocked in columns 0 and 1, over tile (10,10), and free in
    // columns 2 and 3, over tile (11,10). The doodad stands at pixel row 350, which is cell row
    // 21, yet its footprint starts at row 20, the top of the tile.
    const int expected[2][4] = {{0, 1, 1, 0}, {1, 0, 1, 0}};
    for (std::int32_t row = 0; row < 2; ++row)
        for (std::int32_t column = 0; column < 4; ++column)
            EXPECT_EQ(cell(20 + column, 20 + row), expected[row][column]) << column << "," << row;
}

TEST_F(grid_test, later_doodads_win_and_footprints_stop_at_the_frame) {
    make_map(64, 64);
    // Blocks all four cells of tile (5,5); the next doodad frees only the upper left one, (10,10),
    // and its dots leave the other three blocked.
    place(1, 1, {"00", "00"}, 5 * TILE, 5 * TILE);
    place(1, 1, {"1.", ".."}, 5 * TILE, 5 * TILE);
    // Over the map's last tile: its cells lie in the frame, the rest off the grid.
    place(2, 2, {"1111", "1111", "1111", "1111"}, 63 * TILE, 63 * TILE);
    ASSERT_TRUE(finder.set_map(ground));
    EXPECT_EQ(cell(10, 10), 1);
    EXPECT_EQ(cell(11, 10), 0);
    EXPECT_EQ(cell(10, 11), 0);
    EXPECT_EQ(cell(126, 126), 0);
    EXPECT_EQ(cell(127, 127), 0);
}

TEST_F(grid_test, a_map_without_tiles_gives_no_grid) {
    make_map(64, 64);
    // A good grid is set first, so the checks below show that a refused map also drops the old
    // grid: pixel (100,100) was free in it.
    ASSERT_TRUE(finder.set_map(ground));
    map empty;
    log_capture log;
    EXPECT_FALSE(finder.set_map(empty));
    EXPECT_EQ(finder.is_passable(100, 100), 0);
    EXPECT_FALSE(finder.plan_path(100, 100, 200, 200));
    EXPECT_TRUE(log.contains("pathfinding::set_map() No grid for 0x0 cells of 0x0-pixel tiles.\n")) << log.text();
}

TEST(set_grid, refuses_cells_that_do_not_make_the_grid) {
    pathfinding finder;
    log_capture log;
    EXPECT_FALSE(finder.set_grid(4, 4, std::vector<std::uint8_t>(15, 1), 32, 32));
    // No cells do match 0 x 4 in number, so here it is the width that must be refused. In the next
    // call the count is right, but half of a 1-pixel tile leaves no whole pixel for a cell.
    EXPECT_FALSE(finder.set_grid(0, 4, {}, 32, 32));
    EXPECT_FALSE(finder.set_grid(4, 4, std::vector<std::uint8_t>(16, 1), 1, 32));
    EXPECT_TRUE(log.contains("pathfinding::set_grid() 15 cells do not make a grid of 4x4.\n")) << log.text();
}

} // namespace
