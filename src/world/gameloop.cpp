#include "world/gameloop.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "graphics/ddrawwrapper.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "world/doodad.h"
#include "world/frameinterface.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/tables.h"
#include "world/unit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <memory>
#include <mutex>
#include <numeric>
#include <utility>
#include <vector>

namespace {

constexpr std::int32_t JUDGE_PERIOD_MS = 1000;
constexpr rgb BACKGROUND = make_rgb(58, 51, 37);

gameloopstate theLoop;
// Atomic: every interface made installs it again, while a server's game thread may be drawing.
std::atomic<frameinterface* (*)()> theInterfaceFinder{nullptr};

player* local_player() {
    mission* current = theGlobals.theMission;
    return current != nullptr && current->get_player_count() > 0 ? current->get_player(0) : nullptr;
}

// A drawing key as an unsigned number in the same order (minus zero as zero), to sort by bytes.
std::uint32_t ordered(float key) {
    const auto bits = std::bit_cast<std::uint32_t>(key + 0.0f);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}
std::uint32_t ordered(std::int32_t key) { return static_cast<std::uint32_t>(key) ^ 0x80000000u; }

// What a pass found in view, in the order found, each thing under its drawing key as it stood
// when found.
template <class T>
using gathered = std::vector<std::pair<std::uint32_t, T*>>;

template <class T, class Key>
void gather(gathered<T>& found, Key key, T* thing) {
    found.emplace_back(ordered(key), thing);
}

// Sorts by key, equal keys in the order found: a counting sort byte by byte from the lowest,
// each pass stable, in time linear in the number of things.
template <class T>
void sort_by_key(gathered<T>& found) {
    thread_local gathered<T> spare;
    spare.resize(found.size());
    for (int shift = 0; shift < 32; shift += 8) {
        std::array<std::size_t, 257> next{};
        for (const auto& item : found)
            ++next[((item.first >> shift) & 0xFFu) + 1];
        // A byte that all keys share leaves the order as it is.
        if (std::find(next.begin(), next.end(), found.size()) != next.end())
            continue;
        std::partial_sum(next.begin(), next.end(), next.begin());
        for (const auto& item : found)
            spare[next[(item.first >> shift) & 0xFFu]++] = item;
        found.swap(spare);
    }
}

// Lists the gathered things after whatever the list holds, in key order, equal keys in the
// order they were found, and forgets them. One sort under one hold of the list's lock: placing
// each thing as it came walked the list from its head, quadratic in a crowded view.
template <class T>
void list_in_order(thingptrlist<T>& list, gathered<T>& found) {
    sort_by_key(found);
    std::lock_guard guard(list);
    nodeptr<T> at;
    list.get_last(at);
    list.increment(at);
    for (const auto& [key, thing] : found) {
        list.add(at, thing);
        list.increment(at);
    }
    found.clear();
}

// A frame that was updated but not drawn leaves its visible list full; each update starts it
// afresh, so a loop that never draws (a server, a test) does not grow it without end.
template <class T>
void empty(thingptrlist<T>* list) {
    if (list != nullptr)
        list->clear();
}

// Draws and removes every element of the list, in its order.
template <class T, class Draw>
void draw_and_empty(thingptrlist<T>* list, Draw draw) {
    if (list == nullptr)
        return;
    std::lock_guard guard(*list);
    nodeptr<T> at;
    list->get_first(at);
    for (T* thing = list->get(at); thing != nullptr; thing = list->get(at)) {
        draw(*thing);
        list->remove(at);
    }
}

// Who has lost and who has won: judged once a second over the first count players, each
// present when it still has a living immobile unit.
class judge {
public:
    judge(mission& current, std::int32_t count) : m_mission(current), m_present(static_cast<std::size_t>(count), 0) {}

    void note(const unit& member) {
        if (member.get_health() <= 0 || member.get_status().can_move)
            return;
        // Unowned units have no player to keep in the game.
        const player* owner = member.get_owner() >= 0 ? m_mission.get_player(member.get_owner()) : nullptr;
        if (owner == nullptr)
            return;
        const std::int32_t index = owner->get_array_index();
        if (index >= 0 && static_cast<std::size_t>(index) < m_present.size())
            m_present[static_cast<std::size_t>(index)] = 1;
    }

