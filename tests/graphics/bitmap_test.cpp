/*
 * Exercises the bitmap class by comparing whole pixel arrays with results worked out
 * independently, by hand or one pixel at a time. The helpers build a patterned picture and copy
 * its surface out; the blit tests work out the expected pixels from such copies before the real
 * blit changes anything. Failures are judged by the returned value and often by the exact log text
 * as well, so the log capture has to exist before the failing call. Losing a surface is staged
 * with mark_lost, and since assigned bitmaps share one surface, a change made through one is
 * looked for through the other.
 */
#include "graphics/bitmap.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

// googletest finds this by argument-dependent lookup, so it must stay outside the unnamed
// namespace. The int casts make the channels print as numbers, where an 8-bit type would be
// streamed as a character.
void PrintTo(const rgb& colour, std::ostream* out) {
    *out << "rgb(" << int(colour.r) << "," << int(colour.g) << "," << int(colour.b) << " a" << int(colour.alpha) << ")";
}

namespace {

// A colour is 0x00RRGGBB on a surface and 0x00BBGGRR for text; a pixel read back is opaque.
static_assert(rgb_to_pixel(make_rgb(0x12, 0x34, 0x56, 0x78)) == 0x00123456u);
// The text layout has red in the lowest byte, so 0x12, 0x34, 0x56 comes out reversed as 0x563412.
static_assert(make_rgb(0x12, 0x34, 0x56).to_colorref() == 0x00563412u);
// The stray top byte 0xAB is dropped and does not become the alpha, which is set to 255.
static_assert(rgb_from_pixel(0xAB123456u) == make_rgb(0x12, 0x34, 0x56, 255));

using pixels = std::vector<std::uint32_t>;

// In surface layout, with the top byte clear. Red and blue are equal here, so it would read the
// same in the text layout.
constexpr std::uint32_t key_pixel = 0xFF00FF;

std::string fixture(const std::string& name) { return std::string(DROSK_SOURCE_DIR) + "/tests/data/bmp/" + name; }

// Returns a copy, so later drawing does not change it. The bitmap must have a surface, and rows
// are taken as packed without gaps: pixel (x, y) is at y * width + x, which the tests rely on when
// they index the result.
pixels pixels_of(const bitmap& image) {
    const platform::surface& surface = *image.get_surface();
    return pixels(surface.pixels(), surface.pixels() + surface.width() * surface.height());
}

// A bitmap whose pixels all differ, except that every seventh is the key colour.
bitmap patterned(int width, int height, std::uint32_t seed) {
    // Key pixels fall at 3, 10, 17 and so on. In a picture 10 wide that is column 3 of the first
    // row and columns 0 and 7 of the second, so they do not line up and a shifted copy is noticed.
    // The mask keeps the top byte clear, which lets whole values be compared.
    bitmap image;
    EXPECT_TRUE(image.create(width, height));
    std::uint32_t* out = image.get_surface()->pixels();
    for (int i = 0; i < width * height; ++i)
        out[i] = i % 7 == 3 ? key_pixel : (seed + static_cast<std::uint32_t>(i) * 0x010305u) & 0x00FFFFFFu;
    return image;
}

// The blit as its definition reads, one pixel at a time: every pixel of the area that lies in
// the source and lands in the destination is copied unless it is keyed out.
void reference_blit(pixels& dest, int dest_width, int dest_height, const pixels& src, int src_width, int src_height,
                    long long x, long long y, const platform::rect& area, bool keyed) {
    // Only the source limits the loops. An inverted or empty area gives a start at or past the
    // end, so the body does not run and nothing is copied.
    for (long long sy = std::max(area.top, 0); sy < std::min(area.bottom, src_height); ++sy)
        for (long long sx = std::max(area.left, 0); sx < std::min(area.right, src_width); ++sx) {
            // Measured from the area's own corner, even when that lies outside the source: with a
            // left of -4 and x of 0, source column 0 lands on column 4. The sum is made in 64
            // bits, because INT_MAX minus a left of INT_MIN does not fit an int.
            const long long dx = x + sx - area.left;
            const long long dy = y + sy - area.top;
            const std::uint32_t pixel = src[sy * src_width + sx];
            // The destination limits are tested before the index is formed. Comparing the whole
            // pixel with the key is enough here, as the patterned pictures have no stray top
            // bytes.
            if (dx < 0 || dy < 0 || dx >= dest_width || dy >= dest_height || (keyed && pixel == key_pixel))
                continue;
            dest[dy * dest_width + dx] = pixel;
        }
}

TEST(bitmap_blit, matches_the_reference_for_every_clipping_case) {
    // Chosen around the edges of a source 10 wide and a destination 12 wide: at -10 the whole
    // source is just off the left side and at -9 one column shows; 11 is the last visible column
    // and 12 the first beyond it.
    const int positions[] = {INT_MIN, -15, -10, -9, -5, -1, 0, 2, 7, 11, 12, 13, INT_MAX};
    const platform::rect areas[] = {
        {0, 0, 10, 10},      // the whole source
        {2, 3, 7, 9},        // inside
        {-4, -2, 5, 4},      // over the left and top edges of the source
        {6, 7, 20, 30},      // over the right and bottom edges
        {-20, -20, 40, 40},  // around the whole source
        {12, 0, 20, 10},     // wholly right of the source
        {0, -9, 10, -1},     // wholly above it
        {5, 5, 5, 9},        // empty
        {7, 7, 3, 3},        // inverted
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    };
    for (const bool keyed : {false, true})
        for (const platform::rect& area : areas)
            for (const int x : positions)
                for (const int y : {-9, -3, 0, 4, 7, 8, INT_MAX}) {
                    SCOPED_TRACE(testing::Message() << "keyed " << keyed << " area " << area.left << "," << area.top
                                                    << "-" << area.right << "," << area.bottom << " at " << x << ","
                                                    << y);
                    // Both pictures are built again for each case, so that one wrong blit cannot
                    // spoil the next. Their widths differ, 10 and 12, so a blit that used one row
                    // length for both would show.
                    bitmap source = patterned(10, 10, 0x102030);
                    bitmap dest = patterned(12, 8, 0x405060);
                    if (keyed) {
                        ASSERT_TRUE(source.set_trans_color(rgb_from_pixel(key_pixel)));
                    }
                    // Must be taken before the blit, while dest still has its original pixels;
                    // those are what should remain wherever nothing is copied.
                    pixels expected = pixels_of(dest);
                    reference_blit(expected, 12, 8, pixels_of(source), 10, 10, x, y, area, keyed);

                    // Success is expected even when no pixel is visible, as with the empty and
                    // inverted areas or a position of INT_MAX: clipping everything away is not an
                    // error.
                    EXPECT_TRUE(source.blit(dest, x, y, &area));
                    ASSERT_EQ(pixels_of(dest), expected);
                }
}

TEST(bitmap_blit, whole_bitmap_at_negative_positions_shows_its_lower_right_part) {
    bitmap source = patterned(10, 10, 0x010101);
    bitmap dest;
    ASSERT_TRUE(dest.create(10, 10));
    ASSERT_TRUE(source.blit(dest, -5, -5));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Source pixel (5, 5) lands on (0, 0), and the last one, index 99, on (4, 4). The
            // remaining pixels still have the 0 that create left in them.
            const std::uint32_t expected = x < 5 && y < 5 ? pixels_of(source)[(y + 5) * 10 + x + 5] : 0u;
            ASSERT_EQ(pixels_of(dest)[y * 10 + x], expected) << x << "," << y;
        }

