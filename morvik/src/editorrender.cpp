// Drawing the editor's view: the map with its units and doodads, the cursors, the tool bar
// with the palette of the chosen layer and tool, and the minimap.

#include "editor.h"

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "graphics/ddrawwrapper.h"
#include "platform/text.h"
#include "world/doodad.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <algorithm>
#include <string>

namespace {

constexpr rgb GREY = make_rgb(128, 128, 128);
constexpr rgb WHITE = make_rgb(255, 255, 255);
constexpr rgb GREEN = make_rgb(0, 255, 0);
constexpr int PALETTE_COLUMNS = 4;
constexpr int PANEL_PICTURE_Y = 130;
constexpr int PANEL_CAPTION_Y = 230;

// The player with that array index; null, without a log line, for an index no player has.
const player* player_at(mission& open, int index) {
    return index >= 0 && index < open.get_player_count() ? open.get_player_direct(index) : nullptr;
}

} // namespace

// Paints from back to front. The map is drawn across the full view width and the tool bar goes
// over its right side, covering whatever map, unit or cursor reached under it.
void editor::render() {
    if (!m_view.has_surface())
        return;
    // Without a mission or a usable tile width there is nothing to scale by. The grey frame is
    // still flipped, so a closed mission's picture does not stay on the screen.
    if (m_mission == nullptr || m_mission->get_map().get_tileset().get_tile_width() < 1) {
        m_view.clear(GREY);
        ddraw.flip(m_window);
        return;
    }
    // Units are marked on a copy; the minimap itself shows only the ground.
    bitmap marked;
    marked.copy_from(m_minimap);
    m_mission->get_map().draw(m_view, m_scrollX, m_scrollY, view_width(), view_height(), m_sight);
    draw_units(marked);
    draw_selections();
    draw_doodads();
    draw_cursors();
    m_toolbar.blit(m_view, view_width() - EDITOR_TOOLBAR_WIDTH, 0);
    draw_tool_buttons();
    if (m_tool == EDITORTOOL_BRUSH)
        draw_brush_panel();
    else if (m_tool == EDITORTOOL_ISO && m_layer == EDITORLAYER_TERRAIN)
        draw_iso_panel();
    // Has to follow draw_units, which puts the unit marks on this copy.
    draw_minimap(marked);
    ddraw.flip(m_window);
}

// Each unit leaves a 2 x 2 mark of its owner's colour on the minimap, kept on the picture.
void editor::draw_units(bitmap& minimap) {
    const map& ground = m_mission->get_map();
    const float pixelWidth = static_cast<float>(ground.get_pixel_width());
    const float pixelHeight = static_cast<float>(ground.get_pixel_height());
    for (unit* each : snapshot(*theGlobals.theUnitList)) {
        each->draw(m_view, m_scrollX, m_scrollY);
        const player* owner = player_at(*m_mission, each->get_owner());
        // The unit itself is already drawn: an owner outside the player list costs it only its
        // mark. The size tests keep the divisions below from dividing by zero.
        if (owner == nullptr || pixelWidth <= 0.0f || pixelHeight <= 0.0f)
            continue;
        // Scales map pixels to minimap pixels: x 1600 on a map 3200 wide with a minimap 128 wide
        // gives 1600 * 128 / 3200 = 64, and the mark covers columns 63 and 64.
        const int mx = static_cast<int>(each->get_x() * static_cast<float>(minimap.get_width()) / pixelWidth);
        const int my = static_cast<int>(each->get_y() * static_cast<float>(minimap.get_height()) / pixelHeight);
        for (int dy = -1; dy <= 0; ++dy)
            for (int dx = -1; dx <= 0; ++dx)
                if (mx + dx >= 0 && my + dy >= 0 && mx + dx < minimap.get_width() && my + dy < minimap.get_height())
                    minimap.set_pixel(mx + dx, my + dy, owner->get_color());
    }
}

void editor::draw_selections() {
    for (unit* each : snapshot(m_selectedUnits)) {
        // The selection box is relative to the unit's position: with the unit at x 500, a scroll
        // of 300 and a left of -16, the outline starts at 184.
        const platform::rect& box = each->get_selection_rect();
        const int x = static_cast<int>(each->get_x()) - m_scrollX;
        const int y = static_cast<int>(each->get_y()) - m_scrollY;
        draw_outline({x + box.left, y + box.top, x + box.right, y + box.bottom}, GREEN);
    }
}

