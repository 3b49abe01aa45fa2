#pragma once
// A fresh engine for unit tests, thrown away afterwards: the global lock, the list node pool, a
// settings store, unit graphics and portrait bins, and optionally a mission of local players
// over a flat map, all inside a temporary working folder that the game's relative paths
// ("settings/...", "gfx/...") land in. Units made by a test must go before the fixture does.

#include "support/working_dir.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class mission;

class unitworld {
public:
    // Tiles of the fixture's tileset are this many pixels square.
    static constexpr int tile_side = 32;
    // The colour of every picture the fixture writes, but for its pixel (0, 0), which is the
    // sheet's transparent colour.
    static constexpr std::uint32_t picture_pixel = 0x40A0E0u;

    unitworld();
    ~unitworld();
    unitworld(const unitworld&) = delete;
    unitworld& operator=(const unitworld&) = delete;

    // Writes content to the relative path name; returns the full path.
    std::string write(const std::string& name, const std::string& content) const;
    // Writes a width x height BMP to the relative path name.
    void write_picture(const std::string& name, int width, int height) const;
    // Fills the unit graphics bin with pictures of these (width, height) sizes, one per index,
    // and the portrait bin with portrait_count 16 x 16 pictures.
    void make_bins(const std::vector<std::pair<int, int>>& sizes, int portrait_count = 1);
    // Makes and installs a mission of players local players (numbers 1 .. players, the local
    // player number 1) over a width x height map of flat tiles that can hold food, every cell
    // without food. Each player's fog is sized to the map, every cell never seen.
    mission& make_mission(int players, int width = 64, int height = 64);

private:
    scoped_working_dir m_dir;
    std::unique_ptr<mission> m_mission;
};
