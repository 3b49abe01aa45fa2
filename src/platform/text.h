#pragma once
// Text drawn onto our surfaces. The game names a font by face, height and weight and gives
// the colour as 0x00BBGGRR; the face is matched to an installed font (sans, serif or mono,
// sans for anything unknown). Text is one line on a transparent background. Any thread may
// draw; each surface is drawn by one thread at a time.

#include "platform/surface.h"

#include <cstdint>
#include <string>

namespace platform {

enum class text_anchor {
    top_left,       // (x, y) is the upper left corner of the text's box
    bottom_centre,  // (x, y) is the middle of the box's bottom edge
};

struct text_style {
    std::string face = "System";
    // The line's height in pixels; 0 takes 16, a negative value is the size of the letters
    // without the space above and below them.
    int height = 16;
    int weight = 400;                   // 400 normal, 600 and more bold
    bool italic = false;
    bool underline = false;
    std::uint32_t colour = 0x00FFFFFF;  // 0x00BBGGRR
    text_anchor anchor = text_anchor::top_left;
};

struct text_size {
    int width = 0;
    int height = 0;
};

// Draws the text in the style's colour; only the glyphs' pixels change, blended by how much
// of each pixel a glyph covers. Tabs advance to the next stop of eight characters, other
// control characters are left out, and parts outside the surface are cut off. Null or
// empty text draws nothing. False when no font can be opened.
bool draw_text(surface& target, int x, int y, const char* text, const text_style& style);

// The box draw_text fills: the line's width, and the font's line height or more where a glyph
// reaches below it ({0, 0} without a font).
text_size text_extent(const char* text, const text_style& style);

} // namespace platform
