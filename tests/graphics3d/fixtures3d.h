#pragma once
// What the 3D layer's tests share: pictures encoded as PNG by the test itself (stored,
// uncompressed deflate blocks, so the reader under test is checked against an independent
// writer), sprite files built from them, and a headless display to draw into and read back.

#include "graphics/rgb.h"
#include "platform/surface.h"

#include <cstdint>
#include <string>
#include <vector>

struct test_picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // 0xAARRGGBB, top row first

    test_picture(int w, int h, std::uint32_t fill) : width(w), height(h), argb(static_cast<std::size_t>(w * h), fill) {}
    std::uint32_t& at(int x, int y) { return argb[static_cast<std::size_t>(y * width + x)]; }
};

std::string encode_png(const test_picture& picture);

// The header's five big-endian u16 values, then each image as a u32 count and its bytes.
std::string sprite_file(int frames, int directions, int width, int height, int layers,
                        const std::vector<std::string>& images);

// A unit cube about the origin: four corners and a normal per face, two triangles each,
// turning clockwise seen from outside.
struct cube_geometry {
    std::vector<float> positions;  // x, y, z per corner
    std::vector<float> normals;
    std::vector<int> triangles;  // three corners each
};
cube_geometry unit_cube();
// The cube as an X file in text form, with one white material; normals left out when asked.
std::string cube_x_text(bool with_normals);

// The global display made headless at width x height, set up for 2D, frame begun; released
// when the object goes.
class headless_display {
public:
    headless_display(int width, int height);
    ~headless_display();
    headless_display(const headless_display&) = delete;
    headless_display& operator=(const headless_display&) = delete;

    platform::surface_ptr frame() const;
};

// The pixel's colour as 0x00RRGGBB, and whether two are within tolerance on every channel.
bool near_colour(std::uint32_t pixel, std::uint32_t expected, int tolerance = 3);
// A readable form for failure messages.
std::string hex(std::uint32_t pixel);
