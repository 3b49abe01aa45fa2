#pragma once
// Colour arithmetic for the generated art, and the colours the files agree on.

#include "graphics/rgb.h"

#include <algorithm>
#include <cstdint>

namespace datagen {

// Sprite sheets are keyed by their pixel (0, 0). Teal keeps red and blue apart, so the
// player tint never touches it.
inline constexpr rgb sheet_key = make_rgb(0, 128, 128);
// The colour the game itself keys the panel, the button background, the meter and the
// overlays with.
inline constexpr rgb magenta_key = make_rgb(255, 0, 255);

constexpr std::uint8_t clamp_channel(float value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

// Brighter above 1, darker below.
constexpr rgb shade(rgb colour, float factor) {
    return make_rgb(clamp_channel(colour.r * factor), clamp_channel(colour.g * factor), clamp_channel(colour.b * factor));
}

// t = 0 gives a, t = 1 gives b.
constexpr rgb mix(rgb a, rgb b, float t) {
    return make_rgb(clamp_channel(a.r + (b.r - a.r) * t), clamp_channel(a.g + (b.g - a.g) * t),
                    clamp_channel(a.b + (b.b - a.b) * t));
}

// The team colour at a brightness: shades of magenta that the game tints per player.
constexpr rgb team(std::uint8_t value) { return make_rgb(value, 0, value); }
// The interface's materials, shared by the panels, buttons and menus.
inline constexpr rgb brass = make_rgb(192, 160, 92);
inline constexpr rgb gold = make_rgb(250, 218, 120);
inline constexpr rgb parchment = make_rgb(244, 236, 216);
inline constexpr rgb ink = make_rgb(24, 22, 20);
inline constexpr rgb wood = make_rgb(130, 90, 50);
inline constexpr rgb steel = make_rgb(208, 210, 220);

// What the team colour becomes in pictures the game never tints (icons, menus, banners).
inline constexpr rgb neutral_team = make_rgb(60, 96, 200);

// A fixed pseudo-random value in [0, 1) for a place and a seed, so textures repeat exactly.
inline float noise(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

} // namespace datagen
