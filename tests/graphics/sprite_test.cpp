/*
 * Checks sprite animation and sheet layout by drawing onto small canvases and reading single
 * pixels back. A sheet has one column per direction and one row per frame, and since each
 * generated cell has its own colour, one pixel tells which cell was drawn. Draw takes the elapsed
 * milliseconds, advances the frame and then blits the cell, so timing is tested through draw
 * alone. The later tests take bitmaps from a file or from a shared resource bin, where the sprite
 * holds only a bin and an index.
 */
#include "foundation/globals.h"
#include "graphics/advbinsprite.h"
#include "graphics/sprite.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

// White cannot be mistaken for a generated cell, since those have blue 0x40, so finding it means
// nothing was drawn there.
constexpr std::uint32_t background = 0x00FFFFFF;

std::string fixture_folder() { return std::string(DROSK_SOURCE_DIR) + "/tests/data/bmp/"; }

// Red carries the frame and green the direction, both starting at 16: frame 2, direction 1 is
// 0x121140. No cell can be black, the transparent colour.
std::uint32_t cell_colour(int frame, int direction) {
    return 0x010000u * static_cast<std::uint32_t>(16 + frame) + 0x0100u * static_cast<std::uint32_t>(16 + direction) +
           0x40u;
}

// A sheet whose every cell has a colour of its own, except the sheet's pixel (0, 0): black,
// the colour that becomes transparent.
bitmap sheet(int directions, int frames, int cell_width, int cell_height) {
    bitmap picture;
    // EXPECT rather than ASSERT, which can only be used in functions returning void.
    EXPECT_TRUE(picture.create(directions * cell_width, frames * cell_height));
    for (int f = 0; f < frames; ++f)
        for (int d = 0; d < directions; ++d)
            picture.draw_rect_filled(d * cell_width, f * cell_height, cell_width, cell_height,
                                     rgb_from_pixel(cell_colour(f, d)));
    picture.set_pixel(0, 0, make_rgb(0, 0, 0));
    return picture;
}

bitmap canvas(int width, int height) {
    bitmap dest;
    EXPECT_TRUE(dest.create(width, height));
    EXPECT_TRUE(dest.clear(rgb_from_pixel(background)));
    return dest;
}

// Reads the surface directly without a bounds check, so the bitmap must have a surface and the
// coordinates must lie inside it.
std::uint32_t pixel_at(const bitmap& image, int x, int y) { return image.get_surface()->row(y)[x]; }

// A four-frame, one-direction animation of 2 x 2 cells.
sprite four_frames(int fps, int loops) {
    sprite animation;
    animation.set_bitmap(sheet(1, 4, 2, 2));
    animation.set_num_frames(4);
    animation.set_fps(fps);
    animation.set_loops(loops);
    return animation;
}

TEST(sprite, ten_frames_per_second_advance_every_100_ms_from_30_ms_steps) {
    sprite animation = four_frames(10, -1);
    bitmap dest = canvas(4, 4);
    for (int step = 1; step <= 40; ++step) {
        ASSERT_TRUE(animation.draw(dest, 30));
        // The steps do not divide 100 ms evenly, so the remainder has to be carried over. At step
        // 4, 120 ms have passed and frame 1 shows with 20 ms left; at step 10, 300 ms give frame
        // 3. Dropping the remainder would make each frame last 120 ms and leave frame 2 there.
        const int frame = step * 30 / 100 % 4;
        ASSERT_EQ(animation.get_frame(), frame) << "after " << step * 30 << " ms";
        // Samples (1, 1) because the cell's (0, 0) is transparent in frame 0 and would show
        // whatever was on the canvas before.
        ASSERT_EQ(pixel_at(dest, 1, 1), cell_colour(frame, 0)) << "after " << step * 30 << " ms";
    }
}

struct timing_case {
    const char* what;
    int fps;
    // Passes to play: a negative value plays forever and is never counted down, and 0 means
    // stopped.
    int loops;
    int step_ms;
    int steps;
    int frame;
    int loops_after;
    bool finished;
};

