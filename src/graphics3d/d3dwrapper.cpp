/*
 * Opens the device, puts it into a known state and turns simple shapes into vertex lists for it. A
 * frame runs from begin_frame through setup_2d or setup_3d and the drawing calls to end_frame.
 * Each shape is built around its own origin and moved into place by the world matrix, so drawing
 * replaces the world transform that setup_2d left. Text and filled quads go through bitmap3d, the
 * rest straight to the device. Without a device the frame, setup and drawing calls log an error
 * and do nothing.
 */
#include "graphics3d/d3dwrapper.h"

#include "foundation/log.h"
#include "graphics/circlepoints.h"
#include "graphics3d/bitmap3d.h"
#include "graphics3d/font3d.h"
#include "graphics3d/matrix3d.h"
#include "platform/window.h"

#include <numbers>

// bitmap3d takes its device from this object, whichever wrapper asked for the drawing.
d3dwrapper d3d;

namespace {

constexpr std::uint32_t opaque_black = 0xFF000000u;
constexpr std::uint32_t ambient_grey = 0xFF808080u;
// The system's own result when it has no display mode to tell.
constexpr std::uint32_t no_display = 0xFFFFFFFFu;

// Depths a display mode counts as: 16 bits covers the 16-, 15- and 12-bit formats, 32 bits
// the 24-bit ones with or without a padding byte.
bool depth_matches(int requested, int offered) {
    if (requested == 16)
        return offered == 16 || offered == 15 || offered == 12;
    if (requested == 32)
        return offered == 32 || offered == 24;
    // Other requested depths match no mode, so a full-screen init with 24 bits fails even where
    // 24-bit modes exist.
    return false;
}

// Lines and points are drawn through pixel centres, which lie half a pixel into each pixel.
platform::matrix16 pixel_translation(int x, int y) {
    // Pixel (10, 20) becomes the translation (10.5, -20.5). Filled quads do without the half,
    // since their corners lie on pixel edges.
    return matrix_translation(static_cast<float>(x) + 0.5f, -(static_cast<float>(y) + 0.5f), 0);
}

} // namespace

bool d3dwrapper::init(platform::window* target, int width, int height, int bits, bool fullscreen) {
    // The old device goes first, so after a failed init there is none. The new one stays in a
    // local variable until its frame exists, which keeps has_device false on each early return.
    release();
    m_fullscreen = fullscreen;
    std::uint32_t code = 0;
    std::unique_ptr<platform::device3d> device = platform::device3d::open(code);
    if (!device) {
        write_log("Error: (d3dwrapper::init) - failed to create Direct3D.\n");
        return false;
    }
    const bool on_screen = target != nullptr && !target->is_hidden();
    if (fullscreen) {
        bool found = false;
        // The mode list is asked for only in full screen; a windowed or hidden target takes any
        // size that create_frame accepts.
        for (const platform::display_mode& mode : m_modes())
            found = found || (mode.width == width && mode.height == height && depth_matches(bits, mode.bits));
        if (!found) {
            write_log("Error: (d3dwrapper::init) - selected display mode not supported.\n");
            return false;
        }
    } else if (on_screen) {
        platform::display_mode desktop;
        // Only whether a desktop mode can be read matters here; its size and depth are not
        // compared with the request.
        if (!platform::desktop_display_mode(desktop)) {
            write_log("Error: (d3dwrapper::init) - failed to get display mode. Code: 0x%08X\n", no_display);
            return false;
        }
    }
    if (!device->create_frame(width, height, target, code)) {
        write_log("Error: (d3dwrapper::init) - failed to create the device. Code: 0x%08X\n", code);
        return false;
    }
    // The window changes mode only once the device has its frame, so a failure above leaves it as
    // it was. A hidden window is never switched.
    if (on_screen && target->is_fullscreen() != fullscreen)
        target->set_fullscreen(fullscreen);
    m_device = std::move(device);
    m_window = target;
    m_width = width;
    m_height = height;
    // Works on m_device, so it must follow the move above.
    set_render_states();
    return true;
}

