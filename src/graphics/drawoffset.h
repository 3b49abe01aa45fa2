#pragma once
// A point of a sprite's picture, in pixels from its top-left corner: the sprites that carry
// one are drawn so that this point, not the corner, stands on their position.

class drawoffset {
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
