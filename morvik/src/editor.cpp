/*
 * Sets the editor up and tears it down, switches layers and tools, removes things from the world
 * and keeps the minimap. The units and doodads live in the engine's global lists and the
 * selections refer to them, so whatever empties the one must empty the other. For the minimap,
 * reset_minimap sizes the cache and pictures to the open map; after that a refresh paints one
 * pixel per cell and stretches the result to the shown size.
 */
#include "editor.h"

#include "worldthings.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "graphics/ddrawwrapper.h"
#include "platform/messagebox.h"
#include "world/doodad.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/unittemplates.h"

#include <algorithm>

namespace {

constexpr rgb KEY_COLOUR = make_rgb(255, 0, 255);

struct buttonfiles {
    const char* up;
    const char* down;
};

// By tool: Brush, ISO, Select.
constexpr std::array<buttonfiles, 3> BUTTON_FILES{{
    {"morvik/gfx/morvik/brush_up.bmp", "morvik/gfx/morvik/brush_down.bmp"},
    {"morvik/gfx/morvik/iso_up.bmp", "morvik/gfx/morvik/iso_down.bmp"},
    {"morvik/gfx/morvik/select_up.bmp", "morvik/gfx/morvik/select_down.bmp"},
}};

// A picture that does not load is drawn as nothing.
void load_picture(bitmap& picture, const char* file, bool keyed) {
    // Dropping the old picture first keeps it from staying on when the new file does not load.
    picture = bitmap();
    if (picture.load(file) && keyed)
        picture.set_trans_color(KEY_COLOUR);
}

// Stretches source over the whole of dest, nearest pixel.
void stretch(bitmap& source, bitmap& dest) {
    bitmap::lockedview from;
    bitmap::lockedview to;
    if (!source.lock(from))
        return;
    if (dest.lock(to)) {
        for (int y = 0; y < to.height; ++y) {
            // Rounding down keeps sy below from.height: from 64 rows to 128, row 5 reads row 2 and
            // row 127 reads row 63. The product is formed in long long so it cannot overflow an
            // int.
            const int sy = static_cast<int>(static_cast<long long>(y) * from.height / to.height);
            for (int x = 0; x < to.width; ++x) {
                const int sx = static_cast<int>(static_cast<long long>(x) * from.width / to.width);
                to.pixels[y * to.pitch + x] = from.pixels[sy * from.pitch + sx];
            }
        }
        dest.unlock();
    }
    source.unlock();
}

} // namespace

editor::editor() = default;

editor::~editor() {
    // The loader registered by init captures this, so it has to go before the editor does.
    set_template_loader(nullptr);
    clear_world();
    discard_mission();
}

bool editor::init(platform::window* target) {
    m_window = target;
    m_tool = EDITORTOOL_ISO;
    m_brushTile = m_unitChoice = m_buildingChoice = m_doodadChoice = m_isoPrefab = 0;
    m_scrollX = m_scrollY = 0;
    m_layer = EDITORLAYER_TERRAIN;
    // No cell has the index -1, so it stands for none; 0, 0 would be a real cell.
    m_clickedX = m_clickedY = m_hoverX = m_hoverY = -1;
    m_currentPlayer = 0;
    // With the view emptied first, has_surface below tells whether this call got a buffer, not an
    // earlier one.
    m_view = bitmap();
    ddraw.get_back_buffer(m_view);
    if (!m_view.has_surface()) {
        write_log("Error: (editor::init) - the display has no back buffer\n");
        return false;
    }
    m_minimapCache.clear();
    if (!m_toolbar.create(EDITOR_TOOLBAR_WIDTH, view_height()) || !m_toolbar.clear(make_rgb(0, 0, 0)))
        return false;
    for (std::size_t tool = 0; tool < m_buttons.size(); ++tool) {
        load_picture(m_buttons[tool].up, BUTTON_FILES[tool].up, false);
        load_picture(m_buttons[tool].down, BUTTON_FILES[tool].down, false);
    }
    load_picture(m_selectionCursor, "morvik/gfx/morvik/selection.bmp", true);
    load_picture(m_brushCursor, "morvik/gfx/morvik/brush.bmp", true);
    load_picture(m_foodIcon, "gfx/foodhigh.bmp", true);
    clear_world();
    // Comes after the last failure return, so an init that fails does not register the loader.
    set_template_loader([this] { return load_template_units(); });
    return true;
}

void editor::shutdown() {
    set_template_loader(nullptr);
    clear_world();
    discard_mission();
    // The view is the display's back buffer, so it is let go before the display is released.
    m_view = bitmap();
    m_minimapCache.clear();
    m_unitIcons.clear();
    m_doodadIcons.clear();
    ddraw.release();
}

void editor::set_scroll_speed(int step) { m_scrollStep = step < 0 ? 5 : step; }

void editor::set_layer(int menuId) {
    switch (menuId) {
    case EDITOR_MENU_TERRAIN: m_layer = EDITORLAYER_TERRAIN; break;
    case EDITOR_MENU_UNITS: m_layer = EDITORLAYER_UNITS; break;
    case EDITOR_MENU_BUILDINGS: m_layer = EDITORLAYER_BUILDINGS; break;
    case EDITOR_MENU_DOODADS: m_layer = EDITORLAYER_DOODADS; break;
    default: break;
    }
    // Runs for an unknown id too, which keeps the layer. It also drops the ISO tool, which must
    // not stay chosen away from the terrain.
    m_tool = EDITORTOOL_BRUSH;
}

