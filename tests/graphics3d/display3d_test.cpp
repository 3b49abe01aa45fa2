/*
 * Checks the global d3d wrapper itself: which pixels its outlines, points, circles and text touch,
 * which display modes it accepts, and what it logs when there is no device. The drawing tests
 * gather the lit pixels of a black frame into a set and compare that set, or its bounds, with the
 * expected shape. Since d3d is shared by all these tests, one that changes its device or mode
 * source has to leave it usable for the next.
 */
#include "fixtures3d.h"

#include "graphics3d/bitmap3d.h"
#include "graphics3d/d3dwrapper.h"
#include "graphics3d/font3d.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <utility>

namespace {

constexpr std::uint32_t black = 0x000000;

// Every pixel of the frame that is not black.
std::set<std::pair<int, int>> lit_pixels(const platform::surface& frame) {
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.row(y)[x] != black)
                lit.insert({x, y});
    return lit;
}

TEST(D3dWrapper, OutlineCoversExactlyTheFourSidesDownwardsFromItsCorner) {
    headless_display display(64, 48);
    d3d.draw_rect(10, 20, 5, 5, make_rgb(255, 255, 0));
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    std::set<std::pair<int, int>> expected;
    // The far edge is included: a size of 5 covers 10 to 15, six pixels a side. Corners are
    // inserted twice, which the set absorbs, leaving 20 points.
    for (int i = 0; i <= 5; ++i)
        for (const auto& point : {std::pair{10 + i, 20}, {10 + i, 25}, {10, 20 + i}, {15, 20 + i}})
            expected.insert(point);
    EXPECT_EQ(lit_pixels(*frame), expected);
    EXPECT_TRUE(near_colour(frame->row(20)[10], 0xFFFF00)) << hex(frame->row(20)[10]);
}

TEST(D3dWrapper, PointsAndCirclesLandOnTheSamePixelsAsTheBitmapOnes) {
    headless_display display(64, 64);
    d3d.draw_point(3, 4, make_rgb(255, 255, 255));
    d3d.draw_circle(32, 32, 3, make_rgb(255, 255, 255));
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    // The midpoint circle of radius 3 about (32, 32), and the point.
    std::set<std::pair<int, int>> expected{{3, 4}};
    // One eighth of the circle; the signs and the swap of dx and dy below make the rest. (1, 3)
    // yields eight points, (0, 3) and (2, 2) four each, 16 in all.
    for (const auto& [dx, dy] : {std::pair{0, 3}, {1, 3}, {2, 2}})
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                expected.insert({32 + sx * dx, 32 + sy * dy});
                expected.insert({32 + sy * dy, 32 + sx * dx});
            }
    EXPECT_EQ(lit_pixels(*frame), expected);
}

TEST(D3dWrapper, FlatCircleIsSquashedAndTwoPixelsThick) {
    headless_display display(64, 64);
    d3d.draw_flat_circle(32, 32, 10, make_rgb(0, 255, 0));
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    int top = 64, bottom = -1, left = 64, right = -1;
    for (const auto& [x, y] : lit_pixels(*frame)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
    }
    // Radius 10 across becomes 7 up and down. The second pixel of thickness falls to the right and
    // below, hence the extra 1 on those two sides: x 22 to 43, y 25 to 40.
    EXPECT_EQ(top, 32 - 7);
    EXPECT_EQ(bottom, 32 + 8);
    EXPECT_EQ(left, 32 - 10);
    EXPECT_EQ(right, 32 + 11);
}

TEST(D3dWrapper, FullScreenNeedsAModeOfTheSizeAndDepth) {
    log_capture log;
    const std::vector<platform::display_mode> only_32_bit{{800, 600, 32}, {1024, 768, 24}, {640, 480, 16}};
    // The lambda refers to a local list while d3d outlives the test, so the source must be
    // replaced before the test returns.
    d3d.set_mode_source([&] { return only_32_bit; });
    struct case_t {
        int width, height, bits;
        bool found;
    };
    // A 24-bit mode satisfies a request for 32 bits, but a 32-bit mode does not satisfy one for
    // 16, nor a 16-bit mode one for 32. Three of the six requests are refused, which is the count
    // expected in the log.
    for (const case_t& c : {case_t{800, 600, 16, false}, {800, 600, 32, true}, {1024, 768, 32, true}, {640, 480, 16, true},
                            {640, 480, 32, false}, {1280, 1024, 32, false}}) {
        EXPECT_EQ(d3d.init(nullptr, c.width, c.height, c.bits, true), c.found) << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_EQ(d3d.get_device() != nullptr, c.found);
        // Called after refused requests too, so that each round starts without a device.
        d3d.release();
    }
    d3d.set_mode_source(platform::display_modes);
    EXPECT_EQ(log.count("Error: (d3dwrapper::init) - selected display mode not supported.\n"), 3);
}

TEST(D3dWrapper, DrawingWithoutADeviceIsRefusedAndLogged) {
    log_capture log;
    // Drops any device left on the global display, so the three calls that follow meet none and
    // log one error each.
    d3d.release();
    d3d.setup_2d();
    d3d.begin_frame();
    d3d.draw_rect(0, 0, 4, 4, make_rgb(255, 0, 0));
    EXPECT_EQ(log.count("Error: (d3dwrapper::render) - tried to render with no display device.\n"), 3);
}

TEST(D3dWrapper, TextIsDrawnInItsColourWhereItWasAsked) {
    headless_display display(160, 40);
    font3d font;
    ASSERT_TRUE(font.create("Arial", 20, true, false, false));
    d3d.draw_text(font, "Drosk", 40, 10, make_rgb(255, 0, 0));
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    std::set<std::pair<int, int>> lit = lit_pixels(*frame);
    // Guards the loop below, which would pass without checking anything if no text had been drawn.
    ASSERT_GT(lit.size(), 40u);
    bool full_red = false;
    for (const auto& [x, y] : lit) {
        EXPECT_TRUE(x >= 40 && y >= 10 && y < 30) << x << "," << y;
        const std::uint32_t pixel = frame->row(y)[x];
        // Green and blue must stay zero even on smoothed edges, which may be darker red but
        // nothing else; at least one pixel has to reach full red.
        EXPECT_EQ(pixel & 0x00FFFF, 0u) << hex(pixel);
        full_red = full_red || near_colour(pixel, 0xFF0000);
    }
    EXPECT_TRUE(full_red);
}

} // namespace
