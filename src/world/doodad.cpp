/*
 * Builds doodad templates from a settings store, turns mission file records into placed doodads
 * and draws them. The settings constructor checks the size, sets up the pictures and then has
 * read_collision turn rows of text into the cells that get_collision answers from. load copies one
 * of the map's templates whole and then moves the copy into place. A template refused for its size
 * stays empty, which draw takes as nothing to show and get_collision as nothing to change.
 */
#include "world/doodad.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/wholenumber.h"
#include "world/fogofwar.h"
#include "world/map.h"
#include "world/missionfile.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <utility>

namespace {

// Sets a picture up on the doodad bin: one direction, frames in rows. Without the bin the
// picture stays unset and the doodad draws nothing.
void set_picture(binsprite& picture, int sheet, int frames, int fps) {
    if (!picture.set_bin(theGlobals.theDoodadBin))
        return;
    picture.set_num_directions(1);
    picture.set_num_frames(frames);
    picture.set_bitmap_index(sheet);
    picture.set_fps(fps);
}

int screen_offset(std::int32_t position, int view) {
    // Subtracts in 64 bits, as a position far from the view could overflow an int.
    return clamp_to_int(static_cast<long long>(position) - view);
}

} // namespace

doodad::doodad(int templateIndex, int x, int y) : m_templateIndex(templateIndex), m_x(x), m_y(y) {}

doodad::doodad(const settings& store, const char* file, int index) : m_templateIndex(index) {
    const std::string section = std::to_string(index);
    // A missing key reads as 0, so a missing width or height fails the size check below.
    auto value = [&](const char* key) { return store.get_int(file, section.c_str(), key).value_or(0); };
    const int width = value("tile width");
    const int height = value("tile height");
    // Checked before any member but the index is set. The limit also bounds the collision grid: 64
    // by 64 tiles make 128 by 128 cells, 16384 in all.
    if (width < 1 || width > MAX_TILES || height < 1 || height > MAX_TILES) {
        write_log("doodad::doodad - Error: size %ix%i of doodad %i is outside 1 to %i tiles\n", width, height, index,
                  MAX_TILES);
        return;
    }
    m_footY = value("footY");
    const int frames = value("num frames");
    // The editor shows doodads still and never dark.
    const bool editor = theGlobals.theBuildMode == buildmode::editor;
    const int fps = editor ? 0 : value("fps");
    set_picture(m_picture, value("image"), frames, fps);
    if (!editor)
        set_picture(m_darkPicture, value("dk_image"), frames, fps);
    m_width = width;
    m_height = height;
    // Only the normal picture is measured, so its size also decides whether the dark one is drawn.
    m_pictureWidth = m_picture.get_frame_width();
    m_pictureHeight = m_picture.get_frame_height();
    // Comes last because it needs the width and height. Its result is not used: a bad row costs
    // the doodad its collision, not its picture.
    read_collision(store, file);
}

namespace {

// The text of a collision row. The settings store keeps a row of digits only as a number,
// losing its leading zeros; as rows are exactly as long as the doodad is wide, padding the
// number back to that width restores them. A number longer than the row, or one too large
// to have been kept, cannot be read back, nor can a row with one dot (kept as a decimal).
std::optional<std::string> row_text(const settings& store, const char* file, const std::string& section,
                                    const std::string& key, int columns, bool& isNumber) {
    isNumber = false;
    if (std::optional<std::string> text = store.get_string(file, section.c_str(), key.c_str()))
        return text;
    const std::optional<std::int32_t> digits = store.get_int(file, section.c_str(), key.c_str());
    if (!digits) {
        isNumber = store.get_double(file, section.c_str(), key.c_str()).has_value();
        return std::nullopt;
    }
    std::string text = std::to_string(*digits);
    // The length test also keeps the subtraction below from wrapping around.
    if (*digits < 0 || *digits == INT32_MAX || static_cast<int>(text.size()) > columns) {
        isNumber = true;
        return std::nullopt;
    }
    // For a doodad two tiles wide, columns is 4: a row 0011 kept as the number 11 gets two zeros
    // back.
    return std::string(static_cast<std::size_t>(columns) - text.size(), '0') + text;
}

} // namespace

