#pragma once
// The ground: the tileset "meadow" (grass, dirt, water, rock, sand and flower meadow, with
// grass on three height levels and the cliff pieces the editor's hill painter lays between
// them) and the four food overlays.
//
// Tile types follow the hill painter: type 0 is flat ground, one tile per level; types 1 to
// 36 are the pieces of a hill's edge, each drawn once for the step from level 1 to 2 and once
// for 2 to 3; type 37 is dirt on each level; higher types (the painter leaves them alone) are
// water, rock, sand and flowers.

#include "datagen/datafile.h"

#include <array>
#include <vector>

namespace datagen {

inline constexpr const char* tileset_name = "meadow";
inline constexpr int tile_side = 32;

// What the tileset file says about one tile.
struct tileproperties {
    int type = 0;
    int height = 0;                    // 0, 1, 2 for levels 1, 2, 3
    int food = 0;                      // most food a cell of it holds
    std::array<bool, 4> free{};        // upper left, upper right, lower left, lower right walkable
};

// Every tile in the order of the strip.
std::vector<tileproperties> terrain_tiles();

// gfx/meadow.bmp and the overlays gfx/foodhigh|foodmed|foodlow|foodgone.bmp.
void plan_terrain_art(dataplan& plan);

} // namespace datagen
