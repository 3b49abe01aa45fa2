#pragma once
// A small fixed-function 3D device on OpenGL (compatibility profile, through EGL): what the
// editor build's 3D classes draw with. It renders into an off-screen frame of its own size.
// For a window on an X display the context is made on that window and present copies the
// frame into the window's buffer and swaps; otherwise the context needs no display (Mesa's
// surfaceless platform) and present copies the frame into the window through SDL. Matrices are 16 floats in row-vector order (a point times the matrix, rows one
// after the other); transforms are world, view and projection, and depth runs from 0 to 1.
// Pixel centres lie at half-integer positions. Every call runs on the thread that created
// the device.

#include "platform/device3d/image.h"
#include "platform/surface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class window;
struct gl_context;

using matrix16 = std::array<float, 16>;

// A vertex with a colour (0xAARRGGBB) and one texture coordinate: 24 bytes.
struct quad_vertex {
    float x, y, z;
    std::uint32_t diffuse;
    float u, v;
};

// A vertex with a colour only: 16 bytes.
struct line_vertex {
    float x, y, z;
    std::uint32_t diffuse;
};

struct mesh_vertex {
    float position[3];
    float normal[3];
    float uv[2];
};

using colour4 = std::array<float, 4>;  // red, green, blue, alpha from 0 to 1

struct material_desc {
    colour4 diffuse{1, 1, 1, 1};
    colour4 ambient{0, 0, 0, 1};
    colour4 specular{0, 0, 0, 1};
    colour4 emissive{0, 0, 0, 1};
    float power = 0;
};

// A point light in world space.
struct point_light {
    std::array<float, 3> position{};
    colour4 diffuse{1, 1, 1, 1};
    float constant = 1, linear = 0, quadratic = 0;
};

enum class transform_kind { world, view, projection };
enum class texture_op { modulate, subtract };
// Which faces are left out: those whose corners run clockwise or counter-clockwise on screen.
enum class cull_mode { none, clockwise, counter_clockwise };
enum class primitive_kind { triangle_strip, line_strip, point_list };

// A texture on the device; the device's context lives while any texture does.
class texture3d {
public:
    texture3d(std::shared_ptr<gl_context> context, unsigned name, int width, int height);
    ~texture3d();
    texture3d(const texture3d&) = delete;
    texture3d& operator=(const texture3d&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    unsigned name() const { return m_name; }
    // The pixels as they are on the device.
    rgba_image read() const;

private:
    std::shared_ptr<gl_context> m_context;
    unsigned m_name;
    int m_width;
    int m_height;
};
using texture3d_ptr = std::shared_ptr<texture3d>;

// Vertices and, per subset, the triangles (three indices each) that draw_subset draws.
class mesh_buffer {
public:
    mesh_buffer(std::shared_ptr<gl_context> context, unsigned vertices, unsigned indices,
                std::vector<std::pair<std::size_t, std::size_t>> subsets);
    ~mesh_buffer();
    mesh_buffer(const mesh_buffer&) = delete;
    mesh_buffer& operator=(const mesh_buffer&) = delete;

    int subset_count() const { return static_cast<int>(m_subsets.size()); }

private:
    friend class device3d;
    std::shared_ptr<gl_context> m_context;
    unsigned m_vertices;
    unsigned m_indices;
    std::vector<std::pair<std::size_t, std::size_t>> m_subsets;  // first index and count
};
using mesh_buffer_ptr = std::shared_ptr<mesh_buffer>;

struct display_mode {
    int width = 0;
    int height = 0;
    int bits = 0;
};

// The modes the first display offers in full screen (empty without a display).
std::vector<display_mode> display_modes();
// The desktop's mode on the first display; false without a display.
bool desktop_display_mode(display_mode& out);

class device3d {
public:
    ~device3d();
    device3d(const device3d&) = delete;
    device3d& operator=(const device3d&) = delete;

    // Opens the graphics system; null, with error set to the system's code, when it cannot.
    static std::unique_ptr<device3d> open(std::uint32_t& error);
    // Makes the context (on the window when it is on an X display) and a frame of width x
    // height with the deepest depth buffer offered; false with the system's code when either
    // fails.
    bool create_frame(int width, int height, window* target, std::uint32_t& error);
    // The context draws on the window itself.
    bool draws_on_window() const;
    int width() const { return m_width; }
    int height() const { return m_height; }
    int depth_bits() const { return m_depth_bits; }
    // "OpenGL version, renderer", for logs.
    std::string description() const;

    // Each setter returns false when the system refused it.
    bool set_transform(transform_kind which, const matrix16& matrix);
    bool set_cull(cull_mode mode);
    bool set_lighting(bool on);
    bool set_depth_test(bool on);
    bool set_wireframe(bool on);
    bool set_normalize_normals(bool on);
    bool set_alpha_blending(bool on);  // source alpha, one minus source alpha
    bool set_light(const point_light& light);
    bool enable_light(bool on);
    bool set_ambient(std::uint32_t argb);
    bool set_material(const material_desc& material);
    // Null leaves the stage, and every stage after it, without a texture.
    bool set_texture(int stage, const texture3d* texture);
    // Stage 0 combines its texture with the vertex colour, stage 1 with stage 0's result;
    // subtract takes stage 1's texture minus that result.
    bool set_texture_op(int stage, texture_op op);

    bool clear(std::uint32_t argb, float depth);
    bool draw(primitive_kind kind, const quad_vertex* vertices, int count);
    bool draw(primitive_kind kind, const line_vertex* vertices, int count);
    bool draw_subset(const mesh_buffer& mesh, int subset);
    // Waits until everything drawn so far is in the frame.
    void finish();

    texture3d_ptr create_texture(const rgba_image& image);
    mesh_buffer_ptr create_mesh(const std::vector<mesh_vertex>& vertices,
                                const std::vector<std::vector<std::uint32_t>>& subsets);

    // The frame as a surface, top row first.
    surface_ptr read_frame();
    // Copies the frame into the window's client area; without a window or with a hidden one
    // there is nothing to show: true.
    bool present(window* target);

private:
    device3d() = default;
    bool make_current() const;
    void apply_transforms();
    bool ok() const;

    std::shared_ptr<gl_context> m_context;
    unsigned m_framebuffer = 0;
    unsigned m_colour = 0;
    unsigned m_depth = 0;
    int m_width = 0;
    int m_height = 0;
    int m_depth_bits = 0;
    matrix16 m_world{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    matrix16 m_view = m_world;
    matrix16 m_projection = m_world;
    point_light m_light;
    bool m_lighting = false;
    // What the texture stages hold now.
    bool m_textured[2] = {false, false};
    texture_op m_ops[2] = {texture_op::modulate, texture_op::modulate};
};

} // namespace platform
