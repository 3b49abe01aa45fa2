// The editor's mouse and keys: painting, placing and picking on the map, the tool bar's
// buttons and palettes, scrolling by the minimap and the arrow keys.

#include "editor.h"

#include "worldthings.h"

#include "foundation/globals.h"
#include "platform/windowmessages.h"
#include "world/doodad.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <algorithm>

namespace {

// With BUTTON_NONE the map handlers do no more than move the hover mark, and the tool bar reacts
// to BUTTON_LEFT alone.
constexpr int BUTTON_LEFT = 0;
constexpr int BUTTON_RIGHT = 1;
constexpr int BUTTON_NONE = 2;
constexpr int FOOD_PAINTED = 26;
constexpr int TOOL_BUTTON_BOTTOM = 64;
constexpr int PALETTE_COLUMNS = 4;

// Both far edges count, so boxes laid side by side share the points on their common edge. Code
// that tests several boxes must settle which of them wins there.
bool inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

// ISO stamps sit on every fourth column, shifted by two on odd rows.
int snap_iso_column(int column, int row) { return row % 2 != 0 ? column / 4 * 4 + 2 : (column + 2) / 4 * 4; }

// Whether point lies in the thing's box, bounds included.
bool unit_contains(const unit& each, int x, int y) {
    // The box is relative to the unit's position: a unit at x 100.7 with a left of -16 starts at
    // 84, since the fraction is dropped first.
    const platform::rect& box = each.get_selection_rect();
    const int ux = static_cast<int>(each.get_x());
    const int uy = static_cast<int>(each.get_y());
    return inside(x, y, ux + box.left, uy + box.top, ux + box.right, uy + box.bottom);
}

// The position is the top left corner and the size is in cells of 32 pixels: a doodad two cells
// wide at x 64 reaches from 64 to 128.
bool doodad_contains(const doodad& each, int x, int y) {
    return inside(x, y, each.get_x(), each.get_y(), each.get_x() + each.get_width() * 32,
                  each.get_y() + each.get_height() * 32);
}

// Things are compared by address, so two units with equal values are still told apart.
template <class T>
bool is_in(thingptrlist<T>& list, const T* thing) {
    const std::vector<T*> things = snapshot(list);
    return std::find(things.begin(), things.end(), thing) != things.end();
}

// A press toggles each thing under the point in or out of the selection; a drag only adds.
template <class T, class Contains>
void pick(thingptrlist<T>& world, thingptrlist<T>& selection, int x, int y, bool moving, Contains contains) {
    // All things under the point are handled, not just the top one: a press on two overlapping
    // units, one of them selected, swaps which one is. Removing during a drag would make the
    // selection flicker with each mouse move.
    for (T* each : snapshot(world)) {
        if (!contains(*each, x, y))
            continue;
        if (!is_in(selection, each))
            prepend(selection, each);
        else if (!moving)
            remove_thing(selection, each);
    }
}

} // namespace

// Both mouse() and key() stop here first, because the code behind them uses m_mission unchecked
// and divides by the tile sizes.
bool editor::editing() const {
    return m_mission != nullptr && m_mission->get_map().get_tileset().get_tile_width() > 0 &&
           m_mission->get_map().get_tileset().get_tile_height() > 0;
}

void editor::mouse(int x, int y, int button, bool moving) {
    if (!editing())
        return;
    if (x < view_width() - EDITOR_TOOLBAR_WIDTH)
        mouse_on_map(x, y, button, moving);
    else if (button == BUTTON_LEFT)
        mouse_on_toolbar(x, y, moving);
}

