// Units moving over the map, and what they see on the way.

#include "foundation/globals.h"
#include "foundation/wholenumber.h"
#include "world/facing.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/quadtree.h"
#include "world/simulation.h"
#include "world/unit.h"
#include "world/unitbroadcasts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Lower bound first, so a map narrower than the unit keeps it at the map's far edge rather
// than failing.
std::int32_t keep_within(std::int32_t value, std::int32_t low, std::int32_t high) {
    return std::min(std::max(value, low), high);
}

// A cell of the map as a sight sees it: row first, so that a sight's cells come in ascending
// order.
struct seencell {
    int y;
    int x;
    bool operator<(const seencell& other) const { return y != other.y ? y < other.y : x < other.x; }
};

constexpr int NO_LEVEL = map::NO_LEVEL;

// Replaces out with every cell a sight of the given reach from (cx, cy) sees, in ascending
// order. Circular sight looks past no cell higher than the unit's own: stepping from the cell
// toward the unit, one step in each coordinate not yet 0. The square's height levels are read
// once into levels, as every line of sight crosses the same cells again.
void seen_cells(const map& ground, int cx, int cy, int reach, std::vector<seencell>& out, std::vector<int>& levels) {
    out.clear();
    const int own_level = ground.get_height_level(cx, cy);
    if (own_level == NO_LEVEL)
        return;
    // Beyond the map's longer side a sight sees nothing more.
    reach = std::min(reach, std::max(ground.get_width(), ground.get_height()));
    if (reach < 0)
        return;
    const int side = 2 * reach + 1;
    levels.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    auto level_at = [&levels, side, reach](int i, int j) -> int& {
        return levels[static_cast<std::size_t>(j + reach) * static_cast<std::size_t>(side) +
                      static_cast<std::size_t>(i + reach)];
    };
    int highest = own_level;
    for (int j = -reach; j <= reach; ++j)
        for (int i = -reach; i <= reach; ++i)
            highest = std::max(highest, level_at(i, j) = ground.get_height_level(cx + i, cy + j));
    // With nothing higher than the unit in the square no line of sight is blocked.
    const bool hidden_by_heights = highest > own_level;
    // Off the map, or without a tile, a cell blocks nothing.
    auto blocks = [&](int i, int j) {
        const int level = level_at(i, j);
        return level != NO_LEVEL && level > own_level;
    };
    auto clear_line = [&](int i, int j) {
        while (true) {
            i -= (i > 0) - (i < 0);
            j -= (j > 0) - (j < 0);
            if (i == 0 && j == 0)
                return true;
            if (blocks(i, j))
                return false;
        }
    };
    const bool circular = theGlobals.theCircularSight;
    for (int j = -reach; j <= reach; ++j) {
        for (int i = -reach; i <= reach; ++i) {
            const bool in_shape = circular ? i * i + j * j <= reach * reach : std::abs(i) + std::abs(j) <= reach;
            const int level = level_at(i, j);
            if (!in_shape || level == NO_LEVEL || level > own_level)
                continue;
            if (circular && hidden_by_heights && !clear_line(i, j))
                continue;
            out.push_back(seencell{cy + j, cx + i});
        }
    }
}

// Room for the cells of two sights, kept between calls: sight changes on every cell a unit
// crosses.
struct sightwork {
    std::vector<seencell> before;
    std::vector<seencell> after;
    std::vector<int> levels;
};

sightwork& sight_work() {
    thread_local sightwork work;
    return work;
}

// The fog of the current mission's player of that number, or null.
fogofwar* fog_of(std::int32_t owner) {
    mission* current = theGlobals.theMission;
    player* viewer = current != nullptr ? current->get_player(owner) : nullptr;
    return viewer != nullptr ? &viewer->get_fog() : nullptr;
}

// Whether every axis the unit moves along has reached or passed the goal.
bool passed(float goal_x, float goal_y, float at_x, float at_y, float vx, float vy) {
    auto axis_passed = [](float goal, float at, float v) {
        if (v == 0.0f)
            return true;
        return (goal - at) * (v > 0.0f ? 1.0f : -1.0f) <= 0.0f;
    };
    return axis_passed(goal_x, at_x, vx) && axis_passed(goal_y, at_y, vy);
}

// A record's point: a point command's, or a building site. False for records without one.
bool point_of(const command* record, float& px, float& py) {
    if (const auto* at = dynamic_cast<const pointcommand*>(record)) {
        px = static_cast<float>(at->x);
        py = static_cast<float>(at->y);
        return true;
    }
    if (const auto* site = dynamic_cast<const buildcommand*>(record)) {
        px = static_cast<float>(site->x);
        py = static_cast<float>(site->y);
        return true;
    }
    return false;
}

std::int64_t squared(std::int64_t value) { return value * value; }

} // namespace