    void decide() {
        const auto count = static_cast<std::int32_t>(m_present.size());
        bool someone_absent = false;
        for (std::int32_t absent = 0; absent < count; ++absent) {
            if (m_present[static_cast<std::size_t>(absent)] != 0)
                continue;
            someone_absent = true;
            player* loser = m_mission.get_player_direct(absent);
            // Told once: a lost player stays lost.
            if (loser != nullptr && !loser->has_lost())
                loser->set_lost();
        }
        // Every loss of this second first: a player lost in the same second never wins.
        if (someone_absent)
            crown_survivor(count);
    }

private:
    void crown_survivor(std::int32_t count) {
        std::int32_t lost = 0;
        std::int32_t survivor = -1;
        for (std::int32_t index = 0; index < count; ++index) {
            const player* member = m_mission.get_player_direct(index);
            if (member != nullptr && member->has_lost())
                ++lost;
            else
                survivor = index;
        }
        if (lost < count - 1 || survivor < 0)
            return;
        player* winner = m_mission.get_player_direct(survivor);
        if (winner != nullptr && !winner->has_won())
            winner->set_won();
    }

    mission& m_mission;
    std::vector<std::uint8_t> m_present;
};

// The players the judge looks at: every player of a single-player game; on the server the
// connected ones, never more than the mission has; none in a network client.
std::int32_t judged_players(const mission& current) {
    if (theGlobals.theBuildMode == buildmode::server)
        return std::clamp(theLoop.connected_players, 0, current.get_player_count());
    return theGlobals.theNetworkGame ? 0 : current.get_player_count();
}

bool judge_due(std::uint32_t dt) {
    theLoop.judge_timer = static_cast<std::int32_t>(std::min<long long>(0LL + theLoop.judge_timer + dt, INT_MAX));
    if (theLoop.judge_timer <= JUDGE_PERIOD_MS)
        return false;
    theLoop.judge_timer = 0;
    return true;
}

platform::rect world_drag_rect(const frameinterface& shown, const platform::rect& view) {
    const platform::rect drag = shown.get_drag_rect();
    return platform::rect{drag.left + view.left, drag.top + view.top, drag.right + view.left,
                          drag.bottom + view.top};
}

// Moves the corpse at the position out of the unit list (the position steps to the next unit).
void bury(thingptrlist<unit>& units, nodeptr<unit>& at) {
    unit* corpse = units.take(at);
    if (corpse != nullptr)
        theLoop.graveyard.emplace_back(corpse);
}

} // namespace

gameloopstate& game_loop() { return theLoop; }

frameinterface* shown_interface() {
    frameinterface* (*finder)() = theInterfaceFinder.load();
    return finder != nullptr ? finder() : nullptr;
}

void set_shown_interface_finder(frameinterface* (*finder)()) { theInterfaceFinder = finder; }

void reset_game_loop() { theLoop = gameloopstate{}; }

void clear_game_world() {
    global_lock_guard guard;
    globals& g = theGlobals;
    empty(g.theVisibleUnitList);
    if (frameinterface* shown = shown_interface())
        shown->clear_selection(shown->get_selection());
    empty(g.theSpareProjectileList);
    empty(g.theVisibleProjectileList);
    empty(g.theProjectileList);
    empty(g.theUnitList);
    empty(g.theDoodadList);
    empty(g.theVisibleDoodadList);
    free_armor_table();
    free_hero_fame_table();
    free_template_projectiles();
    reset_game_loop();
}

platform::rect get_view_rect() {
    const frameinterface* shown = shown_interface();
    return shown != nullptr ? shown->get_view_rect() : platform::rect{};
}

boxselection::boxselection(thingptrlist<unit>& selection, const platform::rect& box)
    : m_selection(selection), m_box(box) {}

bool boxselection::in_box(unit& candidate) const {
    const float w = static_cast<float>(candidate.get_animation().get_frame_width());
    const float h = static_cast<float>(candidate.get_animation().get_frame_height());
    const float x = candidate.get_x();
    const float y = candidate.get_y();
    return static_cast<float>(m_box.left) < x + w && static_cast<float>(m_box.right) > x - w &&
           static_cast<float>(m_box.top) < y + h && static_cast<float>(m_box.bottom) > y - h;
}

void boxselection::offer(unit& candidate) {
    if (!in_box(candidate) || candidate.is_selected() || candidate.get_health() <= 0)
        return;
    // The server's box takes anybody's units; a player's only its own.
    if (theGlobals.theBuildMode != buildmode::server && candidate.get_owner() != theGlobals.theLocalPlayer)
        return;
    if (candidate.get_status().can_move) {
        if (m_buildingsOnly)
            drop_buildings();
        take(candidate);
    } else if (m_buildingsOnly) {
        take(candidate);
    }
}

void boxselection::drop_buildings() {
    std::lock_guard guard(m_selection);
    nodeptr<unit> at;
    m_selection.get_first(at);
    while (unit* member = m_selection.get(at)) {
        if (member->get_status().can_move) {
            m_selection.increment(at);
            continue;
        }
        member->deselect();
        m_selection.remove(at);
        --m_count;
    }
    m_buildingsOnly = false;
}