TEST(sprite, loops_count_passes_and_odd_rates_and_times_stay_in_range) {
    // Multiplied as long long because the product, about 4.6e18, fits in 64 bits but far exceeds
    // an int. Dividing by 1000 turns frames per second times milliseconds into frames.
    const long long huge_frames = static_cast<long long>(INT_MAX) * INT_MAX / 1000;
    // At 10 frames per second and 30 ms a step, 13 steps make 390 ms and show frame 3; the 14th
    // reaches 420 ms, wraps to frame 0 and uses up one pass. In the jump case, 1000 ms are ten
    // frames: 10 % 4 is frame 2, and although that passes the end twice, the count drops just
    // once, from 3 to 2.
    const timing_case cases[] = {
        {"endless, after 420 ms", 10, -1, 30, 14, 0, -1, false},
        {"endless, after 100 s", 10, -1, 30, 3334, 0, -1, false},
        {"one pass, last frame", 10, 1, 30, 13, 3, 1, false},
        {"one pass, ended", 10, 1, 30, 14, 0, 0, true},
        {"one pass, long after", 10, 1, 30, 60, 0, 0, true},
        {"two passes, one done", 10, 2, 30, 14, 0, 1, false},
        {"stopped", 10, 0, 30, 20, 0, 0, true},
        {"any negative count plays forever", 10, -5, 30, 14, 0, -5, false},
        {"a jump of many frames wraps once", 10, 3, 1000, 1, 2, 2, false},
        {"negative rate stands still", -10, -1, 30, 10, 0, -1, false},
        {"negative time stands still", 10, -1, -500, 3, 0, -1, false},
        {"huge rate and time", INT_MAX, -1, INT_MAX, 1, static_cast<int>(huge_frames % 4), -1, false},
    };
    for (const timing_case& test : cases) {
        SCOPED_TRACE(test.what);
        sprite animation = four_frames(test.fps, test.loops);
        bitmap dest = canvas(4, 4);
        for (int step = 0; step < test.steps; ++step)
            ASSERT_TRUE(animation.draw(dest, test.step_ms));
        EXPECT_EQ(animation.get_frame(), test.frame);
        EXPECT_EQ(animation.get_loops(), test.loops_after);
        EXPECT_EQ(animation.is_finished(), test.finished);
        // Holds for ended animations too: a finished sprite still draws, resting on its first
        // frame.
        EXPECT_EQ(pixel_at(dest, 1, 1), cell_colour(test.frame, 0));
    }
}

TEST(sprite, sheet_of_8_directions_and_4_frames_has_32_pixel_cells_and_directions_wrap) {
    sprite animation;
    animation.set_bitmap(sheet(8, 4, 32, 32));
    animation.set_num_directions(8);
    animation.set_num_frames(4);
    EXPECT_EQ(animation.get_frame_width(), 32);
    EXPECT_EQ(animation.get_frame_height(), 32);
    EXPECT_EQ(animation.get_num_directions(), 8);

    // Directions wrap to 0 to 7 for negative values too, where a plain % would give -1 for -9.
    // INT_MIN is a multiple of 8 and gives 0; INT_MAX is one less than such a multiple and gives
    // 7.
    const std::pair<int, int> wraps[] = {{9, 1}, {8, 0}, {7, 7}, {-1, 7}, {-9, 7}, {INT_MIN, 0}, {INT_MAX, 7}};
    for (const auto& [given, used] : wraps) {
        animation.set_direction(given);
        EXPECT_EQ(animation.get_direction(), used) << given;
    }

    animation.set_direction(9);
    animation.set_frame(2);
    animation.set_position(5, 6);
    bitmap dest = canvas(64, 64);
    ASSERT_TRUE(animation.draw(dest, 1000));  // no rate set: the frame stays
    // The 32 x 32 cell placed at (5, 6) covers columns 5 to 36 and rows 6 to 37. Its first and
    // last pixels must be drawn, and those just past the right and bottom edges left alone.
    EXPECT_EQ(pixel_at(dest, 5, 6), cell_colour(2, 1));
    EXPECT_EQ(pixel_at(dest, 36, 37), cell_colour(2, 1));
    EXPECT_EQ(pixel_at(dest, 37, 37), background);
    EXPECT_EQ(pixel_at(dest, 36, 38), background);

    // The first cell's corner is the sheet's transparent pixel.
    animation.set_direction(0);
    animation.set_frame(0);
    animation.set_position(0, 0);
    bitmap fresh = canvas(64, 64);
    ASSERT_TRUE(animation.draw(fresh, 0));
    EXPECT_EQ(pixel_at(fresh, 0, 0), background);
    EXPECT_EQ(pixel_at(fresh, 1, 0), cell_colour(0, 0));
}

