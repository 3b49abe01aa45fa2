#pragma once
// The editor's own pictures: its three tool buttons, raised and pressed (brush, hill painter,
// select), and its two cursors (the painted cell's frame and the brush).

#include "datagen/datafile.h"

namespace datagen {

void plan_editor_art(dataplan& plan);

} // namespace datagen
