#pragma once
// BMP files: reading every kind SDL decodes (1, 4, 8, 16, 24 and 32 bits, RLE) into our
// 32-bit surfaces, and writing surfaces as plain 32-bit files.

#include "platform/surface.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The most pixels a BMP file of this many bytes can draw: a two-byte run-length code draws at
// most 255, more than any uncompressed row holds per byte. A run-length picture is refused
// beyond it before decoding, since a few bytes could otherwise declare one that takes seconds
// to decode; an uncompressed one must hold all its rows anyway.
constexpr long long max_bmp_pixels(std::size_t bytes) { return static_cast<long long>(bytes / 2) * 255; }

// Why a BMP could not be read; the numbers appear in log lines.
enum class bmp_error {
    none = 0,
    cannot_open = 1,    // the file does not exist or cannot be read
    not_bmp = 2,        // no "BM" signature
    truncated = 3,      // the headers, palette or pixels run past the end of the data
    bad_header = 4,     // impossible or unsupported header values
    too_large = 5,      // beyond the surface limits, or run-length codes too few to draw it
    decode_failed = 6,  // the decoder refused the pixel data
};

// The reason in words, for the player ("missing", "damaged", ...).
const char* describe_bmp_error(bmp_error error);

struct bmp_image {
    surface_ptr pixels;  // 0x00RRGGBB, top row first; null on failure
    bmp_error error = bmp_error::none;
};

bmp_image read_bmp(const std::string& path);
bmp_image read_bmp_memory(const unsigned char* data, std::size_t size);

// The file layout: a 14-byte file header (pixels at offset 58), the 40-byte info header
// and one zero colour entry, then 32-bit pixels B, G, R, 0 with the bottom row first.
std::vector<unsigned char> encode_bmp(const surface& image);
// Writes encode_bmp of image to file; false when a write fails.
bool write_bmp(std::FILE* file, const surface& image);

} // namespace platform
