#pragma once
// Every picture of a unit type: its animation sheets for the graphics bin, its portrait for
// the selection panel and its icon for buttons and the editor's tool bar.

#include "datagen/canvas.h"
#include "datagen/datafile.h"
#include "datagen/unitkinds.h"

namespace datagen {

// The unit, facing the viewer, on a small plate filling the cell (x, y, size x size); the
// team colour shows as a neutral blue, since icons are never tinted per player.
void draw_unit_icon(canvas& picture, const unitkind& kind, int x, int y, int size, bool highlighted);

// Sheets (gfx/units/), portraits (gfx/portraits/) and icons (gfx/icons/) of every unit type.
void plan_unit_art(dataplan& plan);

} // namespace datagen
