/*
 * Loads a sprite sheet, sizes the button from one cell, and keeps the position twice, for hit
 * tests and for drawing.
 */
#include "interface/button.h"

bool button::init(const char* image, int directions, int frames, int fps) {
    // A null image keeps the earlier file name, so init loads that sheet again.
    if (image != nullptr)
        m_file = image;
    if (!m_sprite.load(m_file))
        return false;
    m_sprite.set_fps(fps);
    m_sprite.set_num_directions(directions);
    m_sprite.set_num_frames(frames < 1 ? 1 : frames);
    m_width = m_sprite.get_frame_width();
    m_height = m_sprite.get_frame_height();
    return true;
}

void button::set_position(int x, int y) {
    m_x = x;
    m_y = y;
    m_sprite.set_position(x, y);
}

// Buttons set edge to edge share a line: width 32 at x 100 also claims x 132.
bool button::contains(int px, int py) const {
    return px >= m_x && px <= m_x + m_width && py >= m_y && py <= m_y + m_height;
}

void button::draw(bitmap& surface, bool pressed) {
    m_sprite.set_direction(pressed ? 1 : 0);  // wraps to column 0 on a one-column sheet
    m_sprite.draw(surface, 0);
}

void button::set_pressed(bool pressed) {
    if (m_sprite.get_num_directions() == 2)
        m_sprite.set_direction(pressed ? 1 : 0);
}

void button::release_surface() { m_sprite.release_surface(); }

bool button::restore_surface() { return m_file.empty() ? m_sprite.reload() : m_sprite.load(m_file); }
