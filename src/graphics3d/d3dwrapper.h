#pragma once
// The 3D display of the editor build: owns the device, sets it up for 2D (pixel positions, y
// growing downwards) or 3D (perspective, lit, wireframe), and draws text, outlines, filled
// quads, circles and points. A screen position (x, y) is the world translation (x, -y, 0).
// The editor's one display of this kind is `d3d`; nothing in the programs draws with it.

#include "graphics/rgb.h"
#include "platform/device3d/device.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class window;
}
class font3d;

class d3dwrapper {
public:
    using mode_source = std::function<std::vector<platform::display_mode>()>;

    d3dwrapper() = default;
    virtual ~d3dwrapper() = default;
    d3dwrapper(const d3dwrapper&) = delete;
    d3dwrapper& operator=(const d3dwrapper&) = delete;

    // Releases what is held and makes a device drawing frames of width x height for the
    // window (null or hidden: frames stay off screen). Full screen needs a display mode of
    // exactly that size and depth (16 or 32 bits). Logs and returns false when a step fails.
    bool init(platform::window* target, int width, int height, int bits, bool fullscreen);
    void release();

    // Where init looks for full-screen modes; the display's own list unless replaced.
    void set_mode_source(mode_source source) { m_modes = std::move(source); }

    platform::device3d* get_device() const { return m_device.get(); }
    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    bool is_fullscreen() const { return m_fullscreen; }

    // Perspective for a scene of about depth_scale units, lit, depth-tested, in wireframe.
    void setup_3d(float depth_scale);
    // Pixels: (0, 0) the upper left corner, no lighting and no depth test.
    void setup_2d();
    void begin_frame();
    void end_frame();

    void draw_text(const font3d& font, const char* text, int x, int y, rgb colour);
    // One-pixel outline from (x, y) to (x + w, y + h), corners included.
    void draw_rect(int x, int y, int w, int h, rgb colour);
    void draw_quad(int x, int y, int w, int h, rgb colour);
    void draw_circle(int x, int y, int radius, rgb colour);
    // The ring under a unit: flattened to 0.766 of its height, two pixels thick.
    void draw_flat_circle(int x, int y, int radius, rgb colour);
    void draw_point(int x, int y, rgb colour);

private:
    bool has_device() const;
    void set_render_states();
    void draw_points(int x, int y, const std::vector<platform::line_vertex>& points);

    std::unique_ptr<platform::device3d> m_device;
    platform::window* m_window = nullptr;
    bool m_fullscreen = false;
    int m_width = 0;
    int m_height = 0;
    mode_source m_modes = platform::display_modes;
};

extern d3dwrapper d3d;

// The colour as a vertex colour, 0xAARRGGBB.
constexpr std::uint32_t rgb_to_argb(rgb colour) {
    return static_cast<std::uint32_t>(colour.alpha) << 24 | static_cast<std::uint32_t>(colour.r) << 16 |
           static_cast<std::uint32_t>(colour.g) << 8 | colour.b;
}
