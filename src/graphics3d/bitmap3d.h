#pragma once
// A screen quad of the 3D layer: width x height pixels drawn from its upper left corner, in
// a colour, plain or with up to two textures (modulated, or the second minus the first).
// A loaded bitmap owns the texture of its picture, in which magenta pixels are transparent.
// Copies share the texture.

#include "graphics/rgb.h"
#include "platform/device3d/device.h"

#include <array>
#include <string>

struct point2d {
    float x = 0;
    float y = 0;
};

class bitmap3d {
public:
    bitmap3d() = default;
    virtual ~bitmap3d() = default;
    bitmap3d(const bitmap3d&) = default;
    bitmap3d& operator=(const bitmap3d&) = default;

    // A quad of the size in the colour (the stored colour when none is given).
    bool create(int width, int height);
    bool create(int width, int height, rgb colour);
    // The picture file (PNG or BMP) as this bitmap's texture, in a quad of its size in opaque
    // white. On failure the bitmap is empty.
    bool load(const std::string& file);

    // Draws the quad at (x, y): with t0 alone, t0 times the colour; with t0 and t1, that times
    // t1; with all three, t0 minus (t1 times the colour), t2 only choosing this; otherwise
    // the plain colour.
    void render(int x, int y, const platform::texture3d* t0 = nullptr, const platform::texture3d* t1 = nullptr,
                const platform::texture3d* t2 = nullptr);
    // Draws the quad scaled and rotated (radians) about centre, given in the quad's own
    // coordinates (y negative downwards; the corner when null), then placed at (x, y).
    void render_transformed(int x, int y, const platform::texture3d* t0, float angle, float scale,
                            const point2d* centre = nullptr, const platform::texture3d* t1 = nullptr);
    // Writes the texture as a 32-bit BMP file.
    bool save(const std::string& file);

    void set_alpha(std::uint8_t alpha);
    void set_colour(rgb colour);
    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    rgb get_colour() const { return m_colour; }
    const platform::texture3d_ptr& get_texture() const { return m_texture; }
    const std::string& get_file_name() const { return m_file_name; }
    void release();

private:
    void fill_vertices();
    bool draw(const platform::matrix16& world, const platform::texture3d* stage0, const platform::texture3d* stage1,
              platform::texture_op op1);

    platform::texture3d_ptr m_texture;
    std::array<platform::quad_vertex, 4> m_vertices{};
    bool m_has_vertices = false;
    int m_width = 0;
    int m_height = 0;
    std::string m_file_name;
    rgb m_colour = make_rgb(255, 255, 255, 255);
};