    ASSERT_TRUE(dest.clear(make_rgb(0, 0, 0)));
    // Ten columns moved left by 10 leave nothing visible, one step further than the smallest
    // clipped case. The call succeeds and the cleared picture stays as it was.
    EXPECT_TRUE(source.blit(dest, -10, 0));
    EXPECT_EQ(pixels_of(dest), pixels(100, 0u));
}

TEST(bitmap_blit, onto_itself_reads_the_source_before_overwriting_it) {
    // Shifts in both directions on each axis are needed, since a plain copy in one fixed order
    // corrupts only overlaps that run one way. The last shift moves the area to (10, 10), wholly
    // off the picture.
    const std::pair<int, int> shifts[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {2, 3}, {-3, -2}, {3, -1}, {9, 9}};
    for (const bool keyed : {false, true})
        for (const auto& [dx, dy] : shifts) {
            SCOPED_TRACE(testing::Message() << "keyed " << keyed << " shift " << dx << "," << dy);
            bitmap image = patterned(10, 10, 0x0A0B0C);
            if (keyed)
                image.set_trans_color(rgb_from_pixel(key_pixel));
            const platform::rect area{1, 1, 9, 9};
            pixels expected = pixels_of(image);
            // The source argument is a second copy, separate from expected, so what the reference
            // writes is not read again as source. That is the result the real blit must match
            // within one surface.
            reference_blit(expected, 10, 10, pixels_of(image), 10, 10, 1 + dx, 1 + dy, area, keyed);
            EXPECT_TRUE(image.blit(image, 1 + dx, 1 + dy, &area));
            EXPECT_EQ(pixels_of(image), expected);
        }
}

