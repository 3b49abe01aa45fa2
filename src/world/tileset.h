#pragma once
// The pictures and properties of a map's square tiles, from two files named after the
// tileset: "settings/<name>.ini" with one section per tile ("0", "1", ...) and "gfx/<name>.bmp",
// a vertical strip of square tiles as wide as the bitmap. The strip's top half holds the lit
// tiles, its bottom half the same tiles darkened for ground seen before but not now. The
// tileset also owns the four food overlays that show how much food a cell holds.

#include "graphics/bitmap.h"
#include "world/tiledata.h"

#include <array>
#include <string>
#include <vector>

class settings;

// Food levels of a cell, which pick its overlay.
inline constexpr int FOOD_LEVEL_HIGH = 0;
inline constexpr int FOOD_LEVEL_MEDIUM = 1;
inline constexpr int FOOD_LEVEL_LOW = 2;
inline constexpr int FOOD_LEVEL_GONE = 3;
inline constexpr int FOOD_LEVEL_NONE = 4; // no overlay

class tileset {
public:
    tileset() = default;
    virtual ~tileset() = default;
    // The name, tile records and sizes; the pictures (strip and food overlays) start empty.
    tileset(const tileset& other);
    tileset& operator=(const tileset&) = delete;

    // Loads both files. A settings file that describes fewer tiles than the bitmap holds is
    // accepted with a log line, the tiles it misses being all zero (blocked, no food). A bitmap
    // without a single tile is refused. A failed load leaves the tileset empty.
    bool load(const std::string& name);

    // Draws tile index at (x, y): lit when fog > 0, dark when fog is 0, nothing when the cell
    // was never seen (fog < 0); then the overlay of the food level, none for FOOD_LEVEL_NONE.
    bool draw(bitmap& dest, int index, int x, int y, int fog, int foodLevel);
    // Makes out the tile's size and copies the lit tile into it.
    bool get_tile_bitmap(int index, bitmap& out);

    // Null for an index outside the tileset.
    const tiledata* get_tile(int index) const;
    int get_tile_count() const { return static_cast<int>(m_tiles.size()); }
    int get_tile_width() const { return m_tileWidth; }
    int get_tile_height() const { return m_tileHeight; }
    const std::string& get_name() const { return m_name; }

private:
    bool contains(int index) const { return index >= 0 && index < get_tile_count(); }
    platform::rect lit_tile(int index) const;

    bitmap m_strip;
    std::string m_name;
    std::vector<tiledata> m_tiles;
    int m_tileWidth = 0;
    int m_tileHeight = 0;
    std::array<bitmap, 4> m_food; // high, medium, low, gone
};
