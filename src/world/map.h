#pragma once
// The ground of a mission: a grid of square cells, each with a tile of the map's tileset and a
// food amount that workers harvest and that grows back. The map comes from the map section of
// a mission file and is drawn cell by cell under the local player's fog of war.
//
// Positions in the world are pixels: cell (x, y) covers x x tile width .. (x + 1) x tile width - 1
// and likewise for y.

#include "world/doodad.h"
#include "world/tileset.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class bitmap;
class fogofwar;
class missionreader;
class missionwriter;
class settings;

inline constexpr std::int32_t NO_FOOD = -1;

class map {
public:
    map() = default;
    virtual ~map() = default;
    // The cells, food and doodad templates (each template holding the same pictures as the
    // source's), with a fresh, empty tileset: the copy draws nothing until one is loaded.
    map(const map& other);
    map& operator=(const map&) = delete;

    // Reads the map section from where the mission reader stands, then loads the tileset it
    // names. Refuses, with a log line, a section that is cut short, has a size other than 64,
    // 128, 256 or 512 cells, a tileset name that is not a plain name, or a tile the tileset
    // does not have; a refused map is left empty.
    bool load(missionreader& in);
    // A new map (the editor's): every cell the tileset's last flat tile of the height level,
    // without food.
    bool init(int width, int height, int level, const std::string& tilesetName);
    bool save(missionwriter& out) const;

    // Draws every cell that the view rectangle (world pixels) touches, each as the fog says.
    bool draw(bitmap& dest, int viewX, int viewY, int viewWidth, int viewHeight, const fogofwar& fog);

    // -1, with a log line, for a cell outside the map.
    int get_tile(int x, int y) const;
    int get_tile_foodstuff(int x, int y) const;
    // The height level of the cell's tile, kept beside the tiles because every moving sight
    // reads a square of them; NO_LEVEL for a cell outside the map or without a tile.
    static constexpr int NO_LEVEL = INT_MIN;
    int get_height_level(int x, int y) const { return contains(x, y) ? m_levels[cell(x, y)] : NO_LEVEL; }
    // Adds delta to the cell's food, kept within 0 .. the tile's food maximum. A cell without
    // food takes food only from a positive delta.
    void modify_tile_foodstuff(int x, int y, int delta);
    // FOOD_LEVEL_HIGH .. FOOD_LEVEL_GONE by the cell's amount; FOOD_LEVEL_NONE for a cell
    // without food or an index outside the map. The index is y x width + x.
    int get_food_level(int index) const;

    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    int get_pixel_width() const;
    int get_pixel_height() const;
    tileset& get_tileset() { return m_tileset; }
    const tileset& get_tileset() const { return m_tileset; }

    // Builds the doodad templates from the doodads file held in store: [Doodads] "number of
    // doodads" (0 .. MAX_DOODAD_TEMPLATES) templates, each from its section "0", "1", ...
    // A file without a usable number keeps the templates as they were; a section missing a
    // key, or a file without a positive "assumed tile size", leaves that template empty.
    void load_doodad_templates(const settings& store, const char* path);
    int get_doodad_template_count() const { return static_cast<int>(m_doodadTemplates.size()); }
    // Null for an index outside the templates.
    const doodad* get_doodad_template(int index) const;

    static constexpr int MAX_DOODAD_TEMPLATES = 4096;

private:
    friend bool modify_tile_index(map& ground, int column, int row, int index);
// Sets the food amount of one cell as it stands (the editor's food brush; negative is no
// food). A cell outside the map changes nothing and logs.
bool modify_tile_food(map& ground, int column, int row, int amount);
    friend bool modify_tile_food(map& ground, int column, int row, int amount);

    bool contains(int x, int y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
    std::size_t cell(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
    }
    void clear();
    // NO_LEVEL for a tile the tileset does not have.
    int level_of(std::int32_t tile) const;
    void take_levels();

    int m_width = 0;
    int m_height = 0;
    std::vector<std::int32_t> m_tiles;
    // The height level of every cell's tile, in the order of m_tiles; rebuilt wherever the tiles
    // or the tileset change.
    std::vector<int> m_levels;
    std::vector<std::int32_t> m_food;
    std::vector<doodad> m_doodadTemplates;
    tileset m_tileset;
};

// Sets the tile of one cell (the editor's brush). A cell outside the map or a tile the tileset
// does not have changes nothing and logs.
bool modify_tile_index(map& ground, int column, int row, int index);
// Sets the food amount of one cell as it stands (the editor's food brush; negative is no
// food). A cell outside the map changes nothing and logs.
bool modify_tile_food(map& ground, int column, int row, int amount);