// A refused state is logged but does not fail init. Culling, lighting, depth test and fill mode
// hold only until setup_2d or setup_3d sets them again; blending, normals, the light and the
// ambient colour are left alone by both.
void d3dwrapper::set_render_states() {
    platform::device3d& device = *m_device;
    if (!device.set_cull(platform::cull_mode::counter_clockwise))
        write_log("Warning: (d3dwrapper::init) - failed to set cull mode. Code: 0x%08X\n", 1u);
    if (!device.set_lighting(true))
        write_log("Warning: (d3dwrapper::init) - failed to turn on lighting. Code: 0x%08X\n", 1u);
    if (!device.set_depth_test(true))
        write_log("Warning: (d3dwrapper::init) - failed to turn on the z-buffer. Code: 0x%08X\n", 1u);
    if (!device.set_wireframe(false))
        write_log("Warning: (d3dwrapper::init) - failed to set up the fill mode. Code: 0x%08X\n", 1u);
    if (!device.set_normalize_normals(true))
        write_log("Warning: (d3dwrapper::init) - failed to normalize normals. Code: 0x%08X\n", 1u);
    if (!device.set_alpha_blending(true))
        write_log("Warning: (d3dwrapper::init) - failed to turn on alpha blending. Code: 0x%08X\n", 1u);
    platform::point_light light;
    light.position = {-4, 10, -3};
    light.diffuse = {1, 1, 1, 1};
    if (!device.set_light(light))
        write_log("Warning: (d3dwrapper::init) - failed to set the menu light. Code: 0x%08X\n", 1u);
    if (!device.enable_light(true))
        write_log("Warning: (d3dwrapper::init) - failed to enable the menu light. Code: 0x%08X\n", 1u);
    if (!device.set_ambient(ambient_grey))
        write_log("Error: (d3dwrapper::init) - failed to set up the ambient lighting. Code: 0x%08X\n", 1u);
}

// The window is not owned, only forgotten. The full-screen flag and the mode source stay as they
// are.
void d3dwrapper::release() {
    m_device.reset();
    m_window = nullptr;
    m_width = 0;
    m_height = 0;
}

bool d3dwrapper::has_device() const {
    if (m_device)
        return true;
    write_log("Error: (d3dwrapper::render) - tried to render with no display device.\n");
    return false;
}

// Near and far planes grow with the scene: a depth_scale of 64 gives 1 and 12800. The vertical
// field of view is 45 degrees. World and view are not set here; mesh3d::render sets both for each
// mesh.
void d3dwrapper::setup_3d(float depth_scale) {
    if (!has_device())
        return;
    const float aspect = static_cast<float>(m_width) / static_cast<float>(m_height);
    m_device->set_transform(platform::transform_kind::projection,
                            matrix_perspective_fov_lh(std::numbers::pi_v<float> / 4, aspect, depth_scale / 64, depth_scale * 200));
    m_device->set_cull(platform::cull_mode::none);
    m_device->set_depth_test(true);
    m_device->set_lighting(true);
    m_device->set_wireframe(true);
}

void d3dwrapper::setup_2d() {
    if (!has_device())
        return;
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    // The projection is centred on the axis, so the view shifts the picture by half its size. At
    // 800 x 600 the point (0, 0) moves to (-400, 300) and is scaled to (-1, 1), the upper left
    // corner. The quads' z of 1 lands on the far plane, still inside the range.
    m_device->set_transform(platform::transform_kind::projection, matrix_ortho_lh(w, h, 0, 1));
    m_device->set_transform(platform::transform_kind::world, matrix_identity());
    m_device->set_transform(platform::transform_kind::view, matrix_translation(-w / 2, h / 2, 0));
    m_device->set_depth_test(false);
    m_device->set_lighting(false);
    m_device->set_cull(platform::cull_mode::none);
    m_device->set_wireframe(false);
}

