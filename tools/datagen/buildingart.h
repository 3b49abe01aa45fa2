#pragma once
// The buildings of the game, drawn whole at a slant: walls with a lit top and a shaded side,
// roofs, and the flags, banners, doors or trim that carry the team colour. The frame number
// moves what moves while a building works (flags, smoke, a shot, a glow).

#include "datagen/canvas.h"
#include "datagen/unitkinds.h"

namespace datagen {

// Draws the building into a frame of its kind's size, foot point at (width / 2, 3 height / 4),
// through the canvas's current placement.
void draw_building(canvas& picture, look which, int frame);

} // namespace datagen
