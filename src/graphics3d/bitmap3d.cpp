/*
 * Keeps a quad's four coloured corners and sends them as one triangle strip to the device held by
 * d3d. create builds the corners from a size and a colour, and load does so around a picture's
 * texture; render and render_transformed then differ only in the world matrix and textures they
 * hand to draw. The textures drawn are those the caller passes, so a loaded bitmap's own must be
 * passed in too. Nothing is drawn before create or load has succeeded.
 */
#include "graphics3d/bitmap3d.h"

#include "foundation/log.h"
#include "graphics3d/d3dwrapper.h"
#include "graphics3d/matrix3d.h"
#include "platform/bmpfile.h"
#include "platform/files.h"

#include <cstdio>

namespace {

constexpr std::uint32_t magenta = 0x00FF00FF;

// The "Code" of a failed save: what went wrong.
enum save_error : unsigned { no_texture = 1, cannot_write = 2 };

} // namespace

bool bitmap3d::create(int width, int height) {
    // release leaves m_colour alone, so the colour of an earlier create or set_colour survives
    // into the new quad.
    return create(width, height, m_colour);
}

bool bitmap3d::create(int width, int height, rgb colour) {
    release();
    m_colour = colour;
    m_width = width;
    m_height = height;
    fill_vertices();
    m_has_vertices = true;
    return true;
}

bool bitmap3d::load(const std::string& file) {
    release();
    platform::device3d* device = d3d.get_device();
    platform::rgba_image picture;
    if (device == nullptr || !platform::read_image_file(file, picture))
        return false;
    // The key must be applied before the upload, as the texture is made from the picture's pixels
    // at that point.
    platform::apply_colour_key(picture, magenta);
    platform::texture3d_ptr texture = device->create_texture(picture);
    if (!texture)
        return false;
    // create calls release, so the texture and the file name are stored after it; stored earlier,
    // they would be dropped again.
    create(texture->width(), texture->height(), make_rgb(255, 255, 255, 255));
    m_texture = std::move(texture);
    m_file_name = file;
    return true;
}

// Corners go upper left, lower left, upper right, lower right, the order a strip needs for two
// triangles. y is negated: a 64 x 32 quad ends at (64, -32). Size and colour must be set first,
// since both are copied into the corners.
void bitmap3d::fill_vertices() {
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    const std::uint32_t diffuse = rgb_to_argb(m_colour);
    // v runs from -1 at the top to 0 at the bottom; the texture wraps.
    m_vertices = {{{0, 0, 1, diffuse, 0, -1}, {0, -h, 1, diffuse, 0, 0}, {w, 0, 1, diffuse, 1, -1}, {w, -h, 1, diffuse, 1, 0}}};
}

bool bitmap3d::draw(const platform::matrix16& world, const platform::texture3d* stage0,
                    const platform::texture3d* stage1, platform::texture_op op1) {
    if (!m_has_vertices) {
        write_log("Error: (bitmap3d::render) - Bitmap has no vertices!\n");
        return false;
    }
    platform::device3d* device = d3d.get_device();
    if (device == nullptr)
        return false;
    device->set_transform(platform::transform_kind::world, world);
    device->set_texture(0, stage0);
    device->set_texture_op(0, platform::texture_op::modulate);
    device->set_texture(1, stage0 != nullptr ? stage1 : nullptr);
    device->set_texture_op(1, op1);
    return device->draw(platform::primitive_kind::triangle_strip, m_vertices.data(), static_cast<int>(m_vertices.size()));
}

void bitmap3d::render(int x, int y, const platform::texture3d* t0, const platform::texture3d* t1,
                      const platform::texture3d* t2) {
    const platform::matrix16 world = matrix_translation(static_cast<float>(x), static_cast<float>(-y), 0);
    // For the subtraction t1 goes to stage 0, where the colour multiplies it, and t0 to stage 1.
    // Without t0 the other two are ignored.
    if (t0 != nullptr && t1 != nullptr && t2 != nullptr)
        draw(world, t1, t0, platform::texture_op::subtract);
    else if (t0 != nullptr)
        draw(world, t0, t1, platform::texture_op::modulate);
    else
        draw(world, nullptr, nullptr, platform::texture_op::modulate);
}

void bitmap3d::render_transformed(int x, int y, const platform::texture3d* t0, float angle, float scale,
                                  const point2d* centre, const platform::texture3d* t1) {
    const point2d pivot = centre != nullptr ? *centre : point2d{};
    matrix3d world = matrix_translation(-pivot.x, -pivot.y, 0);
    // Scaling and rotation work about the origin, so the pivot is moved there first and back
    // afterwards. With pivot (16, -16), scale 2, angle 0 and position (100, 50), the corner (0, 0)
    // goes to (-16, 16), (-32, 32) and then (84, -34), which is screen position (84, 34).
    world = matrix_multiply(world, matrix_scaling(scale, scale, 1));
    world = matrix_multiply(world, matrix_rotation_z(angle));
    world = matrix_multiply(world, matrix_translation(pivot.x + static_cast<float>(x), pivot.y - static_cast<float>(y), 0));
    draw(world, t0, t1, platform::texture_op::modulate);
}

bool bitmap3d::save(const std::string& file) {
    unsigned code = no_texture;
    if (m_texture) {
        const platform::rgba_image picture = m_texture->read();
        platform::surface_ptr pixels = platform::make_surface(picture.width, picture.height);
        code = cannot_write;
        if (pixels) {
            // RGBA bytes become 0x00RRGGBB and alpha is dropped: 10, 20, 30 gives 0x000A141E.
            for (std::size_t i = 0; i < static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height); ++i)
                pixels->pixels()[i] = static_cast<std::uint32_t>(picture.pixels[i * 4]) << 16 |
                                      static_cast<std::uint32_t>(picture.pixels[i * 4 + 1]) << 8 | picture.pixels[i * 4 + 2];
            std::FILE* out = platform::open_file(file, "wb");
            if (out != nullptr) {
                const bool written = platform::write_bmp(out, *pixels);
                // fclose comes first so that the file is closed even after a failed write; it can
                // also fail itself when the last buffered bytes are written.
                if (std::fclose(out) == 0 && written)
                    return true;
            }
        }
    }
    write_log("Error: (bitmap3d::save) - failed to save bitmap. Code: 0x%08X\n", code);
    return false;
}

void bitmap3d::set_alpha(std::uint8_t alpha) {
    // The colour is stored in every corner, so they are rebuilt. An empty bitmap stays empty but
    // keeps the colour for a later create.
    m_colour.alpha = alpha;
    fill_vertices();
}

void bitmap3d::set_colour(rgb colour) {
    m_colour = colour;
    fill_vertices();
}

void bitmap3d::release() {
    m_texture.reset();
    m_has_vertices = false;
    m_width = 0;
    m_height = 0;
    m_file_name.clear();
}
