/*
 * Repaints a picture in place: tints finds the pixels the game would recolour, allowed exempts
 * those the rule keeps, and the rest lose their red-blue match.
 */
#include "datagen/artrule.h"

namespace datagen {

namespace {

constexpr std::uint32_t magenta = 0xFF00FFu;

// Only asked about pixels that tints has picked, so red equals blue already and a zero green is
// enough to prove a shade v,0,v.
bool allowed(std::uint32_t pixel, artrule rule) {
    switch (rule) {
    case artrule::team_colour:
        return (pixel >> 8 & 0xFF) == 0;
    case artrule::magenta_key:
        return pixel == magenta;
    case artrule::plain:
        break;
    }
    return false;
}

// Whether the tint rule picks the pixel 0x00RRGGBB.
bool tints(std::uint32_t pixel) {
    const std::uint32_t red = pixel >> 16 & 0xFF;
    const std::uint32_t green = pixel >> 8 & 0xFF;
    const std::uint32_t blue = pixel & 0xFF;
    return red == blue && green != blue;
}

} // namespace

void apply_art_rule(platform::surface& picture, artrule rule) {
    for (int y = 0; y < picture.height(); ++y) {
        std::uint32_t* row = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            std::uint32_t pixel = row[x] & 0xFFFFFFu;
            if (!tints(pixel) || allowed(pixel, rule))
                continue;
            const std::uint32_t blue = pixel & 0xFF;
            // 0x502050 becomes 0x502051. A blue of 255 steps down, because 256 would spill into
            // green's lowest bit.
            row[x] = (pixel & 0xFFFF00u) | (blue < 255 ? blue + 1 : blue - 1);
        }
    }
}

} // namespace datagen