TEST(sprite, counts_below_one_act_as_one_and_frames_out_of_range_are_ignored) {
    sprite animation;
    animation.set_bitmap(sheet(8, 4, 32, 32));
    animation.set_num_directions(8);
    animation.set_num_frames(4);
    animation.set_frame(3);
    animation.set_frame(4);
    animation.set_frame(-1);
    EXPECT_EQ(animation.get_frame(), 3);

    // The count becomes 1, which puts the current frame 3 out of range, so it falls back to 0. The
    // cell height is now the whole sheet, 4 * 32 = 128.
    animation.set_num_frames(0);
    EXPECT_EQ(animation.get_num_frames(), 1);
    EXPECT_EQ(animation.get_frame(), 0);
    EXPECT_EQ(animation.get_frame_height(), 128);
    animation.set_num_directions(-2);
    EXPECT_EQ(animation.get_num_directions(), 1);
    EXPECT_EQ(animation.get_frame_width(), 256);
    // No loop count was set, and the default counts as finished.
    EXPECT_TRUE(animation.is_finished());

    // One cell: the whole sheet is drawn, keyed.
    animation.set_position(-3, 0);
    bitmap dest = canvas(300, 130);
    ASSERT_TRUE(animation.draw(dest, 100));
    EXPECT_EQ(pixel_at(dest, 0, 0), cell_colour(0, 0));
    // Drawn from x = -3, the canvas column 252 shows sheet column 255, the last one, which belongs
    // to direction 7; row 127 belongs to frame 3.
    EXPECT_EQ(pixel_at(dest, 252, 127), cell_colour(3, 7));
    EXPECT_EQ(pixel_at(dest, 253, 127), background);
}

TEST(sprite, cells_narrower_than_a_pixel_draw_nothing) {
    sprite animation;
    animation.set_bitmap(sheet(1, 1, 3, 4));
    animation.set_num_directions(8);
    // Three pixels shared by eight directions give 0 in integer division. Drawing such an empty
    // cell counts as success, not as an error.
    EXPECT_EQ(animation.get_frame_width(), 0);
    bitmap dest = canvas(4, 4);
    EXPECT_TRUE(animation.draw(dest, 30));
    EXPECT_EQ(pixel_at(dest, 1, 1), background);
}