void editor::mouse_on_map(int x, int y, int button, bool moving) {
    const map& ground = m_mission->get_map();
    const int px = x + m_scrollX;
    const int py = y + m_scrollY;
    // A map smaller than the view leaves a margin beside it; presses there end here and never
    // become a column and row.
    if (px < 0 || py < 0 || px >= ground.get_pixel_width() || py >= ground.get_pixel_height())
        return;
    const tileset& tiles = ground.get_tileset();
    const int column = px / tiles.get_tile_width();
    const int row = py / tiles.get_tile_height();
    // Units and buildings share one list and one selection, so Select on either layer picks both
    // kinds.
    const bool units = m_layer == EDITORLAYER_UNITS || m_layer == EDITORLAYER_BUILDINGS;

    if (m_tool == EDITORTOOL_SELECT) {
        if (m_layer == EDITORLAYER_TERRAIN)
            return;
        if (button == BUTTON_NONE) {
            // Here and on the units layer the hover mark is in map pixels, but mouse_on_cell_layer
            // stores it in cells. Code that reads it has to go by the tool and the layer.
            m_hoverX = px;
            m_hoverY = py;
        } else if (button == BUTTON_RIGHT) {
            (units ? m_selectedUnits.clear() : m_selectedDoodads.clear());
        } else if (units) {
            pick_units(px, py, moving);
        } else {
            pick_doodads(px, py, moving);
        }
        return;
    }
    if (m_layer == EDITORLAYER_UNITS) {
        // Units go where the mouse is pressed, which is where the hover mark is.
        if (button != BUTTON_RIGHT) {
            m_hoverX = px;
            m_hoverY = py;
        }
        if (button == BUTTON_LEFT && starts_placement(column, row, moving))
            place_unit(m_unitChoice, px, py);
        return;
    }
    mouse_on_cell_layer(column, row, button, moving);
}

// The layers that work by cell: terrain (Brush and ISO), buildings and doodads.
void editor::mouse_on_cell_layer(int column, int row, int button, bool moving) {
    map& ground = m_mission->get_map();
    if (m_tool == EDITORTOOL_ISO) {
        if (m_layer != EDITORLAYER_TERRAIN || button == BUTTON_RIGHT)
            return;
        // On an even row columns 2 to 5 snap to 4; on an odd row columns 4 to 7 snap to 6.
        // Hovering uses the same value, so the mark shows where the stamp will land.
        const int snapped = snap_iso_column(column, row);
        if (button == BUTTON_NONE) {
            m_hoverX = snapped;
            m_hoverY = row;
            return;
        }
        m_clickedX = snapped;
        m_clickedY = row;
        stamp_iso(snapped, row, iso_neighbours(snapped, row, m_isoPrefab));
        return;
    }
    if (button == BUTTON_NONE) {
        m_hoverX = column;
        m_hoverY = row;
        return;
    }
    switch (m_layer) {
    case EDITORLAYER_TERRAIN:
        // Painting needs no starts_placement: writing the same tile to a cell twice does no harm,
        // while placing twice would add a second thing.
        if (button == BUTTON_LEFT) {
            m_clickedX = column;
            m_clickedY = row;
            modify_tile_index(ground, column, row, m_brushTile);
        }
        break;
    case EDITORLAYER_BUILDINGS:
        // A building goes to its cell's corner wherever in the cell the press was: column 3, row 2
        // gives 96, 64.
        if (button == BUTTON_LEFT && starts_placement(column, row, moving))
            place_unit(m_buildingChoice, column * 32, row * 32);
        break;
    case EDITORLAYER_DOODADS:
        // Choice 0 is food, so doodad templates are numbered from 1 here and place_doodad
        // subtracts the one again. The flip is -f - 1: 26 becomes -27 and -27 becomes 26, and even
        // an amount of 0 has a partner, -1.
        if (m_doodadChoice == 0) {
            // The right button keeps the amount and flips it between food and no food; a drag
            // must not flip it back and forth.
            if (button == BUTTON_LEFT)
                modify_tile_food(ground, column, row, FOOD_PAINTED);
            else if (!moving)
                modify_tile_food(ground, column, row, -ground.get_tile_foodstuff(column, row) - 1);
        } else if (button == BUTTON_LEFT && starts_placement(column, row, moving)) {
            place_doodad(column * 32, row * 32);
        }
        break;
    default: break;
    }
}

// Keeps a drag from piling up copies in one cell, while a fresh press always places. It also
// records the cell, so callers test it last, once the button is known to be right. After a press
// in cell 5,5, moves inside that cell give false; moving to 6,5 gives true, and so does coming
// back.
bool editor::starts_placement(int column, int row, bool moving) {
    if (moving && column == m_placedX && row == m_placedY)
        return false;
    m_placedX = column;
    m_placedY = row;
    return true;
}

