/*
 * Draws one frame of the interface for the current mode and turns menu choices into mode changes
 * and state requests. draw picks the pieces by m_mode: the modes with a game on screen go through
 * draw_game, where later pieces cover earlier ones, then a menu may be laid over it, and the
 * cursor comes last so that it stays on top. The selection window and the button panel each take
 * their own snapshot of the selection, and the number of units decides the layout. Positions of
 * units and marks in the world become screen positions by subtracting m_viewX and m_viewY.
 */
#include "interface/gameinterface.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "input/interfacecommands.h"
#include "interface/serverlink.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "platform/text.h"
#include "world/command.h"
#include "world/datafiles.h"
#include "world/mission.h"
#include "world/unit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr rgb yellow = make_rgb(255, 255, 0);
constexpr rgb green = make_rgb(0, 255, 0);
constexpr rgb red = make_rgb(255, 0, 0);
constexpr rgb light_blue = make_rgb(0, 128, 255);
constexpr rgb orange = make_rgb(255, 128, 0);
constexpr rgb pink = make_rgb(255, 128, 255);
constexpr rgb blue = make_rgb(0, 0, 255);
constexpr rgb white = make_rgb(255, 255, 255);

// Two rows of this many cells are the limit of the icon layout: up to 28 units get a cell each,
// from 29 on they are drawn as groups.
constexpr int icon_grid_columns = 14;

// The common base style. detail_font and label_font start from it and change the height, so a new
// weight or face rule here reaches all panel text.
platform::text_style panel_font(const char* face, rgb colour, platform::text_anchor anchor) {
    platform::text_style style;
    style.face = face;
    style.height = 15;
    style.weight = 700;
    style.colour = colour.to_colorref();
    style.anchor = anchor;
    return style;
}

// The check comes first because get_surface is dereferenced; without pixels the text is silently
// left out.
void write_text(bitmap& surface, int x, int y, const std::string& text, const platform::text_style& style) {
    if (surface.has_surface())
        platform::draw_text(*surface.get_surface(), x, y, text.c_str(), style);
}

void write_detail(bitmap& surface, int x, int y, const std::string& text, rgb colour) {
    write_text(surface, x, y, text, panel_font("Arial", colour, platform::text_anchor::top_left));
}

platform::text_style detail_font(rgb colour, platform::text_anchor anchor, int height) {
    platform::text_style style = panel_font("Arial", colour, anchor);
    style.height = height;
    return style;
}

platform::text_style label_font(const char* face, int height) {
    platform::text_style style = panel_font(face, white, platform::text_anchor::bottom_centre);
    style.height = height;
    return style;
}

// Measure with the very style that will be drawn, height included: the loops that shrink letters
// rely on this width matching the output.
int text_width(const std::string& text, const platform::text_style& style) {
    return platform::text_extent(text.c_str(), style).width;
}

// Portraits that failed to load take the width the panel was laid out for.
int portrait_width_of(const unit& shown) {
    const int width = shown.get_portrait().get_frame_width();
    return width > 0 ? width : 100;
}

// The arguments go straight to snprintf, so they must match the pattern's conversions, and a
// std::string cannot be passed. Results longer than 63 characters are cut, since the buffer also
// holds the terminating zero.
template <class... Args>
std::string format(const char* pattern, Args... args) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// The unit type's name from the units file, and " Hero" for heroes; "?" for a type the
// file does not name.
std::string unit_name(const unit& shown) {
    std::string name = "?";
    const settings* store = world_settings();
    const std::string file = data_file_name("units");
    const std::string key = std::to_string(shown.get_type());
    // The type number is the key in the "type" section. The text form is tried first; a name the
    // store only yields as an integer is turned back into text. If neither is found, "?" stays,
    // and a hero of such a type reads "? Hero".
    if (store != nullptr && !file.empty()) {
        if (std::optional<std::string> text = store->get_string(file.c_str(), "type", key.c_str()))
            name = *text;
        else if (std::optional<std::int32_t> number = store->get_int(file.c_str(), "type", key.c_str()))
            name = std::to_string(*number);
    }
    return shown.is_hero() ? name + " Hero" : name;
}

rgb level_colour(int level) { return level > 0 ? orange : white; }