TEST(bitmap_blit, key_compares_only_the_colour_bits) {
    bitmap source;
    ASSERT_TRUE(source.create(3, 1));
    // Written straight into the surface, because a colour set through the bitmap would not carry a
    // top byte into the pixel.
    source.get_surface()->pixels()[0] = 0xAB00FF00;  // key colour with a stray top byte
    source.get_surface()->pixels()[1] = 0x0000FF01;  // one blue step away from the key
    source.get_surface()->pixels()[2] = 0x00123456;
    ASSERT_TRUE(source.set_trans_color(make_rgb(0, 0xFF, 0)));
    bitmap dest;
    ASSERT_TRUE(dest.create(3, 1));
    ASSERT_TRUE(dest.clear(make_rgb(9, 9, 9)));

    ASSERT_TRUE(source.blit(dest, 0, 0));
    // The first pixel equals the key 0x00FF00 once its top byte is ignored, so the destination's
    // 0x090909 stays. The second differs by 1 in blue, which is enough for it to be copied.
    EXPECT_EQ(pixels_of(dest), (pixels{0x090909, 0x00FF01, 0x123456}));
}

TEST(bitmap_blit, fails_without_a_surface_on_either_side) {
    log_capture log;
    bitmap empty;
    bitmap image = patterned(4, 4, 1);
    EXPECT_FALSE(empty.blit(image, 0, 0));
    EXPECT_FALSE(image.blit(empty, 0, 0));
    // One matching line satisfies this, so it does not tell the two calls apart; their returned
    // values do.
    EXPECT_TRUE(log.contains("bitmap::blit - failed to perform Blt.  Error code: 0x00000002\n"));
}

