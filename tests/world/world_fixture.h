#pragma once
// The world reads its data by relative paths ("settings/<tileset>.ini", "gfx/<tileset>.bmp"),
// so each test runs in a fresh folder that serves as the working directory, with tilesets and
// overlays written into it.

#include "support/temp_dir.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// Every pixel of a generated strip names its own place: column in the low byte, row above it.
constexpr std::uint32_t strip_pixel(int x, int y) {
    return (static_cast<std::uint32_t>(y) << 8 | static_cast<std::uint32_t>(x & 0xFF)) & 0xFFFFFFu;
}
// The one opaque pixel, at (1, 1), of the food overlay of each level.
constexpr std::uint32_t overlay_pixel(int level) { return 0xA00000u + static_cast<std::uint32_t>(level); }

// One tile section of a tileset file.
std::string tile_section(int index, int upperLeft, int upperRight, int lowerLeft, int lowerRight, int food, int height,
                         int type);

class missionwriter;

class world_dir {
public:
    world_dir();
    ~world_dir();
    world_dir(const world_dir&) = delete;
    world_dir& operator=(const world_dir&) = delete;

    // Writes content to the relative path name; returns the full path.
    std::string write(const std::string& name, const std::string& content) const;
    std::string file(const std::string& name) const { return m_dir.file(name); }
    // gfx/<name>.bmp of width x height strip pixels.
    void write_strip(const std::string& name, int width, int height) const;
    // The four food overlays, side x side, all key colour but pixel (1, 1).
    void write_food_overlays(int side) const;
    // A tileset of count 32-pixel tiles: tile i has type i, food maximum 10 x i, all corners
    // free, height level 1.
    void write_tileset(const std::string& name, int count) const;
    // The bytes that save writes through a mission writer to a file of its own; empty when
    // save or the commit fails.
    std::string written(const std::function<bool(missionwriter&)>& save) const;

private:
    temp_dir m_dir;
    std::filesystem::path m_previous;
};