bool unit::head_toward(std::int32_t to_x, std::int32_t to_y) {
    if (move_speed <= 0)
        return false;
    const mission* current = theGlobals.theMission;
    if (current != nullptr) {
        const std::int32_t w = get_width();
        const std::int32_t h = get_height();
        to_x = keep_within(to_x, w / 2, current->get_map().get_pixel_width() - w / 2);
        to_y = keep_within(to_y, 3 * h / 4, current->get_map().get_pixel_height() - h / 4);
    }
    const float dx = static_cast<float>(to_x) - x;
    const float dy = static_cast<float>(to_y) - y;
    const float length = std::sqrt(dx * dx + dy * dy);
    vx = 0.0f;
    vy = 0.0f;
    if (length > 0.0f) {
        const float nx = dx / length;
        const float ny = dy / length;
        facing = facing_toward(nx, ny);
        vx = static_cast<float>(move_speed) * nx * 0.001f;
        vy = static_cast<float>(move_speed) * ny * 0.001f;
    }
    put_state(US_MOVE);
    broadcast_unit_move(*this, to_x, to_y);
    return true;
}

bool unit::step(std::int32_t elapsed_ms) {
    const std::int32_t cx = get_cell_x();
    const std::int32_t cy = get_cell_y();
    state = US_MOVE;
    get_animation(unitanimation::moving).set_loops(-1);
    x += static_cast<float>(elapsed_ms) * vx;
    y += static_cast<float>(elapsed_ms) * vy;
    clamp_to_map();
    // Fog and quad-tree change only as a cell boundary is crossed, not every frame; both also
    // catch up with a unit put elsewhere without them (an upgrade's copy, place_at).
    const std::int32_t now_x = get_cell_x();
    const std::int32_t now_y = get_cell_y();
    const bool sight_behind = m_sight.added && (m_sight.cell_x != now_x || m_sight.cell_y != now_y);
    if (now_x != cx || now_y != cy || sight_behind)
        update_sight(true);
    follow_in_quadtree();
    return true;
}

void unit::clamp_to_map() {
    const mission* current = theGlobals.theMission;
    if (current == nullptr)
        return;
    const std::int32_t fw = get_animation().get_frame_width();
    const std::int32_t fh = get_animation().get_frame_height();
    const float low_x = static_cast<float>(fw / 2);
    const float high_x = static_cast<float>(current->get_map().get_pixel_width() - fw / 2);
    const float low_y = static_cast<float>(fh * 3 / 4);
    const float high_y = static_cast<float>(current->get_map().get_pixel_height() - fh / 4);
    x = std::min(std::max(x, low_x), high_x);
    y = std::min(std::max(y, low_y), high_y);
    note_scanned();
}

void unit::set_position(std::int32_t to_x, std::int32_t to_y) {
    const bool same_pixel = to_x == whole(x) && to_y == whole(y);
    x = static_cast<float>(to_x);
    y = static_cast<float>(to_y);
    // Put exactly on the point even within its pixel, whose cell it shares: a fraction left
    // over from a step past a waypoint made the next straight walk back along one axis end
    // never, as the other axis's tiny speed could not move a coordinate that large past it.
    if (same_pixel)
        return;
    clamp_to_map();
    update_sight(true);
    follow_in_quadtree();
}

void unit::set_velocity(float new_vx, float new_vy) {
    vx = new_vx;
    vy = new_vy;
}

bool unit::reached_goal() const {
    float goal_x = 0.0f;
    float goal_y = 0.0f;
    return !point_of(m_queue.get_head(), goal_x, goal_y) || passed(goal_x, goal_y, x, y, vx, vy);
}

bool unit::reached_waypoint() const {
    const command* next = m_queue.get_second();
    float goal_x = 0.0f;
    float goal_y = 0.0f;
    if (next == nullptr || next->kind != CMD_WAYPOINT || !point_of(next, goal_x, goal_y))
        return true;
    return passed(goal_x, goal_y, x, y, vx, vy);
}

std::int32_t unit::distance_to_point(std::int32_t to_x, std::int32_t to_y) const {
    const double dx = static_cast<double>(to_x) - x;
    const double dy = static_cast<double>(to_y) - y;
    return whole(static_cast<float>(std::sqrt(dx * dx + dy * dy)));
}

std::int32_t unit::distance_to(const unit* other) const {
    if (other == nullptr)
        return -1;
    return distance_to(other->scan_record());
}

std::int32_t unit::distance_to(const scanrecord& other) const {
    const double dx = static_cast<double>(other.x) - x;
    const double dy = static_cast<double>(other.y) - y;
    return whole(static_cast<float>(std::sqrt(dx * dx + dy * dy)));
}

bool unit::next_to_target() const {
    const unit* target = get_command_target();
    if (target == nullptr)
        return false;
    return 0LL + distance_to(target) <= 0LL + target->get_radius() + get_radius() + 5;
}

bool unit::in_range_of(const unit* target) const { return in_range_from(target, whole(x), whole(y)); }