TEST(bitmap, fills_and_pixels_clip_and_report_outside_points) {
    log_capture log;
    bitmap image;
    ASSERT_TRUE(image.create(4, 3));
    // The alpha of 0 makes no difference: the stored pixels have only the three colour bytes.
    ASSERT_TRUE(image.clear(make_rgb(1, 2, 3, 0)));
    EXPECT_EQ(pixels_of(image), pixels(12, 0x010203u));

    image.set_pixel(3, 2, make_rgb(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(image.get_pixel(3, 2), make_rgb(0xAA, 0xBB, 0xCC, 255));
    // A point outside reads as opaque black and is logged, so the colour alone cannot tell it from
    // a real black pixel.
    EXPECT_EQ(image.get_pixel(-1, 0), make_rgb(0, 0, 0, 255));
    EXPECT_TRUE(log.contains(
        "bitmap::get_pixel - Error.  Attempting to get pixel outside of bitmap.  Point (-1,0) on 4x3\n"));
    image.set_pixel(4, 0, make_rgb(7, 7, 7));
    EXPECT_TRUE(
        log.contains("bitmap::set_pixel - Error.  Attempting to put pixel outside of bitmap.  Point (4,0) on 4x3\n"));
    // Index 3 is (3, 0), the nearest pixel to the refused point (4, 0). It keeps the fill, which
    // shows that the point was dropped and not moved to the edge.
    EXPECT_EQ(pixels_of(image)[3], 0x010203u);
}

// A rectangle call and the pixels it must colour, judged per pixel in 64 bits.
struct rect_case {
    int x, y, w, h;
};

TEST(bitmap, filled_and_outlined_rectangles_colour_exactly_their_clipped_pixels) {
    const rect_case cases[] = {
        {5, -3, 4, 6},  // fills rows 0 to 2 of columns 5 to 8
        {0, 0, 10, 10},
        {-4, -4, 6, 6},
        {8, 8, 5, 5},
        {2, 3, 1, 1},
        {10, 10, 3, 3},  // starts on the far edges: nothing to see
        {11, 0, 2, 2},
        {3, 3, 0, 4},
        {3, 3, 4, -1},
        {-20, 2, 5, 3},
        {INT_MIN, 1, INT_MAX, 3},
        {2, 2, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {9, 9, INT_MAX, 1},
    };
    const std::uint32_t ink = 0x00C0FFEE;
    for (const rect_case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.x << "," << test.y << " " << test.w << "x" << test.h);
        // The size test matters for the outline: without it, a width of 0 at column 3 would have
        // its left and right sides both on column 3 and be expected as a line.
        const bool drawn = test.x <= 10 && test.y <= 10 && test.w >= 1 && test.h >= 1;
        // The leading 0LL makes the sum 64-bit; 2 + INT_MAX would overflow an int. INT_MIN with a
        // width of INT_MAX ends at -1, so that rectangle stays left of the picture.
        const long long right = 0LL + test.x + test.w;
        const long long bottom = 0LL + test.y + test.h;

        bitmap filled;
        ASSERT_TRUE(filled.create(10, 10));
        filled.draw_rect_filled(test.x, test.y, test.w, test.h, rgb_from_pixel(ink));
        bitmap outlined;
        ASSERT_TRUE(outlined.create(10, 10));
        outlined.draw_rect(test.x, test.y, test.w, test.h, rgb_from_pixel(ink));

        for (long long py = 0; py < 10; ++py)
            for (long long px = 0; px < 10; ++px) {
                const bool inside = drawn && px >= test.x && px < right && py >= test.y && py < bottom;
                // The outline includes its right and bottom edges, while the fill stops before
                // them. A 1 by 1 rectangle at (2, 3) therefore fills one pixel but outlines a
                // block of four, from (2, 3) to (3, 4).
                const bool across = px >= test.x && px <= right && (py == test.y || py == bottom);
                const bool down = py >= test.y && py <= bottom && (px == test.x || px == right);
                const bool on_outline = drawn && (across || down);
                ASSERT_EQ(pixels_of(filled)[py * 10 + px], inside ? ink : 0u) << "filled " << px << "," << py;
                ASSERT_EQ(pixels_of(outlined)[py * 10 + px], on_outline ? ink : 0u) << "outline " << px << "," << py;
            }
    }
}

// Any pixel other than 0 counts, so the picture has to be black before the shape is drawn; the
// circle test clears it between steps for this reason. A set makes the comparison independent of
// drawing order and of pixels drawn twice.
std::set<std::pair<int, int>> coloured_points(const bitmap& image) {
    std::set<std::pair<int, int>> points;
    const pixels all = pixels_of(image);
    for (int y = 0; y < image.get_height(); ++y)
        for (int x = 0; x < image.get_width(); ++x)
            if (all[y * image.get_width() + x] != 0)
                points.insert({x, y});
    return points;
}

TEST(bitmap, flat_circle_is_flattened_two_pixels_thick_and_clipped) {
    bitmap image;
    ASSERT_TRUE(image.create(41, 41));
    ASSERT_TRUE(image.draw_flat_circle(20, 20, 10, make_rgb(255, 0, 0)));
    std::set<std::pair<int, int>> points = coloured_points(image);
    // Each limit starts beyond the opposite side, so the first point replaces all four. With no
    // points at all they keep these values and the checks below fail.
    int left = 41, right = -1, top = 41, bottom = -1;
    for (const auto& [x, y] : points) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // The bounds follow from radius 10: 20 - 10 is 10 on the left, and 20 + 10 plus the right
    // neighbour is 31. Vertically 10 * 0.766 truncates to 7, giving 13 at the top and 20 + 7 + 1 =
    // 28 at the bottom.
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 31);
    EXPECT_EQ(top, 13);
    EXPECT_EQ(bottom, 28);
    // Drawing must release the lock it took, or the bitmap would stay locked after the call.
    EXPECT_FALSE(image.is_locked());

    // Radius 3 by hand: the midpoint points (0,±3) (±3,0) (±1,±3) (±2,±2) with the vertical
    // offsets times 0.766 truncated, each with its right and lower neighbour.
    ASSERT_TRUE(image.clear(make_rgb(0, 0, 0)));
    ASSERT_TRUE(image.draw_flat_circle(20, 20, 3, make_rgb(255, 0, 0)));
    std::set<std::pair<int, int>> expected;
    const std::pair<int, int> base[] = {{0, 2},  {0, -2}, {3, 0},  {-3, 0}, {1, 2},  {-1, 2},
                                        {1, -2}, {-1, -2}, {2, 1}, {-2, 1}, {2, -1}, {-2, -1}};
    // Base point (0, 2) yields (20, 22), (21, 22) and (20, 23). Neighbouring points overlap, and
    // the set merges the repeats.
    for (const auto& [x, y] : base)
        for (const auto& [ox, oy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}})
            expected.insert({20 + x + ox, 20 + y + oy});
    EXPECT_EQ(coloured_points(image), expected);

    // Off the edges, nowhere near, and with a negative radius nothing goes astray.
    ASSERT_TRUE(image.clear(make_rgb(0, 0, 0)));
    EXPECT_TRUE(image.draw_flat_circle(0, 0, 2, make_rgb(255, 0, 0)));
    // Radius 2 reaches column 2 plus 1 for the thickness, and row 1 plus 1, as 2 * 0.766 truncates
    // to 1. A pixel left of the edge that wrapped into the previous row would appear near column
    // 40 and fail.
    for (const auto& [x, y] : coloured_points(image))
        EXPECT_TRUE(x <= 3 && y <= 2) << x << "," << y;
    ASSERT_TRUE(image.clear(make_rgb(0, 0, 0)));
    // With the centre at the ends of the int range, adding the radius to it would overflow. The
    // call must still succeed and draw nothing, and so must the negative radius after it.
    EXPECT_TRUE(image.draw_flat_circle(INT_MAX, INT_MIN, 5, make_rgb(255, 0, 0)));
    EXPECT_TRUE(image.draw_flat_circle(20, 20, -4, make_rgb(255, 0, 0)));
    EXPECT_TRUE(coloured_points(image).empty());
}

