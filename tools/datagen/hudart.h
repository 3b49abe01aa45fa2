#pragma once
// The in-game interface: cursors, the panel along the bottom, the square behind the command
// buttons and the buttons themselves (two columns: normal and highlighted), the build
// buttons, the food meter, the order confirmation, the small unit icon, the projectiles and
// the loading screen.

#include "datagen/datafile.h"

namespace datagen {

void plan_hud_art(dataplan& plan);

} // namespace datagen
