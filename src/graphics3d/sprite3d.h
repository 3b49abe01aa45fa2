#pragma once
// The animated sprite of the 3D layer: a grid of frames (rows) by directions (columns), each
// cell with up to three texture layers, drawn as one frame-sized quad. Filled from a sprite
// file (see spritefile.h) or cut from one sheet picture. The animation advances only while
// it is drawn.

#include "graphics/frameclock.h"
#include "graphics3d/bitmap3d.h"

#include <array>
#include <string>
#include <vector>

class sprite3d {
public:
    sprite3d() = default;
    virtual ~sprite3d() { release(); }

    // On failure (logged) the sprite has no textures.
    bool load(const std::string& path);
    // The sheet's cells: frames rows, directions columns (0 counts as 1).
    bool load_sheet(const std::string& file, int frames, int directions);
    // Advances the animation by the elapsed time and draws the current cell at the position.
    bool draw(int elapsed_ms);
    void release();

    void set_position(int x, int y) {
        m_x = x;
        m_y = y;
    }
    // Frames per second; a negative rate stands still.
    void set_fps(int fps) { m_clock.fps = fps < 0 ? 0 : fps; }
    // -1 plays forever, 0 stops, n > 0 plays n more rounds.
    void set_loops(int loops) { m_clock.loops = loops; }
    // Wraps into 0 .. directions - 1, negative values too.
    void set_direction(int direction);
    // Taken only when 0 <= frame < frames.
    void set_frame(int frame);
    void set_alpha(std::uint8_t alpha) { m_quad.set_alpha(alpha); }
    void set_colour(rgb colour) { m_quad.set_colour(colour); }

    int get_x() const { return m_x; }
    int get_y() const { return m_y; }
    int get_fps() const { return m_clock.fps; }
    int get_loops() const { return m_clock.loops; }
    int get_frame() const { return m_clock.frame; }
    int get_remainder() const { return m_clock.remainder; }
    int get_num_frames() const { return m_frames; }
    int get_num_directions() const { return m_directions; }
    int get_direction() const { return m_direction; }
    int get_frame_width() const { return m_quad.get_width(); }
    int get_frame_height() const { return m_quad.get_height(); }
    bool has_layer1() const { return m_has_layer1; }
    bool has_layer2() const { return m_has_layer2; }
    // Layer 0, 1 or 2: frames x directions textures, entry frame x directions + direction.
    const std::vector<platform::texture3d_ptr>& get_layer(int layer) const { return m_layers.at(static_cast<std::size_t>(layer)); }
    bool has_texture() const { return !m_layers[0].empty(); }
    bool is_finished() const { return m_frames <= 1 || m_clock.loops == 0; }

private:
    bitmap3d m_quad;
    int m_x = 0;
    int m_y = 0;
    int m_frames = 1;
    frameclock m_clock{0, 0, 0, 0};  // a new sprite stands still until it is given loops
    bool m_has_layer1 = false;
    bool m_has_layer2 = false;
    int m_directions = 1;
    int m_direction = 0;
    std::array<std::vector<platform::texture3d_ptr>, 3> m_layers;
};
