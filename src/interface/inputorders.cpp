#include "interface/gameinterface.h"

#include "foundation/buildmode.h"
#include "foundation/globals.h"
#include "input/interfacecommands.h"
#include "interface/interfacecommandlayer.h"
#include "world/command.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/refusal.h"
#include "world/unit.h"

#include <algorithm>
#include <vector>

namespace {

// The food of the map cell under the world point: -1 for a cell without food, 0 off the map
// (nothing to harvest there).
int food_at(float world_x, float world_y) {
    if (theGlobals.theMission == nullptr || world_x < 0.0f || world_y < 0.0f)
        return 0;
    const map& world = theGlobals.theMission->get_map();
    const tileset& tiles = world.get_tileset();
    if (tiles.get_tile_width() <= 0 || tiles.get_tile_height() <= 0)
        return 0;
    const int cell_x = static_cast<int>(world_x) / tiles.get_tile_width();
    const int cell_y = static_cast<int>(world_y) / tiles.get_tile_height();
    if (cell_x >= world.get_width() || cell_y >= world.get_height())
        return 0;
    return world.get_tile_foodstuff(cell_x, cell_y);
}

// The order an armed mode gives at a point.
std::int32_t order_of_mode(int mode) {
    switch (mode) {
    case icmd::MOVE: return CMD_MOVE;
    case icmd::ATTACK: return CMD_ATTACK;
    case icmd::GUARD: return CMD_GUARD;
    case icmd::UPGRADE: return CMD_UPGRADE;
    case icmd::PATROL: return CMD_PATROL;
    default: return CMD_HARVEST;
    }
}

bool knows_building(const unit& builder, std::int32_t building) {
    return building >= 0 && building < 32 && (builder.get_tech() >> building & 1u) != 0;
}

} // namespace

// The right-click: an order by what lies under the point.
void gameinterface::on_action(action_record click) {
    m_input.set_mode(icmd::NOTHING);
    unit* first = first_selected();
    if (first == nullptr || !is_own(*first))
        return;
    const bool queued = m_input.is_waypoint_down();
    if (on_minimap(click.x, click.y)) {
        play_confirmation_sound();
        show_cursor(m_normalCursor);
        const worldpoint point = minimap_to_world(click.x, click.y);
        order_group_position(m_selection, CMD_MOVE, point.x, point.y, queued);
        return;
    }
    const bool in_panel =
        click.x >= m_screenWidth - m_buttonBackgroundSize && click.y >= m_screenHeight - m_buttonBackgroundSize;
    if (in_panel || click.y >= m_viewportHeight)
        return;
    const float world_x = static_cast<float>(click.x) + m_viewX;
    const float world_y = static_cast<float>(click.y) + m_viewY;
    play_confirmation_sound();
    unit* clicked = unit_under(world_x, world_y);
    // Harvesters stand on their field: a click there means the field, not following them.
    const bool on_field = clicked != nullptr && is_own(*clicked) && clicked->get_status().can_move &&
                          first->get_status().harvests && food_at(world_x, world_y) > 0;
    if (clicked != nullptr && !on_field) {
        if (is_own(*clicked))
            order_on_unit(*clicked, queued);
        else
            order_group_target(m_selection, CMD_ATTACK, clicked, queued);
        return;
    }
    order_on_ground(world_x, world_y, queued);
}

// Upgrades between the clicked unit and the selection come first; a mobile unit is
// followed; a building is built, entered for an upgrade or followed, by each selected
// unit as it can. A unit already sent to upgrade is not ordered again, and a builder helps
// raise an unfinished upgrader rather than wait at it to be upgraded.
void gameinterface::order_on_unit(unit& clicked, bool queued) {
    const unitstatus target = clicked.get_status();
    const unitsnapshot selected = snapshot_selection();
    bool upgrade_ordered = target.upgradable && send_to_upgraders(clicked, queued);
    std::vector<const unit*> sent_to_upgrade;
    if (target.upgrader && !upgrade_ordered) {
        for (unit* s : selected)
            if (s->get_status().upgradable) {
                upgrade_ordered = true;
                if (s->get_status().builds && !clicked.is_complete())
                    continue;
                order_unit_target(*s, CMD_UPGRADE, &clicked, queued);
                sent_to_upgrade.push_back(s);
            }
    }
    // The clicked unit, when selected, keeps its orders: a unit never follows itself.
    if (target.can_move && !upgrade_ordered) {
        for (unit* s : selected)
            if (s != &clicked)
                order_unit_target(*s, CMD_FOLLOW, &clicked, queued);
        return;
    }
    for (unit* s : selected) {
        if (s == &clicked || std::find(sent_to_upgrade.begin(), sent_to_upgrade.end(), s) != sent_to_upgrade.end())
            continue;
        const unitstatus own = s->get_status();
        if (own.builds && !clicked.is_complete()) {
            order_unit_target(*s, CMD_BUILD, &clicked, queued);
        } else if (own.upgradable) {
            if (target.upgrader)
                order_unit_target(*s, CMD_UPGRADE, &clicked, queued);
        } else if (own.can_move) {
            order_unit_target(*s, CMD_FOLLOW, &clicked, queued);
        }
    }
}

