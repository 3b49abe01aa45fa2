// The circle, the saved BMP file and the offset sprite.

#include "graphics/advsprite.h"
#include "graphics/bitmap.h"
#include "platform/bmpfile.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The bitmap as rows of '#' (the colour) and '.' (anything else).
std::vector<std::string> drawn(bitmap& image, rgb colour) {
    // Text rows make a failed comparison readable as a picture. Only an exact colour match becomes
    // '#', so a pixel drawn in a slightly wrong colour shows as a gap.
    std::vector<std::string> rows;
    for (int y = 0; y < image.get_height(); ++y) {
        std::string row;
        for (int x = 0; x < image.get_width(); ++x)
            row += image.get_pixel(x, y) == colour ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// A picture has nine strings of nine characters, matching the 9 x 9 bitmap the test creates; x and
// y are the centre and may lie outside it.
struct circle_case {
    int x, y, radius;
    std::vector<std::string> picture;
};

TEST(bitmap_circle, midpoint_circles_clipped_to_the_bitmap) {
    const rgb ink = make_rgb(200, 10, 10);
    // In the first case the centre (4, 4) and radius 3 put the outline's extremes at 1 and 7.
    // Centred on (0, 0), only the lower right quarter of that shape is left. Radius 0 is a single
    // pixel, radius 1 the four neighbours without the centre, and a centre at x = -100 draws
    // nothing.
    const std::vector<circle_case> cases = {
        {4, 4, 3, {".........", "...###...", "..#...#..", ".#.....#.", ".#.....#.", ".#.....#.", "..#...#..",
                   "...###...", "........."}},
        {0, 0, 3, {"...#.....", "...#.....", "..#......", "##.......", ".........", ".........", ".........",
                   ".........", "........."}},
        {4, 4, 0, {".........", ".........", ".........", ".........", "....#....", ".........", ".........",
                   ".........", "........."}},
        {4, 4, 1, {".........", ".........", ".........", "....#....", "...#.#...", "....#....", ".........",
                   ".........", "........."}},
        {-100, 4, 3, std::vector<std::string>(9, ".........")},
    };
    for (const circle_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " r" + std::to_string(c.radius));
        bitmap image;
        ASSERT_TRUE(image.create(9, 9));
        image.draw_circle(c.x, c.y, c.radius, ink);
        EXPECT_EQ(drawn(image, ink), c.picture);
    }

    log_capture log;
    bitmap empty;
    // A bitmap without a surface must survive the call. The message comes from set_pixel, through
    // which the circle plots its points.
    empty.draw_circle(1, 1, 1, ink);
    EXPECT_TRUE(log.contains("bitmap::set_pixel - Failed to lock."));
}

TEST(bitmap_save, a_4_by_2_picture_is_the_90_byte_file_the_reader_reads_back) {
    temp_dir dir;
    bitmap image;
    ASSERT_TRUE(image.create(4, 2));
    const std::uint32_t pixels[] = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // Index i runs along the rows: i = 5 is column 1, row 1. The read-back loop at the end uses
    // the same mapping.
    for (int i = 0; i < 8; ++i)
        image.set_pixel(i % 4, i / 4, rgb_from_pixel(pixels[i]));
    const std::string path = dir.file("small.bmp");
    ASSERT_TRUE(image.save(path));

    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Eight pixels of 4 bytes take 32 bytes, and the pixel data starts at 58, which makes 90.
    ASSERT_EQ(file.size(), 90u);
    EXPECT_EQ(file, platform::encode_bmp(*image.get_surface()));
    EXPECT_EQ(file[10], 58);  // pixel offset
    EXPECT_EQ(file[28], 32);  // bits per pixel
    // BMP stores rows bottom up and each pixel as blue, green, red. The first pixel in the file is
    // therefore (0, 1), which is 0xFF0000: blue 0 at byte 58 and red 0xFF at byte 60. With the top
    // row first, byte 58 would be 0x33.
    EXPECT_EQ(file[58], 0x00) << "bottom row first: blue of (0, 1)";
    EXPECT_EQ(file[60], 0xFF);

    const platform::bmp_image back = platform::read_bmp(path);
    ASSERT_NE(back.pixels, nullptr);
    // The mask drops the fourth byte of each 32-bit pixel, so only the colour has to survive the
    // round trip.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(back.pixels->row(i / 4)[i % 4] & 0xFFFFFFu, pixels[i]) << i;
}

TEST(advsprite, draws_up_and_left_by_its_offset_only_when_enabled) {
    bitmap sheet;
    ASSERT_TRUE(sheet.create(4, 4));
    sheet.clear(make_rgb(0, 90, 0));
    sheet.set_pixel(0, 0, make_rgb(0, 0, 0));  // the key colour, transparent
    advsprite marker;
    marker.set_bitmap(sheet);
    marker.set_position(10, 10);
    marker.set_offset(2, 3);
    EXPECT_EQ(marker.get_offset_x(), 2);
    EXPECT_EQ(marker.get_offset_y(), 3);
    EXPECT_FALSE(marker.is_offset_enabled());

    // Draws onto a fresh bitmap each time, so nothing from an earlier call can be found, and
    // returns where the picture's corner landed, or (-1, -1) if no green was drawn. Checks inside
    // use EXPECT because ASSERT cannot return from a function that yields a value.
    auto corner_after_draw = [&](bool enabled) {
        marker.set_offset_enabled(enabled);
        bitmap dest;
        EXPECT_TRUE(dest.create(20, 20));
        EXPECT_TRUE(marker.draw(dest, 0));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (dest.get_pixel(x, y) == make_rgb(0, 90, 0))
                    return std::pair{x - 1, y};  // the picture's (0, 0) is keyed: (1, 0) is its first
        return std::pair{-1, -1};
    };
    EXPECT_EQ(corner_after_draw(false), (std::pair{10, 10}));
    // The offset is subtracted: 10 - 2 = 8 and 10 - 3 = 7.
    EXPECT_EQ(corner_after_draw(true), (std::pair{8, 7}));
    EXPECT_EQ(marker.get_x(), 10) << "the position is kept";
    EXPECT_EQ(marker.get_y(), 10);
    // Switching the offset off again must restore the first result, which shows that drawing does
    // not add the shift to the stored position.
    EXPECT_EQ(corner_after_draw(false), (std::pair{10, 10}));
}

} // namespace
