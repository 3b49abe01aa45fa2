#pragma once
// The texts and frames the menu screens draw over their buttons: white text on a
// transparent background, in the face and size each screen names.

#include "graphics/rgb.h"

#include <string>

class bitmap;

// Draws text with its top-left corner at (x, y).
void draw_menu_text(bitmap& surface, int x, int y, const std::string& text, int height = 20);
// A one-pixel outline of width x height pixels with its top-left corner at (x, y).
void draw_menu_frame(bitmap& surface, int x, int y, int width, int height, rgb colour);