TEST(sprite, loads_its_sheet_keyed_with_the_first_pixel_and_reloads_it) {
    log_capture log;
    sprite animation;
    EXPECT_FALSE(animation.load(fixture_folder() + "not_a_bmp.bmp"));
    ASSERT_TRUE(animation.load(fixture_folder() + "rgb24.bmp"));  // 5 x 3, red at (0, 0)
    animation.set_num_directions(5);
    EXPECT_EQ(animation.get_frame_width(), 1);
    EXPECT_EQ(animation.get_frame_height(), 3);

    bitmap dest = canvas(1, 3);
    ASSERT_TRUE(animation.draw(dest, 0));  // column 0: red, blue, red
    EXPECT_EQ(pixel_at(dest, 0, 0), background);
    EXPECT_EQ(pixel_at(dest, 0, 1), 0x0000FFu);
    EXPECT_EQ(pixel_at(dest, 0, 2), background);

    animation.release_surface();
    EXPECT_FALSE(animation.draw(dest, 0));
    // Reload takes no path, so the sprite has to remember the one it loaded. The direction count
    // set earlier must survive as well, or column 3 could not be picked below.
    ASSERT_TRUE(animation.reload());
    animation.set_direction(3);  // column 3: white, green, white
    animation.colorize(make_rgb(0, 0, 0));
    ASSERT_TRUE(animation.draw(dest, 0));
    EXPECT_EQ(pixel_at(dest, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(pixel_at(dest, 0, 1), 0x000000u);  // green is a player colour without intensity
}

// Gives each test a bin of two bitmaps read through an ini file. If initialize fails, the ASSERT
// in SetUp keeps the test body from running. Members are destroyed in reverse order, so the bin
// goes before the log and the directory.
struct binsprite_test : ::testing::Test {
    temp_dir dir;
    log_capture log;
    resourcebin<bitmap> bin;

    void SetUp() override {
        const std::string ini = dir.write("graphics.ini", "[main]\nsize = 2\ndirectory = \"" + fixture_folder() +
                                                              "\"\n[resources]\n0 = rgb24.bmp\n1 = pal8.bmp\n");
        ASSERT_TRUE(bin.initialize(ini.c_str()));
    }
};

TEST_F(binsprite_test, draws_a_cell_of_its_bin_bitmap) {
    binsprite animation;
    ASSERT_TRUE(animation.set_bin(&bin));
    // A null bin is refused and the earlier one stays in use, as the drawing below depends on it.
    EXPECT_FALSE(animation.set_bin(nullptr));
    animation.set_num_directions(5);
    animation.set_bitmap_index(1);
    EXPECT_TRUE(animation.has_surface());
    EXPECT_TRUE(bin[1].is_keyed());
    EXPECT_EQ(animation.get_frame_width(), 1);
    EXPECT_EQ(animation.get_frame_height(), 3);

    // With five directions, -4 wraps to 1.
    animation.set_direction(-4);  // column 1: green, white, green
    animation.set_position(2, 0);
    bitmap dest = canvas(3, 3);
    ASSERT_TRUE(animation.draw(dest, 0));
    EXPECT_EQ(pixel_at(dest, 2, 0), 0x00FF00u);
    EXPECT_EQ(pixel_at(dest, 2, 1), 0xFFFFFFu);
    EXPECT_EQ(pixel_at(dest, 1, 0), background);
}

TEST_F(binsprite_test, a_bad_index_draws_the_bins_empty_default) {
    binsprite animation;
    ASSERT_TRUE(animation.set_bin(&bin));
    // The index is accepted without complaint; the sprite then acts as if it had an empty bitmap,
    // with width 0 and a draw that fails, and the bin logs the bad access.
    animation.set_bitmap_index(5);
    EXPECT_FALSE(animation.has_surface());
    EXPECT_EQ(animation.get_frame_width(), 0);
    bitmap dest = canvas(3, 3);
    EXPECT_FALSE(animation.draw(dest, 30));
    EXPECT_TRUE(log.contains(
        "resourcebin::operator[]() (l-val) Invalid array index passed: Index 5 with only 2 elements in the array.\n"));
    EXPECT_EQ(pixel_at(dest, 0, 0), background);
}

TEST_F(binsprite_test, draws_from_the_graphics_bin_unless_given_another) {
    binsprite without_bin;
    EXPECT_FALSE(without_bin.has_surface());
    bitmap dest = canvas(5, 3);
    EXPECT_FALSE(without_bin.draw(dest, 0));

    resourcebin<bitmap>* previous = theGlobals.theGraphicsBin;
    // The sprite picks up the global bin when it is constructed, so the pointer is swapped for
    // just that moment. It is restored before any check can leave the test, because the fixture's
    // bin is destroyed afterwards and the global would dangle.
    theGlobals.theGraphicsBin = &bin;
    advbinsprite animation;
    theGlobals.theGraphicsBin = previous;
    animation.set_bitmap_index(0);
    animation.set_offset(-7, 9);
    EXPECT_EQ(animation.get_offset_x(), -7);
    EXPECT_EQ(animation.get_offset_y(), 9);
    // The single default cell is the whole 5 x 3 picture, which fits the canvas exactly. The red
    // pixels at (0, 0) and (4, 2) are keyed out, and green at (1, 0) shows that the offset of (-7,
    // 9) moved nothing.
    ASSERT_TRUE(animation.draw(dest, 0));  // at its position, not moved by the hotspot
    EXPECT_EQ(pixel_at(dest, 0, 0), background);
    EXPECT_EQ(pixel_at(dest, 1, 0), 0x00FF00u);
    EXPECT_EQ(pixel_at(dest, 4, 2), background);
}

} // namespace
