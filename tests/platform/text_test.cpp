/*
 * Draws short lines of text on small in-memory surfaces and judges the result by the pixels,
 * without stored reference images. A surface is filled with one known background,
 * platform::draw_text writes on it, and a scan collects whatever differs from that background.
 * Other checks set platform::text_extent results against each other, or compare two surfaces that
 * were drawn by different routes and must match. Expectations are mostly relations, such as wider
 * than or inside the box, so they do not pin down the exact glyph shapes.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::surface;
using platform::text_style;

// Three different, non-zero channels, so a mix with a text colour can be checked channel by
// channel. A text colour equal to this value would be invisible to find_changes.
constexpr std::uint32_t background = 0x00102030u;

// Both factors are widened before multiplying so the pixel count is computed in size_t rather than
// int. The fill covers width * height consecutive pixels, which relies on rows having no padding.
surface filled(int width, int height, std::uint32_t pixel = background) {
    surface target(width, height);
    std::fill(target.pixels(), target.pixels() + static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
              pixel);
    return target;
}

text_style style_of(const char* face, int height, int weight, std::uint32_t colour) {
    text_style style;
    style.face = face;
    style.height = height;
    style.weight = weight;
    style.colour = colour;
    return style;
}

std::uint32_t channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// A pixel the text may leave: each channel lies between the background's and the colour's.
bool is_mix(std::uint32_t pixel, std::uint32_t under, std::uint32_t colour) {
    // Only the three colour channels are compared; the top byte is ignored. With red 0x00FF0000
    // over the background, red may be 0x10 to 0xFF, green 0x00 to 0x20 and blue 0x00 to 0x30, so
    // the bounds have to be sorted for each channel.
    for (int shift : {0, 8, 16}) {
        std::uint32_t a = channel(under, shift);
        std::uint32_t b = channel(colour, shift);
        if (channel(pixel, shift) < std::min(a, b) || channel(pixel, shift) > std::max(a, b))
            return false;
    }
    return true;
}

struct changes {
    int count = 0;
    int full = 0;  // pixels in exactly the text's colour
    // Inclusive bounds of the changed pixels. They start inverted so the first change sets all
    // four; if nothing changed, left and top stay huge and right and bottom stay -1.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool all_mixes = true;
};

changes find_changes(const surface& target, std::uint32_t colour) {
    changes found;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            std::uint32_t pixel = target.row(y)[x];
            if (pixel == background)
                continue;
            ++found.count;
            // Compares the whole 32-bit value, so a pixel with the right colour but a non-zero top
            // byte is not counted as full.
            found.full += pixel == colour ? 1 : 0;
            found.all_mixes = found.all_mixes && is_mix(pixel, background, colour);
            found.left = std::min(found.left, x);
            found.top = std::min(found.top, y);
            found.right = std::max(found.right, x);
            found.bottom = std::max(found.bottom, y);
        }
    return found;
}

// The length comes from a alone, so b must hold at least as many pixels. Callers pass surfaces of
// equal size.
bool same_pixels(const surface& a, const surface& b) {
    return std::equal(a.pixels(), a.pixels() + a.width() * a.height(), b.pixels());
}

TEST(text, draws_in_its_colour_inside_its_extent_and_nowhere_else) {
    struct text_case {
        text_style style;
        std::uint32_t pixel;  // the colour as our surfaces hold it
    };
    // A style gives its colour as 0x00BBGGRR and a surface holds 0x00RRGGBB, so red and blue trade
    // places: 0x00FF8000 is blue FF, green 80, red 00 and lands as 0x000080FF. The last two
    // colours read the same either way.
    const std::vector<text_case> cases = {
        {style_of("Arial", 15, 700, 0x000000FFu), 0x00FF0000u},        // red given as 0x00BBGGRR
        {style_of("Courier New", 20, 500, 0x00FF8000u), 0x000080FFu},  // colour channels swap
        {style_of("Times", 12, 400, 0x0000FF00u), 0x0000FF00u},
        {style_of("Conga", 15, 700, 0x00FFFFFFu), 0x00FFFFFFu},  // a face that is not installed
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.style.face);
        surface target = filled(240, 60);
        const char* line = "Health: 97/120 Wg";
        platform::text_size extent = platform::text_extent(line, c.style);
        ASSERT_TRUE(platform::draw_text(target, 10, 7, line, c.style));
        // Searches for the surface form of the colour, not the style's, or the red case would find
        // no full pixels.
        changes found = find_changes(target, c.pixel);
        EXPECT_GT(found.count, 60);
        EXPECT_GT(found.full, 10);
        EXPECT_TRUE(found.all_mixes);
        EXPECT_GE(found.left, 10);
        EXPECT_GE(found.top, 7);
        // The right and bottom bounds are the last changed column and row, while 10 + width is the
        // first column past the box, hence strictly less.
        EXPECT_LT(found.right, 10 + extent.width);
        EXPECT_LT(found.bottom, 7 + extent.height);
        // The glyphs span most of the box, not a corner of it.
        EXPECT_GT(found.right - found.left, extent.width * 3 / 4);
    }
}

TEST(text, extent_follows_the_text_height_and_face) {
    text_style arial = style_of("Arial", 15, 400, 0);
    EXPECT_LT(platform::text_extent("ab", arial).width, platform::text_extent("abc", arial).width);
    EXPECT_EQ(platform::text_extent("", arial).width, 0);
    EXPECT_EQ(platform::text_extent(nullptr, arial).width, 0);
    EXPECT_EQ(platform::text_extent("", arial).height, platform::text_extent("abc", arial).height);

    // The height asked for is the line's; a negative one is the letters' alone.
    for (int height : {10, 12, 15, 20, 40}) {
        // The measured line may fall short of the requested height by at most two pixels: asking
        // for 15 must give 13, 14 or 15.
        int line = platform::text_extent("Xa", style_of("Arial", height, 400, 0)).height;
        EXPECT_LE(line, height);
        EXPECT_GE(line, height - 2);
        EXPECT_GT(platform::text_extent("Xa", style_of("Arial", -height, 400, 0)).height, line);
    }
    // A height of zero selects a default that measures the same as 16.
    EXPECT_EQ(platform::text_extent("Xa", style_of("Arial", 0, 400, 0)).height,
              platform::text_extent("Xa", style_of("Arial", 16, 400, 0)).height);

    // Unknown faces and faces in other cases fall back to, or are, the sans face.
    int sans = platform::text_extent("Hello there", arial).width;
    EXPECT_EQ(platform::text_extent("Hello there", style_of("Conga", 15, 400, 0)).width, sans);
    EXPECT_EQ(platform::text_extent("Hello there", style_of("ARIAL", 15, 400, 0)).width, sans);
    EXPECT_GT(platform::text_extent("Hello there", style_of("Arial", 15, 700, 0)).width, sans);

    // Courier is a fixed-width face.
    text_style courier = style_of("Courier New", 20, 500, 0);
    EXPECT_EQ(platform::text_extent("iiii", courier).width, platform::text_extent("MMMM", courier).width);
    EXPECT_LT(platform::text_extent("iiii", arial).width, platform::text_extent("MMMM", arial).width);
}

TEST(text, tabs_advance_to_stops_and_other_control_characters_are_left_out) {
    text_style courier = style_of("Courier New", 15, 400, 0);
    // Stops lie every eight columns. After "ab" the tab moves from column 2 to column 8, which
    // equals six spaces, and a tab at the start equals eight. The fixed-width face makes columns
    // and pixels agree.
    EXPECT_EQ(platform::text_extent("ab\tc", courier).width, platform::text_extent("ab      c", courier).width);
    EXPECT_EQ(platform::text_extent("\t", courier).width, platform::text_extent("        ", courier).width);

    text_style arial = style_of("Arial", 15, 400, 0x00FFFFFFu);
    surface with_controls = filled(100, 30);
    surface without = filled(100, 30);
    ASSERT_TRUE(platform::draw_text(with_controls, 2, 2, "a\nb\rc", arial));
    ASSERT_TRUE(platform::draw_text(without, 2, 2, "abc", arial));
    EXPECT_TRUE(same_pixels(with_controls, without));
}

TEST(text, bottom_centre_places_the_box_above_and_around_the_point) {
    text_style centred = style_of("Arial", 15, 700, 0x00FFFFFFu);
    centred.anchor = platform::text_anchor::bottom_centre;
    text_style corner = centred;
    corner.anchor = platform::text_anchor::top_left;
    platform::text_size extent = platform::text_extent("Footman Hero", corner);

    surface a = filled(200, 100);
    surface b = filled(200, 100);
    ASSERT_TRUE(platform::draw_text(a, 100, 78, "Footman Hero", centred));
    // Reproduces the anchor by hand: half the width to the left of the point and the full height
    // above it. The integer division matters for odd widths, where 81 would move the corner left
    // by 40.
    ASSERT_TRUE(platform::draw_text(b, 100 - extent.width / 2, 78 - extent.height, "Footman Hero", corner));
    EXPECT_TRUE(same_pixels(a, b));
    changes found = find_changes(a, 0x00FFFFFFu);
    EXPECT_LT(found.bottom, 78);
    EXPECT_LT(found.left, 100);
    EXPECT_GT(found.right, 100);
}

TEST(text, text_across_the_surface_edges_is_cut_off) {
    text_style style = style_of("Arial", 20, 700, 0x00FFFFFFu);
    platform::text_size extent = platform::text_extent("Edge of the screen", style);
    struct place {
        int x, y;
    };
    // In turn: over the top left corner, centred across the width, far off to the left, and far
    // below. Drawing still reports success when nothing lands on the surface, and all_mixes then
    // stays true because no pixel changed.
    for (place at : {place{-30, -8}, place{40 - extent.width / 2, 20}, place{-1000, 0}, place{0, 5000}}) {
        surface target = filled(40, 30);
        EXPECT_TRUE(platform::draw_text(target, at.x, at.y, "Edge of the screen", style));
        EXPECT_TRUE(find_changes(target, 0x00FFFFFFu).all_mixes);
    }
    surface empty(0, 0);
    EXPECT_TRUE(platform::draw_text(empty, 0, 0, "nothing to draw on", style));
}

TEST(text, empty_text_draws_nothing) {
    surface target = filled(40, 30);
    EXPECT_TRUE(platform::draw_text(target, 5, 5, "", text_style{}));
    EXPECT_TRUE(platform::draw_text(target, 5, 5, nullptr, text_style{}));
    EXPECT_TRUE(platform::draw_text(target, 5, 5, "\t\n", text_style{}));
    // Only the count is read here, so the colour passed in has no effect.
    EXPECT_EQ(find_changes(target, 0).count, 0);
}

TEST(text, threads_drawing_at_once_draw_what_one_thread_draws) {
    const std::vector<text_style> styles = {style_of("Arial", 15, 700, 0x00FFFFFFu),
                                            style_of("Courier New", 20, 500, 0x0000FFFFu),
                                            style_of("Arial", 20, 500, 0x00FF0000u),
                                            style_of("Times", 13, 400, 0x0000FF00u)};
    // Reference images are drawn on this thread before any other starts, and are only read
    // afterwards.
    std::vector<surface> expected;
    for (const text_style& style : styles) {
        expected.push_back(filled(200, 30));
        platform::draw_text(expected.back(), 3, 3, "Loading... 42%", style);
    }
    // Sized up front and never resized, so each thread can count in its own element without a
    // lock.
    std::vector<int> mismatches(styles.size(), 0);
    std::vector<std::thread> drawers;
    // The index is captured by value because the loop variable moves on while the threads run;
    // everything else is shared by reference and outlives the joins below.
    for (std::size_t t = 0; t < styles.size(); ++t)
        drawers.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                surface target = filled(200, 30);
                platform::text_extent("Loading... 42%", styles[t]);
                platform::draw_text(target, 3, 3, "Loading... 42%", styles[t]);
                mismatches[t] += same_pixels(target, expected[t]) ? 0 : 1;
            }
        });
    for (std::thread& drawer : drawers)
        drawer.join();
    EXPECT_EQ(mismatches, std::vector<int>(styles.size(), 0));
}

} // namespace