void boxselection::take(unit& candidate) {
    append(m_selection, &candidate);
    candidate.select();
    ++m_count;
}

namespace {

// How many units ahead of the one updating are loaded meanwhile.
constexpr std::size_t prefetch_distance = 4;
// Below this many units their objects (about a kilobyte each) stay in the cache from one frame
// to the next, and prefetching them only costs.
constexpr std::size_t prefetch_from_units = 4096;

// A hint only: the object is never read through it.
void prefetch_object(const unit* member) {
    const auto* bytes = reinterpret_cast<const char*>(member);
    for (std::size_t at = 0; at < sizeof(unit); at += 64)
        __builtin_prefetch(bytes + at);
}

// A unit's update reads its first command and, while it walks, the waypoint behind it; both
// are records of their own, apart from the unit. The unit's object was asked for earlier, so
// its head can be read now; the head was asked for one unit before the waypoint behind it.
// The caller holds the global lock, under which the queues stay as they are.
void prefetch_head(unit* member) {
    if (const command* head = member->get_queue().get_head())
        __builtin_prefetch(head);
}

void prefetch_second(unit* member) {
    if (const command* second = member->get_queue().get_second())
        __builtin_prefetch(second);
}

} // namespace

void update_units(std::uint32_t dt) {
    thingptrlist<unit>* units = theGlobals.theUnitList;
    if (units == nullptr)
        return;
    const platform::rect view = get_view_rect();
    mission* current = theGlobals.theMission;
    const bool judging = judge_due(dt) && current != nullptr;
    std::unique_ptr<judge> judged;
    if (judging)
        judged = std::make_unique<judge>(*current, judged_players(*current));
    frameinterface* shown = shown_interface();
    std::unique_ptr<boxselection> box;
    if (shown != nullptr && shown->take_box_select()) {
        shown->clear_selection(shown->get_selection());
        box = std::make_unique<boxselection>(shown->get_selection(), world_drag_rect(*shown, view));
    }
    empty(theGlobals.theVisibleUnitList);
    const bool showing = local_player() != nullptr && theGlobals.theVisibleUnitList != nullptr;
    const auto dt_ms = static_cast<std::int32_t>(std::min<std::uint32_t>(dt, INT_MAX));
    // The units lie scattered in memory, and each update began by waiting for its unit's
    // object: the unit a few places ahead starts loading while this one updates. The list is
    // read once under one hold of its lock. A unit leaves it during a frame only for the
    // graveyard, which keeps the object, so every unit read ahead is still there.
    thread_local std::vector<unit*> coming;
    thread_local std::size_t last_count = 0;
    coming.clear();
    if (last_count >= prefetch_from_units) {
        units->for_each([](unit& member) {
            coming.push_back(&member);
            return true;
        });
    }
    thread_local gathered<unit> in_view;
    std::size_t walked = 0;
    nodeptr<unit> at;
    units->get_first(at);
    for (unit* member = units->get(at); member != nullptr; member = units->get(at)) {
        {
            global_lock_guard guard;
            if (walked + prefetch_distance < coming.size())
                prefetch_object(coming[walked + prefetch_distance]);
            if (walked + 2 < coming.size())
                prefetch_head(coming[walked + 2]);
            if (walked + 1 < coming.size())
                prefetch_second(coming[walked + 1]);
            ++walked;
            member->update(dt_ms, false);
        }
        if (member->get_state() == US_DEAD && member->get_corpse_time() >= CORPSE_LIFETIME_MS) {
            bury(*units, at);
            continue;
        }
        if (judged != nullptr)
            judged->note(*member);
        if (box != nullptr)
            box->offer(*member);
        if (showing && member->in_screen_rect(view))
            gather(in_view, member->get_y(), member);
        units->increment(at);
    }
    last_count = walked;
    if (showing)
        list_in_order(*theGlobals.theVisibleUnitList, in_view);
    if (box != nullptr) {
        shown->set_selection_count(box->get_count());
        shown->sort_selection();
    }
    if (judged != nullptr)
        judged->decide();
}