void editor::draw_doodads() {
    const tileset& tiles = m_mission->get_map().get_tileset();
    for (doodad* each : snapshot(*theGlobals.theDoodadList))
        each->draw(m_view, m_scrollX, m_scrollY, 0, m_sight, tiles);
    // A second pass, so that no doodad drawn later covers an outline.
    for (doodad* each : snapshot(m_selectedDoodads)) {
        const int x = each->get_x() - m_scrollX;
        const int y = each->get_y() - m_scrollY;
        // Position is in map pixels but size is in cells of 32: a doodad of 2 by 1 gets an outline
        // of 64 by 32.
        draw_outline({x, y, x + each->get_width() * 32, y + each->get_height() * 32}, GREEN);
    }
}

// Outlines stay inside the map area; one wholly outside it is not drawn.
void editor::draw_outline(const platform::rect& box, rgb colour) {
    // These are the last column and row of the map area, not one past them, so a box that starts
    // exactly there is still drawn.
    const int right = view_width() - EDITOR_TOOLBAR_WIDTH - 1;
    const int bottom = view_height() - 1;
    if (box.left > right || box.top > bottom || box.right < 0 || box.bottom < 0)
        return;
    const int left = std::max(box.left, 0);
    const int top = std::max(box.top, 0);
    // The corners are cut to the area first and the size taken from the cut corners: left -20 and
    // right 44 become left 0 and width 44. A cut outline therefore runs along the border instead
    // of staying open.
    m_view.draw_rect(left, top, std::min(box.right, right) - left, std::min(box.bottom, bottom) - top, colour);
}

void editor::draw_cursors() {
    if (m_tool != EDITORTOOL_BRUSH && m_tool != EDITORTOOL_ISO)
        return;
    // The clicked cell is marked on these two layers only. A negative coordinate means no cell,
    // the state in which start_editing leaves both points.
    const bool cellLayer = m_layer == EDITORLAYER_TERRAIN || m_layer == EDITORLAYER_DOODADS;
    if (cellLayer && m_clickedX >= 0 && m_clickedY >= 0)
        m_selectionCursor.blit(m_view, m_clickedX * m_selectionCursor.get_width() - m_scrollX,
                               m_clickedY * m_selectionCursor.get_height() - m_scrollY);
    if (m_hoverX < 0 || m_hoverY < 0)
        return;
    // The hover point is in map pixels on the units layer and in cells on the others. With a
    // cursor 32 wide and a scroll of 40, cell 3 lands at 3 * 32 - 40 = 56, while a units hover of
    // 100 lands at 60.
    if (m_layer == EDITORLAYER_UNITS)
        m_brushCursor.blit(m_view, m_hoverX - m_scrollX, m_hoverY - m_scrollY);
    else
        m_brushCursor.blit(m_view, m_hoverX * m_brushCursor.get_width() - m_scrollX,
                           m_hoverY * m_brushCursor.get_height() - m_scrollY);
}

// Three buttons centred on the tool bar, the chosen tool's pressed; the ISO button only on
// the terrain layer.
void editor::draw_tool_buttons() {
    const int centre = view_width() - EDITOR_TOOLBAR_WIDTH / 2;
    // The brush button's width stands for all three, so the layouts below expect buttons of equal
    // width.
    const int b = m_buttons[EDITORTOOL_BRUSH].up.get_width();
    std::array<int, 3> lefts{};
    int y = 32;
    // The brush tool sets the buttons one width apart, the other tools a fixed 32 apart. With b 40
    // and centre 900 the lefts are 840, 880, 920 here and 848, 880, 912 below.
    if (m_tool == EDITORTOOL_BRUSH) {
        lefts = {centre - b / 2 - b, centre - b / 2, centre + b / 2};
        y = m_buttons[EDITORTOOL_BRUSH].up.get_height();
    } else {
        lefts = {centre - b / 2 - 32, centre - b / 2, centre - b / 2 + 32};
    }
    // Tool values index both m_buttons and the three lefts, so brush to select must stay within 0
    // to 2.
    for (int tool = EDITORTOOL_BRUSH; tool <= EDITORTOOL_SELECT; ++tool) {
        // The skipped button leaves its place empty; the others do not move up.
        if (tool == EDITORTOOL_ISO && m_layer != EDITORLAYER_TERRAIN)
            continue;
        toolbutton& button = m_buttons[static_cast<std::size_t>(tool)];
        (tool == m_tool ? button.down : button.up).blit(m_view, lefts[static_cast<std::size_t>(tool)], y);
    }
}

