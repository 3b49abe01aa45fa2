#pragma once
// The framed plates that buttons, panels and dialogs of the interface are made of, and
// captions centred on them.

#include "datagen/canvas.h"

#include <string>

namespace datagen {

// A plate with a rim and a bevel (lit top and left, shaded bottom and right); its corners are
// cut by radius pixels, leaving what was there (a sheet's key colour) in the corners.
void draw_plate(canvas& picture, int x, int y, int w, int h, rgb face, rgb rim, int radius);

// Text centred on (cx, cy), with a dark shadow one pixel down and right.
void draw_caption(canvas& picture, const std::string& text, int cx, int cy, int height, rgb colour);

} // namespace datagen
