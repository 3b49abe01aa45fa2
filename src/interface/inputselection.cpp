#include "interface/gameinterface.h"

#include "foundation/globals.h"
#include "input/interfacecommands.h"
#include "interface/interfacecommandlayer.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/unit.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// A press at x1, y1 that began at x0, y0, both inside the area; the press point's x must
// lie strictly between the left and right edges.
bool began_and_stays_in(const platform::rect& area, const select_record& press) {
    return press.x >= area.left && press.x <= area.right && press.y >= area.top && press.y <= area.bottom &&
           press.anchor_x > area.left && press.anchor_x < area.right && press.anchor_y >= area.top &&
           press.anchor_y <= area.bottom;
}

bool can_move(const unit& member) { return member.get_status().can_move; }

} // namespace

// A press goes to the region it began in: the minimap, the button panel, the menu button,
// the selection window, or else the view, where it selects.
void gameinterface::on_select(select_record press) {
    show_cursor(m_normalCursor);
    if (press_minimap(press) || press_panel(press))
        return;
    if (press.released && m_menuButton.contains(press.x, press.y) &&
        m_menuButton.contains(press.anchor_x, press.anchor_y)) {
        open_ingame_menu();
        return;
    }
    if (press_selection_window(press))
        return;
    select_in_view(press);
}

// The view follows the pointer over the minimap for as long as the button is held.
bool gameinterface::press_minimap(const select_record& press) {
    const platform::rect area{m_minimapX, m_minimapY, m_minimapX + m_minimapSize, m_minimapY + m_minimapSize};
    if (!m_minimapPressed && !(m_minimapSize > 0 && began_and_stays_in(area, press)))
        return false;
    m_minimapPressed = !press.released;
    reset_drag_rect();
    const worldpoint centre = minimap_to_world(press.x, press.y);
    set_view(centre.x, centre.y, true);
    return true;
}

bool gameinterface::press_panel(const select_record& press) {
    const int left = m_screenWidth - m_buttonBackgroundSize;
    const int top = m_screenHeight - m_buttonBackgroundSize;
    const bool in_panel = press.x >= left && press.y >= top && press.anchor_x > left && press.anchor_y >= top;
    if (!m_panelPressed && !in_panel)
        return false;
    m_panelPressed = !press.released;
    reset_drag_rect();
    use_panel(press.x, press.y, press.released);
    return true;
}

// Every button of the first selected unit's abilities that holds the point acts on the
// release and shows itself pressed before it. Only the player's own units take orders here.
void gameinterface::use_panel(int x, int y, bool released) {
    unit* first = first_selected();
    if (first == nullptr || !is_own(*first))
        return;
    const unitstatus status = first->get_status();
    const bool queued = m_input.is_waypoint_down();
    struct entry {
        actionbutton* button;
        bool offered;
        std::function<void()> act;
    };
    std::vector<entry> entries{
        {&m_recruitButton, status.recruits, [&] { order_unit(*first, CMD_RECRUIT, false); }},
    };
    for (int i = 0; i < m_recruitHeroButtonCount; ++i)
        entries.push_back({&m_recruitHeroButtons[static_cast<std::size_t>(i)], status.recruits,
                           [this, first, i] { recruit_hero(*first, i); }});
    const auto arm = [this](int command) { return [this, command] { m_input.set_mode(command); }; };
    const std::vector<entry> orders{
        {&m_moveButton, status.can_move, arm(icmd::MOVE)},
        {&m_attackButton, status.can_attack, arm(icmd::ATTACK)},
        {&m_guardButton, status.can_attack, arm(icmd::GUARD)},
        {&m_holdButton, status.can_move,
         [&] {
             m_input.set_mode(icmd::HOLD);
             order_group(m_selection, CMD_HOLD, queued);
         }},
        {&m_buildButton, status.builds,
         [&] {
             m_buildState = 1;
             m_input.set_mode(icmd::BUILD);
         }},
        {&m_stopButton, status.can_move,
         [&] {
             m_input.set_mode(icmd::STOP);
             order_group(m_selection, CMD_STOP, queued);
         }},
        {&m_buyButton, status.storehouse, [&] { order_unit(*first, CMD_BUY, false); }},
        {&m_sellButton, status.storehouse, [&] { order_unit(*first, CMD_SELL, false); }},
        {&m_harvestButton, status.harvests, arm(icmd::HARVEST)},
        // Deposit shares the harvest button's place in some layouts; harvest wins.
        {&m_depositButton, status.harvests && !m_harvestButton.contains(x, y),
         [&] { order_group(m_selection, CMD_DEPOSIT, false); }},
        {&m_upgradeButton, status.upgrader, arm(icmd::UPGRADE)},
    };
    entries.insert(entries.end(), orders.begin(), orders.end());
    for (entry& e : entries) {
        if (!e.offered || !e.button->contains(x, y))
            continue;
        e.button->set_pressed(!released);
        if (released)
            e.act();
    }
}

// A hero of the button's category, chosen at random among the player's hero types.
void gameinterface::recruit_hero(unit& recruiter, int button_index) {
    const player* local = local_player();
    if (local == nullptr)
        return;
    const std::vector<std::int32_t> heroes = local->get_templates_in_category(hero_category(button_index));
    if (heroes.empty())
        return;
    const std::int32_t chosen = heroes[static_cast<std::size_t>(std::rand()) % heroes.size()];
    order_unit_value(recruiter, CMD_RECRUIT_HERO, chosen, false);
}