void editor::draw_brush_panel() {
    const int w = view_width();
    const int left = w - EDITOR_TOOLBAR_WIDTH;
    tileset& tiles = m_mission->get_map().get_tileset();
    const int tw = tiles.get_tile_width();
    const int th = tiles.get_tile_height();
    // Turns a palette index into the top left corner of its cell, filling rows of four: index 5 is
    // column 1 of row 1.
    auto cell = [&](int i, int& x, int& y) {
        x = left + i % PALETTE_COLUMNS * EDITOR_ICON_SIDE;
        y = EDITOR_PALETTE_TOP + i / PALETTE_COLUMNS * EDITOR_ICON_SIDE;
    };
    draw_label("Brush", w - 82, 100, WHITE);
    switch (m_layer) {
    case EDITORLAYER_TERRAIN: {
        // Centres the picture by tile width: for 32-pixel tiles this is w - 80, where the doodad
        // pictures go too.
        tiles.draw(m_view, m_brushTile, w - (tw / 2 + 64), PANEL_PICTURE_Y, 1, FOOD_LEVEL_NONE);
        draw_label("Terrain", w - 86, PANEL_CAPTION_Y, WHITE);
        const palettepage page = terrain_page();
        // The page's first is counted in rows, not tiles: first 3 with 4 per row starts at tile
        // 12, and 10 rows end before tile 52 or at the tile count if that is less.
        const int shownFrom = page.first * page.perRow;
        const int shownTo = std::min(tiles.get_tile_count(), shownFrom + page.rows * page.perRow);
        for (int i = shownFrom; i < shownTo; ++i)
            tiles.draw(m_view, i, left + (i - shownFrom) % page.perRow * tw,
                       EDITOR_PALETTE_TOP + (i - shownFrom) / page.perRow * th, 1, FOOD_LEVEL_NONE);
        if (page.paged) {
            const int top = EDITOR_PALETTE_TOP + page.rows * th;
            const int half = EDITOR_TOOLBAR_WIDTH / 2;
            // One pixel short of half the bar, so the two pager boxes do not overlap.
            m_view.draw_rect(left, top, half - 1, EDITOR_PAGER_HEIGHT - 1, WHITE);
            m_view.draw_rect(left + half, top, half - 1, EDITOR_PAGER_HEIGHT - 1, WHITE);
            draw_label("Up", left + half / 2 - 8, top, WHITE);
            draw_label("Down", left + half + half / 2 - 16, top, WHITE);
        }
        break;
    }
    case EDITORLAYER_UNITS:
    case EDITORLAYER_BUILDINGS: {
        const bool units = m_layer == EDITORLAYER_UNITS;
        // A choice of -1, set when no building template exists, becomes a huge unsigned number
        // here, fails the size test and draws no picture.
        const std::size_t chosen = static_cast<std::size_t>(units ? m_unitChoice : m_buildingChoice);
        if (chosen < m_unitIcons.size())
            m_unitIcons[chosen].blit(m_view, w - (tw / 2 + 64), PANEL_PICTURE_Y);
        const player* current = player_at(*m_mission, m_currentPlayer);
        // Without a current player there are no templates to list, so caption and palette are both
        // left out.
        if (current == nullptr)
            break;
        draw_label(("Player " + std::to_string(m_currentPlayer + 1)).c_str(), w - 86, PANEL_CAPTION_Y,
                   current->get_color());
        int shown = 0;
        for (int t = 0; t < current->get_unit_template_count(); ++t) {
            const unit& kind = *current->get_unit_template(t);
            if (!on_layer(kind, m_layer) || static_cast<std::size_t>(t) >= m_unitIcons.size())
                continue;
            int x = 0;
            int y = 0;
            // shown counts only the icons placed, so filtered templates leave no gaps: if template
            // 1 of 0 to 2 is off this layer, template 2 goes into cell 1. Icons are still looked
            // up by template index.
            cell(shown++, x, y);
            m_unitIcons[static_cast<std::size_t>(t)].blit(m_view, x, y);
        }
        break;
    }
    case EDITORLAYER_DOODADS: {
        // Choice 0 is food and doodad templates follow from 1, so choice 3 shows icon 2. The
        // palette below has the same shift, with icon k in cell k + 1.
        if (m_doodadChoice == 0) {
            draw_label("Food", w - 86, PANEL_CAPTION_Y, WHITE);
            m_foodIcon.blit(m_view, w - 80, PANEL_PICTURE_Y);
        } else if (static_cast<std::size_t>(m_doodadChoice - 1) < m_doodadIcons.size()) {
            m_doodadIcons[static_cast<std::size_t>(m_doodadChoice - 1)].blit(m_view, w - 80, PANEL_PICTURE_Y);
        }
        int x = 0;
        int y = 0;
        cell(0, x, y);
        m_foodIcon.blit(m_view, x, y);
        for (std::size_t k = 0; k < m_doodadIcons.size(); ++k) {
            cell(static_cast<int>(k) + 1, x, y);
            m_doodadIcons[k].blit(m_view, x, y);
        }
        break;
    }
    default: break;
    }
}