// One line of text stands for two hero levels, so the colour tells them apart: orange for speed
// alone, light blue for attack speed alone, pink for both, white for neither.
rgb speed_colour(const herolevels& levels) {
    if (levels[HL_SPEED] >= 1)
        return levels[HL_ATTACK_SPEED] < 1 ? orange : pink;
    return levels[HL_ATTACK_SPEED] > 0 ? light_blue : white;
}

// The range check must run before the shift, because shifting a 32-bit value by a negative count
// or by 32 and more is undefined. With bits 5 (binary 101), indexes 0 and 2 give true and index 1
// gives false.
bool has_bit(std::uint32_t bits, int index) { return index >= 0 && index < 32 && ((bits >> index) & 1u) != 0; }

} // namespace

// Fades from green at full health to red at none. The - 1 keeps full health at 255 instead of 256:
// 100 of 100 gives 25599 / 100 = 255, pure green, while 50 of 100 gives 127, so red 128 and green
// 127. The 256LL makes the product 64 bits wide, and a maximum of 0 or less counts as no health,
// pure red.
rgb gameinterface::health_colour(int health, int max_health) {
    const long long v = max_health > 0 ? (health * 256LL - 1) / max_health : 0;
    const int red_part = 255 - static_cast<int>(std::clamp(v, 0LL, 255LL));
    return make_rgb(static_cast<std::uint8_t>(red_part), static_cast<std::uint8_t>(255 - red_part), 0);
}

// The switch looks at m_mode once, so a mode set from a menu result shows from the next frame on.
// The return value is true in every mode.
bool gameinterface::draw(bitmap& surface, int elapsed_ms) {
    switch (m_mode) {
    case IFMODE_HUD: draw_game(surface, elapsed_ms, true); break;
    case IFMODE_INGAME_MENU: {
        draw_game(surface, elapsed_ms, false);
        const menuresult result = m_ingameMenu.update(elapsed_ms, surface);
        if (result == MENU_RESULT_EXIT) {
            // The request and the mode are set together, so the next frame already shows the
            // front-end menu and no longer draws the game that is to end.
            m_requestedState = GAMESTATE_END_GAME;
            m_mode = IFMODE_MENU;
        } else if (result == MENU_RESULT_PLAY) {
            m_mode = IFMODE_HUD;
        }
        break;
    }
    case IFMODE_WON:
    case IFMODE_LOST:
        draw_game(surface, elapsed_ms, false);
        // Both modes share this case, so m_mode is read again to choose the menu. Only the exit
        // result matters here; there is no way back into a finished game.
        if ((m_mode == IFMODE_WON ? m_winMenu : m_loseMenu).update(elapsed_ms, surface) == MENU_RESULT_EXIT) {
            m_requestedState = GAMESTATE_END_GAME;
            m_mode = IFMODE_MENU;
        }
        break;
    case IFMODE_MENU:
    case IFMODE_LOADING: {
        // Unlike the menus over a game, this one leaves m_mode alone and only requests a state.
        const menuresult result = m_gameMenu.update(elapsed_ms, surface);
        if (result == MENU_RESULT_EXIT)
            m_requestedState = GAMESTATE_QUIT;
        else if (result == MENU_RESULT_PLAY)
            m_requestedState = GAMESTATE_LOAD_GAME;
        break;
    }
    }
    draw_cursor(surface, elapsed_ms);
    return true;
}

// The game's pieces; the drag box, the placement preview and the chat only while the
// player plays, not under a menu.
void gameinterface::draw_game(bitmap& surface, int elapsed_ms, bool hud) {
    if (hud) {
        draw_drag_rect(surface);
        draw_build_preview(surface, elapsed_ms);
    }
    draw_confirm(surface, elapsed_ms);
    draw_selection_window(surface, elapsed_ms);
    draw_button_panel(surface);
    draw_minimap(surface);
    draw_resource_meter(surface);
    if (hud)
        draw_chat(surface, elapsed_ms);
}

void gameinterface::draw_cursor(bitmap& surface, int elapsed_ms) {
    m_cursor->image.set_position(m_input.get_mouse_x(), m_input.get_mouse_y());
    m_cursor->image.draw(surface, elapsed_ms);
}