bool gameinterface::press_selection_window(const select_record& press) {
    if (!m_selectionWindowPressed && !began_and_stays_in(get_selection_window(), press))
        return false;
    m_selectionWindowPressed = !press.released;
    if (press.released)
        click_selection_window(press.x, press.y, press.anchor_x, press.anchor_y);
    return true;
}

// The selection follows the box while it is dragged; the release settles it.
void gameinterface::select_in_view(const select_record& press) {
    const platform::rect box = drag_box(press);
    if (box.left >= 0 && box.right <= m_screenWidth && box.top >= 0 && box.bottom <= m_screenHeight) {
        if (press.add)
            drop_from_selection([this](const unit& u) { return !is_own(u) || !can_move(u); });
        else
            clear_selection(m_selection);
        const float world_x = static_cast<float>(press.x) + m_viewX;
        const float world_y = static_cast<float>(press.y) + m_viewY;
        if (box.right - box.left < 4 && box.bottom - box.top < 4)
            click_select(world_x, world_y);
        else
            box_select(box, world_x, world_y, press.add);
    }
    // The unit update repeats a held box from an empty selection, which would throw away
    // what an adding box (or click) adds to; that box is kept up here, frame by frame.
    m_boxSelect = !press.released && !press.add;
    if (!press.released) {
        m_dragRect = box;
        return;
    }
    if (m_selectionCount > 0) {
        sort_selection();
        play_selection_sound();
    }
    reset_drag_rect();
}

// On the first frame of a drag the box spans the press and the pointer; later the press
// corner moves on the screen with the scrolled view.
platform::rect gameinterface::drag_box(const select_record& press) {
    if (m_dragRect.top == drag_none) {
        m_dragOffsetX = 0.0f;
        m_dragOffsetY = 0.0f;
    }
    const auto span = [](int now, int anchor, float offset, int& low, int& high) {
        const int moved = anchor + static_cast<int>(offset);
        if (static_cast<float>(anchor) + offset < static_cast<float>(now)) {
            low = moved;
            high = now;
        } else {
            low = now;
            high = moved;
        }
    };
    platform::rect box;
    span(press.x, press.anchor_x, m_dragOffsetX, box.left, box.right);
    span(press.y, press.anchor_y, m_dragOffsetY, box.top, box.bottom);
    return box;
}

// The first own mobile unit under the point; without one the last unit of another player
// there, else the last own building. Units already selected are passed over, so a click
// with add held never takes a unit twice.
void gameinterface::click_select(float world_x, float world_y) {
    unit* building = nullptr;
    unit* foreign = nullptr;
    unit* soldier = find_visible([&](unit& u) {
        if (u.is_selected() || u.get_health() <= 0 || !covers(u, world_x, world_y))
            return false;
        if (is_own(u) && can_move(u))
            return true;
        (is_own(u) ? building : foreign) = &u;
        return false;
    });
    if (unit* chosen = soldier != nullptr ? soldier : foreign != nullptr ? foreign : building)
        add_to_selection(*chosen);
}

// Own units before others and mobile units before buildings, in visible-list order; with
// add held only own mobile units join.
void gameinterface::box_select(const platform::rect& box, float world_x, float world_y, bool add) {
    const float left = static_cast<float>(box.left) + m_viewX;
    const float right = static_cast<float>(box.right) + m_viewX;
    const float top = static_cast<float>(box.top) + m_viewY;
    const float bottom = static_cast<float>(box.bottom) + m_viewY;
    bool own_first = !add;
    bool mobile_first = !add;
    find_visible([&](unit& u) {
        const bool inside = (u.get_x() >= left && u.get_x() <= right && u.get_y() >= top && u.get_y() <= bottom) ||
                            covers(u, world_x, world_y);
        if (u.is_selected() || u.get_health() <= 0 || !inside)
            return false;
        const bool own = is_own(u);
        if (own && own_first) {
            drop_from_selection([this](const unit& member) { return !is_own(member); });
            own_first = false;
        }
        if (!can_move(u)) {
            if (mobile_first)
                add_to_selection(u);
            return false;
        }
        if (mobile_first) {
            drop_from_selection([](const unit& member) { return !can_move(member); });
            mobile_first = false;
        }
        if (own || own_first)
            add_to_selection(u);
        return false;
    });
}

// From the hero after the selected own hero (or from the first unit) on, the next living
// hero of the player's units becomes the selection; past the last there is none.
void gameinterface::select_next_hero(bool forward) {
    player* local = local_player();
    if (local == nullptr)
        return;
    std::vector<unit*> units = snapshot(local->get_units());
    if (!forward)
        std::reverse(units.begin(), units.end());
    auto from = units.begin();
    const unit* first = first_selected();
    if (first != nullptr && first->is_hero() && is_own(*first)) {
        from = std::find(units.begin(), units.end(), first);
        if (from == units.end())
            return;
        ++from;
    }
    clear_selection(m_selection);
    const auto hero = std::find_if(from, units.end(), [](const unit* u) { return u->is_hero() && u->get_health() > 0; });
    if (hero != units.end())
        add_to_selection(**hero);
}

void gameinterface::select_first_hero() {
    unit* first = first_selected();
    if (first != nullptr && first->is_hero())
        select_only(first);
    else
        clear_selection(m_selection);
}
