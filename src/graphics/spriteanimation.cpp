/*
 * Cuts a sheet into cells, directions side by side and frames from top to bottom, and draws the
 * current one. The cell size is derived from the sheet and the two counts, so it is worked out
 * again whenever either changes. draw moves the clock on before choosing the cell; draw_middle
 * leaves it alone.
 */
#include "graphics/spriteanimation.h"

#include <algorithm>

void spriteanimation::set_num_frames(int frames) {
    // At least 1, because the cell height and the clock's wrap both divide by it.
    m_frames = std::max(frames, 1);
    m_clock.frame = 0;
    m_frame_height = sheet().get_height() / m_frames;
}

void spriteanimation::set_num_directions(int directions) {
    m_directions = std::max(directions, 1);
    m_frame_width = sheet().get_width() / m_directions;
}

void spriteanimation::set_direction(int direction) {
    // With 8 directions, 9 becomes 1; -1 leaves remainder -1 and becomes 7.
    const int wrapped = direction % m_directions;
    m_direction = wrapped < 0 ? wrapped + m_directions : wrapped;
}

void spriteanimation::set_frame(int frame) {
    if (frame >= 0 && frame < m_frames)
        m_clock.frame = frame;
}

void spriteanimation::set_fps(int fps) { m_clock.fps = std::max(fps, 0); }

void spriteanimation::set_loops(int loops) { m_clock.loops = loops; }

void spriteanimation::set_position(int x, int y) {
    m_x = x;
    m_y = y;
}

bool spriteanimation::is_finished() const { return m_frames < 2 || m_clock.loops == 0; }

void spriteanimation::adopt_sheet() {
    bitmap& picture = sheet();
    if (picture.has_surface())
        picture.set_trans_color(picture.get_pixel(0, 0));
    m_frame_width = picture.get_width() / m_directions;
    m_frame_height = picture.get_height() / m_frames;
}

void spriteanimation::advance(int elapsed_ms) { m_clock.advance(elapsed_ms, m_frames); }

bool spriteanimation::draw(bitmap& dest, int elapsed_ms) {
    bitmap& picture = sheet();
    if (m_frames <= 1 && m_directions < 2)
        return picture.blit(dest, m_x, m_y);
    // At 0 loops the clock stands still, on frame 0 if it got there by wrapping.
    if (m_frames > 1 && m_clock.loops != 0)
        advance(elapsed_ms);
    const platform::rect cell{m_direction * m_frame_width, m_clock.frame * m_frame_height,
                              (m_direction + 1) * m_frame_width, (m_clock.frame + 1) * m_frame_height};
    return picture.blit(dest, m_x, m_y, &cell);
}

bool spriteanimation::draw_middle(bitmap& dest, int width, int height) {
    const int w = std::clamp(width, 0, m_frame_width);
    const int h = std::clamp(height, 0, m_frame_height);
    // A 20-pixel part of a 40-pixel cell starts 10 pixels in.
    const int left = m_direction * m_frame_width + (m_frame_width - w) / 2;
    const int top = m_clock.frame * m_frame_height + (m_frame_height - h) / 2;
    const platform::rect part{left, top, left + w, top + h};
    return sheet().blit(dest, m_x, m_y, &part);
}