void editor::set_tool(int tool) {
    if (tool < EDITORTOOL_BRUSH || tool > EDITORTOOL_SELECT)
        return;
    m_tool = tool == EDITORTOOL_ISO && m_layer != EDITORLAYER_TERRAIN ? EDITORTOOL_SELECT : tool;
}

void editor::delete_selection() {
    for (unit* chosen : snapshot(m_selectedUnits))
        remove_unit(chosen);
    for (doodad* chosen : snapshot(m_selectedDoodads))
        remove_thing(*theGlobals.theDoodadList, chosen);
    // The selections still refer to the things just removed, so they are emptied before anything
    // can use them again.
    m_selectedUnits.clear();
    m_selectedDoodads.clear();
}

// The selection refers to the units, so it is emptied with them.
void editor::remove_all_units() {
    m_selectedUnits.clear();
    // The loop walks a snapshot because remove_unit shortens the list itself.
    for (unit* each : snapshot(*theGlobals.theUnitList))
        remove_unit(each);
}

void editor::remove_unit(unit* chosen) {
    // Units the mission placed are filed with their owner and in the quad-tree too.
    chosen->leave_quadtree();
    // The owner is used as a player index, so it is checked first: with 4 players only 0 to 3 have
    // a unit list here.
    if (m_mission != nullptr && chosen->get_owner() >= 0 && chosen->get_owner() < m_mission->get_player_count())
        remove_thing(m_mission->get_player_direct(chosen->get_owner())->get_units(), chosen);
    remove_thing(*theGlobals.theUnitList, chosen);
}

int editor::get_map_width() const { return m_mission != nullptr ? m_mission->get_map().get_width() : 0; }

int editor::get_map_height() const { return m_mission != nullptr ? m_mission->get_map().get_height() : 0; }

// The selections refer to the world's things, so they go first.
void editor::clear_world() {
    m_selectedUnits.clear();
    m_selectedDoodads.clear();
    if (theGlobals.theUnitList != nullptr)
        theGlobals.theUnitList->clear();
    if (theGlobals.theDoodadList != nullptr)
        theGlobals.theDoodadList->clear();
}

// The engine must not keep pointing at a mission that is gone.
void editor::discard_mission() {
    if (m_mission == nullptr)
        return;
    // Compared first, so that a different mission set in the globals stays there.
    if (theGlobals.theMission == m_mission)
        theGlobals.theMission = nullptr;
    delete m_mission;
    m_mission = nullptr;
}

bool editor::ask(const std::string& question, bool yesNo) const {
    return !m_prompts.ask || m_prompts.ask(question, yesNo);
}

void editor::tell(const std::string& notice) const {
    if (m_prompts.tell)
        m_prompts.tell(notice);
    else
        platform::show_message_box("Morvik", notice.c_str(), platform::message_icon::information);
}

// The minimap's rectangle keeps the map's proportions inside the 128 x 128 square.
void editor::reset_minimap() {
    const int width = get_map_width();
    const int height = get_map_height();
    // With -1 in every cell, the next update finds them all changed and paints them.
    m_minimapCache.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), -1);
    m_tileImage.create(width, height);
    const int side = EDITOR_MINIMAP_SIDE;
    if (width == height) {
        m_minimapRect = {0, 0, side, side};
    } else if (width > height) {
        // Half the height of the strip, laid evenly about the middle: 256 x 128 gives 128 / 2 / 2
        // = 32, so the rectangle runs from y 32 to 96. The branch below does the same for tall
        // maps, across x.
        const int span = side / (width / height) / 2;
        m_minimapRect = {0, side / 2 - span, side, side / 2 + span};
    } else {
        const int span = side / (height / width) / 2;
        m_minimapRect = {side / 2 - span, 0, side / 2 + span, side};
    }
    m_minimap.create(m_minimapRect.right - m_minimapRect.left, m_minimapRect.bottom - m_minimapRect.top);
}

void editor::update_minimap() { refresh_minimap(false); }

void editor::build_minimap() { refresh_minimap(true); }

void editor::refresh_minimap(bool all) {
    if (m_mission == nullptr || !m_tileImage.has_surface())
        return;
    map& ground = m_mission->get_map();
    tileset& tiles = ground.get_tileset();
    bitmap tile;
    for (int row = 0; row < ground.get_height(); ++row)
        for (int column = 0; column < ground.get_width(); ++column) {
            const int index = ground.get_tile(column, row);
            // Row by row at the map's width, as reset_minimap sized the cache; a map of another
            // size needs that call before any refresh.
            int& cached = m_minimapCache[static_cast<std::size_t>(row) * ground.get_width() + column];
            if (!all && cached == index)
                continue;
            // The cache is left alone here, so a tile without a picture is tried again at the next
            // refresh.
            if (!tiles.get_tile_bitmap(index, tile))
                continue;
            // The tile's middle pixel stands for the whole cell.
            m_tileImage.set_pixel(column, row, tile.get_pixel(tile.get_width() / 2, tile.get_height() / 2));
            cached = index;
        }
    // m_tileImage keeps the pixels of the cells skipped above, so the whole minimap can be made
    // from it even when few cells changed.
    stretch(m_tileImage, m_minimap);
}
