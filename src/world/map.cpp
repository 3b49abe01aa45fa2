/*
 * Keeps a mission's ground as parallel arrays of tiles, food and height levels, one entry per
 * cell, row after row. Loading and creating a map both empty the arrays, load the tileset, check
 * the input and only then fill the arrays, so a refusal leaves no half-filled grid. Height levels
 * are derived from the tiles through the tileset, so the tileset has to be loaded first, and every
 * later tile change must renew the level too. Drawing and editing turn a column and row into an
 * index, which is valid only after a bounds check.
 */
#include "world/map.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "world/fogofwar.h"
#include "world/missionfile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace {

// The closing zero is part of the tag: all 8 bytes are written and compared.
constexpr char MAP_TAG[8] = {'m', 'a', 'p', 'd', 'a', 't', 'a', '\0'};
constexpr std::int32_t TILESET_NAME_MAX = 255;

// The largest map, 512 by 512, has 262144 cells, so cell indices fit easily in an int.
bool valid_side(std::int32_t side) { return side == 64 || side == 128 || side == 256 || side == 512; }

// The tileset name becomes part of file paths: only a plain name is taken.
bool plain_name(const std::string& name) {
    // An empty name would pass this test, so map::load checks the length before it.
    const bool plainCharacters = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ' ' ||
               c == '.' || c == '-';
    });
    // Single dots are allowed but two in a row are not: "a.b" passes, "a..b" is refused.
    return plainCharacters && name.find("..") == std::string::npos;
}

// Floor division, so that views left of or above the map start at the right cell.
long long floor_div(long long value, long long divisor) {
    // C++ division rounds toward zero: -5 / 32 gives 0, and 0 * 32 is greater than -5, so the
    // result is lowered to -1. Exact quotients stay: -64 / 32 is -2. The divisor must be positive.
    const long long quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

} // namespace

// The tileset is left empty: its pictures belong to one map, and the copy loads its own.
map::map(const map& other)
    : m_width(other.m_width), m_height(other.m_height), m_tiles(other.m_tiles), m_food(other.m_food),
      m_doodadTemplates(other.m_doodadTemplates) {
    // The levels are not copied but looked up in the copy's own tileset. The array still needs one
    // entry per cell, because get_height_level checks only the map bounds before indexing it.
    take_levels();
}

// Leaves the tileset and the doodad templates alone. With both sides 0, contains refuses every
// cell, so nothing indexes the emptied arrays.
void map::clear() {
    m_width = 0;
    m_height = 0;
    m_tiles.clear();
    m_food.clear();
    m_levels.clear();
}

int map::level_of(std::int32_t tile) const {
    const tiledata* data = m_tileset.get_tile(tile);
    return data != nullptr ? data->get_height_level() : NO_LEVEL;
}

// Must run after both m_tiles and m_tileset are in place; modify_tile_index renews a single entry
// instead.
void map::take_levels() {
    m_levels.resize(m_tiles.size());
    std::transform(m_tiles.begin(), m_tiles.end(), m_levels.begin(), [this](std::int32_t tile) { return level_of(tile); });
}

