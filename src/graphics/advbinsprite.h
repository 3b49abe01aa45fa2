#pragma once
// A bin sprite that carries its animation's hotspot: the point of the cell that stands on the
// unit's position. The unit reads it to place the sprite; drawing itself ignores it.

#include "graphics/binsprite.h"

class advbinsprite : public binsprite {
public:
    void set_offset(int x, int y) {
        m_offset_x = x;
        m_offset_y = y;
    }
    int get_offset_x() const { return m_offset_x; }
    int get_offset_y() const { return m_offset_y; }

private:
    int m_offset_x = 0;
    int m_offset_y = 0;
};
