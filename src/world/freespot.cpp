#include "world/freespot.h"

#include "foundation/globals.h"
#include "foundation/wholenumber.h"
#include "pathfinding/pathfinding.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/player.h"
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

// Whether the point lies on the unit's picture, where it is drawn and a click picks it.
bool on_picture(const unit& member, std::int32_t x, std::int32_t y) {
    const std::int32_t left = whole(member.get_draw_x());
    const std::int32_t top = whole(member.get_draw_y());
    return x >= left && x <= left + member.get_width() && y >= top && y <= top + member.get_height();
}

// How far from its position the picture of a unit that cannot move reaches at most, over the
// types the unit's owner has: a building that far from a spot may still cover it.
std::int32_t building_reach(const unit& member) {
    mission* world = theGlobals.theMission;
    const player* owner = world != nullptr ? world->get_player(member.get_owner()) : nullptr;
    std::int32_t reach = 0;
    for (std::int32_t type = 0; owner != nullptr && type < owner->get_unit_template_count(); ++type) {
        const unit* kind = owner->get_unit_template(type);
        if (kind != nullptr && kind->get_move_speed() < 1)
            reach = std::max({reach, kind->get_hotspot_x(), kind->get_width() - kind->get_hotspot_x(),
                              kind->get_hotspot_y(), kind->get_height() - kind->get_hotspot_y()});
    }
    return reach;
}

// Whether one of the units near the spot stands on it or walks to it, or a building covers it.
bool is_taken(const unit& leaving, const std::vector<unit*>& near, std::int32_t x, std::int32_t y) {
    for (unit* other : near) {
        if (other == &leaving || other->get_health() < 1.0f || other->get_state() == US_INSIDE)
            continue;
        // The path-finder walks through buildings, so only this keeps a unit from stopping
        // inside one, drawn under its walls.
        if (other->get_move_speed() < 1) {
            if (on_picture(*other, x, y))
                return true;
            continue;
        }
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

// The units whose spot, goal or picture could touch a ring spot around (x, y): the rings'
// reach, plus two units' radii or a building's reach, plus two cells. Empty without a mission.
// The quad-tree's square around the world point that reach pixels and spare cells more cover.
struct cellsquare {
    int cell_x = 0;
    int cell_y = 0;
    int radius = 0;
};
cellsquare square_around(const mission& world, std::int32_t x, std::int32_t y, std::int32_t reach, int spare) {
    const tileset& tiles = world.get_map().get_tileset();
    const int tile_width = std::max(tiles.get_tile_width(), 1);
    const int tile_height = std::max(tiles.get_tile_height(), 1);
    return {x / tile_width, y / tile_height, reach / std::min(tile_width, tile_height) + spare};
}

const std::vector<unit*>& units_near(const unit& member, std::int32_t x, std::int32_t y) {
    thread_local std::vector<unit*> near;
    near.clear();
    mission* world = theGlobals.theMission;
    if (world == nullptr)
        return near;
    const int beyond = std::max(2 * member.get_size(), building_reach(member));
    const cellsquare around = square_around(*world, x, y, rings * ring_step(member) + beyond, 2);
    world->get_quadtree().get_units_in_square(around.cell_x, around.cell_y, around.radius, near);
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

bool on_building(const unit& member) {
    mission* world = theGlobals.theMission;
    if (world == nullptr)
        return false;
    const std::int32_t x = whole(member.get_x());
    const std::int32_t y = whole(member.get_y());
    const cellsquare around = square_around(*world, x, y, building_reach(member), 1);
    // Asked each time a unit goes idle, often in a crowd: the records say which are buildings
    // without reading every unit around.
    thread_local std::vector<scanrecord> near;
    world->get_quadtree().get_records_in_square(around.cell_x, around.cell_y, around.radius, near);
    for (const scanrecord& other : near)
        if (other.building && other.health >= 1.0f && other.state != US_INSIDE && on_picture(*other.member, x, y))
            return true;
    return false;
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
