#pragma once
// How the editor's own menu bar, dialogs and message boxes look: grey panels with raised and
// sunken edges, and one small sans face for every caption.

#include "graphics/rgb.h"
#include "platform/surface.h"

#include <string>

class bitmap;

namespace ui {

inline constexpr rgb FACE = make_rgb(212, 208, 200);
inline constexpr rgb LIGHT = make_rgb(255, 255, 255);
inline constexpr rgb SHADOW = make_rgb(128, 128, 128);
inline constexpr rgb DARK = make_rgb(64, 64, 64);
inline constexpr rgb BLACK = make_rgb(0, 0, 0);
inline constexpr rgb WHITE = make_rgb(255, 255, 255);
inline constexpr rgb GREYED = make_rgb(128, 128, 128);
inline constexpr rgb HIGHLIGHT = make_rgb(10, 36, 106);
inline constexpr rgb CAPTION = make_rgb(10, 36, 106);

inline constexpr int TEXT_HEIGHT = 15;

// A caption's text without its '&' marks ("&&" stands for one '&').
std::string plain(const std::string& caption);
// The letter after the first single '&', lower-case; 0 when there is none.
char mnemonic(const std::string& caption);

// The smallest height a caption may shrink to so that it fits its box.
inline constexpr int SMALLEST_TEXT_HEIGHT = 10;

int text_width(const std::string& text, int height = TEXT_HEIGHT);
void draw_text(bitmap& target, int x, int y, const std::string& text, rgb colour, int height = TEXT_HEIGHT);
// The largest height, from TEXT_HEIGHT down to SMALLEST_TEXT_HEIGHT, at which every line of
// the text is at most width pixels wide (the smallest when none is).
int fitting_height(const std::string& text, int width);
void fill(bitmap& target, const platform::rect& area, rgb colour);
// A one-pixel frame just inside area.
void frame(bitmap& target, const platform::rect& area, rgb colour);
// Light upper-left and dark lower-right edges (raised), or the other way round (sunken).
void edge(bitmap& target, const platform::rect& area, bool raised);

} // namespace ui
