/*
 * Reads the meter's layout from the settings, loads its two images and paints the gauge and the
 * three lines of text. init checks that every key is there before it changes any member, and must
 * succeed before draw has a layout and images to work with. On each draw, fill_level turns the
 * player's food into a height in pixels, draw_gauge covers that height with tiles, and draw_line
 * writes the figures on top.
 */
#include "interface/resourcemeter.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "platform/text.h"
#include "world/datafiles.h"
#include "world/mission.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace {

constexpr const char* layout_file = "settings/buttons.ini";

struct key {
    const char* section;
    const char* name;
};

// Every key the meter needs, in the order they are read.
constexpr std::array<key, 21> meter_keys{{
    {"resource meter", "positionx"}, {"resource meter", "positiony"}, {"resource meter", "width"},
    {"resource meter", "height"}, {"resource border", "name"}, {"resource border", "positionx"},
    {"resource border", "positiony"}, {"resource border", "width"}, {"resource border", "height"},
    {"meter sprites", "name"}, {"meter sprites", "width"}, {"meter sprites", "height"},
    {"goldtext", "goldx"}, {"goldtext", "goldy"}, {"goldtext", "color"},
    {"foodtext", "foodx"}, {"foodtext", "foody"}, {"foodtext", "color"},
    {"fametext", "famex"}, {"fametext", "famey"}, {"fametext", "color"},
}};

// A key counts as present in either form, number or text. A value that is only available as text
// therefore passes, and read_int gives 0 for it.
bool has_key(const settings& store, const key& wanted) {
    return store.get_int(layout_file, wanted.section, wanted.name).has_value() ||
           store.get_string(layout_file, wanted.section, wanted.name).has_value();
}

int read_int(const settings& store, const char* section, const char* name) {
    return store.get_int(layout_file, section, name).value_or(0);
}

} // namespace

bool resourcemeter::init() {
    const settings* store = world_settings();
    // The null test comes first, so the lambda dereferences store only when there is one.
    const bool complete = store != nullptr && std::all_of(meter_keys.begin(), meter_keys.end(), [store](const key& k) {
        return has_key(*store, k);
    });
    // A tile of no height could never fill the gauge.
    if (!complete || read_int(*store, "meter sprites", "height") <= 0) {
        write_log("error loading settings for the resourcemeter\n");
        return false;
    }
    m_meterX = read_int(*store, "resource meter", "positionx");
    m_meterY = read_int(*store, "resource meter", "positiony");
    m_meterWidth = read_int(*store, "resource meter", "width");
    m_meterHeight = read_int(*store, "resource meter", "height");
    m_borderX = read_int(*store, "resource border", "positionx");
    m_borderY = read_int(*store, "resource border", "positiony");
    m_borderWidth = read_int(*store, "resource border", "width");
    m_borderHeight = read_int(*store, "resource border", "height");
    m_tileWidth = read_int(*store, "meter sprites", "width");
    m_tileHeight = read_int(*store, "meter sprites", "height");
    m_gold = {read_int(*store, "goldtext", "goldx"), read_int(*store, "goldtext", "goldy"),
              static_cast<std::uint32_t>(read_int(*store, "goldtext", "color"))};
    m_food = {read_int(*store, "foodtext", "foodx"), read_int(*store, "foodtext", "foody"),
              static_cast<std::uint32_t>(read_int(*store, "foodtext", "color"))};
    m_fame = {read_int(*store, "fametext", "famex"), read_int(*store, "fametext", "famey"),
              static_cast<std::uint32_t>(read_int(*store, "fametext", "color"))};
    m_tile.create(m_tileWidth, m_tileHeight);
    m_border.create(m_borderWidth, m_borderHeight);
    // Both loads run before either result is judged, so a missing tile does not keep the border
    // from loading.
    const bool tile_loaded = m_tile.load(store->get_string(layout_file, "meter sprites", "name").value_or(""));
    const bool border_loaded = m_border.load(store->get_string(layout_file, "resource border", "name").value_or(""));
    // Magenta is the tile's transparent colour.
    m_tile.set_trans_color(make_rgb(255, 0, 255));
    return tile_loaded && border_loaded;
}

// Food over capacity, within the gauge: no capacity with food on hand counts as full.
int resourcemeter::fill_level(const player& owner) const {
    const int food = owner.get_food();
    const int capacity = owner.get_food_capacity();
    if (food <= 0)
        return 0;
    if (capacity <= 0)
        return m_meterHeight;
    // The cast to double comes before the division, which would otherwise drop the fraction: 30 of
    // 40 in a meter 100 high gives 75. Food above capacity, such as 50 of 40, gives 125 and is
    // clamped to 100.
    const double level = static_cast<double>(food) / capacity * m_meterHeight;
    return std::clamp(static_cast<int>(level), 0, std::max(m_meterHeight, 0));
}

// Whole tiles from the bottom up, then the top rows of one more tile for what is left.
bool resourcemeter::draw_gauge(bitmap& surface, int level) {
    const int bottom = m_meterY + m_meterHeight;
    int k = m_tileHeight;
    // With tiles 32 high and a level of 75, whole tiles go at 32 and 64 above the bottom, and k
    // ends at 96.
    for (; k < level; k += m_tileHeight)
        m_tile.blit(surface, m_meterX, bottom - k);
    // k - level rows are skipped at the top of the tile: 96 - 75 = 21, leaving 11 rows, and 64 +
    // 11 = 75. At a level of exactly 64 the loop stops with k at 64, nothing is skipped and this
    // blit draws a full tile.
    const platform::rect rows{0, k - level, m_meterWidth, m_tileHeight};
    if (!m_tile.blit(surface, m_meterX, bottom - level, &rows)) {
        write_log("resourcemeter::draw blit failed\n");
        return false;
    }
    return true;
}

// The shadow is drawn first so that the coloured text covers it. The surface is dereferenced here
// without a test, so draw checks has_surface before calling.
void resourcemeter::draw_line(bitmap& surface, const textline& line, const char* text) {
    platform::text_style style;
    style.colour = 0;
    platform::draw_text(*surface.get_surface(), line.x + 2, line.y + 2, text, style);
    style.colour = line.colour;
    platform::draw_text(*surface.get_surface(), line.x, line.y, text, style);
}

bool resourcemeter::draw(bitmap& surface) {
    m_border.blit(surface, m_borderX, m_borderY);
    // The meter shows player 0. With no mission or no such player, the border alone is drawn and
    // that counts as success.
    player* local = theGlobals.theMission != nullptr ? theGlobals.theMission->get_player(0) : nullptr;
    if (local == nullptr)
        return true;
    const int level = fill_level(*local);
    // With no food the gauge is skipped but the text still appears. A failed gauge ends the draw
    // before any text.
    if (local->get_food() != 0 && m_tileHeight > 0 && !draw_gauge(surface, level))
        return false;
    if (!surface.has_surface())
        return false;
    const std::string gold = "Gold: " + std::to_string(local->get_gold());
    const std::string food =
        "Food: " + std::to_string(local->get_food()) + " / " + std::to_string(local->get_food_capacity());
    const std::string fame = "Fame: " + std::to_string(local->get_fame());
    draw_line(surface, m_gold, gold.c_str());
    draw_line(surface, m_food, food.c_str());
    draw_line(surface, m_fame, fame.c_str());
    return true;
}