struct colorize_case {
    rgb pixel, tint, expected;
};

TEST(bitmap, colorize_recolours_only_player_colour_pixels_by_their_intensity) {
    // A pixel is recoloured when red equals blue and green differs from them. The result is the
    // tint times red, divided by 256 and truncated: 255 * 200 / 256 is 199 and 128 * 255 / 256 is
    // 127. Green has no part in the intensity, and a red and blue that differ by 1 already leave
    // the pixel alone.
    const colorize_case cases[] = {
        {make_rgb(200, 0, 200), make_rgb(0, 0, 255), make_rgb(0, 0, 199)},
        {make_rgb(255, 0, 255), make_rgb(255, 128, 0), make_rgb(254, 127, 0)},
        {make_rgb(128, 64, 128), make_rgb(100, 200, 255), make_rgb(50, 100, 127)},
        {make_rgb(0, 255, 0), make_rgb(255, 255, 255), make_rgb(0, 0, 0)},  // blue = red = 0: marked, no intensity
        {make_rgb(200, 200, 200), make_rgb(0, 0, 255), make_rgb(200, 200, 200)},
        {make_rgb(0, 0, 0), make_rgb(255, 0, 0), make_rgb(0, 0, 0)},
        {make_rgb(200, 0, 199), make_rgb(0, 0, 255), make_rgb(200, 0, 199)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        bitmap one;
        ASSERT_TRUE(one.create(1, 1));
        one.set_pixel(0, 0, cases[i].pixel);
        one.colorize(cases[i].tint);
        EXPECT_EQ(one.get_pixel(0, 0), cases[i].expected) << "case " << i;
        EXPECT_EQ(one.get_tint(), cases[i].tint);
    }

    log_capture log;
    bitmap empty;
    empty.colorize(make_rgb(1, 2, 3));
    EXPECT_TRUE(log.contains("Error: (bitmap::colorize) - invalid surface\n"));
    // The tint is remembered although there was nothing to recolour, so get_tint does not show
    // whether colorize succeeded.
    EXPECT_EQ(empty.get_tint(), make_rgb(1, 2, 3));
}

TEST(bitmap, assignment_shares_pixels_and_key_while_copy_from_is_independent) {
    bitmap original;
    ASSERT_TRUE(original.load(fixture("rgb24.bmp")));
    ASSERT_TRUE(original.set_trans_color(make_rgb(0, 0, 255)));

    bitmap shared;
    shared = original;
    bitmap constructed(original);
    EXPECT_EQ(shared.get_surface(), original.get_surface());
    EXPECT_EQ(constructed.get_surface(), original.get_surface());
    EXPECT_TRUE(shared.is_keyed());
    // The surface and key are shared but the file name is not, which is why the share cannot
    // reload on the next line.
    EXPECT_TRUE(shared.get_file_name().empty());
    EXPECT_FALSE(shared.reload());

    bitmap copy;
    ASSERT_TRUE(copy.copy_from(original));
    // A different surface with the same pixels and key: this is what makes copy_from the one to
    // use before changing a picture on its own.
    EXPECT_NE(copy.get_surface(), original.get_surface());
    EXPECT_EQ(pixels_of(copy), pixels_of(original));
    EXPECT_TRUE(copy.is_keyed());
    EXPECT_EQ(copy.get_surface()->color_key(), 0x0000FFu);

    const pixels before = pixels_of(original);
    copy.set_pixel(0, 0, make_rgb(255, 0, 255));
    copy.colorize(make_rgb(0, 255, 0));
    // The pixel has intensity 255, and 255 * 255 / 256 truncates to 254. Both changes were made to
    // the copy, so the original must still match the pixels taken before.
    EXPECT_EQ(copy.get_pixel(0, 0), make_rgb(0, 254, 0));
    EXPECT_EQ(pixels_of(original), before);

    original.set_pixel(1, 0, make_rgb(1, 1, 1));
    // A write through the original is seen through the share, because there is only one surface
    // behind them.
    EXPECT_EQ(shared.get_pixel(1, 0), make_rgb(1, 1, 1));

    // Assigning to itself, directly or through a share, loses nothing.
    bitmap& same = original;
    original = same;
    // Assigning to itself has to keep the file name, although assignment to another bitmap leaves
    // that one without a name.
    EXPECT_EQ(original.get_file_name(), fixture("rgb24.bmp"));
    shared = original;
    original = shared;
    EXPECT_EQ(original.get_pixel(1, 0), make_rgb(1, 1, 1));
    // Copying from itself must not drop the surface before reading it, which would lose the
    // pixels.
    EXPECT_TRUE(original.copy_from(original));
    EXPECT_EQ(original.get_pixel(1, 0), make_rgb(1, 1, 1));

    // A copy of an empty bitmap is empty; a lost source is not copied.
    EXPECT_TRUE(copy.copy_from(bitmap()));
    // Copying from an empty bitmap counts as success and takes away the surface the copy had
    // before.
    EXPECT_FALSE(copy.has_surface());
    log_capture log;
    original.get_surface()->mark_lost();
    EXPECT_FALSE(copy.copy_from(original));
    // The code tells the causes apart: 1 for a surface that is lost, 2 in the other tests for one
    // that is not there.
    EXPECT_TRUE(log.contains("bitmap::blit - failed to perform Blt.  Error code: 0x00000001\n"));
}

TEST(bitmap, load_failures_are_logged_and_keep_the_previous_picture) {
    log_capture log;
    bitmap image;
    ASSERT_TRUE(image.load(fixture("pal8.bmp")));
    EXPECT_EQ(image.get_width(), 5);
    EXPECT_EQ(image.get_height(), 3);
    const platform::surface_ptr before = image.get_surface();

    EXPECT_FALSE(image.load(fixture("not_a_bmp.bmp")));
    EXPECT_TRUE(log.contains("ddrawwrapper::load_to_surface - failed to load bitmap " + fixture("not_a_bmp.bmp") +
                             ".  Windows error code: 2\n"));
    EXPECT_FALSE(image.load(fixture("truncated.bmp")));
    // Compared after both failed loads: neither the file of the wrong kind nor the one cut short
    // may put a new surface, or a new name, in place of the old.
    EXPECT_EQ(image.get_surface(), before);
    EXPECT_EQ(image.get_file_name(), fixture("pal8.bmp"));

    // A name that differs only in case and separators still finds the file.
    std::string spelled = fixture("PAL8.BMP");
    EXPECT_TRUE(image.load(spelled));
}

TEST(bitmap, create_refuses_impossible_sizes) {
    log_capture log;
    bitmap image;
    // A valid surface comes first so that the next checks mean something: a failed create discards
    // it, whereas a failed load keeps the old picture.
    ASSERT_TRUE(image.create(3, 3));
    EXPECT_FALSE(image.create(0, 5));
    EXPECT_FALSE(image.has_surface());
    EXPECT_EQ(image.get_width(), 0);
    EXPECT_FALSE(image.create(-1, -1));
    // Each side is a valid int, but their product is far beyond 32 bits, so the size has to be
    // refused rather than wrapped into a small one.
    EXPECT_FALSE(image.create(INT_MAX, INT_MAX));
    EXPECT_TRUE(log.contains("ddrawwrapper::create_surface - failed to create offscreen surface.  Size: 0x5\n"));
    EXPECT_TRUE(log.contains("ddrawwrapper::create_surface - failed to create offscreen surface.  Size: -1x-1\n"));
    // One line for each of the three refused sizes; the successful create adds none.
    EXPECT_EQ(log.count("ddrawwrapper::create_surface - failed to create offscreen surface."), 3);
    EXPECT_FALSE(image.set_trans_color(make_rgb(0, 0, 0)));
    EXPECT_FALSE(image.clear(make_rgb(0, 0, 0)));
    EXPECT_TRUE(log.contains("bitmap::set_trans_color - Warning: attempting to set color key on NULL surface.\n"));
    EXPECT_TRUE(log.contains("bitmap::clear - Warning: attempting to blit NULL surface.\n"));
}

TEST(bitmap, lost_created_surface_fails_once_then_works_again) {
    log_capture log;
    bitmap image;
    ASSERT_TRUE(image.create(4, 4));
    ASSERT_TRUE(image.clear(make_rgb(5, 5, 5)));
    image.get_surface()->mark_lost();
    // The call that meets the loss reports failure but leaves the surface usable, so a caller has
    // to draw again. The second clear shows this by succeeding without any other step.
    EXPECT_FALSE(image.clear(make_rgb(6, 6, 6)));
    EXPECT_TRUE(log.contains("bitmap::clear - Warning: surface was lost.\n"));
    EXPECT_TRUE(image.clear(make_rgb(6, 6, 6)));
    EXPECT_EQ(pixels_of(image), pixels(16, 0x060606u));

    bitmap dest = patterned(4, 4, 7);
    image.get_surface()->mark_lost();
    // Here it is the source that was lost. The blit brings it back but still fails this once, and
    // repeating it works.
    EXPECT_FALSE(image.blit(dest, 0, 0));
    EXPECT_TRUE(log.contains("bitmap::blit - failed to restore this bitmap's surface.  Error code: 0x00000001\n"));
    EXPECT_TRUE(image.blit(dest, 0, 0));

    // A lost destination is not restored by the blit, so the blit fails.
    dest.get_surface()->mark_lost();
    EXPECT_FALSE(image.blit(dest, 0, 0));
    EXPECT_TRUE(log.contains("bitmap::blit - failed to perform Blt.  Error code: 0x00000001\n"));
}

TEST(bitmap, lost_loaded_surface_is_reloaded_for_every_bitmap_sharing_it) {
    bitmap image;
    ASSERT_TRUE(image.load(fixture("rgb24.bmp")));
    ASSERT_TRUE(image.set_trans_color(make_rgb(255, 255, 255)));
    bitmap sharer = image;
    // Taken before the loss, as the reference for what the reloaded file must give back.
    const pixels picture = pixels_of(image);

    image.get_surface()->mark_lost();
    EXPECT_TRUE(image.restore());
    EXPECT_FALSE(image.get_surface()->is_lost());
    EXPECT_EQ(pixels_of(sharer), picture);
    // The reload must fill the existing surface and not replace it; with a new one, the sharer
    // would be left behind on the old.
    EXPECT_EQ(sharer.get_surface(), image.get_surface());
    EXPECT_TRUE(image.is_keyed());
    EXPECT_EQ(image.get_file_name(), fixture("rgb24.bmp"));

    // Drawing restores on its own; a released surface comes back from the file.
    image.get_surface()->mark_lost();
    EXPECT_EQ(image.get_pixel(0, 0), rgb_from_pixel(picture[0]));
    // Releasing drops the surface but not the file name, and the name is all that restore needs to
    // load the picture again.
    image.release_surface();
    EXPECT_FALSE(image.has_surface());
    EXPECT_TRUE(image.restore());
    EXPECT_TRUE(image.reload());
    EXPECT_EQ(pixels_of(image), picture);
}

TEST(bitmap, locking_again_fills_the_view_and_pixel_reads_keep_the_callers_lock) {
    bitmap image;
    ASSERT_TRUE(image.create(3, 2));
    bitmap::lockedview first;
    ASSERT_TRUE(image.lock(first));
    bitmap::lockedview second;
    // Locking while already locked succeeds and fills the second view with the same address, so
    // either view can be used for drawing.
    ASSERT_TRUE(image.lock(second));
    EXPECT_EQ(second.pixels, first.pixels);
    // The pitch counts pixels and not bytes: a 32-bit row of three pixels would be 12 bytes.
    EXPECT_EQ(second.pitch, 3);
    EXPECT_EQ(second.width, 3);
    EXPECT_EQ(second.height, 2);

    image.set_pixel_locked(2, 1, make_rgb(1, 2, 3), second);
    EXPECT_EQ(image.get_pixel(2, 1), make_rgb(1, 2, 3));
    // get_pixel ran while the caller had the lock, and must not have released it on the way out,
    // or the view would no longer be valid for the writes below.
    EXPECT_TRUE(image.is_locked());
    // Without a range check, (3, 1) would be index 6, one past the six pixels, and (-1, 0) would
    // lie in front of them.
    image.set_pixel_locked(3, 1, make_rgb(9, 9, 9), second);
    image.set_pixel_locked(-1, 0, make_rgb(9, 9, 9), second);
    EXPECT_TRUE(image.unlock());
    // One unlock is enough although lock was called twice, so locks are not counted.
    EXPECT_FALSE(image.is_locked());
    // The view is out of date after the unlock, and the write through it must be ignored: pixel 0
    // is still 0 in the next check.
    image.set_pixel_locked(0, 0, make_rgb(9, 9, 9), second);
    EXPECT_EQ(pixels_of(image), (pixels{0, 0, 0, 0, 0, 0x010203}));

    log_capture log;
    bitmap empty;
    bitmap::lockedview view;
    EXPECT_FALSE(empty.lock(view));
    // Reading from a bitmap without a surface gives black instead of failing, and the lock error
    // in the log is the sign that something was wrong.
    EXPECT_EQ(empty.get_pixel(0, 0), make_rgb(0, 0, 0));
    EXPECT_TRUE(log.contains("bitmap::lock - Failed to lock surface.  Error code: 0x00000002\n"));
}

TEST(bitmap, saved_files_load_back_identically) {
    log_capture log;
    temp_dir dir;
    // A width of 13 is deliberate: BMP rows are padded to four bytes, so in a 24-bit file 39 bytes
    // become 40, and a wrong row length would skew the picture.
    bitmap image = patterned(13, 7, 0x123456);
    const std::string path = dir.file("saved.bmp");
    ASSERT_TRUE(image.save(path));
    bitmap back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(pixels_of(back), pixels_of(image));

    bitmap empty;
    EXPECT_FALSE(empty.save(dir.file("empty.bmp")));
    EXPECT_TRUE(log.contains("bitmap::save - Failed to get surface description when trying to save '" +
                             dir.file("empty.bmp") + "'.  Error code 0x00000002\n"));
    // The folder does not exist in the new temporary directory, so opening the file fails even
    // though the bitmap is good.
    EXPECT_FALSE(image.save(dir.file("missing/saved.bmp")));
    EXPECT_TRUE(log.contains("bitmap::save - Failed to open file '" + dir.file("missing/saved.bmp") +
                             "' for writing.\n"));
    image.get_surface()->mark_lost();
    // Saving does not bring a lost surface back first, unlike get_pixel on a loaded bitmap; it
    // fails and logs the path.
    EXPECT_FALSE(image.save(path));
    EXPECT_TRUE(log.contains("bitmap::save - Failed to get DC for surface for saving '" + path + "'.\n"));
}

} // namespace