void editor::place_unit(int templateIndex, int x, int y) {
    if (m_currentPlayer < 0 || m_currentPlayer >= m_mission->get_player_count())
        return;
    const unit* kind = m_mission->get_player_direct(m_currentPlayer)->get_unit_template(templateIndex);
    // The choice is an index that stays when the Z or A key changes the player, so for the new
    // player it may have no template or one of the other layer.
    if (kind == nullptr || !on_layer(*kind, m_layer))
        return;
    unit placed;
    placed = *kind;
    // Owner and position have to follow the assignment, which would overwrite them, and the clamp
    // has to follow the position it corrects.
    placed.set_owner(m_currentPlayer);
    placed.place_at(static_cast<float>(x), static_cast<float>(y));
    // Opening a mission moves a unit whose picture reaches off the map back onto it; placing
    // it there at once shows where it will stand and keeps a save then open then save alike.
    placed.clamp_to_map();
    nodeptr<unit> front;
    theGlobals.theUnitList->get_first(front);
    theGlobals.theUnitList->add_copy(front, placed);
}

// What can move is a unit and what cannot is a building. Any layer but the units layer counts as
// buildings, so callers use this on those two layers only.
bool editor::on_layer(const unit& kind, int layer) {
    return (kind.get_move_speed() > 0) == (layer == EDITORLAYER_UNITS);
}

void editor::place_doodad(int x, int y) {
    const doodad* kind = m_mission->get_map().get_doodad_template(m_doodadChoice - 1);
    if (kind == nullptr)
        return;
    doodad placed = *kind;
    placed.set_position(x, y);
    nodeptr<doodad> front;
    theGlobals.theDoodadList->get_first(front);
    theGlobals.theDoodadList->add_copy(front, placed);
}

void editor::pick_units(int x, int y, bool moving) {
    pick(*theGlobals.theUnitList, m_selectedUnits, x, y, moving, unit_contains);
}

void editor::pick_doodads(int x, int y, bool moving) {
    pick(*theGlobals.theDoodadList, m_selectedDoodads, x, y, moving, doodad_contains);
}

// Works out which rows of tiles the palette shows. Drawing room is first measured without the
// pager strip; only if the tiles do not fit is the strip's height taken off and the rows counted
// again.
editor::palettepage editor::terrain_page() const {
    const tileset& tiles = m_mission->get_map().get_tileset();
    palettepage page{};
    // A tile wider than the tool bar would give 0 per row, and the next line divides by it.
    page.perRow = std::max(EDITOR_TOOLBAR_WIDTH / tiles.get_tile_width(), 1);
    // Rounds up, so a last row that is partly filled counts: 10 tiles at 4 per row make 3 rows.
    const int total = (tiles.get_tile_count() + page.perRow - 1) / page.perRow;
    const int room = view_height() - EDITOR_MINIMAP_SIDE - EDITOR_PALETTE_TOP;
    page.rows = room / tiles.get_tile_height();
    page.paged = total > page.rows;
    if (page.paged)
        page.rows = std::max((room - EDITOR_PAGER_HEIGHT) / tiles.get_tile_height(), 1);
    // The last page is kept full: with 20 rows and 8 shown, the first row is at most 12.
    page.first = std::clamp(m_paletteRow, 0, std::max(total - page.rows, 0));
    return page;
}

// The new row is stored unclamped, then replaced by what terrain_page makes of it, so no overshoot
// is left to page back through. With 20 rows and 8 shown, paging down goes 0, 8, 12, and paging up
// from there goes 4, 0.
void editor::page_palette(bool down) {
    const palettepage page = terrain_page();
    m_paletteRow = page.first + (down ? page.rows : -page.rows);
    m_paletteRow = terrain_page().first;
}

