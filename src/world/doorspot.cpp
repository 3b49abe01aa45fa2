#include "world/doorspot.h"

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

// Spots are searched up to this many ring steps from the door.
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

} // namespace

doorspot door_of(const unit& building) {
    return {whole(building.get_x()), whole(building.get_y()) + building.get_height() * 3 / 4};
}

doorspot free_spot_near(const unit& leaving, std::int32_t door_x, std::int32_t door_y) {
    mission* world = theGlobals.theMission;
    if (world == nullptr)
        return {door_x, door_y};
    const tileset& tiles = world->get_map().get_tileset();
    const int tile_width = std::max(tiles.get_tile_width(), 1);
    const int tile_height = std::max(tiles.get_tile_height(), 1);
    const std::int32_t step = std::max(2 * leaving.get_size(), 1);
    // Every unit whose spot or goal could touch a ring spot: the rings' reach plus two cells.
    const int cells = (rings * step + 2 * leaving.get_size()) / std::min(tile_width, tile_height) + 2;
    thread_local std::vector<unit*> near;
    world->get_quadtree().get_units_in_square(door_x / tile_width, door_y / tile_height, cells, near);
    const pathfinding* paths = theGlobals.thePathfinding;
    for (const offset& at : offsets_nearest_first()) {
        const std::int32_t x = door_x + at.a * step;
        const std::int32_t y = door_y + at.b * step;
        if (x < 0 || y < 0 || (paths != nullptr && paths->is_passable(x, y) == 0))
            continue;
        if (!is_taken(leaving, near, x, y))
            return {x, y};
    }
    return {door_x, door_y};
}
