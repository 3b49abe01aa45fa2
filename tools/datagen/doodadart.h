#pragma once
// The map's decorations: trees, rocks, a bush, a ruin, a campfire and a well. Each has a
// picture and a darkened copy (ground seen before but not now) for the doodad bin, frames in
// rows, and an icon for the editor's palette.

#include "datagen/datafile.h"

namespace datagen {

void plan_doodad_art(dataplan& plan);

} // namespace datagen
