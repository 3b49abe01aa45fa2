/*
 * Fills a sprite's grid of textures by either of two routes and draws one cell of it. Both loaders
 * release the old textures first, set the counts, rewind the animation and size the quad, then
 * store each texture at frame x directions + direction. Drawing reads the same index, so loaders
 * and draw must agree on it. A load that fails leaves layer 0 empty, which is how draw knows there
 * is nothing to show.
 */
#include "graphics3d/sprite3d.h"

#include "foundation/log.h"
#include "graphics3d/d3dwrapper.h"
#include "graphics3d/spritefile.h"
#include "platform/files.h"

#include <cstring>

namespace {

constexpr std::uint32_t magenta = 0x00FF00FF;

// The cell of a sheet at (left, top), width x height pixels.
platform::rgba_image cut_cell(const platform::rgba_image& sheet, int left, int top, int width, int height) {
    platform::rgba_image cell;
    cell.width = width;
    cell.height = height;
    // Four bytes a pixel. The rectangle must lie inside the sheet, as nothing here checks it.
    cell.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Row by row, because a sheet row is usually longer than a cell row: the source steps by the
    // sheet's width, the target by the cell's.
    for (int y = 0; y < height; ++y)
        std::memcpy(&cell.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4],
                    &sheet.pixels[(static_cast<std::size_t>(top + y) * static_cast<std::size_t>(sheet.width) +
                                   static_cast<std::size_t>(left)) * 4],
                    static_cast<std::size_t>(width) * 4);
    return cell;
}

} // namespace

bool sprite3d::load(const std::string& path) {
    release();
    platform::device3d* device = d3d.get_device();
    if (device == nullptr) {
        write_log("sprite3d::load - Error: NULL device recieved when loading '%s'\n", path.c_str());
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!platform::read_whole_file(path, bytes)) {
        write_log("sprite3d::load - Error: failed to open sprite file '%s' for reading\n", path.c_str());
        return false;
    }
    spritefile_header header;
    switch (read_spritefile_header(bytes.data(), bytes.size(), header)) {
    case spritefile_fault::none: break;
    case spritefile_fault::no_cells:
        write_log("sprite3d::load - Error: nFrames or nDirs == 0 in sprite file '%s'\n", path.c_str());
        return false;
    default: write_log("sprite3d::load - Error reading header in sprite file '%s'\n", path.c_str()); return false;
    }
    // Set only once the header is accepted; an earlier failure leaves the old counts beside empty
    // layers. Rate and loops are kept across loads.
    m_frames = header.frames;
    m_directions = header.directions;
    m_clock.frame = 0;
    m_direction = 0;
    m_clock.remainder = 0;
    m_quad.create(header.frame_width, header.frame_height, make_rgb(255, 255, 255, 255));
    // The slots are sized before any picture is read, so the sink can store by index. The header
    // check has limited layers to 3, the size of m_layers, and the cell count to what the file can
    // hold.
    for (int layer = 0; layer < header.layers; ++layer)
        m_layers[static_cast<std::size_t>(layer)].resize(static_cast<std::size_t>(m_frames) * static_cast<std::size_t>(m_directions));
    m_has_layer1 = header.layers >= 2;
    m_has_layer2 = header.layers == 3;

    const spritefile_problem problem =
        read_spritefile_images(bytes.data(), bytes.size(), header, [&](int direction, int frame, int layer, platform::rgba_image& picture) {
            // Only the first layer has a transparent colour.
            if (layer == 0)
                platform::apply_colour_key(picture, magenta);
            platform::texture3d_ptr texture = device->create_texture(picture);
            // The file runs direction by direction but the grid is stored frame by frame: with 8
            // directions, frame 2 of direction 3 goes to entry 2 x 8 + 3 = 19.
            m_layers[static_cast<std::size_t>(layer)][static_cast<std::size_t>(frame * m_directions + direction)] = texture;
            // A null texture stops the reading, which then reports image_refused and ends in the
            // default case below, as an undecodable picture does.
            return texture != nullptr;
        });
    switch (problem.fault) {
    case spritefile_fault::none: return true;
    case spritefile_fault::image_size:
        write_log("sprite3d::load - Error reading image file size (dir: %i, frame: %i) in sprite file '%s'\n", problem.direction,
                  problem.frame, path.c_str());
        break;
    case spritefile_fault::image_data:
        write_log("sprite3d::load - Error while reading image file (dir: %i, frame: %i) from '%s'\n", problem.direction,
                  problem.frame, path.c_str());
        break;
    default: write_log("Error: (sprite3d::load) - failed to load image\n."); break;
    }
    // Needed because the layers already have their full size: left so, has_texture would be true
    // for a half-filled grid.
    release();
    return false;
}