// The top edge alone tells whether a drag is under way: drag_none there means there is no box,
// whatever the other edges hold.
void gameinterface::draw_drag_rect(bitmap& surface) {
    if (m_dragRect.top == drag_none)
        return;
    surface.draw_rect(m_dragRect.left, m_dragRect.top, m_dragRect.right - m_dragRect.left,
                      m_dragRect.bottom - m_dragRect.top, yellow);
}

// The building stands on the tile grid under the cursor.
void gameinterface::draw_build_preview(bitmap& surface, int elapsed_ms) {
    if (m_buildTemplate == nullptr || theGlobals.theMission == nullptr)
        return;
    const tileset& tiles = theGlobals.theMission->get_map().get_tileset();
    // At least 1, because the sizes are divisors below.
    const int tile_width = std::max(tiles.get_tile_width(), 1);
    const int tile_height = std::max(tiles.get_tile_height(), 1);
    const int view_x = static_cast<int>(m_viewX);
    const int view_y = static_cast<int>(m_viewY);
    // Snaps in world coordinates, then goes back to the screen. With the mouse at 100, the view at
    // 50 and tiles 32 wide, 150 / 32 gives tile 4, which starts at 128 in the world and at 78 on
    // the screen. Snapping the bare mouse position would lose the grid whenever the view is not at
    // a multiple of the tile size.
    const int x = static_cast<int>(m_input.get_mouse_x() + m_viewX) / tile_width * tile_width - view_x;
    const int y = static_cast<int>(m_input.get_mouse_y() + m_viewY) / tile_height * tile_height - view_y;
    advbinsprite& picture = m_buildTemplate->get_animation();
    picture.set_position(x, y);
    picture.draw(surface, elapsed_ms);
}

// Centres the mark on a point in the world and rewinds it to play once; draw_confirm then shows it
// until it is finished. The screen position is worked out here, from the view as it is now, and
// draw_confirm does not adjust it when the view scrolls.
void gameinterface::place_confirm(int world_x, int world_y) {
    m_confirm.set_position(static_cast<int>(world_x - m_viewX) - m_confirm.get_frame_width() / 2,
                           static_cast<int>(world_y - m_viewY) - m_confirm.get_frame_height() / 2);
    m_confirm.set_loops(1);
    m_confirm.set_direction(0);
    m_confirm.set_frame(0);
}

void gameinterface::draw_confirm(bitmap& surface, int elapsed_ms) {
    if (!m_confirm.is_finished())
        m_confirm.draw(surface, elapsed_ms);
}

void gameinterface::draw_selection_window(bitmap& surface, int elapsed_ms) {
    // The panel is painted before the count is checked, so an empty selection still shows the bare
    // panel.
    m_panel.blit(surface, m_panelX, m_panelY);
    const unitsnapshot units = snapshot_selection();
    const int n = static_cast<int>(units.size());
    const int wx = m_selectionWindowX;
    const int wy = m_selectionWindowY;
    const int ww = m_selectionWindowWidth;
    if (n < 1)
        return;
    if (n <= 2) {
        // A lone unit gets the whole width (ww / 1). Of two, each gets half, the second starting
        // at ww / 2.
        for (int i = 0; i < n; ++i)
            draw_unit_details(surface, *units[static_cast<std::size_t>(i)], wx + i * (ww / 2), wy, ww / n, n);
    } else if (n <= 4) {
        for (int i = 0; i < n; ++i)
            draw_unit_entry(surface, *units[static_cast<std::size_t>(i)], wx + i * (ww / 4), wy, ww / 4, n);
    } else if (n <= 2 * icon_grid_columns) {
        // Each cell shows the middle of the unit's own portrait; the health bars tell units
        // of one kind apart. A unit without a portrait shows the common icon.
        const int width = m_unitIcon.get_frame_width();
        const int height = m_unitIcon.get_frame_height();
        for (int k = 0; k < n; ++k) {
            unit& shown = *units[static_cast<std::size_t>(k)];
            // Cells fill row by row: unit 15 stands in column 1 of row 1. The 3 pixels added to
            // the height are exactly the room the health bar below each icon takes, so a change to
            // one needs the other.
            const int x = wx + (k % icon_grid_columns) * (width + 3);
            const int y = wy + (k / icon_grid_columns) * (height + 3);
            if (shown.get_portrait().get_frame_width() > 0) {
                shown.draw_portrait_middle(surface, x, y, width, height);
            } else {
                m_unitIcon.set_position(x, y);
                m_unitIcon.draw(surface, elapsed_ms);
            }
            draw_health_bar(surface, shown, x, y + height, width, 3);
        }
    } else {
        const int columns = group_columns();
        int cell = 0;
        // cell counts groups, not units. With 5 columns, cell 7 lands in column 2 of row 1.
        for (const unitgroup& kind : group_selection(units)) {
            draw_unit_group(surface, *kind.shown, wx + (cell % columns) * group_width, wy + (cell / columns) * group_height,
                            kind.count);
            ++cell;
        }
    }
}

