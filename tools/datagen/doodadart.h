#pragma once
// The map's decorations: trees, rocks, a bush, a ruin, a campfire and a well. Each has a
// picture and a darkened copy (ground seen before but not now) for the doodad bin, frames in
// rows, and an icon for the editor's palette.

#include "datagen/datafile.h"

#include <string>
#include <vector>

namespace datagen {

struct doodadkind {
    const char* stem;
    int tilesWide;
    int tilesHigh;
    int frames;
};

// In the order of the doodads file.
const std::vector<doodadkind>& doodad_kinds();

std::string doodad_path(const doodadkind& kind, bool dark);
std::string doodad_icon_path(const doodadkind& kind);

void plan_doodad_art(dataplan& plan);

} // namespace datagen
