/*
 * Keeps one help text and measures it at each draw, so that the box fits the current words.
 */
#include "interface/tooltip.h"

#include "graphics/bitmap.h"
#include "platform/text.h"

void tooltip::set_text(const char* text) { m_text = text != nullptr ? text : ""; }

void tooltip::draw(bitmap& surface, int x, int y) const {
    if (m_text.empty() || !surface.has_surface())
        return;
    platform::text_style style;
    style.colour = 0xAAAAAA;
    const platform::text_size size = platform::text_extent(m_text.c_str(), style);
    // On a surface 800 wide, a text 100 wide at x = 750 moves to 699, which leaves one free column
    // at the edge.
    if (x + size.width > surface.get_width())
        x = surface.get_width() - size.width - 1;
    if (y + size.height > surface.get_height())
        y = surface.get_height() - size.height - 1;
    surface.draw_rect_filled(x, y, size.width, size.height, make_rgb(0, 0, 0));
    platform::draw_text(*surface.get_surface(), x, y, m_text.c_str(), style);
}