// As many group cells as the window is wide holds, at least one.
int gameinterface::group_columns() const { return std::max(1, m_selectionWindowWidth / group_width); }

// The portrait stands 22 pixels in and the figures 150 pixels in when the space allows;
// in a narrower space (two units side by side) the portrait moves to the edge, the figures
// follow it, and their letters shrink until the longest line fits.
void gameinterface::draw_unit_details(bitmap& surface, unit& shown, int x, int y, int width, int selected) {
    const int portrait_width = portrait_width_of(shown);
    const herolevels& levels = shown.get_hero_levels();
    // The texts are built once, then measured at several heights and drawn below. Health takes its
    // colour from the health scale; the other lines show by colour whether a hero level stands
    // behind the figure.
    const std::pair<std::string, rgb> lines[] = {
        {format("Health: %d/%d", shown.get_health(), shown.get_max_health()),
         health_colour(shown.get_health(), shown.get_max_health())},
        {format("Damage: %d", static_cast<int>(shown.get_damage())), level_colour(levels[HL_DAMAGE])},
        {format("Armor: %d", shown.get_armor()), level_colour(levels[HL_ARMOR])},
        {format("Speed: %d", shown.get_display_speed()), speed_colour(levels)},
        {format("Sight: %d", shown.get_sight()), level_colour(levels[HL_SIGHT])},
        {format("Range: %d", shown.get_range()), level_colour(levels[HL_RANGE])},
    };
    // The width of the longest line at a given letter height. The colour passed is arbitrary, as
    // it does not affect the width.
    const auto widest = [&](int height) {
        int most = 0;
        for (const auto& line : lines)
            most = std::max(most, text_width(line.first, detail_font(white, platform::text_anchor::top_left, height)));
        return most;
    };
    int portrait_x = 22;
    int text_x = 150;
    // Tested at the full height of 15, so the layout is chosen before any letters shrink. With a
    // portrait 100 wide, the narrow layout puts the figures at 2 + 100 + 6 = 108 instead of 150.
    if (text_x + widest(15) > width) {
        portrait_x = 2;
        text_x = portrait_x + portrait_width + 6;
    }
    int height = 15;
    // Stops at 9 even if the longest line still does not fit; smaller letters are not tried.
    while (height > 9 && text_x + widest(height) > width)
        --height;
    shown.draw_portrait(surface, x + portrait_x, y + 2, 0);
    draw_health_bar(surface, shown, x + portrait_x, y + 82, 100, 5);
    for (std::size_t i = 0; i < std::size(lines); ++i)
        write_text(surface, x + text_x, y + 6 + 14 * static_cast<int>(i), lines[i].first,
                   detail_font(lines[i].second, platform::text_anchor::top_left, height));
    // Only for a unit selected alone, as the status reaches past 390 pixels to the right and needs
    // the whole window.
    if (selected == 1 && !shown.get_status().can_move)
        draw_building_status(surface, shown, x, y);
    // The labels are centred on the portrait, so their room is twice the distance to the nearer
    // side, the left edge or the figures. With a portrait 100 wide at 22 and figures at 150, the
    // centre is 72 and the room 2 * min(72, 78) = 144.
    const int centre = portrait_x + portrait_width / 2;
    write_labels(surface, shown, x + centre, y, 2 * std::min(centre, text_x - centre), "Arial", selected);
}

