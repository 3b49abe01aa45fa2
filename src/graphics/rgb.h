#pragma once
// The colour value used throughout. On a surface a colour is the pixel 0x00RRGGBB; the text
// layer takes it as 0x00BBGGRR.

#include <cstdint>

struct rgb {
    std::uint8_t alpha = 0;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    constexpr std::uint32_t to_colorref() const {
        return static_cast<std::uint32_t>(b) << 16 | static_cast<std::uint32_t>(g) << 8 | r;
    }

    friend constexpr bool operator==(const rgb&, const rgb&) = default;
};

constexpr rgb make_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t alpha = 255) {
    return rgb{alpha, r, g, b};
}

// The alpha is not stored in a pixel.
constexpr std::uint32_t rgb_to_pixel(rgb colour) {
    return static_cast<std::uint32_t>(colour.r) << 16 | static_cast<std::uint32_t>(colour.g) << 8 | colour.b;
}

// A pixel read back is opaque.
constexpr rgb rgb_from_pixel(std::uint32_t pixel) {
    return make_rgb(static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                    static_cast<std::uint8_t>(pixel));
}
