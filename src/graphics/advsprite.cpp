/*
 * Draws a sprite shifted by its offset: the position moves for one sprite::draw call, then is put
 * back.
 */
#include "graphics/advsprite.h"

bool advsprite::draw(bitmap& dest, int elapsed_ms) {
    if (!m_offset_enabled)
        return sprite::draw(dest, elapsed_ms);
    const int x = get_x();
    const int y = get_y();
    set_position(x - get_offset_x(), y - get_offset_y());
    const bool drawn = sprite::draw(dest, elapsed_ms);
    set_position(x, y);
    return drawn;
}