void editor::mouse_on_toolbar(int x, int y, bool moving) {
    const int w = view_width();
    const int h = view_height();
    const int centre = w - EDITOR_TOOLBAR_WIDTH / 2;
    if (y < EDITOR_PALETTE_TOP) {
        const int b = m_buttons[EDITORTOOL_BRUSH].up.get_width();
        const int s = m_buttons[EDITORTOOL_SELECT].up.get_width();
        const int i = m_buttons[EDITORTOOL_ISO].up.get_width();
        // Each button's width also serves as its top edge. With a centre of 900 and widths of 32,
        // Brush spans x 852 to 884, ISO 884 to 916 and Select 916 to 948, from y 32 to 64. On the
        // shared edges Brush wins over ISO by returning, and ISO wins over Select by being tested
        // later.
        if (inside(x, y, centre - b / 2 - b, b, centre - b / 2, TOOL_BUTTON_BOTTOM)) {
            m_tool = EDITORTOOL_BRUSH;
            return;
        }
        if (inside(x, y, centre + s / 2, s, centre + s / 2 + s, TOOL_BUTTON_BOTTOM))
            m_tool = EDITORTOOL_SELECT;
        if (m_layer == EDITORLAYER_TERRAIN && inside(x, y, centre - i / 2, i, centre + i / 2, TOOL_BUTTON_BOTTOM))
            m_tool = EDITORTOOL_ISO;
        return;
    }
    // Drags are let through too, so the view follows the mouse over the minimap.
    if (y >= h - EDITOR_MINIMAP_SIDE) {
        scroll_to_minimap_point(x, y);
        return;
    }
    if (m_tool == EDITORTOOL_ISO && m_layer == EDITORLAYER_TERRAIN) {
        const int left = w - EDITOR_TOOLBAR_WIDTH;
        // Prefabs lie three to a row: number 4 is in column 1, row 1. One with a negative tile
        // cannot be chosen, and on a shared edge the earlier prefab wins, because the loop
        // returns.
        for (int p = 0; p < ISO_PREFAB_COUNT; ++p) {
            const int cx = left + p % 3 * EDITOR_ICON_SIDE;
            const int cy = EDITOR_PALETTE_TOP + p / 3 * EDITOR_ICON_SIDE;
            if (m_isoPrefabTiles[static_cast<std::size_t>(p)] >= 0 &&
                inside(x, y, cx, cy, cx + EDITOR_ICON_SIDE, cy + EDITOR_ICON_SIDE)) {
                m_isoPrefab = p;
                return;
            }
        }
    } else if (m_tool == EDITORTOOL_BRUSH) {
        const palettepage page = terrain_page();
        const int pager = EDITOR_PALETTE_TOP + page.rows * m_mission->get_map().get_tileset().get_tile_height();
        // The strip is tested before the tiles, so it owns the edge it shares with the last row.
        // Presses between the strip and the minimap do nothing.
        if (m_layer == EDITORLAYER_TERRAIN && page.paged && y >= pager) {
            // A press turns one page; a drag across the strip turns none.
            if (!moving && y < pager + EDITOR_PAGER_HEIGHT)
                page_palette(x >= w - EDITOR_TOOLBAR_WIDTH / 2);
            return;
        }
        choose_from_palette(x, y);
    }
}

// Every cell is tested, both bounds included, so on a shared edge the later cell wins.
void editor::choose_from_palette(int x, int y) {
    const int left = view_width() - EDITOR_TOOLBAR_WIDTH;
    const tileset& tiles = m_mission->get_map().get_tileset();
    auto hit = [&](int cell, int perRow, int cellWidth, int cellHeight) {
        const int cx = left + cell % perRow * cellWidth;
        const int cy = EDITOR_PALETTE_TOP + cell / perRow * cellHeight;
        return inside(x, y, cx, cy, cx + cellWidth, cy + cellHeight);
    };
    switch (m_layer) {
    case EDITORLAYER_TERRAIN: {
        const palettepage page = terrain_page();
        // Cells are counted from the first tile shown, so this offset is subtracted for the hit
        // test while the full index is stored.
        const int shownFrom = page.first * page.perRow;
        const int shownTo = std::min(tiles.get_tile_count(), shownFrom + page.rows * page.perRow);
        for (int i = shownFrom; i < shownTo; ++i)
            if (hit(i - shownFrom, page.perRow, tiles.get_tile_width(), tiles.get_tile_height()))
                m_brushTile = i;
        break;
    }
    case EDITORLAYER_UNITS:
    case EDITORLAYER_BUILDINGS: {
        // The palette shows the layer's templates.
        const bool units = m_layer == EDITORLAYER_UNITS;
        if (m_currentPlayer < 0 || m_currentPlayer >= m_mission->get_player_count())
            break;
        const player& current = *m_mission->get_player_direct(m_currentPlayer);
        // Counts only the templates the palette shows, and must advance whether or not the cell is
        // hit. If template 0 is a building and 1 and 2 are units, cells 0 and 1 of the units layer
        // stand for templates 1 and 2.
        int shown = 0;
        for (int t = 0; t < current.get_unit_template_count(); ++t) {
            if (!on_layer(*current.get_unit_template(t), m_layer) || static_cast<std::size_t>(t) >= m_unitIcons.size())
                continue;
            if (hit(shown++, PALETTE_COLUMNS, EDITOR_ICON_SIDE, EDITOR_ICON_SIDE))
                (units ? m_unitChoice : m_buildingChoice) = t;
        }
        break;
    }
    case EDITORLAYER_DOODADS:
        // The bound is inclusive because cell 0 is food: 5 templates make 6 cells.
        for (int cell = 0; cell <= m_mission->get_map().get_doodad_template_count(); ++cell)
            if (hit(cell, PALETTE_COLUMNS, EDITOR_ICON_SIDE, EDITOR_ICON_SIDE))
                m_doodadChoice = cell;
        break;
    default: break;
    }
}

