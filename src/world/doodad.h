#pragma once
// The map's decorations: rocks, trees, ruins, each an animated picture with a dark variant
// for ground seen before but not now, and a collision pattern over the half-tile cells under
// it that path-finding lays onto its grid. One class serves as template and as placed doodad:
// the map holds one template per kind, built from the doodads settings file, and every placed
// doodad is a copy of its template with its own position.

#include "graphics/binsprite.h"

#include <cstdint>
#include <vector>

class bitmap;
class fogofwar;
class map;
class missionreader;
class missionwriter;
class settings;
class tileset;

// Collision values of a half-tile cell.
inline constexpr int COLLISION_KEEP = -1;   // leave the cell as the tiles made it
inline constexpr int COLLISION_BLOCK = 0;
inline constexpr int COLLISION_FREE = 1;

class doodad {
public:
    // An empty doodad: no size, no collision, no picture set.
    explicit doodad(int templateIndex = 0, int x = 0, int y = 0);
    // Template index of the doodads file held in store. The caller has checked that the
    // section holds every key; a size outside 1 .. MAX_TILES tiles or a bad collision row
    // leaves the template without collision, with a log line.
    doodad(const settings& store, const char* file, int index);
    virtual ~doodad() = default;
    doodad(const doodad&) = default;
    doodad& operator=(const doodad&) = default;

    static constexpr int MAX_TILES = 64;

    // Reads a mission file's doodad record (template index, x, y) and becomes a copy of that
    // template of the map at that position. A record cut short or naming a template the map
    // does not have is refused with a log line, the doodad unchanged.
    bool load(missionreader& in, const map& ground);
    bool save(missionwriter& out) const;

    // COLLISION_KEEP, COLLISION_BLOCK or COLLISION_FREE of half-tile cell (column, row) of
    // the doodad's 2 x width by 2 x height cells; COLLISION_KEEP outside them or without
    // collision.
    int get_collision(int column, int row) const;
    // Whether the picture overlaps the rectangle (world pixels, right and bottom outside).
    bool overlaps(int left, int top, int right, int bottom) const;
    // Draws at the position less the view, the dark picture where fog shows the doodad's cell
    // as seen before, advancing the animation by elapsedMs. The editor has no fog and draws
    // the picture. An empty doodad draws nothing.
    bool draw(bitmap& dest, int viewX, int viewY, int elapsedMs, const fogofwar& fog, const tileset& tiles);

    void set_position(int x, int y);
    int get_x() const { return m_x; }
    int get_y() const { return m_y; }
    int get_template_index() const { return m_templateIndex; }
    // Size in tiles.
    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    // The key by which doodads in view are drawn, lowest first.
    int get_foot_y() const { return m_footY; }
    int get_picture_width() const { return m_pictureWidth; }
    int get_picture_height() const { return m_pictureHeight; }

private:
    bool read_collision(const settings& store, const char* file);

    std::int32_t m_templateIndex = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_footY = 0;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_pictureWidth = 0;
    std::int32_t m_pictureHeight = 0;
    std::vector<std::int8_t> m_collision; // 2 x width columns by 2 x height rows, row-major
    binsprite m_picture;
    binsprite m_darkPicture;
};
