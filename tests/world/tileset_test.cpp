/*
 * Loads tilesets from a settings file and a strip picture written into a temporary world
 * directory, then reads the results back as tile data or single pixels. A tileset takes its tile
 * count and pictures from the strip, and its corners, food, height and type from the settings, so
 * the tests vary one against the other. Refusals are checked by return value and by log text
 * together, which is why a log_capture is in place before the call that should complain.
 */
#include "world/tileset.h"

#include "support/log_capture.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

namespace {

// Packs the colour into one number with red in the highest byte, so make_rgb(1, 2, 3) compares
// equal to 0x010203.
std::uint32_t pixel_at(bitmap& picture, int x, int y) { return rgb_to_pixel(picture.get_pixel(x, y)); }

TEST(tileset, bits_height_type_and_food_from_the_settings) {
    world_dir dir;
    // The first seven fields go into the settings section; bits and level are what the loaded tile
    // must then report.
    struct tile_case {
        int ul, ur, ll, lr, food, height, type;
        int bits, level;
    };
    // Corners add 1, 2, 4 and 8 in the order upper left, upper right, lower left, lower right, and
    // heights 0, 1 and 2 add 16, 32 and 64. The first row has two corners, 1 + 8 = 9, and height
    // 0, giving 9 | 16 = 25. The level is the height plus one, or -1 with no height bit for a
    // height outside 0 to 2.
    const std::vector<tile_case> cases = {
        {1, 0, 0, 1, 30, 0, 4, 9 | 16, 1},
        {0, 1, 1, 0, 0, 1, 0, 6 | 32, 2},
        {1, 1, 1, 1, 25, 2, 37, 15 | 64, 3},
        {0, 0, 0, 0, 5, 3, 1, 0, -1}, // height 3 is no level
        {0, 0, 0, 0, 5, -1, 1, 0, -1},
        {2, 0, 0, 0, 0, 0, 0, 1 | 16, 1}, // a corner value of 2 still frees only its own corner
        {0, 0, -1, 7, 0, 0, 0, 12 | 16, 1},
    };
    std::string ini;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const tile_case& c = cases[i];
        ini += tile_section(static_cast<int>(i), c.ul, c.ur, c.ll, c.lr, c.food, c.height, c.type);
    }
    dir.write("settings/bits.ini", ini);
    // A tile needs 64 rows of the strip, 32 lit and 32 dark, so the count comes out as 448 / 32 /
    // 2 = 7.
    dir.write_strip("bits", 32, 64 * static_cast<int>(cases.size()));

    log_capture log;
    tileset tiles;
    ASSERT_TRUE(tiles.load("bits"));
    EXPECT_EQ(tiles.get_tile_count(), static_cast<int>(cases.size()));
    EXPECT_EQ(tiles.get_tile_width(), 32);
    EXPECT_EQ(tiles.get_tile_height(), 32);
    EXPECT_EQ(tiles.get_name(), "bits");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const tiledata* tile = tiles.get_tile(static_cast<int>(i));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->get_bits(), cases[i].bits) << "tile " << i;
        EXPECT_EQ(tile->get_height_level(), cases[i].level) << "tile " << i;
        EXPECT_EQ(tile->get_type(), cases[i].type) << "tile " << i;
        EXPECT_EQ(tile->get_food_max(), cases[i].food) << "tile " << i;
    }
    // test_bits answers true when one of the given bits is set: tile 0 has its upper left corner
    // but not its upper right.
    EXPECT_TRUE(tiles.get_tile(0)->test_bits(TILE_UPPER_LEFT | TILE_UPPER_RIGHT));
    EXPECT_FALSE(tiles.get_tile(0)->test_bits(TILE_UPPER_RIGHT | TILE_LOWER_LEFT));
    EXPECT_EQ(tiles.get_tile(-1), nullptr);
    EXPECT_EQ(tiles.get_tile(static_cast<int>(cases.size())), nullptr);
    // The two unusable heights in the table must not be reported as load errors.
    EXPECT_FALSE(log.contains("tileset::load")) << log.text();
}

