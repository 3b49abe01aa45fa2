/*
 * Builds the world the computer player tests run in and gives them handles on it. The constructor
 * fills the globals, generates a mission from a plan, loads it and extends every side's templates;
 * spawn then copies those templates into live units. Everything lives in theGlobals rather than in
 * the object, so only one aiworld can be in use at a time.
 */
#include "aiworld.h"

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

aiworld::aiworld(const missionplan& plan, std::int32_t intake_rate) {
    EXPECT_TRUE(theGlobals.create_all(buildmode::client));
    EXPECT_TRUE(install_generated_world());
    // The mission object has to exist before world() is called, since that dereferences this
    // pointer.
    theGlobals.theMission = new mission;
    EXPECT_TRUE(generate_mission(plan, "ai.crp"));
    EXPECT_TRUE(world().load("ai.crp"));
    theGlobals.theFoodIntakeRate = intake_rate;
    for (int i = 0; i < world().get_player_count(); ++i)
        add_test_types(side(i));
}

// The body runs before m_here is destroyed, so the globals go while the working directory object
// still exists.
aiworld::~aiworld() { theGlobals.destroy_all(); }

mission& aiworld::world() { return *theGlobals.theMission; }

player& aiworld::side(int index) { return *world().get_player_direct(index); }

void add_test_types(player& owner) {
    std::vector<unit> kinds;
    for (std::int32_t i = 0; i < owner.get_unit_template_count(); ++i)
        kinds.push_back(*owner.get_unit_template(i));
    // The new types take their index as type number, so the list must start at exactly this size
    // for TYPE_BARRACKS and the two heroes to match. A second call for the same player fails here.
    ASSERT_EQ(kinds.size(), static_cast<std::size_t>(GENERATED_TYPE_COUNT));
    unit barracks = kinds[TYPE_KEEP];
    barracks.set_type(TYPE_BARRACKS);
    barracks.set_capabilities(CAP_UPGRADER);
    barracks.set_tech(1u << TYPE_SOLDIER);
    barracks.set_base_unit(TYPE_PEASANT);
    barracks.set_train_unit(0);
    barracks.set_food_capacity(0);
    barracks.set_category(2);
    kinds.push_back(barracks);
    for (const std::int32_t base : {TYPE_SOLDIER, TYPE_ARCHER}) {
        unit hero = kinds[static_cast<std::size_t>(base)];
        // The size before the push is the index the hero is about to get: the soldier's copy
        // becomes TYPE_CHAMPION, the archer's TYPE_MARKSMAN.
        hero.set_type(static_cast<std::int32_t>(kinds.size()));
        hero.set_capabilities(CAP_HERO_TYPE);
        hero.set_category(2);
        kinds.push_back(hero);
    }
    ASSERT_TRUE(owner.set_unit_templates(kinds.data(), static_cast<std::int32_t>(kinds.size())));
}

// Changes templates only, so call it before spawning the units that should lack the capability.
void aiworld::strip_capability(int index, std::uint32_t mask) {
    player& owner = side(index);
    for (std::int32_t i = 0; i < owner.get_unit_template_count(); ++i) {
        unit& kind = *owner.get_unit_template(i);
        kind.set_capabilities(kind.get_capabilities() & ~mask);
    }
}

unit& aiworld::spawn(int index, std::int32_t type, float x, float y) {
    player& owner = side(index);
    unit made;
    made = *owner.get_unit_template(type);
    // Owners are recorded by player number, which is not the array index passed in.
    made.set_owner(owner.get_number());
    made.place_at(x, y);
    nodeptr<unit> at = spawn_unit(made, false);
    // The local unit ends with this call, so the reference handed out is to the one in the unit
    // list.
    unit* spawned = theGlobals.theUnitList->get(at);
    EXPECT_NE(spawned, nullptr);
    return *spawned;
}

unit* aiworld::first_of(int index, std::int32_t type) {
    for (unit* member : snapshot(side(index).get_units()))
        if (member->get_type() == type)
            return member;
    return nullptr;
}

missionplan plan_with_food(const std::vector<std::pair<int, int>>& cells, int players) {
    missionplan plan = sample_plan(players);
    std::fill(plan.food.begin(), plan.food.end(), NO_FOOD);
    // Old fields become grass, leaving field tiles only where food is placed below.
    std::replace(plan.tiles.begin(), plan.tiles.end(), static_cast<std::int32_t>(TILE_FIELD),
                 static_cast<std::int32_t>(TILE_GRASS));
    for (const auto& [x, y] : cells) {
        // Cells are stored row by row: in a plan 64 wide, (56, 10) would be 10 x 64 + 56 = 696.
        // Each cell must lie inside the plan.
        const std::size_t cell = static_cast<std::size_t>(y * plan.width + x);
        plan.tiles[cell] = TILE_FIELD;
        plan.food[cell] = 20;
    }
    return plan;
}