bool unit::in_range_from(const unit* target, std::int32_t from_x, std::int32_t from_y) const {
    if (target == nullptr)
        return false;
    const tileset* tiles = theGlobals.theMission != nullptr ? &theGlobals.theMission->get_map().get_tileset() : nullptr;
    const std::int64_t tile_width = tiles != nullptr ? tiles->get_tile_width() : 0;
    const std::int64_t dx = 0LL + whole(target->x) - from_x;
    const std::int64_t dy = 0LL + whole(target->y) - from_y;
    const std::int64_t w = target->get_width();
    const std::int64_t h = target->get_height();
    const std::int64_t reach = tile_width * get_range();
    return squared(dx) + squared(dy) - squared(h / 4) - squared(w / 2) <= squared(reach);
}

unit::addedsight unit::current_sight() const {
    addedsight area;
    area.cell_x = get_cell_x();
    area.cell_y = get_cell_y();
    area.sight = get_sight();
    area.owner = owner;
    // A unit still at the origin has not been placed.
    area.added = !(whole(x) == 0 && whole(y) == 0) && owner_player() != nullptr;
    return area;
}

void unit::change_sight(const addedsight& area, bool add) const {
    fogofwar* fog = fog_of(area.owner);
    if (fog == nullptr)
        return;
    sightwork& work = sight_work();
    seen_cells(theGlobals.theMission->get_map(), area.cell_x, area.cell_y, area.sight, work.before, work.levels);
    for (const seencell& at : work.before) {
        if (add)
            fog->reveal(at.x, at.y);
        else
            fog->hide(at.x, at.y);
    }
}

void unit::move_sight(const addedsight& from, const addedsight& to) const {
    fogofwar* fog = fog_of(to.owner);
    if (fog == nullptr)
        return;
    sightwork& work = sight_work();
    const map& ground = theGlobals.theMission->get_map();
    seen_cells(ground, from.cell_x, from.cell_y, from.sight, work.before, work.levels);
    seen_cells(ground, to.cell_x, to.cell_y, to.sight, work.after, work.levels);
    const std::vector<seencell>& before = work.before;
    const std::vector<seencell>& after = work.after;
    auto old_cell = before.begin();
    auto new_cell = after.begin();
    while (old_cell != before.end() || new_cell != after.end()) {
        if (new_cell == after.end() || (old_cell != before.end() && *old_cell < *new_cell)) {
            fog->hide(old_cell->x, old_cell->y);
            ++old_cell;
        } else if (old_cell == before.end() || *new_cell < *old_cell) {
            fog->reveal(new_cell->x, new_cell->y);
            ++new_cell;
        } else {
            // Seen before and after: taking the sight away and adding it again leaves a count
            // of 1 or more as it is and makes anything less 1.
            if (fog->get(new_cell->x, new_cell->y) < 1) {
                fog->hide(new_cell->x, new_cell->y);
                fog->reveal(new_cell->x, new_cell->y);
            }
            ++old_cell;
            ++new_cell;
        }
    }
}

void unit::update_sight(bool add) {
    const addedsight wanted = add ? current_sight() : addedsight{};
    const bool same = wanted.added && m_sight.added && wanted.cell_x == m_sight.cell_x &&
                      wanted.cell_y == m_sight.cell_y && wanted.sight == m_sight.sight && wanted.owner == m_sight.owner;
    if (same)
        return;
    // A sight moving in one fog changes only the cells it leaves or reaches.
    if (m_sight.added && wanted.added && wanted.owner == m_sight.owner) {
        move_sight(m_sight, wanted);
    } else {
        if (m_sight.added)
            change_sight(m_sight, false);
        if (wanted.added)
            change_sight(wanted, true);
    }
    m_sight = wanted;
}

void unit::follow_in_quadtree() {
    if (!m_inQuadtree || theGlobals.theMission == nullptr)
        return;
    const std::int32_t cx = get_cell_x();
    const std::int32_t cy = get_cell_y();
    if (cx == m_treeCellX && cy == m_treeCellY)
        return;
    quadtree& tree = theGlobals.theMission->get_quadtree();
    if (!tree.move(this, m_treeCellX, m_treeCellY))
        tree.add(this, &m_treeSlot);
    m_treeCellX = cx;
    m_treeCellY = cy;
}

void unit::note_scanned() {
    if (m_inQuadtree && theGlobals.theMission != nullptr)
        theGlobals.theMission->get_quadtree().refresh(scan_record(), m_treeSlot);
}

void unit::enter_quadtree() {
    if (m_inQuadtree || theGlobals.theMission == nullptr ||
        !theGlobals.theMission->get_quadtree().add(this, &m_treeSlot))
        return;
    m_inQuadtree = true;
    m_treeCellX = get_cell_x();
    m_treeCellY = get_cell_y();
}

void unit::leave_quadtree() {
    if (!m_inQuadtree || theGlobals.theMission == nullptr)
        return;
    quadtree& tree = theGlobals.theMission->get_quadtree();
    if (!tree.remove(this)) {
        // Removal looks in the current cell's leaf; the unit stands in the recorded one.
        tree.move(this, m_treeCellX, m_treeCellY);
        tree.remove(this);
    }
    m_inQuadtree = false;
}
