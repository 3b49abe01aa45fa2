#pragma once
// The colour rules every shipped picture keeps. The game recolours a player's unit graphics by
// tinting the pixels whose red equals their blue while their green differs (shades of
// magenta, v,0,v, are the team colour), so no other pixel of those pictures may look like
// that: pure green (0,g,0) would turn black. Pictures the game keys with magenta itself keep
// exactly that one colour; everything else keeps red and blue apart or grey (r = g = b).

#include "platform/surface.h"

namespace datagen {

enum class artrule {
    plain,        // no pixel that the tint rule would pick
    team_colour,  // unit graphics: shades of magenta (v,0,v) are the team colour
    magenta_key,  // keyed by the game with (255,0,255), which stays
};

// Moves the blue of every pixel the rule does not allow by one step, so it looks the same
// and is left alone by the tint.
void apply_art_rule(platform::surface& picture, artrule rule);

} // namespace datagen