void editor::draw_iso_panel() {
    const int w = view_width();
    tileset& tiles = m_mission->get_map().get_tileset();
    const int tw = tiles.get_tile_width();
    draw_label("Brush", w - 82, 100, WHITE);
    // A negative tile marks a prefab with none, the value start_editing fills in before
    // construct_iso runs. It gets no picture here and a blank cell below.
    const int chosen = m_isoPrefabTiles[static_cast<std::size_t>(m_isoPrefab)];
    if (chosen >= 0)
        tiles.draw(m_view, chosen, w - 2 * tw - tw / 2, PANEL_PICTURE_Y, 1, FOOD_LEVEL_NONE);
    draw_label("ISO Prefab", w - 100, PANEL_CAPTION_Y, WHITE);
    for (int p = 0; p < ISO_PREFAB_COUNT; ++p) {
        const int tile = m_isoPrefabTiles[static_cast<std::size_t>(p)];
        // Three to a row here, not the brush palette's four: prefab 4 is in column 1 of row 1.
        if (tile >= 0)
            tiles.draw(m_view, tile, w - EDITOR_TOOLBAR_WIDTH + p % 3 * EDITOR_ICON_SIDE,
                       EDITOR_PALETTE_TOP + p / 3 * EDITOR_ICON_SIDE, 1, FOOD_LEVEL_NONE);
    }
}

// The minimap in the tool bar's bottom square, with the view's outline on it; both follow
// the minimap's own rectangle, so maps that are not square show the right part.
void editor::draw_minimap(bitmap& minimap) {
    const int squareX = view_width() - EDITOR_MINIMAP_SIDE;
    const int squareY = view_height() - EDITOR_MINIMAP_SIDE;
    // m_minimapRect is relative to the square, so a picture that does not fill the square keeps
    // its margins.
    const int left = squareX + m_minimapRect.left;
    const int top = squareY + m_minimapRect.top;
    minimap.blit(m_view, left, top);
    const map& ground = m_mission->get_map();
    const long long mw = ground.get_pixel_width();
    const long long mh = ground.get_pixel_height();
    // An empty map has no scale, so the picture goes without the view's outline.
    if (mw < 1 || mh < 1)
        return;
    const long long imageWidth = minimap.get_width();
    const long long imageHeight = minimap.get_height();
    // Scales the scroll position like the unit marks, in whole numbers: scroll 640 on a map 3200
    // wide with a picture 128 wide gives 25. The long long operands leave room for the product.
    const int x = left + static_cast<int>(m_scrollX * imageWidth / mw);
    const int y = top + static_cast<int>(m_scrollY * imageHeight / mh);
    // The width leaves out the tool bar, which hides that part of the map. The cap keeps the
    // outline on the picture when the view reaches past the map's end, and the final 1 turns the
    // end into the last pixel.
    const int right = std::min(x + static_cast<int>((view_width() - EDITOR_TOOLBAR_WIDTH) * imageWidth / mw),
                               squareX + m_minimapRect.right) - 1;
    const int bottom =
        std::min(y + static_cast<int>(view_height() * imageHeight / mh), squareY + m_minimapRect.bottom) - 1;
    m_view.draw_rect(x, y, right - x, bottom - y, GREEN);
}

// Writes straight to the view's surface without testing for it, so it relies on render having
// returned early when there is none.
void editor::draw_label(const char* text, int x, int y, rgb colour) {
    platform::text_style style;
    style.colour = colour.to_colorref();
    platform::draw_text(*m_view.get_surface(), x, y, text, style);
}