bool doodad::read_collision(const settings& store, const char* file) {
    const std::string section = std::to_string(m_templateIndex);
    const int columns = 2 * m_width;
    const int rows = 2 * m_height;
    // Filled apart from the member and moved in only after the last row, so a failure midway
    // leaves no partial pattern.
    std::vector<std::int8_t> collision(static_cast<std::size_t>(columns * rows));
    for (int row = 0; row < rows; ++row) {
        bool isNumber = false;
        const std::optional<std::string> text =
            row_text(store, file, section, "row" + std::to_string(row), columns, isNumber);
        if (!text) {
            if (isNumber)
                write_log("doodad::doodad - Error: collision row%i for doodad %i cannot be read as a number; quote it\n",
                          row, m_templateIndex);
            else
                write_log("doodad::doodad - Error: missing collision row%i for doodad %i\n", row, m_templateIndex);
            return false;
        }
        // Only a row stored as text can be short, since numbers come back padded. Characters
        // beyond the last column are ignored.
        if (static_cast<int>(text->size()) < columns) {
            write_log("doodad::doodad - Error: collision row%i not long enough for doodad %i\n", row, m_templateIndex);
            return false;
        }
        for (int column = 0; column < columns; ++column) {
            const char c = (*text)[static_cast<std::size_t>(column)];
            // An unexpected character is logged and its cell stays free; the row is not refused.
            std::int8_t cell = COLLISION_FREE;
            if (c == '.')
                cell = COLLISION_KEEP;
            else if (c == '0')
                cell = COLLISION_BLOCK;
            else if (c != '1')
                write_log("doodad::doodad - Warning: unexpected character '%c' in collision data for doodad %i, row%i, "
                          "offset %i\n",
                          c, m_templateIndex, row, column);
            collision[static_cast<std::size_t>(row * columns + column)] = cell;
        }
    }
    m_collision = std::move(collision);
    return true;
}

bool doodad::load(missionreader& in, const map& ground) {
    std::int32_t index = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!in.read_int(index) || !in.read_int(x) || !in.read_int(y)) {
        write_log("doodad::load - Error: doodad record ends early.\n");
        return false;
    }
    const doodad* kind = ground.get_doodad_template(index);
    if (kind == nullptr) {
        write_log("doodad::load - Error: doodad template %i does not exist.\n", index);
        return false;
    }
    *this = *kind;
    // Must follow the copy, which brings the template's own position with it.
    set_position(x, y);
    return true;
}

bool doodad::save(missionwriter& out) const {
    if (!out.is_open()) {
        write_log("doodad::save - Error: attempting to save to NULL file pointer.\n");
        return false;
    }
    bool ok = out.write_int(m_templateIndex);
    // The write stands before ok, so it is attempted even after a failure, and one failure is
    // enough to make the result false.
    ok = out.write_int(m_x) && ok;
    return out.write_int(m_y) && ok;
}

int doodad::get_collision(int column, int row) const {
    // The empty test is needed besides the ranges, because a template with a bad collision row
    // still has its width and height.
    if (m_collision.empty() || column < 0 || column >= 2 * m_width || row < 0 || row >= 2 * m_height)
        return COLLISION_KEEP;
    // With a width of 3 tiles a row has 6 cells, so column 4 of row 1 is entry 10.
    return m_collision[static_cast<std::size_t>(row * 2 * m_width + column)];
}

bool doodad::overlaps(int left, int top, int right, int bottom) const {
    const long long x = m_x;
    const long long y = m_y;
    // Edges that only touch do not overlap: a picture 32 wide at x 0 is outside a rectangle whose
    // left is 32.
    return x + m_pictureWidth > left && x < right && y + m_pictureHeight > top && y < bottom;
}

bool doodad::draw(bitmap& dest, int viewX, int viewY, int elapsedMs, const fogofwar& fog, const tileset& tiles) {
    // An empty doodad (its template's settings were missing) has no picture to show.
    if (m_pictureWidth < 1 || m_pictureHeight < 1)
        return true;
    bool dark = false;
    // The tile size test keeps the divisions below from dividing by zero. The fog is asked about
    // one cell only, the one holding the doodad's position.
    if (theGlobals.theBuildMode != buildmode::editor && tiles.get_tile_width() > 0 && tiles.get_tile_height() > 0)
        dark = fog.get(m_x / tiles.get_tile_width(), m_y / tiles.get_tile_height()) == 0;
    // Only the chosen picture is given the elapsed time, so the other one's animation stands still
    // meanwhile.
    binsprite& picture = dark ? m_darkPicture : m_picture;
    picture.set_position(screen_offset(m_x, viewX), screen_offset(m_y, viewY));
    return picture.draw(dest, elapsedMs);
}

void doodad::set_position(int x, int y) {
    m_x = x;
    m_y = y;
}