// The upgradable unit goes into each selected building that upgrades; false when none is
// selected.
bool gameinterface::send_to_upgraders(unit& upgradable, bool queued) {
    bool ordered = false;
    for (unit* s : snapshot_selection())
        if (s->get_status().upgrader) {
            order_unit_target(upgradable, CMD_UPGRADE, s, queued);
            ordered = true;
        }
    return ordered;
}

// Harvesters harvest a cell with food, or without any; everyone else moves there.
void gameinterface::order_on_ground(float world_x, float world_y, bool queued) {
    place_confirm(static_cast<int>(world_x), static_cast<int>(world_y));
    const unit* first = first_selected();
    const bool harvest = first != nullptr && first->get_status().harvests && food_at(world_x, world_y) != 0;
    order_group_position(m_selection, harvest ? CMD_HARVEST : CMD_MOVE, static_cast<int>(world_x),
                         static_cast<int>(world_y), queued);
}

// Reported every frame while armed: the cursor shows the order until its target is given.
void gameinterface::on_armed(int mode, const armedpoint& target) {
    if (m_cancelButton.contains(target.x, target.y)) {
        m_input.set_mode(icmd::CANCEL);
        return;
    }
    unit* first = first_selected();
    if (first == nullptr) {
        m_input.set_mode(icmd::NOTHING);
        return;
    }
    if (!is_own(*first))
        return;
    if (!target.given) {
        switch (mode) {
        case icmd::MOVE:
        case icmd::PATROL: show_cursor(m_moveCursor); break;
        case icmd::ATTACK: show_cursor(m_attackCursor); break;
        case icmd::HARVEST: show_cursor(m_harvestCursor); break;
        default: show_cursor(m_guardCursor); break;
        }
        return;
    }
    give_armed_order(mode, target, m_input.is_waypoint_down());
}

// A target on the minimap is its world point; in the view, a unit there or the ground;
// anywhere else in the panel gives nothing.
void gameinterface::give_armed_order(int mode, const armedpoint& target, bool queued) {
    const std::int32_t order = order_of_mode(mode);
    const bool minimap = on_minimap(target.x, target.y);
    const bool view = !minimap && target.y < m_viewportHeight;
    const float world_x = static_cast<float>(target.x) + m_viewX;
    const float world_y = static_cast<float>(target.y) + m_viewY;
    if (mode == icmd::GUARD || mode == icmd::UPGRADE) {
        show_cursor(m_normalCursor);
        unit* chosen = view ? unit_under(world_x, world_y) : nullptr;
        if (chosen == nullptr)
            return;
        play_confirmation_sound();
        // The upgrade order belongs to the unit that is upgraded: a building's Upgrade
        // button takes its target from the click, and that unit walks in.
        if (mode == icmd::UPGRADE && is_own(*chosen) && chosen->get_status().upgradable &&
            send_to_upgraders(*chosen, queued))
            return;
        order_group_target(m_selection, order, chosen, queued);
        return;
    }
    play_confirmation_sound();
    if (mode == icmd::PATROL) {
        if (target.last) {
            queued = true;
            show_cursor(m_normalCursor);
        }
    } else {
        show_cursor(m_normalCursor);
    }
    if (mode == icmd::MOVE || mode == icmd::ATTACK) {
        if (unit* chosen = view ? unit_under(world_x, world_y) : nullptr) {
            order_group_target(m_selection, mode == icmd::MOVE ? CMD_FOLLOW : CMD_ATTACK, chosen, queued);
            return;
        }
    }
    if (minimap) {
        const worldpoint point = minimap_to_world(target.x, target.y);
        order_group_position(m_selection, order, point.x, point.y, queued);
    } else if (view) {
        order_group_position(m_selection, order, static_cast<int>(world_x), static_cast<int>(world_y), queued);
    }
}

