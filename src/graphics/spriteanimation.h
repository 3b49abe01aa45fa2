#pragma once
// What every sprite shares: where it is drawn, how its sheet is cut into cells (frames in
// rows, facing directions in columns) and the animation clock. The sheet belongs to the
// derived class: a bitmap of its own (sprite) or an element of a resource bin (binsprite).
//
// Cell (frame f, direction d) is the rectangle at (d * frame width, f * frame height) of
// frame width x frame height pixels; the sheet's pixel (0, 0) is its transparent colour.

#include "graphics/bitmap.h"
#include "graphics/frameclock.h"

class spriteanimation {
public:
    virtual ~spriteanimation() = default;

    // At least one frame; the animation starts again at frame 0.
    void set_num_frames(int frames);
    // At least one direction.
    void set_num_directions(int directions);
    // Any value: it wraps into 0 to directions - 1, negative values included.
    void set_direction(int direction);
    // Ignored outside 0 to frames - 1.
    void set_frame(int frame);
    // Frames per second; a negative rate stands still.
    void set_fps(int fps);
    // -1 plays forever, 0 stops, n > 0 plays n more passes.
    void set_loops(int loops);
    void set_position(int x, int y);
    int get_x() const { return m_x; }
    int get_y() const { return m_y; }

    bool is_finished() const;
    int get_num_directions() const { return m_directions; }
    int get_num_frames() const { return m_frames; }
    int get_direction() const { return m_direction; }
    int get_frame() const { return m_clock.frame; }
    int get_loops() const { return m_clock.loops; }
    int get_frame_width() const { return m_frame_width; }
    int get_frame_height() const { return m_frame_height; }

    // Advances the animation by the time since the previous draw and blits the current cell
    // at the position with the sheet's colour key.
    bool draw(bitmap& dest, int elapsed_ms);
    // Blits the middle width x height of the current cell (all of it where it is smaller) at
    // the position, without advancing: a small picture cut from a larger one.
    bool draw_middle(bitmap& dest, int width, int height);
    // Moves the animation on by the elapsed time without drawing it (draw does this itself),
    // for animations the game waits on whether or not they are on screen. Callers leave
    // finished animations alone, as draw does.
    void advance(int elapsed_ms);

protected:
    spriteanimation() = default;
    spriteanimation(const spriteanimation&) = default;
    spriteanimation& operator=(const spriteanimation&) = default;

    virtual bitmap& sheet() = 0;
    // For a new sheet: keys it with its pixel (0, 0) and cuts it into cells again.
    void adopt_sheet();

private:
    int m_x = 0;
    int m_y = 0;
    int m_frame_width = 0;
    int m_frame_height = 0;
    int m_frames = 1;
    frameclock m_clock;
    int m_directions = 1;
    int m_direction = 0;
};
