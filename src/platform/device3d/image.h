#pragma once
// Pictures for textures: PNG and BMP files decoded from memory into 8-bit RGBA pixels. The
// bytes may come from untrusted files, so a picture larger than its data can justify is
// refused before anything is decoded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct rgba_image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // R, G, B, A per pixel, top row first
};

// False (out left empty) when the data is neither a PNG nor a BMP, is cut short or damaged,
// or describes a picture beyond the surface limits or beyond what its bytes can hold.
bool decode_image(const unsigned char* data, std::size_t size, rgba_image& out);
// The whole file through decode_image; false when it cannot be read.
bool read_image_file(const std::string& path, rgba_image& out);

// Makes every pixel whose colour is key (0x00RRGGBB) fully transparent black.
void apply_colour_key(rgba_image& image, std::uint32_t key);

} // namespace platform