// What a lone building is busy with: its own construction, an upgrade it runs, or the
// recruits it is waiting for.
void gameinterface::draw_building_status(bitmap& surface, unit& shown, int x, int y) {
    const unit* target = shown.get_command_target();
    const bool target_in_progress = target != nullptr && target->get_progress() >= 1 && !target->is_complete();
    if (!shown.is_complete() && shown.get_progress() > 0) {
        draw_progress_bar(surface, shown.get_progress_percent(), x + 230, y + 30, 150, 5);
        write_detail(surface, x + 270, y + 10, "Constructing...", white);
        write_detail(surface, x + 390, y + 25, format("%i%%", shown.get_progress_percent()), white);
    } else if (target_in_progress) {
        // The text and the percentage appear for any command whose target is in progress, the bar
        // only for CMD_DO_UPGRADE.
        if (shown.get_command_kind() == CMD_DO_UPGRADE)
            draw_progress_bar(surface, target->get_progress_percent(), x + 230, y + 30, 150, 5);
        write_detail(surface, x + 275, y + 10, "Upgrading...", white);
        write_detail(surface, x + 390, y + 25, format("%2i%%", target->get_progress_percent()), white);
    } else if (shown.get_state() == US_WORKING) {
        const int t = shown.get_timer();
        write_detail(surface, x + 275, y + 10, "Reinforcements in", white);
        // The timer is split into whole seconds and a three-digit rest: 12045 reads "12.045
        // seconds". Without the zero padding it would read 12.45.
        write_detail(surface, x + 290, y + 25, format("%2i.%03i seconds", t / 1000, t % 1000), white);
    }
}

// The entry keeps its portrait inside its own quarter of the window.
void gameinterface::draw_unit_entry(bitmap& surface, unit& shown, int x, int y, int width, int selected) {
    const int portrait_width = portrait_width_of(shown);
    // The usual 22 pixels if the portrait then still fits, otherwise centred. For a portrait 100
    // wide, a width of 150 gives 22 and a width of 110 gives 5; a width of 90 gives 0, and the
    // health bar is cut to 90.
    const int portrait_x = 22 + portrait_width <= width ? 22 : std::max(0, (width - portrait_width) / 2);
    shown.draw_portrait(surface, x + portrait_x, y + 2, 0);
    draw_health_bar(surface, shown, x + portrait_x, y + 82, std::min(100, width - portrait_x), 5);
    write_labels(surface, shown, x + portrait_x + portrait_width / 2, y, width, "Conga", selected);
}

// The unit's name under the count, centred on x, their letters shrunk to the room there is.
void gameinterface::write_labels(bitmap& surface, const unit& shown, int x, int y, int room, const char* face,
                                 int count) {
    const std::string name = unit_name(shown);
    int height = 15;
    while (height > 9 && text_width(name, label_font(face, height)) > room)
        --height;
    write_text(surface, x, y + 78, name, label_font(face, height));
    write_text(surface, x, y + 62, std::to_string(count), label_font(face, 15));
}

// A group shows the middle of its unit's own portrait, so groups of different types look
// different; the count stands on the picture and the name under its health bar.
void gameinterface::draw_unit_group(bitmap& surface, unit& shown, int x, int y, int count) {
    const int width = std::min(portrait_width_of(shown), group_width - 4);
    // The 18 pixels under the picture hold a gap of 1, the health bar of 3 and the name's letters
    // of at most 14. Change these together.
    const int height = group_height - 18;
    const int image_x = x + (group_width - width) / 2;
    shown.draw_portrait_middle(surface, image_x, y, width, height);
    // The bar shows the health of the one unit passed in, not a sum or average of the group.
    draw_health_bar(surface, shown, image_x, y + height + 1, width, 3);
    const std::string name = unit_name(shown);
    int letters = 14;
    while (letters > 9 && text_width(name, label_font("Conga", letters)) > group_width - 2)
        --letters;
    write_text(surface, x + group_width / 2, y + group_height, name, label_font("Conga", letters));
    write_text(surface, x + group_width / 2, y + height - 2, std::to_string(count), label_font("Conga", 15));
}