bool map::load(missionreader& in) {
    clear();
    char tag[sizeof MAP_TAG];
    if (!in.read_bytes(tag, sizeof tag) || std::memcmp(tag, MAP_TAG, sizeof tag) != 0) {
        write_log("Error: (map::load) - invalid map file.\n");
        return false;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t nameLength = 0;
    if (!in.read_int(width) || !in.read_int(height) || !in.read_int(nameLength)) {
        write_log("Error: (map::load) - map data ends early.\n");
        return false;
    }
    // The length comes from the file, so it is bounded before a string of that size is allocated.
    if (nameLength < 1 || nameLength > TILESET_NAME_MAX) {
        write_log("Error: (map::load) - invalid tileset name.\n");
        return false;
    }
    std::string name(static_cast<std::size_t>(nameLength), '\0');
    if (!in.read_bytes(name.data(), name.size())) {
        write_log("Error: (map::load) - map data ends early.\n");
        return false;
    }
    if (!valid_side(width)) {
        write_log("Error: (map::load) - invalid map width.\n");
        return false;
    }
    if (!valid_side(height)) {
        write_log("Error: (map::load) - invalid map height.\n");
        return false;
    }
    if (!plain_name(name)) {
        write_log("Error: (map::load) - invalid tileset name.\n");
        return false;
    }
    // The sides were checked above, so this product cannot overflow. Each cell takes 8 bytes, 4
    // for its tile and 4 for its food: a 64 by 64 map needs 4096 * 8 = 32768 bytes.
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Both arrays must be there before either is allocated.
    if (in.remaining() / 8 < cells) {
        write_log("Error: (map::load) - map data ends early.\n");
        return false;
    }
    std::vector<std::int32_t> tiles(cells);
    std::vector<std::int32_t> food(cells);
    // The results need no check, since the bytes left were counted above. All tiles come first,
    // then all food amounts.
    in.read_ints(tiles.data(), cells);
    in.read_ints(food.data(), cells);

    if (!m_tileset.load(name)) {
        write_log("Error: (map::load) - tileset failed to load.\n");
        return false;
    }
    // Every tile is checked once here, so later code can pass stored tiles to the tileset without
    // checking each again.
    const auto bad = std::find_if(tiles.begin(), tiles.end(),
                                  [&](std::int32_t tile) { return m_tileset.get_tile(tile) == nullptr; });
    if (bad != tiles.end()) {
        // Turns the index back into a cell: in a map 64 wide, index 130 is column 130 % 64 = 2,
        // row 130 / 64 = 2.
        const auto at = static_cast<std::int32_t>(bad - tiles.begin());
        write_log("Error: (map::load) - tile %i of cell (%i, %i) is not in tileset %s.\n", *bad, at % width, at / width,
                  name.c_str());
        return false;
    }
    // Nothing can fail from here on, so the members change together.
    m_width = width;
    m_height = height;
    m_tiles = std::move(tiles);
    m_food = std::move(food);
    take_levels();
    return true;
}

bool map::init(int width, int height, int level, const std::string& tilesetName) {
    clear();
    if (!m_tileset.load(tilesetName)) {
        write_log("Error: (map::init) - Could not load tileset\n");
        return false;
    }
    if (!valid_side(width) || !valid_side(height)) {
        write_log("Error: (map::init) - invalid map size %ix%i\n", width, height);
        return false;
    }
    // The search goes on after a match, so the highest index wins: if tiles 3 and 7 both fit, the
    // map is filled with 7. If none fits, tile 0 is used.
    int start = 0;
    for (int i = 0; i < m_tileset.get_tile_count(); ++i) {
        const tiledata* tile = m_tileset.get_tile(i);
        if (tile->get_type() == 0 && tile->get_height_level() == level)
            start = i;
    }
    m_width = width;
    m_height = height;
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    m_tiles.assign(cells, start);
    m_food.assign(cells, NO_FOOD);
    take_levels();
    return true;
}

bool map::save(missionwriter& out) const {
    if (!out.is_open()) {
        write_log("Error: (map::save) - file pointer is NULL\n");
        return false;
    }
    const std::string& name = m_tileset.get_name();
    // Writes the fields in the order map::load reads them. The call stands left of "&& ok", so
    // each write is still tried after a failure, while one failure makes the result false. Height
    // levels are not written, as loading derives them again.
    bool ok = out.write_bytes(MAP_TAG, sizeof MAP_TAG);
    ok = out.write_int(m_width) && ok;
    ok = out.write_int(m_height) && ok;
    ok = out.write_int(static_cast<std::int32_t>(name.size())) && ok;
    ok = out.write_bytes(name.data(), name.size()) && ok;
    ok = out.write_ints(m_tiles.data(), m_tiles.size()) && ok;
    return out.write_ints(m_food.data(), m_food.size()) && ok;
}

bool map::draw(bitmap& dest, int viewX, int viewY, int viewWidth, int viewHeight, const fogofwar& fog) {
    // Tile sizes below 1 would break the divisions below; such a map draws nothing and still
    // counts as success.
    const long long tileWidth = m_tileset.get_tile_width();
    const long long tileHeight = m_tileset.get_tile_height();
    if (tileWidth < 1 || tileHeight < 1)
        return true;
    // For a view starting at -5 with tiles 32 wide this is column -1. Rounding to 0 instead would
    // shift the counted range one column too far right.
    const long long firstColumn = floor_div(viewX, tileWidth);
    const long long firstRow = floor_div(viewY, tileHeight);
    // One column more than the view holds whole, for the part-cells at both sides; a view
    // width that is not a multiple of the tile width needs its last part-cell counted too.
    const long long columns = floor_div(viewWidth + tileWidth - 1, tileWidth) + 1;
    // Whole rows plus a part-row at top and bottom: a view 490 high with tiles 32 high gives 15 +
    // 2 = 17. Starting at pixel 31 it ends at 520, touching rows 0 to 16.
    const long long rows = viewHeight / tileHeight + 2;
    // Only the cells of the range that lie on the map are drawn; a view reaching past an edge
    // shows nothing there.
    const long long endColumn = std::min<long long>(firstColumn + columns, m_width);
    const long long endRow = std::min<long long>(firstRow + rows, m_height);
    for (long long row = std::max(firstRow, 0LL); row < endRow; ++row)
        for (long long column = std::max(firstColumn, 0LL); column < endColumn; ++column) {
            const int x = static_cast<int>(column);
            const int y = static_cast<int>(row);
            const std::size_t index = cell(x, y);
            // World pixels become view pixels by subtracting the view's corner: column 2 of
            // 32-pixel tiles with viewX 50 lands at 14. A cell cut by the left or top edge gets a
            // negative position.
            m_tileset.draw(dest, m_tiles[index], static_cast<int>(column * tileWidth - viewX),
                           static_cast<int>(row * tileHeight - viewY), fog.get(x, y),
                           get_food_level(static_cast<int>(index)));
        }
    return true;
}

int map::get_tile(int x, int y) const {
    if (!contains(x, y)) {
        write_log("Error: (map::get_tile) - parameters out of bounds\n");
        return -1;
    }
    return m_tiles[cell(x, y)];
}

// The -1 for a cell outside equals NO_FOOD, so a caller testing for food with >= 0 treats both
// alike.
int map::get_tile_foodstuff(int x, int y) const {
    if (!contains(x, y)) {
        write_log("Error: (map::get_tile_foodstuff) - parameters out of bounds\n");
        return -1;
    }
    return m_food[cell(x, y)];
}

void map::modify_tile_foodstuff(int x, int y, int delta) {
    if (!contains(x, y)) {
        write_log("Error: (map::modify_tile_foodstuff) - parameters out of bounds\n");
        return;
    }
    std::int32_t& food = m_food[cell(x, y)];
    // Harvesting a cell without food must not turn it into an emptied food cell.
    if (food < 0 && delta <= 0)
        return;
    const tiledata* tile = m_tileset.get_tile(m_tiles[cell(x, y)]);
    // A missing tile or a negative maximum counts as 0, because std::clamp needs its upper bound
    // to be no lower than its lower one.
    const long long most = tile != nullptr ? std::max(tile->get_food_max(), 0) : 0;
    // The sum is taken in long long so that a large delta cannot overflow. With a maximum of 10,
    // food 8 and delta 5 give 10, while delta -12 gives 0.
    food = static_cast<std::int32_t>(std::clamp(static_cast<long long>(food) + delta, 0LL, most));
}

// The thresholds are fixed amounts, not shares of the tile's maximum: 20 and up is high, 10 to 19
// medium, 1 to 9 low. Exactly 0 is an emptied food cell, whereas a negative amount means there was
// no food to show.
int map::get_food_level(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_food.size())
        return FOOD_LEVEL_NONE;
    const std::int32_t food = m_food[static_cast<std::size_t>(index)];
    if (food >= 20)
        return FOOD_LEVEL_HIGH;
    if (food >= 10)
        return FOOD_LEVEL_MEDIUM;
    if (food >= 1)
        return FOOD_LEVEL_LOW;
    if (food == 0)
        return FOOD_LEVEL_GONE;
    return FOOD_LEVEL_NONE;
}

