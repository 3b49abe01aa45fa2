/*
 * Tests the BMP reader and writer on stored files, on bytes built in memory and on headers spoilt
 * on purpose. The stored fixtures hold one picture in different formats, so a single formula
 * checks them all. Later tests take a fixture's bytes, change header fields at fixed offsets or
 * put other pixel data behind its headers, and hand the result to read_bmp_memory. What comes back
 * is bmp_error::none with a surface or an error without one, and rows count from the top whichever
 * way the file stores them.
 */
#include "platform/bmpfile.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::bmp_error;

// The fixtures all hold the same 5 x 3 picture (see tests/data/bmp/make_fixtures.py): pixel
// (x, y) is colour (x + 2y) mod count of this list.
const std::uint32_t fixture_colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

std::string fixture(const std::string& name) { return std::string(DROSK_SOURCE_DIR) + "/tests/data/bmp/" + name; }

std::vector<unsigned char> bytes_of(const std::string& path) {
    std::string text = read_text(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Writes the lowest byte first whatever the machine's own order: 0x0A0B0C0D is stored as 0D 0C 0B
// 0A. The vector is not grown, so the four bytes from at on must already exist.
void put_le32(std::vector<unsigned char>& data, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        data[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

void put_le16(std::vector<unsigned char>& data, std::size_t at, std::uint32_t value) {
    data[at] = static_cast<unsigned char>(value);
    data[at + 1] = static_cast<unsigned char>(value >> 8);
}

std::uint32_t get_le32(const std::vector<unsigned char>& data, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | data[at + i];
    return value;
}

struct stored_format {
    const char* file;
    // How many of fixture_colours the file uses, and so the modulus of the pattern: pixel (2, 0)
    // is blue with 4 colours but red again with 2.
    int colours;
};

TEST(bmpfile, reads_every_stored_format_as_the_same_32_bit_picture) {
    const stored_format formats[] = {
        {"pal1.bmp", 2},   {"pal4.bmp", 4},        {"pal8.bmp", 4},           {"rle4.bmp", 4},
        {"rle8.bmp", 4},   {"bitfields16.bmp", 4}, {"rgb24.bmp", 4},          {"rgb24_top_down.bmp", 4},
        {"core24.bmp", 4}, {"rgb32.bmp", 4},       {"bitfields32.bmp", 4},
    };
    for (const stored_format& format : formats) {
        SCOPED_TRACE(format.file);
        platform::bmp_image image = platform::read_bmp(fixture(format.file));
        ASSERT_EQ(image.error, bmp_error::none);
        ASSERT_TRUE(image.pixels);
        ASSERT_EQ(image.pixels->width(), 5);
        ASSERT_EQ(image.pixels->height(), 3);
        // The whole 32-bit value is compared, so the unused top byte has to read as 0 in each
        // format.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(image.pixels->row(y)[x], fixture_colours[(x + 2 * y) % format.colours]) << x << "," << y;
    }
}

TEST(bmpfile, writes_the_58_byte_header_layout_bottom_row_first) {
    platform::surface image(4, 2);
    const std::uint32_t pixels[] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC,
                                    0xFFFF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    // One copy fills both rows, which relies on the surface keeping them one after the other
    // without padding.
    std::memcpy(image.pixels(), pixels, sizeof pixels);

    const std::vector<unsigned char> file = platform::encode_bmp(image);
    // 58 header bytes and 4 * 2 pixels of 4 bytes each: 58 + 32 = 90.
    ASSERT_EQ(file.size(), 90u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(get_le32(file, 2), 90u);
    EXPECT_EQ(get_le32(file, 6), 0u);  // both reserved words
    // The pixels begin after 14 bytes of file header, 40 of info header and one colour entry of 4.
    EXPECT_EQ(get_le32(file, 10), 58u);
    EXPECT_EQ(get_le32(file, 14), 40u);
    EXPECT_EQ(get_le32(file, 18), 4u);
    EXPECT_EQ(get_le32(file, 22), 2u);
    EXPECT_EQ(get_le32(file, 26), 1u | 32u << 16);  // planes, bits per pixel
    EXPECT_EQ(get_le32(file, 30), 0u);              // no compression
    EXPECT_EQ(get_le32(file, 34), 0u);              // image size
    EXPECT_EQ(get_le32(file, 38), 3000u);
    EXPECT_EQ(get_le32(file, 42), 3000u);
    EXPECT_EQ(get_le32(file, 46), 0u);
    EXPECT_EQ(get_le32(file, 50), 0u);
    EXPECT_EQ(get_le32(file, 54), 0u);  // the zero colour entry
    // Bottom row first, blue green red and a zero byte per pixel.
    EXPECT_EQ(get_le32(file, 58), 0x00FF0000u);
    // The pixel was 0xFFFF0000: it is stored as 00 00 FF 00, with its top byte FF replaced by
    // zero.
    EXPECT_EQ(file[58], 0x00);
    EXPECT_EQ(file[60], 0xFF);
    EXPECT_EQ(file[61], 0x00);
    // 58 + 16: after one row of four pixels comes the upper row, beginning with the picture's
    // first pixel.
    EXPECT_EQ(get_le32(file, 74), 0x00112233u);
}

TEST(bmpfile, written_files_read_back_unchanged) {
    temp_dir dir;
    platform::surface image(7, 3);
    // Each pixel gets a colour of its own, up to 0xC8DCF0 for i = 20. The top byte has to be 0, as
    // the writer does not keep it and the comparison would fail.
    for (int i = 0; i < 21; ++i)
        image.pixels()[i] = static_cast<std::uint32_t>(i * 0x0A0B0C) & 0x00FFFFFF;
    std::string path = dir.file("round.bmp");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(platform::write_bmp(file, image));
    // Closed before reading back, as buffered bytes may not have reached the file until then.
    std::fclose(file);

    platform::bmp_image back = platform::read_bmp(path);
    ASSERT_EQ(back.error, bmp_error::none);
    ASSERT_EQ(back.pixels->width(), 7);
    ASSERT_EQ(back.pixels->height(), 3);
    EXPECT_EQ(std::vector<std::uint32_t>(back.pixels->pixels(), back.pixels->pixels() + 21),
              std::vector<std::uint32_t>(image.pixels(), image.pixels() + 21));
}

TEST(bmpfile, missing_foreign_and_short_files_are_refused) {
    temp_dir dir;
    EXPECT_EQ(platform::read_bmp(dir.file("missing.bmp")).error, bmp_error::cannot_open);
    EXPECT_EQ(platform::read_bmp(dir.write("empty.bmp", "")).error, bmp_error::not_bmp);
    EXPECT_EQ(platform::read_bmp(dir.write("b.bmp", "B")).error, bmp_error::not_bmp);
    EXPECT_EQ(platform::read_bmp(fixture("not_a_bmp.bmp")).error, bmp_error::not_bmp);
    EXPECT_EQ(platform::read_bmp(fixture("truncated.bmp")).error, bmp_error::truncated);
    // The length is given because the text holds zero bytes. These 16 bytes have the BM mark but
    // end halfway through the info header's size field at 14, so the answer is truncated and not
    // not_bmp.
    EXPECT_EQ(platform::read_bmp(dir.write("header.bmp", std::string("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0", 16))).error,
              bmp_error::truncated);
    EXPECT_EQ(platform::read_bmp_memory(nullptr, 0).error, bmp_error::not_bmp);
}

// A header field overwritten with a little-endian value of 2 or 4 bytes.
struct field_edit {
    std::size_t offset;
    int size;
    std::uint32_t value;
};

struct hostile_header {
    const char* what;
    const char* base;
    std::vector<field_edit> edits;
    bmp_error expected;
};

// Offsets from the start of the file, its 14-byte file header included. They fit the 40-byte info
// header; the core header has narrower fields at other places, so core24.bmp could not serve as a
// base here.
constexpr std::size_t width_at = 18, height_at = 22, offset_at = 10, info_size_at = 14, bits_at = 28,
                      compression_at = 30, colours_at = 46;

TEST(bmpfile, hostile_headers_are_refused_before_decoding) {
    // Three answers are told apart. bad_header is for values that make no sense, such as 257
    // colours for 8-bit indices. too_large is for sizes beyond the limits, such as 16384 x 16384,
    // where each side is allowed but the area is 268,435,456 pixels. truncated is for acceptable
    // values whose data the small file lacks, such as 256 colours, whose entries take 1024 bytes.
    // A height of 0x80000000 has no positive counterpart in 32 signed bits, so it cannot simply be
    // negated as -3 can.
    const hostile_header cases[] = {
        {"zero width", "rgb24.bmp", {{width_at, 4, 0}}, bmp_error::bad_header},
        {"negative width", "rgb24.bmp", {{width_at, 4, static_cast<std::uint32_t>(-5)}}, bmp_error::bad_header},
        {"zero height", "rgb24.bmp", {{height_at, 4, 0}}, bmp_error::bad_header},
        {"most negative height", "rgb24.bmp", {{height_at, 4, 0x80000000u}}, bmp_error::too_large},
        {"huge width", "rgb24.bmp", {{width_at, 4, 0x7FFFFFFF}}, bmp_error::too_large},
        {"side over the limit", "rgb24.bmp", {{width_at, 4, 16385}}, bmp_error::too_large},
        {"sides at the limit, area over", "rgb24.bmp", {{width_at, 4, 16384}, {height_at, 4, 16384}},
         bmp_error::too_large},
        {"large picture in a small file", "rgb24.bmp", {{width_at, 4, 4000}}, bmp_error::truncated},
        // A few bytes of run-length data would take seconds to decode into this.
        {"run-length picture far beyond any the game shows", "rle8.bmp", {{width_at, 4, 9471}, {height_at, 4, 1601}},
         bmp_error::too_large},
        {"2048 x 1025 picture in a small file", "rgb24.bmp", {{width_at, 4, 2048}, {height_at, 4, 1025}},
         bmp_error::truncated},
        {"pixel offset past the end", "rgb24.bmp", {{offset_at, 4, 0xFFFFFFF0u}}, bmp_error::bad_header},
        {"pixel offset inside the header", "rgb24.bmp", {{offset_at, 4, 20}}, bmp_error::bad_header},
        {"huge info header", "rgb24.bmp", {{info_size_at, 4, 0xFFFFFFFFu}}, bmp_error::bad_header},
        {"unknown info header", "rgb24.bmp", {{info_size_at, 4, 20}}, bmp_error::bad_header},
        {"info header past the end", "rgb24.bmp", {{info_size_at, 4, 100}}, bmp_error::truncated},
        {"7 bits per pixel", "rgb24.bmp", {{bits_at, 2, 7}}, bmp_error::bad_header},
        {"0 bits per pixel", "rgb24.bmp", {{bits_at, 2, 0}}, bmp_error::bad_header},
        {"embedded compressed image", "rgb24.bmp", {{compression_at, 4, 4}}, bmp_error::bad_header},
        {"run-length 24-bit", "rgb24.bmp", {{compression_at, 4, 1}}, bmp_error::bad_header},
        {"more colours than 8 bits hold", "pal8.bmp", {{colours_at, 4, 257}}, bmp_error::bad_header},
        {"palette past the end", "pal8.bmp", {{colours_at, 4, 256}}, bmp_error::truncated},
        {"top-down run-length", "rle8.bmp", {{height_at, 4, static_cast<std::uint32_t>(-3)}}, bmp_error::bad_header},
    };
    for (const hostile_header& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<unsigned char> data = bytes_of(fixture(test.base));
        for (const field_edit& edit : test.edits)
            if (edit.size == 4)
                put_le32(data, edit.offset, edit.value);
            else
                put_le16(data, edit.offset, edit.value);
        platform::bmp_image image = platform::read_bmp_memory(data.data(), data.size());
        EXPECT_EQ(image.error, test.expected);
        EXPECT_FALSE(image.pixels);
    }
}

// The fixture's headers and palette over a picture of another size, with these pixel bytes.
std::vector<unsigned char> resized(const char* base, std::uint32_t width, std::uint32_t height,
                                   const std::vector<unsigned char>& pixels) {
    std::vector<unsigned char> data = bytes_of(fixture(base));
    // Cuts the file at its pixel offset, which leaves the headers and palette and drops the old
    // pixels.
    data.resize(get_le32(data, offset_at));
    put_le32(data, width_at, width);
    put_le32(data, height_at, height);
    data.insert(data.end(), pixels.begin(), pixels.end());
    put_le32(data, 2, static_cast<std::uint32_t>(data.size()));
    return data;
}

// Rows of blue 0x102030, but for a red first pixel in the file's first row (the bottom one).
std::vector<unsigned char> rows_24_bit(int width, int height) {
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16, while
    // 2048 pixels take 6144 and need no padding.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<unsigned char> pixels(row_bytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* at = pixels.data() + y * row_bytes + static_cast<std::size_t>(x) * 3;
            const bool red = x == 0 && y == 0;
            at[0] = red ? 0x00 : 0x30;
            at[1] = red ? 0x00 : 0x20;
            at[2] = red ? 0xFF : 0x10;
        }
    return pixels;
}

// Run-length rows of colour index 1: runs of at most 255 pixels across the whole row (none
// unless whole), then the row's end code; the picture's end code last.
std::vector<unsigned char> rle8_rows(int width, int height, bool whole) {
    std::vector<unsigned char> codes;
    for (int y = 0; y < height; ++y) {
        // A run's length is one byte, hence the 255: 2048 pixels take eight full runs and one of
        // 8, which is 18 bytes, and 2 more for the row's end.
        for (int left = whole ? width : 0; left > 0; left -= 255) {
            codes.push_back(static_cast<unsigned char>(std::min(left, 255)));
            codes.push_back(1);
        }
        codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    return codes;
}

struct sized_picture {
    const char* what;
    std::vector<unsigned char> file;
    bmp_error expected;
};

// A picture loads whatever its size, as long as its file holds it: the rows of an uncompressed
// one, run-length codes that can draw every pixel of a compressed one.
TEST(bmpfile, large_pictures_load_when_their_bytes_hold_them) {
    std::vector<unsigned char> short_rows = rows_24_bit(2048, 1100);
    // Takes one byte off 6,758,400, so that even the smallest shortage has to be noticed.
    short_rows.resize(short_rows.size() - 1);
    // Both run-length files claim 2,252,800 pixels. The one with runs draws them all in 22,002
    // bytes. The one of row ends has 2,202 bytes, and even as 1,101 runs of 255 these could draw
    // only 280,755 pixels, so it is refused.
    const sized_picture cases[] = {
        {"complete 2048 x 1100 24-bit picture", resized("rgb24.bmp", 2048, 1100, rows_24_bit(2048, 1100)),
         bmp_error::none},
        {"the same a byte short", resized("rgb24.bmp", 2048, 1100, short_rows), bmp_error::truncated},
        {"2048 x 1100 run-length picture drawn in runs", resized("rle8.bmp", 2048, 1100, rle8_rows(2048, 1100, true)),
         bmp_error::none},
        {"2048 x 1100 run-length picture of row ends alone",
         resized("rle8.bmp", 2048, 1100, rle8_rows(2048, 1100, false)), bmp_error::too_large},
    };
    for (const sized_picture& test : cases) {
        SCOPED_TRACE(test.what);
        platform::bmp_image image = platform::read_bmp_memory(test.file.data(), test.file.size());
        ASSERT_EQ(image.error, test.expected);
        if (test.expected != bmp_error::none) {
            EXPECT_FALSE(image.pixels);
            continue;
        }
        ASSERT_EQ(image.pixels->width(), 2048);
        ASSERT_EQ(image.pixels->height(), 1100);
        // Byte 30 is the low byte of the compression field, 0 for an uncompressed picture.
        const bool plain = test.file[30] == 0;
        // The file's first row is the picture's last, so the red pixel turns up in row 1099.
        EXPECT_EQ(image.pixels->row(1099)[0], plain ? 0xFF0000u : fixture_colours[1]);
        EXPECT_EQ(image.pixels->row(0)[2047], plain ? 0x102030u : fixture_colours[1]);
    }
}

TEST(bmpfile, run_length_data_that_overruns_the_picture_stays_inside_it) {
    std::vector<unsigned char> data = bytes_of(fixture("rle8.bmp"));
    const std::size_t pixels = get_le32(data, 10);
    // A run of 255 pixels in a row 5 wide, then a jump far beyond the last row.
    const unsigned char overrun[] = {255, 1, 0, 2, 200, 200, 0, 1};
    data.resize(pixels);
    data.insert(data.end(), std::begin(overrun), std::end(overrun));
    put_le32(data, 2, static_cast<std::uint32_t>(data.size()));
    platform::bmp_image image = platform::read_bmp_memory(data.data(), data.size());
    // Overrunning codes are clipped, not refused: of the run's 255 pixels 5 are drawn and 250
    // dropped instead of wrapping into the next row, and the jump of 200 right and 200 up does not
    // make the picture an error.
    ASSERT_EQ(image.error, bmp_error::none);
    ASSERT_EQ(image.pixels->width(), 5);
    ASSERT_EQ(image.pixels->height(), 3);
    // The run fills the bottom row only; rows never reached keep colour 0.
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(image.pixels->row(2)[x], fixture_colours[1]);
        EXPECT_EQ(image.pixels->row(0)[x], fixture_colours[0]);
    }
}

} // namespace