TEST(tileset, a_section_missing_a_key_ends_the_tiles_but_not_the_load) {
    world_dir dir;
    std::string ini = tile_section(0, 1, 1, 1, 1, 30, 1, 2) + tile_section(1, 1, 1, 1, 1, 30, 1, 2);
    // This section has no food key. Reading stops here, so the complete section 3 after it is not
    // used either.
    ini += "[2]\nupper left = 1\nupper right = 1\nlower left = 1\nlower right = 1\nheight = 1\ntype = 2\n";
    ini += tile_section(3, 1, 1, 1, 1, 30, 1, 2);
    dir.write("settings/short.ini", ini);
    dir.write_strip("short", 32, 64 * 5);

    log_capture log;
    tileset tiles;
    ASSERT_TRUE(tiles.load("short"));
    // The count follows the picture, 320 / 32 / 2 = 5, however few sections could be read.
    EXPECT_EQ(tiles.get_tile_count(), 5);
    EXPECT_EQ(tiles.get_tile(1)->get_bits(), 15 | 32);
    // Tiles from the broken section onward exist but stay zeroed, including tile 3, whose own
    // section was complete.
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(tiles.get_tile(i)->get_bits(), 0) << i;
        EXPECT_EQ(tiles.get_tile(i)->get_type(), 0) << i;
        EXPECT_EQ(tiles.get_tile(i)->get_food_max(), 0) << i;
    }
    EXPECT_EQ(log.count("Error: (tileset::load) - settings/short.ini doesn't match with associated bitmap\n"), 1);
}

TEST(tileset, refuses_missing_files_and_strips_without_tiles) {
    world_dir dir;
    log_capture log;
    tileset tiles;
    EXPECT_FALSE(tiles.load("none"));
    EXPECT_TRUE(log.contains("Error: (tileset::load) - failed to load settings file (settings/none.ini).\n"));

    // Now the settings exist and the strip does not, which takes the load one step further than
    // before.
    dir.write("settings/nobmp.ini", tile_section(0, 1, 1, 1, 1, 0, 0, 0));
    EXPECT_FALSE(tiles.load("nobmp"));
    EXPECT_TRUE(log.contains("Error: (tileset::load) - could not open bitmap file: gfx/nobmp.bmp"));

    // 32 x 32 holds half a tile: 32 / 32 / 2 = 0 tiles.
    dir.write("settings/tiny.ini", tile_section(0, 1, 1, 1, 1, 0, 0, 0));
    dir.write_strip("tiny", 32, 32);
    EXPECT_FALSE(tiles.load("tiny"));
    EXPECT_TRUE(log.contains("Error: (tileset::load) - bitmap file: gfx/tiny.bmp holds no tiles\n"));
    EXPECT_EQ(tiles.get_tile_count(), 0);
    EXPECT_EQ(tiles.get_tile(0), nullptr);

    // A failed load after a good one leaves no half of either.
    dir.write_tileset("good", 2);
    // The same object is loaded twice so that the second, failing load has two tiles and a width
    // to throw away.
    ASSERT_TRUE(tiles.load("good"));
    EXPECT_FALSE(tiles.load("tiny"));
    EXPECT_EQ(tiles.get_tile_count(), 0);
    EXPECT_EQ(tiles.get_tile_width(), 0);
}

// The lit tile i lies at y = i x side, its dark copy half the strip's height further down.
TEST(tileset, draws_from_the_lit_and_dark_halves_of_the_strip) {
    world_dir dir;
    struct strip_case {
        int height;
        int darkStart;
    };
    // The tile count rounds down, 650 / 32 / 2 = 10, while the dark half starts at half the full
    // height, 650 / 2 = 325 and not 10 x 32 = 320. An odd height rounds down too: 651 / 2 = 325.
    for (const strip_case& c : {strip_case{640, 320}, strip_case{650, 325}, strip_case{651, 325}}) {
        const std::string name = "strip" + std::to_string(c.height);
        std::string ini;
        for (int i = 0; i < 10; ++i)
            ini += tile_section(i, 1, 1, 1, 1, 0, 0, 0);
        dir.write("settings/" + name + ".ini", ini);
        dir.write_strip(name, 32, c.height);

        log_capture log;
        tileset tiles;
        ASSERT_TRUE(tiles.load(name));
        EXPECT_EQ(tiles.get_tile_count(), 10) << c.height;
        // An odd height is worth a message but does not fail the load.
        EXPECT_EQ(log.contains("has an odd height"), c.height % 2 != 0) << c.height;

        struct fog_case {
            int fog;
            int top; // -1: nothing drawn
        };
        // Tile 3 starts at 3 x 32 = 96 in the lit half; at height 650 its dark copy starts at 325
        // + 96 = 421. Fog above zero picks the lit tile, zero the dark one, and -1 draws nothing
        // yet still returns true.
        for (const fog_case& f : {fog_case{2, 96}, fog_case{1, 96}, fog_case{0, c.darkStart + 96}, fog_case{-1, -1}}) {
            bitmap dest;
            // The target is larger than a tile and filled with a colour of its own, so a tile
            // drawn at (4, 5) covers x 4 to 35 and y 5 to 36 and spilled pixels would show.
            ASSERT_TRUE(dest.create(40, 40));
            dest.clear(make_rgb(1, 2, 3));
            EXPECT_TRUE(tiles.draw(dest, 3, 4, 5, f.fog, FOOD_LEVEL_NONE));
            if (f.top < 0) {
                EXPECT_EQ(pixel_at(dest, 4, 5), 0x010203u);
                continue;
            }
            EXPECT_EQ(pixel_at(dest, 3, 5), 0x010203u) << "left of the tile";
            EXPECT_EQ(pixel_at(dest, 4, 5), strip_pixel(0, f.top)) << c.height << " fog " << f.fog;
            EXPECT_EQ(pixel_at(dest, 35, 36), strip_pixel(31, f.top + 31)) << c.height << " fog " << f.fog;
            EXPECT_EQ(pixel_at(dest, 36, 37), 0x010203u) << "right of the tile";
        }
    }
}

