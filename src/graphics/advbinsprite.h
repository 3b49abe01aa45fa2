#pragma once
// A bin sprite that carries its animation's hotspot: the point of the cell that stands on the
// unit's position. The unit reads it to place the sprite; drawing itself ignores it.

#include "graphics/binsprite.h"
#include "graphics/drawoffset.h"

class advbinsprite : public binsprite, public drawoffset {};
