#pragma once
// A sprite that can be drawn at a distance from its position: with the offset enabled it is
// drawn offset pixels up and to the left of where it stands, so the position can name a
// point inside the picture (its foot, its centre) rather than its corner.

#include "graphics/drawoffset.h"
#include "graphics/sprite.h"

class advsprite : public sprite, public drawoffset {
public:
    // Off at first.
    void set_offset_enabled(bool enabled) { m_offset_enabled = enabled; }
    bool is_offset_enabled() const { return m_offset_enabled; }

    // As sprite::draw, at the position less the offset when the offset is enabled.
    bool draw(bitmap& dest, int elapsed_ms);

private:
    bool m_offset_enabled = false;
};
