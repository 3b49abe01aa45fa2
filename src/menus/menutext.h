#pragma once
// The texts and frames the menu screens draw over their buttons: white text on a
// transparent background, in the face and size each screen names.

#include "graphics/rgb.h"

#include <string>
#include <vector>

class bitmap;

// Draws text with its top-left corner at (x, y).
void draw_menu_text(bitmap& surface, int x, int y, const std::string& text, int height = 20);
// The text in lines at most width pixels wide (in the menu face at that height): its own line
// breaks kept, lines broken between words, a word wider than a line broken where it must.
// Past most_lines the last line kept ends with "..." instead.
std::vector<std::string> wrap_menu_text(const std::string& text, int width, int most_lines, int height = 20);
// A one-pixel outline of width x height pixels with its top-left corner at (x, y).
void draw_menu_frame(bitmap& surface, int x, int y, int width, int height, rgb colour);