void gameinterface::order_now(std::int32_t order) {
    unit* first = first_selected();
    if (first == nullptr || !is_own(*first))
        return;
    play_confirmation_sound();
    show_cursor(m_normalCursor);
    order_group(m_selection, order, m_input.is_waypoint_down());
}

// A selected own storehouse trades; else the player's first one, without a sound. The
// server's window trades only through a selected storehouse.
void gameinterface::trade(std::int32_t order) {
    unit* first = first_selected();
    if (first != nullptr && first->get_status().storehouse && is_own(*first)) {
        play_confirmation_sound();
        order_unit(*first, order, false);
        return;
    }
    player* local = local_player();
    if (theGlobals.theBuildMode == buildmode::server || local == nullptr)
        return;
    for (unit& u : local->get_units().locked())
        if (u.get_status().storehouse && u.get_health() > 0) {
            order_unit(u, order, false);
            return;
        }
}

// Placement goes from the build buttons (state 1) to a building on the tile grid (state 2)
// and ends with the order, or when there is no lone own builder any more.
void gameinterface::place_building(build_record place) {
    unit* builder = first_selected();
    if (builder == nullptr || !builder->get_status().builds ||
        (place.clicked && m_cancelButton.contains(place.x, place.y))) {
        m_buildTemplate = nullptr;
        m_input.set_mode(icmd::CANCEL);
        m_buildState = 0;
        return;
    }
    if (!is_own(*builder) || m_selection.count() != 1)
        return;
    if (m_buildState == 0)
        m_buildState = 1;
    else if (m_buildState == 1 && place.clicked)
        choose_building(*builder, place.x, place.y);
    else if (m_buildState == 2 && place.clicked)
        order_building(*builder, place.x, place.y);
}

// The build buttons the builder knows and the player has a template for; a later button
// over the point wins.
void gameinterface::choose_building(unit& builder, int x, int y) {
    player* local = local_player();
    if (local == nullptr)
        return;
    for (int i = 0; i < static_cast<int>(m_buildSlotButtons.size()); ++i) {
        const std::int32_t slot = local->get_build_slot(i);
        unit* building = local->get_unit_template(slot);
        if (building == nullptr || !knows_building(builder, slot) ||
            !m_buildSlotButtons[static_cast<std::size_t>(i)].contains(x, y))
            continue;
        m_buildState = 2;
        m_buildTemplate = building;
    }
}

// The building's picture, not its foot point, snaps to the tile grid under the point.
void gameinterface::order_building(unit& builder, int x, int y) {
    if (m_buildTemplate == nullptr || theGlobals.theMission == nullptr)
        return;
    const tileset& tiles = theGlobals.theMission->get_map().get_tileset();
    const int tile_width = std::max(tiles.get_tile_width(), 1);
    const int tile_height = std::max(tiles.get_tile_height(), 1);
    const int grid_x = static_cast<int>(static_cast<float>(x) + m_viewX) / tile_width * tile_width;
    const int grid_y = static_cast<int>(static_cast<float>(y) + m_viewY) / tile_height * tile_height;
    if (!can_place_building(grid_x, grid_y, 0)) {
        // Said once per click, placement going on; the server's window places for no player.
        if (player* local = local_player(); local != nullptr && theGlobals.theBuildMode == buildmode::client)
            local->refuse(refusal::site);
        return;
    }
    play_confirmation_sound();
    const int site_x = grid_x - static_cast<int>(m_buildTemplate->get_draw_x() - m_buildTemplate->get_x());
    const int site_y = grid_y - static_cast<int>(m_buildTemplate->get_draw_y() - m_buildTemplate->get_y());
    order_unit_build(builder, CMD_CONSTRUCT, m_buildTemplate, site_x, site_y, false);
    show_cursor(m_normalCursor);
    m_buildState = 0;
    m_buildTemplate = nullptr;
    m_input.set_mode(icmd::CANCEL);
}