// The clicked point becomes the middle of the view's outline on the minimap, measured on the
// minimap's own rectangle as the outline is drawn.
void editor::scroll_to_minimap_point(int x, int y) {
    const map& ground = m_mission->get_map();
    const long long mw = ground.get_pixel_width();
    const long long mh = ground.get_pixel_height();
    const long long iw = m_minimap.get_width();
    const long long ih = m_minimap.get_height();
    if (mw < 1 || mh < 1 || iw < 1 || ih < 1)
        return;
    const int left = view_width() - EDITOR_MINIMAP_SIDE + m_minimapRect.left;
    const int top = view_height() - EDITOR_MINIMAP_SIDE + m_minimapRect.top;
    // The outline's size is the view's, scaled to the minimap. For a map 4096 wide, a minimap of
    // 128 and a map view of 1024 it is 32; a click at 64 gives 64 - 16 = 48, which scrolls to 1536
    // and puts map pixel 2048 in the middle.
    const long long rw = (view_width() - EDITOR_TOOLBAR_WIDTH) * iw / mw;
    const long long rh = view_height() * ih / mh;
    const double ox = static_cast<double>(x - left - rw / 2);
    const double oy = static_cast<double>(y - top - rh / 2);
    scroll_to(static_cast<long long>(static_cast<double>(mw) * ox / static_cast<double>(iw)),
              static_cast<long long>(static_cast<double>(mh) * oy / static_cast<double>(ih)));
}

// Keeps the view on the map; a map smaller than the view stays at 0.
void editor::scroll_to(long long x, long long y) {
    const map& ground = m_mission->get_map();
    const long long mostX = ground.get_pixel_width() - (view_width() - EDITOR_TOOLBAR_WIDTH);
    const long long mostY = ground.get_pixel_height() - view_height();
    // The lower bound has to be applied last: a map of 640 in a view of 800 gives a limit of -160,
    // which is then raised to 0. std::clamp requires its limits in order, so it cannot stand in
    // here.
    m_scrollX = static_cast<int>(std::max(std::min(x, mostX), 0LL));
    m_scrollY = static_cast<int>(std::max(std::min(y, mostY), 0LL));
}

// Keys are tested independently, so two arrows held together scroll diagonally, the second
// starting from where the first left the view.
void editor::key(const editorkeys& keys) {
    if (!editing())
        return;
    auto held = [&](std::uintptr_t code) { return keys[code] != 0; };
    if (held(platform::KEY_UP))
        scroll_to(m_scrollX, m_scrollY - m_scrollStep);
    if (held(platform::KEY_RIGHT))
        scroll_to(m_scrollX + m_scrollStep, m_scrollY);
    if (held(platform::KEY_DOWN))
        scroll_to(m_scrollX, m_scrollY + m_scrollStep);
    if (held(platform::KEY_LEFT))
        scroll_to(m_scrollX - m_scrollStep, m_scrollY);
    if (held(platform::KEY_TAB))
        set_tool((m_tool + 1) % 3);
    const int players = m_mission->get_player_count();
    // Wraps round at both ends: with 4 players, Z goes from 0 to 3 and A from 3 to 0. A current
    // player below 0 also lands on a valid one.
    if (held('Z') && players > 0)
        m_currentPlayer = m_currentPlayer <= 0 ? players - 1 : m_currentPlayer - 1;
    if (held('A') && players > 0)
        m_currentPlayer = m_currentPlayer >= players - 1 ? 0 : m_currentPlayer + 1;
    // Every placed unit and building at once, with no undo: only when the user says so.
    if (held('C') && theGlobals.theUnitList->count() > 0 &&
        ask("Are you sure you want to remove every placed unit and building?", true))
        remove_all_units();
    if (held(platform::KEY_BACKSPACE))
        delete_selection();
    // Empties both selections whatever the layer, where a right click with Select empties only the
    // current layer's.
    if (held('D')) {
        m_selectedUnits.clear();
        m_selectedDoodads.clear();
    }
}