bool sprite3d::load_sheet(const std::string& file, int frames, int directions) {
    release();
    // Counts below 1 are taken as 1 before the sheet is divided by them.
    m_frames = frames < 1 ? 1 : frames;
    m_directions = directions < 1 ? 1 : directions;
    m_clock.frame = 0;
    m_direction = 0;
    m_clock.remainder = 0;
    platform::device3d* device = d3d.get_device();
    platform::rgba_image sheet;
    if (device == nullptr || !platform::read_image_file(file, sheet)) {
        write_log("Error: (sprite3d::load) - failed to load image\n.");
        return false;
    }
    // Keyed once on the whole sheet, so the cells cut from it need no pass of their own.
    platform::apply_colour_key(sheet, magenta);
    // Whole-number division keeps every cell inside the sheet. A 256 x 128 sheet with 4 frames and
    // 8 directions gives 32 x 32 cells, and frame 1 of direction 3 starts at (96, 32). Pixels left
    // over at the right or bottom are not used.
    const int width = sheet.width / m_directions, height = sheet.height / m_frames;
    m_quad.create(width, height, make_rgb(255, 255, 255, 255));
    std::vector<platform::texture3d_ptr>& cells = m_layers[0];
    cells.resize(static_cast<std::size_t>(m_frames) * static_cast<std::size_t>(m_directions));
    for (int frame = 0; frame < m_frames; ++frame)
        for (int direction = 0; direction < m_directions; ++direction) {
            // A sheet with fewer pixels than columns or rows gives a cell size of 0, which fails
            // here like a refused texture.
            platform::texture3d_ptr texture =
                width > 0 && height > 0 ? device->create_texture(cut_cell(sheet, direction * width, frame * height, width, height))
                                        : nullptr;
            if (!texture) {
                write_log("Error: (sprite3d::load) - failed to copy rect\n");
                release();
                return false;
            }
            cells[static_cast<std::size_t>(frame * m_directions + direction)] = std::move(texture);
        }
    return true;
}

bool sprite3d::draw(int elapsed_ms) {
    if (!has_texture()) {
        write_log("Error: (sprite3d::draw) - No texture on sprite\n");
        return false;
    }
    // Advanced before the cell is chosen, so the elapsed time shows in this very draw. A single
    // frame or a loop count of 0 leaves the clock alone.
    if (m_frames > 1 && m_clock.loops != 0)
        m_clock.advance(elapsed_ms, m_frames);
    const std::size_t cell = static_cast<std::size_t>(m_clock.frame * m_directions + m_direction);
    const auto texture = [&](int layer) -> const platform::texture3d* {
        const std::vector<platform::texture3d_ptr>& textures = m_layers[static_cast<std::size_t>(layer)];
        // A layer the sprite lacks is an empty vector, so its texture is passed as null.
        return cell < textures.size() ? textures[cell].get() : nullptr;
    };
    m_quad.render(m_x, m_y, texture(0), texture(1), texture(2));
    return true;
}

void sprite3d::release() {
    // Emptying layer 0 is what makes has_texture false; counts, position, clock and quad stay as
    // they were.
    for (std::vector<platform::texture3d_ptr>& layer : m_layers)
        layer.clear();
    m_has_layer1 = false;
    m_has_layer2 = false;
}

void sprite3d::set_direction(int direction) {
    // The remainder of a negative number is negative or 0 in C++, hence the second step: with 8
    // directions, -1 gives -1 + 8 = 7, and 10 gives 2 + 8 = 10, then 2.
    m_direction = m_directions > 0 ? (direction % m_directions + m_directions) % m_directions : 0;
}

void sprite3d::set_frame(int frame) {
    // The clock's remainder is kept, so time already counted carries over to the new frame.
    if (frame >= 0 && frame < m_frames)
        m_clock.frame = frame;
}