void gameinterface::draw_health_bar(bitmap& surface, const unit& shown, int x, int y, int width, int height) {
    const int max_health = shown.get_max_health();
    // Health outside the range is pulled in so that the fill cannot leave the frame. The inner max
    // keeps the upper bound from falling below 0, since std::clamp needs ordered bounds.
    const int health = std::clamp(shown.get_health(), 0, std::max(max_health, 0));
    const rgb colour = health_colour(health, max_health);
    surface.draw_rect(x, y, width, height, colour);
    // Multiplies before dividing, in 64 bits, to keep precision without overflow: 45 of 60 on a
    // bar 100 wide fills 4500 / 60 = 75 pixels. A maximum of 0 leaves just the frame.
    const int filled = max_health > 0 ? static_cast<int>(static_cast<long long>(width) * health / max_health) : 0;
    surface.draw_rect_filled(x, y, filled, height, colour);
}

// The percentage is held within 0 to 100 and the fill is rounded down: 25 percent of 150 pixels
// fills 37.
void gameinterface::draw_progress_bar(bitmap& surface, int percent, int x, int y, int width, int height) {
    surface.draw_rect(x, y, width, height, blue);
    surface.draw_rect_filled(x, y, static_cast<int>(width * std::clamp(percent, 0, 100) * 0.01), height, blue);
}

// The second argument tells the button whether the mouse is over it, judged afresh on each draw.
void gameinterface::draw_button(bitmap& surface, actionbutton& shown) {
    shown.draw(surface, shown.contains(m_input.get_mouse_x(), m_input.get_mouse_y()));
}

// The background and the menu button are drawn whatever is selected. The rest needs a first unit
// owned by the local player; draw_build_grid also relies on this check, as it uses the player
// without testing it again.
void gameinterface::draw_button_panel(bitmap& surface) {
    m_buttonBackground.blit(surface, m_screenWidth - m_buttonBackgroundSize, m_screenHeight - m_buttonBackgroundSize);
    draw_button(surface, m_menuButton);
    const unitsnapshot units = snapshot_selection();
    const player* local = local_player();
    if (units.empty() || local == nullptr || units.front()->get_owner() != local->get_number())
        return;
    draw_order_buttons(surface, *units.front(), static_cast<int>(units.size()));
    if (m_buildState == 1)
        draw_build_grid(surface, *units.front());
}

// The buttons of what the first selected unit can do; while an order waits for its target
// only the way out of it.
void gameinterface::draw_order_buttons(bitmap& surface, unit& first, int selected) {
    const int armed = m_input.get_mode().command;
    if (armed == icmd::ATTACK || armed == icmd::GUARD || armed == icmd::MOVE || armed == icmd::BUILD) {
        draw_button(surface, m_cancelButton);
        return;
    }
    const unitstatus status = first.get_status();
    if (status.can_move)
        draw_button(surface, m_moveButton);
    if (status.can_attack) {
        draw_button(surface, m_attackButton);
        draw_button(surface, m_guardButton);
    }
    if (status.can_move)
        draw_button(surface, m_holdButton);
    if (status.builds && selected == 1)
        draw_button(surface, m_buildButton);
    if (status.can_move)
        draw_button(surface, m_stopButton);
    if (status.storehouse) {
        draw_button(surface, m_buyButton);
        draw_button(surface, m_sellButton);
    }
    if (status.recruits) {
        show_recruit_terms();
        draw_button(surface, m_recruitButton);
        // The count, not the size of the array, says how many hero buttons are in use, so it must
        // not exceed the array.
        for (int i = 0; i < m_recruitHeroButtonCount; ++i)
            draw_button(surface, m_recruitHeroButtons[static_cast<std::size_t>(i)]);
    }
    if (status.harvests) {
        draw_button(surface, m_harvestButton);
        draw_button(surface, m_depositButton);
    }
    if (status.upgrader)
        draw_button(surface, m_upgradeButton);
}

