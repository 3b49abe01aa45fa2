#include "interface/gameinterface.h"

#include "foundation/buildmode.h"
#include "foundation/globals.h"
#include "input/interfacecommands.h"
#include "world/command.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/unit.h"

#include <algorithm>

namespace {

// One axis of the view. The drag anchor moves the other way on the screen, by exactly the
// distance the view went, so a box being dragged stays where it began in the world.
void scroll_axis(int pointer, int screen, int keys, float step, int maximum, float& view, float& anchor) {
    if (pointer >= screen - 2 || keys == 1) {
        view += step;
        anchor -= step;
        if (view > static_cast<float>(maximum)) {
            anchor += view - static_cast<float>(maximum);
            view = static_cast<float>(maximum);
        }
    } else if (pointer <= 2 || keys == -1) {
        view -= step;
        anchor += step;
        if (view < 0.0f) {
            anchor += view;
            view = 0.0f;
        }
    }
}

} // namespace

void gameinterface::process_input(int elapsed_ms, const input_event& event) {
    scroll_view(elapsed_ms);
    switch (event.command) {
    case icmd::SELECT:
        if (const select_record* press = event.record<select_record>())
            on_select(*press);
        break;
    case icmd::ACTION:
        if (const action_record* click = event.record<action_record>())
            on_action(*click);
        break;
    case icmd::MOVE:
    case icmd::GUARD:
    case icmd::HARVEST:
    case icmd::UPGRADE:
        if (const target_record* target = event.record<target_record>())
            on_armed(event.command, {target->x, target->y, target->done, false});
        break;
    case icmd::ATTACK:
        if (const attack_record* target = event.record<attack_record>())
            on_armed(event.command, {target->x, target->y, target->done, false});
        break;
    case icmd::PATROL:
        if (const patrol_record* route = event.record<patrol_record>())
            on_armed(event.command, {route->x, route->y, route->clicked, route->last});
        break;
    case icmd::STOP: order_now(CMD_STOP); break;
    case icmd::HOLD: order_now(CMD_HOLD); break;
    case icmd::BUY: trade(CMD_BUY); break;
    case icmd::SELL: trade(CMD_SELL); break;
    case icmd::BUILD:
        if (const build_record* place = event.record<build_record>())
            place_building(*place);
        break;
    case icmd::NEXT_HERO: select_next_hero(true); break;
    case icmd::PREV_HERO: select_next_hero(false); break;
    case icmd::SELECT_HERO: select_first_hero(); break;
    case icmd::JUMP: jump_to_selection(); break;
    case icmd::MENU: open_ingame_menu(); break;
    case icmd::CHAT: m_chatInput.activate(); break;
    case icmd::CANCEL: cancel_placement(); break;
    case icmd::GROUP: assign_group(event.group()); break;
    case icmd::SELECT_GROUP: recall_group(event.group()); break;
    default: break;
    }
}

// The pointer at an edge of the screen, or an arrow key, scrolls the view; while the chat
// line takes typing the arrows move its caret instead.
void gameinterface::scroll_view(int elapsed_ms) {
    const float step = static_cast<float>(m_scrollRate) * static_cast<float>(elapsed_ms) * 0.001f;
    const bool arrows = !m_chatInput.is_active();
    scroll_axis(get_mouse_x(), m_screenWidth, arrows ? m_input.get_scroll_x() : 0, step, m_maxViewX, m_viewX,
                m_dragOffsetX);
    scroll_axis(get_mouse_y(), m_screenHeight, arrows ? m_input.get_scroll_y() : 0, step, m_maxViewY, m_viewY,
                m_dragOffsetY);
}

// The devices point with the image's hotspot, so the two change together.
void gameinterface::show_cursor(cursorimage& image) {
    m_cursor = &image;
    m_input.set_hotspot(image.hotspot_x, image.hotspot_y);
}

// The server's game window commands every player's units.
bool gameinterface::is_own(const unit& member) const {
    if (theGlobals.theBuildMode == buildmode::server)
        return true;
    const player* local = local_player();
    return local != nullptr && member.get_owner() == local->get_number();
}

unit* gameinterface::first_selected() {
    nodeptr<unit> first;
    m_selection.get_first(first);
    return m_selection.get(first);
}

// Whole world pixels: the picture's frame where the unit is drawn.
bool gameinterface::covers(const unit& member, float world_x, float world_y) {
    const platform::rect frame = member.get_frame_rect();
    const float left = static_cast<float>(static_cast<int>(member.get_draw_x()) + frame.left);
    const float top = static_cast<float>(static_cast<int>(member.get_draw_y()) + frame.top);
    return world_x >= left && world_x <= left + static_cast<float>(frame.right - frame.left) && world_y >= top &&
           world_y <= top + static_cast<float>(frame.bottom - frame.top);
}

unit* gameinterface::find_visible(const std::function<bool(unit&)>& match) {
    thingptrlist<unit>* visible = theGlobals.theVisibleUnitList;
    if (visible == nullptr)
        return nullptr;
    for (unit& u : visible->locked())
        if (match(u))
            return &u;
    return nullptr;
}

unit* gameinterface::unit_under(float world_x, float world_y) {
    return find_visible([=](unit& u) { return u.get_health() > 0 && covers(u, world_x, world_y); });
}

bool gameinterface::on_minimap(int x, int y) const {
    return m_minimapSize > 0 && x >= m_minimapX && x <= m_minimapX + m_minimapSize && y >= m_minimapY &&
           y <= m_minimapY + m_minimapSize;
}

// Both scales multiply before they divide, so a large map loses no rows; the far edges of
// the minimap stand for the map's last pixels.
gameinterface::worldpoint gameinterface::minimap_to_world(int x, int y) const {
    const long long world_width = minimap_world_width();
    const long long world_height = minimap_world_height();
    worldpoint point{static_cast<int>(world_width * (x - m_minimapX) / m_minimapSize),
                     static_cast<int>(world_height * (y - m_minimapY) / m_minimapSize)};
    if (theGlobals.theMission != nullptr) {
        const map& world = theGlobals.theMission->get_map();
        point.x = std::clamp(point.x, 0, std::max(world.get_pixel_width() - 1, 0));
        point.y = std::clamp(point.y, 0, std::max(world.get_pixel_height() - 1, 0));
    }
    return point;
}

void gameinterface::reset_drag_rect() { m_dragRect = {drag_none, drag_none, drag_none, drag_none}; }

// A drag cut short by the menu leaves no box behind for the unit update to repeat.
void gameinterface::open_ingame_menu() {
    m_input.set_mode(icmd::NOTHING);
    m_mode = IFMODE_INGAME_MENU;
    reset_drag_rect();
    m_boxSelect = false;
}

void gameinterface::cancel_placement() {
    show_cursor(m_normalCursor);
    m_buildState = 0;
    m_buildTemplate = nullptr;
}

void gameinterface::jump_to_selection() {
    if (const unit* first = first_selected())
        set_view(static_cast<int>(first->get_x()), static_cast<int>(first->get_y()), true);
}