void update_projectiles(std::uint32_t dt) {
    thingptrlist<projectile>* flying = theGlobals.theProjectileList;
    if (flying == nullptr)
        return;
    const platform::rect view = get_view_rect();
    const player* local = local_player();
    const tileset* tiles = world_tiles();
    const auto dt_ms = static_cast<std::int32_t>(std::min<std::uint32_t>(dt, INT_MAX));
    empty(theGlobals.theVisibleProjectileList);
    thread_local gathered<projectile> seen;
    nodeptr<projectile> at;
    flying->get_first(at);
    for (projectile* shot = flying->get(at); shot != nullptr; shot = flying->get(at)) {
        {
            global_lock_guard guard;
            shot->update(dt_ms);
        }
        // Nothing but the visible list, emptied above, refers to a projectile: a spent one goes.
        if (!shot->is_alive()) {
            flying->remove(at);
            continue;
        }
        flying->increment(at);
        if (local == nullptr || tiles == nullptr || theGlobals.theVisibleProjectileList == nullptr)
            continue;
        const std::int32_t x = shot->get_x();
        const std::int32_t y = shot->get_y();
        const std::int32_t w = shot->get_sprite().get_frame_width();
        const std::int32_t h = shot->get_sprite().get_frame_height();
        const bool in_view = x + w > view.left && x - w < view.right && y + h > view.top && y - h < view.bottom;
        if (in_view && local->get_fog().get(x / tiles->get_tile_width(), y / tiles->get_tile_height()) > 0)
            gather(seen, y, shot);
    }
    if (theGlobals.theVisibleProjectileList != nullptr)
        list_in_order(*theGlobals.theVisibleProjectileList, seen);
}

void update_players(std::uint32_t dt) {
    mission* current = theGlobals.theMission;
    if (current == nullptr)
        return;
    const auto dt_ms = static_cast<std::int32_t>(std::min<std::uint32_t>(dt, INT_MAX));
    for (std::int32_t index = 0; index < current->get_player_count(); ++index) {
        if (player* member = current->get_player_direct(index); member != nullptr)
            member->regrow_recruits(dt_ms);
    }
}

void build_visible_doodad_list() {
    thingptrlist<doodad>* placed = theGlobals.theDoodadList;
    thingptrlist<doodad>* visible = theGlobals.theVisibleDoodadList;
    const player* local = local_player();
    const tileset* tiles = world_tiles();
    if (placed == nullptr || visible == nullptr || local == nullptr || tiles == nullptr)
        return;
    const platform::rect view = get_view_rect();
    empty(visible);
    thread_local gathered<doodad> seen;
    for (doodad& item : placed->locked()) {
        const std::int32_t x = item.get_x();
        const std::int32_t y = item.get_y();
        const bool in_view = x + item.get_width() > view.left && x < view.right && y + item.get_height() > view.top &&
                             y < view.bottom;
        if (in_view && local->get_fog().get(x / tiles->get_tile_width(), y / tiles->get_tile_height()) >= 0)
            gather(seen, item.get_foot_y(), &item);
    }
    list_in_order(*visible, seen);
}

void draw_game_frame(bitmap& surface, ddrawwrapper* display, platform::window* window, std::uint32_t dt,
                     const char* status_line) {
    surface.clear(BACKGROUND);
    const auto dt_ms = static_cast<std::int32_t>(std::min<std::uint32_t>(dt, INT_MAX));
    mission* current = theGlobals.theMission;
    player* local = local_player();
    const tileset* tiles = world_tiles();
    if (current != nullptr && local != nullptr) {
        const platform::rect view = get_view_rect();
        current->get_map().draw(surface, view.left, view.top, surface.get_width(), surface.get_height(),
                                local->get_fog());
    }
    draw_and_empty(theGlobals.theVisibleDoodadList, [&](doodad& item) {
        if (local != nullptr && tiles != nullptr)
            item.draw(surface, get_view_rect().left, get_view_rect().top, dt_ms, local->get_fog(), *tiles);
    });
    frameinterface* shown = shown_interface();
    if (shown != nullptr)
        shown->draw_selection_circles(surface);
    if (current != nullptr) {
        const platform::rect view = get_view_rect();
        for (std::int32_t index = 0; index < current->get_player_count(); ++index) {
            player* member = current->get_player_direct(index);
            if (member == nullptr)
                continue;
            for (unit& hero : member->get_heroes().locked())
                hero.draw_ground_marker(surface, view.left, view.top, platform::time_ms());
        }
    }
    draw_and_empty(theGlobals.theVisibleUnitList,
                   [&](unit& member) { member.draw(surface, get_view_rect().left, get_view_rect().top); });
    draw_and_empty(theGlobals.theVisibleProjectileList, [&](projectile& shot) {
        shot.draw(surface, get_view_rect().left, get_view_rect().top, dt_ms);
    });
    if (shown != nullptr)
        shown->draw(surface, dt_ms);
    if (status_line != nullptr && surface.get_surface() != nullptr) {
        const platform::text_style style{.face = "Courier New", .height = 20, .weight = 500, .colour = 0x00FFFFFF};
        platform::draw_text(*surface.get_surface(), 160, surface.get_height() - 150, status_line, style);
    }
    if (display != nullptr && window != nullptr)
        display->flip(window);
}