// The buildings the builder knows, in the free cells of the 3 x 3 grid; a slot naming a
// template the player does not have is left out.
void gameinterface::draw_build_grid(bitmap& surface, unit& first) {
    const player* local = local_player();
    const int step = m_buttonSize + m_buttonPadding;
    int cell = 0;
    for (int i = 0; i < static_cast<int>(m_buildSlotButtons.size()); ++i) {
        // The slot number serves twice: as the index of the player's template and as the bit in
        // the unit's tech that says it can build it.
        const int slot = local->get_build_slot(i);
        if (local->get_unit_template(slot) == nullptr || !has_bit(first.get_tech(), slot))
            continue;
        actionbutton& shown = m_buildSlotButtons[static_cast<std::size_t>(i)];
        // cell advances only for buttons drawn, so a skipped slot leaves no gap. Cell 4 is column
        // 1 of row 1, two steps from the right and bottom screen edges. The position is set before
        // draw_button so that the mouse test uses the new place.
        shown.set_position(m_screenWidth - (3 - cell % 3) * step, m_screenHeight - (3 - cell / 3) * step);
        draw_button(surface, shown);
        ++cell;
    }
    draw_button(surface, m_cancelButton);
}

void gameinterface::draw_minimap(bitmap& surface) {
    m_minimap.blit(surface, m_minimapX, m_minimapY);
    if (m_viewBox == nullptr)
        return;
    // Minimap pixels per unit of world length. With a minimap of 200 and a world 4000 wide the
    // scale is 0.05, so a view at 1000 puts the box 50 pixels from the minimap's left edge. The
    // double keeps this fraction from being lost.
    const double scale_x = m_minimapSize / static_cast<double>(minimap_world_width());
    const double scale_y = m_minimapSize / static_cast<double>(minimap_world_height());
    m_viewBox->blit(surface, static_cast<int>(scale_x * m_viewX + m_minimapX),
                    static_cast<int>(scale_y * m_viewY + m_minimapY));
}

void gameinterface::draw_resource_meter(bitmap& surface) { m_meter.draw(surface); }

void gameinterface::draw_chat(bitmap& surface, int elapsed_ms) {
    // update runs only while the input is active; once it returns false, the entry is over and its
    // text is taken. Empty text is neither shown nor sent.
    if (m_chatInput.is_active() && !m_chatInput.update(surface, elapsed_ms)) {
        const std::string text = m_chatInput.get_text();
        // The length travels in one byte, so longer text is cut: 300 characters become 255.
        // Without the min, the cast would wrap 300 to 44.
        const auto length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 255));
        netmsg message;
        // With no server to send it to and echo it back, the line shows at once, as a
        // received one would: typed text must not vanish.
        if (!text.empty() && !theGlobals.theNetworkGame)
            add_chat_line(length, reinterpret_cast<const std::uint8_t*>(text.c_str()));
        else if (!text.empty() && netmsg_chat_all(&message, length, text.c_str()))
            send_to_server(message);
    }
    draw_chat_lines(surface, elapsed_ms);
}

void gameinterface::draw_chat_lines(bitmap& surface, int elapsed_ms) {
    // The lock is held for the whole walk, as lines are updated and removed on the way.
    std::lock_guard guard(m_chatLines);
    nodeptr<chatfield> at;
    m_chatLines.get_first(at);
    while (chatfield* line = m_chatLines.get(at)) {
        // A line draws itself in update and returns false when it is to go. No increment follows a
        // remove: the walk goes on from where remove leaves the cursor.
        if (line->update(surface, elapsed_ms))
            m_chatLines.increment(at);
        else
            m_chatLines.remove(at);
    }
}

// Marks selected units on the map, green for the local player's and red for others, with a second
// circle for a hero's aura. draw does not call this, so its place in the frame is up to the
// caller.
void gameinterface::draw_selection_circles(bitmap& surface) {
    const player* local = local_player();
    // Without a local player, -1 stands in as the owner to compare with.
    const int own = local != nullptr ? local->get_number() : -1;
    const int view_x = static_cast<int>(m_viewX);
    const int view_y = static_cast<int>(m_viewY);
    for (unit* u : snapshot_selection()) {
        // A unit inside a building being upgraded is not on the map.
        if (u->get_state() == US_INSIDE)
            continue;
        const int x = static_cast<int>(u->get_x()) - view_x;
        const int y = static_cast<int>(u->get_y()) - view_y;
        surface.draw_flat_circle(x, y, u->get_size(), u->get_owner() == own ? green : red);
        if (u->is_hero())
            surface.draw_flat_circle(x, y, u->get_aura_radius(), light_blue);
    }
}