void d3dwrapper::begin_frame() {
    // Depth is cleared to 1, the far plane, so that nearer surfaces pass the depth test.
    if (has_device())
        m_device->clear(opaque_black, 1.0f);
}

void d3dwrapper::end_frame() {
    if (!has_device())
        return;
    // The frame has to be finished before it can be presented.
    m_device->finish();
    m_device->present(m_window);
}

// Makes a texture for each call and drops it on return, so text drawn in every frame is rendered
// and uploaded every time.
void d3dwrapper::draw_text(const font3d& font, const char* text, int x, int y, rgb colour) {
    if (!has_device())
        return;
    platform::rgba_image picture;
    if (!font.render(text, colour, picture))
        return;
    platform::texture3d_ptr texture = m_device->create_texture(picture);
    if (!texture)
        return;
    bitmap3d quad;
    // White, because the picture already carries the colour and its alpha; passing the colour here
    // would apply both twice.
    quad.create(picture.width, picture.height, make_rgb(255, 255, 255, 255));
    quad.render(x, y, texture.get());
}

void d3dwrapper::draw_rect(int x, int y, int w, int h, rgb colour) {
    if (!has_device())
        return;
    const std::uint32_t diffuse = rgb_to_argb(colour);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // The fifth vertex repeats the first to close the outline. The far corner is included: a width
    // of 10 touches 11 columns, one more than draw_quad fills with the same arguments.
    const platform::line_vertex outline[5] = {
        {0, 0, 1, diffuse}, {fw, 0, 1, diffuse}, {fw, -fh, 1, diffuse}, {0, -fh, 1, diffuse}, {0, 0, 1, diffuse}};
    m_device->set_transform(platform::transform_kind::world, pixel_translation(x, y));
    m_device->set_texture(0, nullptr);
    m_device->draw(platform::primitive_kind::line_strip, outline, 5);
    // Lines leave out their last pixel, and rasterisers differ on which corner that drops.
    m_device->draw(platform::primitive_kind::point_list, outline, 4);
}

void d3dwrapper::draw_quad(int x, int y, int w, int h, rgb colour) {
    if (!has_device())
        return;
    bitmap3d quad;
    quad.create(w, h, colour);
    quad.render(x, y);
}

// Callers check the device first; this uses it unasked. An empty list draws nothing.
void d3dwrapper::draw_points(int x, int y, const std::vector<platform::line_vertex>& points) {
    if (points.empty())
        return;
    m_device->set_transform(platform::transform_kind::world, pixel_translation(x, y));
    m_device->set_texture(0, nullptr);
    m_device->draw(platform::primitive_kind::point_list, points.data(), static_cast<int>(points.size()));
}

void d3dwrapper::draw_circle(int x, int y, int radius, rgb colour) {
    if (!has_device())
        return;
    std::vector<platform::line_vertex> points;
    const std::uint32_t diffuse = rgb_to_argb(colour);
    // The offsets are centred on (0, 0), and y changes sign because it grows upwards in this
    // space. draw_points then moves the whole ring to the centre.
    for_each_circle_point(radius, [&](long long px, long long py) {
        points.push_back({static_cast<float>(px), static_cast<float>(-py), 1, diffuse});
    });
    draw_points(x, y, points);
}

void d3dwrapper::draw_flat_circle(int x, int y, int radius, rgb colour) {
    if (!has_device())
        return;
    std::vector<platform::line_vertex> points;
    const std::uint32_t diffuse = rgb_to_argb(colour);
    for_each_flat_circle_point(radius, [&](long long px, long long py) {
        points.push_back({static_cast<float>(px), static_cast<float>(-py), 1, diffuse});
    });
    draw_points(x, y, points);
}

void d3dwrapper::draw_point(int x, int y, rgb colour) {
    if (!has_device())
        return;
    // One vertex at the origin; the translation alone places it.
    draw_points(x, y, {{0, 0, 1, rgb_to_argb(colour)}});
}