int map::get_pixel_width() const { return m_width * m_tileset.get_tile_width(); }

int map::get_pixel_height() const { return m_height * m_tileset.get_tile_height(); }

void map::load_doodad_templates(const settings& store, const char* path) {
    const std::optional<std::int32_t> count = store.get_int(path, "Doodads", "number of doodads");
    if (!count) {
        write_log("map::load_doodad_templates - Error: Could not find number of doodads\n");
        return;
    }
    if (*count < 0 || *count > MAX_DOODAD_TEMPLATES) {
        write_log("map::load_doodad_templates - Error: number of doodads %i is outside 0 to %i in %s\n", *count,
                  MAX_DOODAD_TEMPLATES, path);
        return;
    }
    // The editor's doodads neither animate nor darken, and its files lack those keys.
    const bool editor = theGlobals.theBuildMode == buildmode::editor;
    // Each key must be present as an integer for the template to be built from its section.
    std::vector<const char*> keys = {"image", "num frames", "footY", "tile width", "tile height"};
    if (!editor)
        keys.insert(keys.end(), {"dk_image", "fps"});
    // The assumed tile size divides positions; a size of 0 or less is as good as none.
    const bool tileSize = store.get_int(path, "Doodads", "assumed tile size").value_or(0) > 0;

    // The old templates go only once the count is known to be usable. Pointers handed out by
    // get_doodad_template are invalid from here on.
    m_doodadTemplates.clear();
    for (int i = 0; i < *count; ++i) {
        const std::string section = std::to_string(i);
        const bool complete = tileSize && std::all_of(keys.begin(), keys.end(), [&](const char* key) {
                                  return store.get_int(path, section.c_str(), key).has_value();
                              });
        if (complete) {
            m_doodadTemplates.emplace_back(store, path, i);
        } else {
            write_log("map::load_doodad_templates - Error: all settings for doodad %i are not present in %s\n", i, path);
            // An empty template still takes its place, so indices keep matching section numbers:
            // if section "3" is incomplete, template 4 still comes from section "4".
            m_doodadTemplates.emplace_back(i);
        }
    }
}

const doodad* map::get_doodad_template(int index) const {
    if (index < 0 || index >= get_doodad_template_count())
        return nullptr;
    // Points into the vector, so it holds only until the templates are loaded again.
    return &m_doodadTemplates[static_cast<std::size_t>(index)];
}

bool modify_tile_index(map& ground, int column, int row, int index) {
    if (!ground.contains(column, row) || ground.m_tileset.get_tile(index) == nullptr) {
        write_log("Error: (modify_tile_index) - parameters out of bounds\n");
        return false;
    }
    ground.m_tiles[ground.cell(column, row)] = index;
    // Without this, get_height_level would go on reporting the old tile's height. The cell's food
    // amount is left as it was.
    ground.m_levels[ground.cell(column, row)] = ground.level_of(index);
    return true;
}

bool modify_tile_food(map& ground, int column, int row, int amount) {
    if (!ground.contains(column, row)) {
        write_log("Error: (modify_tile_food) - parameters out of bounds\n");
        return false;
    }
    // Unlike modify_tile_foodstuff, this ignores the tile's maximum. An amount above it stays
    // until the next change through that method cuts it down.
    ground.m_food[ground.cell(column, row)] = amount;
    return true;
}
