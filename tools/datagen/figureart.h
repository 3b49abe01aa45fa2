#pragma once
// The people of the game seen from above at a slant: workers, soldiers, archers, healers and
// heroes, each with its own outline, colours and tool so that a glance tells them apart, and
// a piece of team colour (shield, sash, scarf, cape) that the game tints per player.

#include "datagen/canvas.h"
#include "datagen/unitkinds.h"

namespace datagen {

enum class action {
    stand,   // phase 0..1 breathes: the head rises, the body and legs stay
    walk,    // phase 0..1 is one stride
    strike,  // phase 0..1 from wind-up to blow
    lie,     // dead on the ground
};

struct pose {
    action act = action::stand;
    float phase = 0.0f;
    int facing = 4;       // 0 north, clockwise in eighths
    float dim = 1.0f;     // below 1 darkens the whole figure (dying, dead)
};

// Draws the figure in a 32 x 32 design space whose foot point is (16, 24), through the
// canvas's current placement.
void draw_figure(canvas& picture, look who, const pose& how);

} // namespace datagen
