/*
 * Loads a tileset from its settings file and bitmap strip, then answers tile lookups and draws
 * single tiles. load clears the old contents, reads both files, takes the number of tiles from the
 * bitmap's dimensions and lets read_tiles fill the records section by section. Drawing picks a
 * square of the strip through lit_tile and moves it down by half the strip for the dark picture.
 * draw, get_tile_bitmap and get_tile test their index against the loaded tiles, so on an empty
 * tileset they fail or return null.
 */
#include "world/tileset.h"

#include "foundation/log.h"
#include "foundation/settings.h"

#include <optional>

namespace {

// Indexed by food level, so the order must match FOOD_LEVEL_HIGH (0) to FOOD_LEVEL_GONE (3).
const char* const FOOD_OVERLAYS[4] = {"gfx/foodhigh.bmp", "gfx/foodmed.bmp", "gfx/foodlow.bmp", "gfx/foodgone.bmp"};

// Fills tiles from the sections "0", "1", ... of file; stops at the first section that lacks
// one of the seven keys and leaves that tile and all after it as they are.
void read_tiles(const settings& store, const std::string& file, std::vector<tiledata>& tiles) {
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const std::string section = std::to_string(i);
        auto value = [&](const char* key) { return store.get_int(file.c_str(), section.c_str(), key); };
        // Optionals keep a missing key apart from a stored 0, which is a valid value for these
        // keys.
        const std::optional<std::int32_t> upperLeft = value("upper left"), upperRight = value("upper right"),
                                          lowerLeft = value("lower left"), lowerRight = value("lower right"),
                                          food = value("food"), height = value("height"), type = value("type");
        if (!upperLeft || !upperRight || !lowerLeft || !lowerRight || !food || !height || !type) {
            write_log("Error: (tileset::load) - %s doesn't match with associated bitmap\n", file.c_str());
            return;
        }
        tiledata& tile = tiles[i];
        tile.set_type(*type);
        // Corners are flags: any value but 0 frees the quarter (a 2 must not set a neighbour's bit).
        tile.add_bits((*upperLeft != 0 ? TILE_UPPER_LEFT : 0) | (*upperRight != 0 ? TILE_UPPER_RIGHT : 0) |
                      (*lowerLeft != 0 ? TILE_LOWER_LEFT : 0) | (*lowerRight != 0 ? TILE_LOWER_RIGHT : 0));
        tile.set_food_max(*food);
        // A height other than 0, 1 or 2 sets no height bit and is not reported.
        if (*height == 0)
            tile.add_bits(TILE_HEIGHT_LOW);
        else if (*height == 1)
            tile.add_bits(TILE_HEIGHT_MEDIUM);
        else if (*height == 2)
            tile.add_bits(TILE_HEIGHT_HIGH);
    }
}

} // namespace

// The copy answers get_tile and the size getters, but its strip is empty until it loads one
// itself.
tileset::tileset(const tileset& other)
    : m_name(other.m_name), m_tiles(other.m_tiles), m_tileWidth(other.m_tileWidth), m_tileHeight(other.m_tileHeight) {}

bool tileset::load(const std::string& name) {
    const std::string settingsPath = "settings/" + name + ".ini";
    const std::string bitmapPath = "gfx/" + name + ".bmp";
    // Emptied before anything can fail, so that an early return leaves no tiles of the previous
    // tileset behind.
    m_strip = bitmap();
    m_name.clear();
    m_tiles.clear();
    m_tileWidth = 0;
    m_tileHeight = 0;

    // The tile sections are read once, here; a store of our own keeps them out of the
    // program's store, where a second load of the same tileset would merge into the first.
    settings store;
    if (!store.load(settingsPath.c_str())) {
        write_log("Error: (tileset::load) - failed to load settings file (%s).\n", settingsPath.c_str());
        return false;
    }
    if (!m_strip.load(bitmapPath)) {
        write_log("Error: (tileset::load) - could not open bitmap file: %s", bitmapPath.c_str());
        return false;
    }
    const int side = m_strip.get_width();
    // Half of the squares are dark twins. A strip 32 wide and 640 high has 640 / 32 / 2 = 10
    // tiles; one lower than two squares gives 0 and is refused below.
    const int count = m_strip.get_height() / side / 2;
    if (count < 1) {
        write_log("Error: (tileset::load) - bitmap file: %s holds no tiles\n", bitmapPath.c_str());
        m_strip = bitmap();
        return false;
    }
    if (m_strip.get_height() % 2 != 0)
        write_log("Warning: (tileset::load) - bitmap file: %s has an odd height (%i); its dark tiles start at row %i\n",
                  bitmapPath.c_str(), m_strip.get_height(), m_strip.get_height() / 2);

    // The new records are value-initialized, which gives the tiles that read_tiles does not reach
    // their zero state.
    m_tiles.resize(static_cast<std::size_t>(count));
    read_tiles(store, settingsPath, m_tiles);
    m_name = name;
    m_tileWidth = side;
    m_tileHeight = side;
    for (std::size_t level = 0; level < m_food.size(); ++level) {
        m_food[level] = bitmap();
        // A missing overlay only leaves that food level without a picture.
        if (m_food[level].load(FOOD_OVERLAYS[level]))
            m_food[level].set_trans_color(make_rgb(255, 0, 255));
    }
    return true;
}

// With tiles of 32 pixels, index 3 covers rows 96 up to 128. The index is not tested here; callers
// do that first.
platform::rect tileset::lit_tile(int index) const {
    const int top = index * m_tileHeight;
    return {0, top, m_tileWidth, top + m_tileHeight};
}

bool tileset::draw(bitmap& dest, int index, int x, int y, int fog, int foodLevel) {
    if (!contains(index)) {
        write_log("Error: (tileset::draw) - tile index out of bounds\n");
        return false;
    }
    // An unseen cell counts as drawn. The index test comes first, so a bad index fails even under
    // fog.
    if (fog < 0)
        return true;
    platform::rect source = lit_tile(index);
    if (fog == 0) {
        // In a strip 640 high, lit rows 96 to 128 become dark rows 416 to 448.
        source.top += m_strip.get_height() / 2;
        source.bottom += m_strip.get_height() / 2;
    }
    if (!m_strip.blit(dest, x, y, &source))
        return false;
    if (foodLevel < FOOD_LEVEL_HIGH || foodLevel > FOOD_LEVEL_GONE)
        return true;
    return m_food[static_cast<std::size_t>(foodLevel)].blit(dest, x, y);
}

bool tileset::get_tile_bitmap(int index, bitmap& out) {
    if (!contains(index)) {
        write_log("Error: (tileset::get_tile_bitmap) - tile index out of bounds\n");
        return false;
    }
    const platform::rect source = lit_tile(index);
    return out.create(m_tileWidth, m_tileHeight) && m_strip.blit(out, 0, 0, &source);
}

// The pointer refers into m_tiles, so it must not be kept across another load.
const tiledata* tileset::get_tile(int index) const {
    return contains(index) ? &m_tiles[static_cast<std::size_t>(index)] : nullptr;
}
