#include "world/freespot.h"

#include "foundation/globals.h"
#include "foundation/wholenumber.h"
#include "pathfinding/pathfinding.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/quadtree.h"
#include "world/tileset.h"
#include "world/unit.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Spots are searched up to this many ring steps from the point.
constexpr int rings = 4;
constexpr int side = 2 * rings + 1;

struct offset {
    int a;
    int b;
};

// The grid offsets, nearest first; equally near ones in row order from the top, so the order
// depends on nothing but the offsets.
const std::array<offset, side * side>& offsets_nearest_first() {
    static const std::array<offset, side * side> sorted = [] {
        std::array<offset, side * side> all{};
        std::size_t i = 0;
        for (int b = -rings; b <= rings; ++b)
            for (int a = -rings; a <= rings; ++a)
                all[i++] = {a, b};
        std::stable_sort(all.begin(), all.end(), [](const offset& p, const offset& q) {
            return p.a * p.a + p.b * p.b < q.a * q.a + q.b * q.b;
        });
        return all;
    }();
    return sorted;
}

std::int32_t ring_step(const unit& member) { return std::max(2 * member.get_size(), 1); }

bool closer_than(long long x, long long y, long long to_x, long long to_y, long long reach) {
    return (x - to_x) * (x - to_x) + (y - to_y) * (y - to_y) < reach * reach;
}

// Whether one of the units near the spot stands on it or walks to it.
bool is_taken(const unit& leaving, const std::vector<unit*>& near, std::int32_t x, std::int32_t y) {
    for (unit* other : near) {
        if (other == &leaving || other->get_health() < 1.0f || other->get_state() == US_INSIDE ||
            other->get_move_speed() < 1)
            continue;
        const long long radii = 0LL + leaving.get_size() + other->get_size();
        if (closer_than(whole(other->get_x()), whole(other->get_y()), x, y, radii))
            return true;
        const command* head = other->get_queue().get_head();
        if (head != nullptr && (head->kind == CMD_MOVE || head->kind == CMD_HARVEST)) {
            const auto* goal = static_cast<const pointcommand*>(head);
            if (closer_than(goal->x, goal->y, x, y, radii))
                return true;
        }
    }
    return false;
}

// The units whose spot or goal could touch a ring spot around (x, y): the rings' reach plus
// two cells. Empty without a mission.
const std::vector<unit*>& units_near(const unit& member, std::int32_t x, std::int32_t y) {
    thread_local std::vector<unit*> near;
    near.clear();
    mission* world = theGlobals.theMission;
    if (world == nullptr)
        return near;
    const tileset& tiles = world->get_map().get_tileset();
    const int tile_width = std::max(tiles.get_tile_width(), 1);
    const int tile_height = std::max(tiles.get_tile_height(), 1);
    const int cells = (rings * ring_step(member) + 2 * member.get_size()) / std::min(tile_width, tile_height) + 2;
    world->get_quadtree().get_units_in_square(x / tile_width, y / tile_height, cells, near);
    return near;
}

} // namespace

freespot door_of(const unit& building) {
    return {whole(building.get_x()), whole(building.get_y()) + building.get_height() * 3 / 4};
}

std::int32_t free_spot_reach(const unit& member) { return rings * ring_step(member) * 3 / 2; }

bool is_crowded(const unit& member) {
    const std::int32_t x = whole(member.get_x());
    const std::int32_t y = whole(member.get_y());
    return is_taken(member, units_near(member, x, y), x, y);
}

freespot free_spot_near(const unit& leaving, std::int32_t x, std::int32_t y,
                        const std::function<bool(const freespot&)>& accept) {
    const std::vector<unit*>& near = units_near(leaving, x, y);
    const std::int32_t step = ring_step(leaving);
    const pathfinding* paths = theGlobals.thePathfinding;
    for (const offset& at : offsets_nearest_first()) {
        const freespot spot{x + at.a * step, y + at.b * step};
        if (spot.x < 0 || spot.y < 0 || (paths != nullptr && paths->is_passable(spot.x, spot.y) == 0))
            continue;
        if ((!accept || accept(spot)) && !is_taken(leaving, near, spot.x, spot.y))
            return spot;
    }
    return {x, y};
}