TEST(tileset, draws_the_food_overlay_of_the_level_with_its_key) {
    world_dir dir;
    dir.write_tileset("food", 2);
    dir.write_food_overlays(32);
    tileset tiles;
    ASSERT_TRUE(tiles.load("food"));
    // The loop relies on the food levels being consecutive numbers with FOOD_LEVEL_NONE as the
    // last.
    for (int level = FOOD_LEVEL_HIGH; level <= FOOD_LEVEL_NONE; ++level) {
        bitmap dest;
        ASSERT_TRUE(dest.create(32, 32));
        EXPECT_TRUE(tiles.draw(dest, 1, 0, 0, 1, level));
        // Tile 1 starts at row 32. The overlay's pixel at (0, 0) has the key colour and lets the
        // tile through; (1, 1) is covered unless the level is FOOD_LEVEL_NONE.
        EXPECT_EQ(pixel_at(dest, 0, 0), strip_pixel(0, 32)) << "the key colour shows the tile";
        EXPECT_EQ(pixel_at(dest, 1, 1), level == FOOD_LEVEL_NONE ? strip_pixel(1, 33) : overlay_pixel(level));
    }
    // Ground never seen shows no food either.
    bitmap dest;
    ASSERT_TRUE(dest.create(32, 32));
    EXPECT_TRUE(tiles.draw(dest, 1, 0, 0, -1, FOOD_LEVEL_HIGH));
    EXPECT_EQ(pixel_at(dest, 1, 1), 0u);
}

TEST(tileset, refuses_tile_indices_outside_the_tileset) {
    world_dir dir;
    dir.write_tileset("range", 3);
    tileset tiles;
    ASSERT_TRUE(tiles.load("range"));
    log_capture log;
    bitmap dest;
    ASSERT_TRUE(dest.create(32, 32));
    // Index 3 is one past the last tile. The smallest int is written as a subtraction because
    // 2147483648 does not fit an int, and a list of mixed types would not compile here.
    for (int index : {-1, 3, -2147483647 - 1}) {
        EXPECT_FALSE(tiles.draw(dest, index, 0, 0, 1, FOOD_LEVEL_NONE)) << index;
        bitmap copy;
        EXPECT_FALSE(tiles.get_tile_bitmap(index, copy)) << index;
        // The index is refused before a surface is created for the copy.
        EXPECT_FALSE(copy.has_surface());
    }
    EXPECT_EQ(log.count("Error: (tileset::draw) - tile index out of bounds\n"), 3);
    EXPECT_EQ(log.count("Error: (tileset::get_tile_bitmap) - tile index out of bounds\n"), 3);
    EXPECT_EQ(pixel_at(dest, 0, 0), 0u);
}

TEST(tileset, copies_a_lit_tile_into_a_bitmap) {
    world_dir dir;
    dir.write_tileset("copy", 3);
    tileset tiles;
    ASSERT_TRUE(tiles.load("copy"));
    bitmap tile;
    ASSERT_TRUE(tiles.get_tile_bitmap(2, tile));
    EXPECT_EQ(tile.get_width(), 32);
    EXPECT_EQ(tile.get_height(), 32);
    // Tile 2 covers rows 2 x 32 = 64 to 95 of the strip, so the two opposite corners pin down the
    // whole area copied.
    EXPECT_EQ(pixel_at(tile, 0, 0), strip_pixel(0, 64));
    EXPECT_EQ(pixel_at(tile, 31, 31), strip_pixel(31, 95));
}

} // namespace
