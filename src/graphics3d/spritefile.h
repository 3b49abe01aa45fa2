#pragma once
// The sprite file of the 3D layer, read from memory. Big-endian throughout: u16 frames,
// u16 directions, u16 frame width, u16 frame height, u16 layers (1 to 3), then for each
// direction, each frame and each layer a u32 byte count and that many bytes of a PNG (or BMP)
// picture. Files are untrusted: every count is checked against the bytes that are there
// before anything is allocated for it.

#include "platform/device3d/image.h"

#include <cstddef>
#include <functional>

struct spritefile_header {
    int frames = 0;
    int directions = 0;
    int frame_width = 0;
    int frame_height = 0;
    int layers = 0;
};

enum class spritefile_fault {
    none,
    header,         // cut short, a layer count outside 1..3, or more pictures than the file can hold
    no_cells,       // no frames or no directions
    image_size,     // a picture's byte count is cut short
    image_data,     // a picture's bytes run past the end of the file
    image_decode,   // a picture that is not a PNG or BMP, or is damaged
    image_refused,  // the receiver of a picture refused it
};

struct spritefile_problem {
    spritefile_fault fault = spritefile_fault::none;
    int direction = 0;
    int frame = 0;
};

constexpr std::size_t spritefile_header_size = 10;

spritefile_fault read_spritefile_header(const unsigned char* data, std::size_t size, spritefile_header& out);

// Hands each picture, in file order, to take (direction, frame, layer, picture); stops at
// the first fault, or when take returns false.
using spritefile_sink = std::function<bool(int direction, int frame, int layer, platform::rgba_image& picture)>;
spritefile_problem read_spritefile_images(const unsigned char* data, std::size_t size, const spritefile_header& header,
                                          const spritefile_sink& take);
