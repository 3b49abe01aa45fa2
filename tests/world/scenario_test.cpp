// Whole games in miniature: generated missions run headless at a fixed step from a fixed seed.

#include "support/simworld.h"

#include "foundation/globals.h"
#include "world/command.h"
#include "foundation/wholenumber.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgformat.h"
#include "world/gameloop.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/refusal.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {


constexpr float tile = GENERATED_TILE_SIDE;

// The centre of cell (x, y).
float at(int cell) { return cell * tile + tile / 2; }

unit* find_type(simworld& world, std::int32_t index, std::int32_t type) { return world.find(index, type); }

// No two of the units stand closer than a unit's radius (its selection ring's).
void expect_apart(const std::vector<unit*>& units) {
    for (std::size_t i = 0; i < units.size(); ++i)
        for (std::size_t j = i + 1; j < units.size(); ++j) {
            const float dx = units[i]->get_x() - units[j]->get_x();
            const float dy = units[i]->get_y() - units[j]->get_y();
            const float radius = static_cast<float>(units[i]->get_size());
            EXPECT_GE(dx * dx + dy * dy, radius * radius) << "units " << i << " and " << j;
        }
}

// None of the units stands on a living building's picture, where the building is drawn over it
// and a click picks the building (the picture's frame at the building's draw position, edges
// included).
void expect_off_buildings(simworld& world, const std::vector<unit*>& units) {
    for (const unit* building : world.units()) {
        if (!building->is_building() || building->get_health() < 1)
            continue;
        const float left = building->get_draw_x();
        const float top = building->get_draw_y();
        for (std::size_t i = 0; i < units.size(); ++i) {
            const float x = units[i]->get_x();
            const float y = units[i]->get_y();
            EXPECT_FALSE(x >= left && x <= left + building->get_width() && y >= top && y <= top + building->get_height())
                << "unit " << i << " at (" << x << ", " << y << ") stands on the building at (" << building->get_x()
                << ", " << building->get_y() << ")";
        }
    }
}

TEST(Scenario, TwoSoldiersFightUntilOneIsACorpse) {
    simworld world;
    world.place(0, TYPE_SOLDIER, at(20), at(20));
    world.place(1, TYPE_SOLDIER, at(23), at(20));
    // Buildings keep both sides in the game meanwhile.
    world.place(0, TYPE_KEEP, at(5), at(5));
    world.place(1, TYPE_KEEP, at(55), at(55));
    ASSERT_TRUE(world.start());
    unit* attacker = find_type(world, 0, TYPE_SOLDIER);
    unit* defender = find_type(world, 1, TYPE_SOLDIER);
    ASSERT_NE(attacker, nullptr);
    ASSERT_NE(defender, nullptr);
    const std::int32_t fame_before = world.side(0).get_fame() + world.side(1).get_fame();
    ASSERT_TRUE(attacker->order_target(CMD_ATTACK, defender, false));

    ASSERT_TRUE(world.run_until(
        [&] { return attacker->get_state() == US_DEAD || defender->get_state() == US_DEAD; }, 60 * 60));
    unit* dead = attacker->get_state() == US_DEAD ? attacker : defender;
    unit* alive = dead == attacker ? defender : attacker;
    EXPECT_GE(alive->get_health(), 1);
    EXPECT_GT(world.side(0).get_fame() + world.side(1).get_fame(), fame_before);
    // The corpse stays in the world, seeing nothing.
    world.run_frames(100);
    EXPECT_EQ(dead->get_state(), US_DEAD);
    EXPECT_GT(dead->get_corpse_time(), 0);
    EXPECT_EQ(alive->get_command_kind(), CMD_STOP);
    EXPECT_TRUE(world.fog_matches_units());
}

// Where the attackers start, in cells, and the cells of buildings besides the target.
struct attackcase {
    const char* name;
    int first_x, first_y, step_x, step_y;
    std::vector<std::pair<int, int>> own_buildings;
};

// Attackers that reach range where one of their side already stands, or on a building, take
// free spots still in range, so none stands on another or inside a building. Off the keep's
// picture, the ground within a soldier's reach of it holds six of them ring to ring.
TEST(Scenario, SixAttackersAtOneTargetStandApartAndOutsideBuildings) {
    constexpr int count = 6;
    const attackcase cases[] = {
        {"from the west", 20, 16, 0, 1, {}},
        // Within reach of the target's top edge lies nothing but its own picture.
        {"from the north", 21, 16, 1, 0, {}},
        {"beside a building of their own", 20, 16, 0, 1, {{25, 23}}},
    };
    for (const attackcase& test : cases) {
        SCOPED_TRACE(test.name);
        simworld world;
        for (int k = 0; k < count; ++k)
            world.place(0, TYPE_SOLDIER, at(test.first_x + k * test.step_x), at(test.first_y + k * test.step_y));
        world.place(0, TYPE_KEEP, at(5), at(5));
        for (const auto& [x, y] : test.own_buildings)
            world.place(0, TYPE_KEEP, at(x), at(y));
        world.place(1, TYPE_KEEP, at(25), at(20));
        ASSERT_TRUE(world.start());
        unit* target = find_type(world, 1, TYPE_KEEP);
        ASSERT_NE(target, nullptr);
        // The target outlasts the test.
        target->set_max_health(1000000);
        target->set_health(1000000.0f);
        std::vector<unit*> attackers;
        for (int k = 0; k < count; ++k) {
            attackers.push_back(world.find(0, TYPE_SOLDIER, k));
            ASSERT_NE(attackers.back(), nullptr);
            ASSERT_TRUE(attackers.back()->order_target(CMD_ATTACK, target, false));
        }
        const auto all_fighting = [&] {
            for (const unit* attacker : attackers)
                if (attacker->get_command_kind() != CMD_ATTACK_UNIT || !attacker->in_range_of(target))
                    return false;
            return true;
        };
        ASSERT_TRUE(world.run_until(all_fighting, 60 * 60));
        world.run_frames(60 * 5);
        ASSERT_TRUE(all_fighting());
        expect_apart(attackers);
        expect_off_buildings(world, attackers);
    }
}

TEST(Scenario, HarvesterFillsTheStoreUntilTheFieldIsBare) {
    simworld world(1);
    // One cell of food next to the keep and a bare field beside it, nothing else within the
    // harvester's sight.
    const int field_x = 30;
    const int field_y = 30;
    const int grown_x = field_x + 2;
    for (std::int32_t& food : world.plan().food)
        food = NO_FOOD;
    for (std::int32_t& t : world.plan().tiles)
        t = TILE_GRASS;
    for (const auto& [cell_x, food] : {std::pair{field_x, 25}, std::pair{grown_x, 0}}) {
        world.plan().tiles[static_cast<std::size_t>(field_y * world.plan().width + cell_x)] = TILE_FIELD;
        world.plan().food[static_cast<std::size_t>(field_y * world.plan().width + cell_x)] = food;
    }
    world.place(0, TYPE_KEEP, at(30), at(34));
    world.place(0, TYPE_HARVESTER, at(31), at(31));
    ASSERT_TRUE(world.start());
    unit* harvester = find_type(world, 0, TYPE_HARVESTER);
    ASSERT_NE(harvester, nullptr);
    // A walk of four frames, as the bundled harvester's: a step on the spot shows as walking.
    advbinsprite& walking = harvester->get_animation(unitanimation::moving);
    walking.set_num_frames(4);
    player& owner = world.side(0);
    owner.set_food(0);
    // Nobody eats meanwhile: the store holds exactly what was brought.
    theGlobals.theFoodIntakeRate = 1 << 30;
    const std::int32_t food_on_field = world.game().get_map().get_tile_foodstuff(field_x, field_y);
    ASSERT_GT(food_on_field, 0);
    ASSERT_TRUE(harvester->order_point(CMD_HARVEST, static_cast<std::int32_t>(at(field_x)),
                                       static_cast<std::int32_t>(at(field_y)), false));

    ASSERT_TRUE(world.run_until([&] { return world.game().get_map().get_tile_foodstuff(field_x, field_y) == 0; },
                                60 * 60 * 5));
    world.run_frames(60 * 10);
    // Every food the field gave went home but the last part-load, which the harvester keeps
    // as it finds no more within sight and stands on its bare field, keeping its harvest, frame
    // after frame, showing its standing picture, not walking on the spot.
    EXPECT_EQ(owner.get_food() + harvester->get_carried_food(), food_on_field);
    EXPECT_LT(harvester->get_carried_food(), harvester->get_food_capacity());
    const float stand_x = harvester->get_x();
    const float stand_y = harvester->get_y();
    const int walk_frame = walking.get_frame();
    for (int frame = 0; frame < 120; ++frame) {
        ASSERT_EQ(harvester->get_command_kind(), CMD_HARVEST) << "frame " << frame;
        ASSERT_EQ(harvester->get_state(), US_STAND) << "frame " << frame;
        ASSERT_EQ(&harvester->get_animation(), &harvester->get_animation(unitanimation::standing)) << "frame " << frame;
        ASSERT_EQ(walking.get_frame(), walk_frame) << "frame " << frame;
        ASSERT_EQ(harvester->get_x(), stand_x) << "frame " << frame;
        ASSERT_EQ(harvester->get_y(), stand_y) << "frame " << frame;
        world.run_frames(1);
    }
    EXPECT_TRUE(world.fog_matches_units());

    // Food grows on the bare field within its sight: it walks there and harvests on.
    world.game().get_map().modify_tile_foodstuff(grown_x, field_y, 10);
    ASSERT_GT(world.game().get_map().get_tile_foodstuff(grown_x, field_y), 0);
    const std::int32_t grown = world.game().get_map().get_tile_foodstuff(grown_x, field_y);
    EXPECT_TRUE(world.run_until(
        [&] { return world.game().get_map().get_tile_foodstuff(grown_x, field_y) < grown; }, 60 * 30));
    EXPECT_EQ(harvester->get_cell_x(), grown_x);
    EXPECT_EQ(harvester->get_command_kind(), CMD_HARVEST);
}

// A field of food cells, (x, y) to (x + side - 1, y + side - 1), on grass.
void lay_field(simworld& world, int x, int y, int side, std::int32_t food) {
    for (std::int32_t& cell : world.plan().food)
        cell = NO_FOOD;
    for (std::int32_t& t : world.plan().tiles)
        t = TILE_GRASS;
    for (int row = y; row < y + side; ++row)
        for (int column = x; column < x + side; ++column) {
            const auto at_cell = static_cast<std::size_t>(row * world.plan().width + column);
            world.plan().tiles[at_cell] = TILE_FIELD;
            world.plan().food[at_cell] = food;
        }
}

TEST(Scenario, HarvestersSentToOnePointHarvestApart) {
    simworld world(1);
    // Small cells of food: the harvesters go on to the next cells and meet there again.
    lay_field(world, 28, 26, 4, 6);
    world.place(0, TYPE_KEEP, at(30), at(34));
    for (int i = 0; i < 3; ++i)
        world.place(0, TYPE_HARVESTER, at(26 + i), at(33));
    ASSERT_TRUE(world.start());
    theGlobals.theFoodIntakeRate = 1 << 30;
    std::vector<unit*> harvesters;
    for (int i = 0; i < 3; ++i) {
        harvesters.push_back(world.find(0, TYPE_HARVESTER, i));
        ASSERT_NE(harvesters.back(), nullptr);
        ASSERT_TRUE(harvesters.back()->order_point(CMD_HARVEST, static_cast<std::int32_t>(at(29)),
                                                   static_cast<std::int32_t>(at(27)), false));
    }
    // Looked at whenever all three stand at work on the field at once, over several cells'
    // worth of food, a walk to the keep and back included.
    int together = 0;
    for (int frame = 0; frame < 60 * 60 * 3; ++frame) {
        world.run_frames(1);
        bool all_harvest = true;
        for (const unit* harvester : harvesters)
            all_harvest = all_harvest && harvester->get_command_kind() == CMD_HARVEST &&
                          harvester->get_vx() == 0.0f && harvester->get_vy() == 0.0f &&
                          food_under_point(whole(harvester->get_x()), whole(harvester->get_y())) > 0;
        if (!all_harvest)
            continue;
        ++together;
        SCOPED_TRACE("frame " + std::to_string(frame));
        expect_apart(harvesters);
        if (HasFailure())
            break;
    }
    EXPECT_GT(together, 60);
    // The field is bare by now: each stands by it, none walks on for good.
    for (const unit* harvester : harvesters) {
        EXPECT_EQ(harvester->get_vx(), 0.0f);
        EXPECT_EQ(harvester->get_vy(), 0.0f);
        EXPECT_LT(std::abs(harvester->get_cell_x() - 29), 6) << harvester->get_x() << ", " << harvester->get_y();
        EXPECT_LT(std::abs(harvester->get_cell_y() - 27), 6) << harvester->get_x() << ", " << harvester->get_y();
    }
}

TEST(Scenario, AFollowerBesideItsTargetIsToldToStopAndAUnitNeverFollowsItself) {
    simworld world(1);
    lay_field(world, 28, 26, 4, 50);
    world.place(0, TYPE_KEEP, at(30), at(34));
    world.place(0, TYPE_HARVESTER, at(29), at(27));
    world.place(0, TYPE_HARVESTER, at(29) + 20, at(27));
    ASSERT_TRUE(world.start());
    // The server's world, whose messages to its clients are kept.
    theGlobals.theBuildMode = buildmode::server;
    std::vector<std::pair<int, std::uint32_t>> told;
    theGlobals.theSendToAll = [&](const netmsg& message) {
        if (const auto stop = netmsgs::decode<netmsgs::ustop>(message); stop && message.get_id() == NM_USTOP)
            told.emplace_back(message.get_id(), stop->unit.id);
    };
    unit* follower = world.find(0, TYPE_HARVESTER, 0);
    unit* followed = world.find(0, TYPE_HARVESTER, 1);
    ASSERT_NE(follower, nullptr);
    ASSERT_NE(followed, nullptr);
    for (unit* harvester : {follower, followed})
        ASSERT_TRUE(harvester->order_point(CMD_HARVEST, whole(harvester->get_x()), whole(harvester->get_y()), false));
    ASSERT_TRUE(world.run_until([&] { return follower->get_carried_food() > 0 && followed->get_carried_food() > 0; },
                                60 * 10));
    const auto stops_of = [&](const unit* member) {
        return std::count(told.begin(), told.end(), std::pair<int, std::uint32_t>{NM_USTOP, member->get_id()});
    };

    // Ordered to follow the harvester beside it, it stands there; its clients, which saw it
    // harvest, are told so once.
    told.clear();
    ASSERT_TRUE(follower->order_target(CMD_FOLLOW, followed, false));
    ASSERT_TRUE(follower->next_to_target());
    world.run_frames(60 * 3);
    EXPECT_EQ(follower->get_command_kind(), CMD_FOLLOW);
    EXPECT_EQ(stops_of(follower), 1);

    // Ordered to follow itself, a unit stops at once and its clients hear of it.
    told.clear();
    const std::int32_t carried = followed->get_carried_food();
    ASSERT_TRUE(followed->order_target(CMD_FOLLOW, followed, false));
    world.run_frames(60 * 3);
    EXPECT_EQ(followed->get_command_kind(), CMD_STOP);
    EXPECT_EQ(followed->get_state(), US_STAND);
    EXPECT_EQ(followed->get_carried_food(), carried);
    EXPECT_EQ(stops_of(followed), 1);
    theGlobals.theSendToAll = nullptr;
}

TEST(Scenario, WorkerRaisesAHouseThatCompletesOnceAndHousesOnce) {
    simworld world(1);
    world.place(0, TYPE_HARVESTER, at(10), at(10));
    ASSERT_TRUE(world.start());
    unit* worker = find_type(world, 0, TYPE_HARVESTER);
    ASSERT_NE(worker, nullptr);
    player& owner = world.side(0);
    owner.set_gold(1000);
    const std::int32_t capacity = owner.get_food_capacity();
    unit* plan = owner.get_unit_template(TYPE_KEEP);
    ASSERT_NE(plan, nullptr);
    // A quick builder: the keep goes up in half a minute.
    worker->set_build_speed(5000);
    ASSERT_TRUE(worker->order_build(CMD_CONSTRUCT, plan, static_cast<std::int32_t>(at(20)),
                                    static_cast<std::int32_t>(at(14)), false));

    auto keep = [&] { return find_type(world, 0, TYPE_KEEP); };
    ASSERT_TRUE(world.run_until([&] { return keep() != nullptr && keep()->is_complete(); }, 60 * 60 * 10));
    EXPECT_EQ(owner.get_gold(), 1000 - plan->get_cost());
    EXPECT_EQ(owner.get_food_capacity(), capacity + GENERATED_KEEP_HOUSING);
    world.run_frames(60 * 5);
    EXPECT_EQ(owner.get_food_capacity(), capacity + GENERATED_KEEP_HOUSING);
    EXPECT_EQ(world.units().size(), 2u);
    EXPECT_EQ(worker->get_command_kind(), CMD_STOP);
    EXPECT_TRUE(world.fog_matches_units());
}

TEST(Scenario, KeepRecruitsAndUpgradesAPeasantThatKeepsItsId) {
    simworld world(1);
    world.place(0, TYPE_KEEP, at(20), at(20));
    ASSERT_TRUE(world.start());
    unit* keep = find_type(world, 0, TYPE_KEEP);
    ASSERT_NE(keep, nullptr);
    player& owner = world.side(0);
    owner.set_gold(1000);
    ASSERT_TRUE(keep->order(CMD_RECRUIT, false));
    // Thirty seconds of training, then the recruits walk out below the keep.
    ASSERT_TRUE(world.run_until([&] { return find_type(world, 0, TYPE_PEASANT) != nullptr; }, 60 * 40));
    const std::int32_t recruits = static_cast<std::int32_t>(world.units().size()) - 1;
    EXPECT_GE(recruits, 1);
    EXPECT_EQ(owner.get_gold(), 1000 - 2 * owner.get_unit_template(TYPE_PEASANT)->get_cost());
    world.run_frames(60 * 5);

    unit* peasant = find_type(world, 0, TYPE_PEASANT);
    const std::uint32_t id = peasant->get_id();
    const std::int32_t gold = owner.get_gold();
    keep->set_build_speed(1000);
    ASSERT_TRUE(peasant->order_target(CMD_UPGRADE, keep, false));
    ASSERT_TRUE(world.run_until([&] { return peasant->get_type() == TYPE_HARVESTER && peasant->is_complete() &&
                                             peasant->get_state() != US_INSIDE; },
                                60 * 60 * 2));
    EXPECT_EQ(peasant->get_id(), id);
    EXPECT_EQ(owner.get_gold(), gold - owner.get_unit_template(TYPE_HARVESTER)->get_cost());
    EXPECT_EQ(keep->get_command_kind(), CMD_STOP);
    world.run_frames(60);
    EXPECT_TRUE(world.fog_matches_units());
}

// Six peasants of a one-player world, ordered to upgrade at its keep of the given build speed;
// empty when the world could not be set up.
std::vector<unit*> six_upgrading_at_a_keep(simworld& world, std::int32_t build_speed) {
    world.place(0, TYPE_KEEP, at(20), at(20));
    for (int k = 0; k < 6; ++k)
        world.place(0, TYPE_PEASANT, at(16 + k), at(26));
    unit* keep = world.start() ? find_type(world, 0, TYPE_KEEP) : nullptr;
    if (keep == nullptr)
        return {};
    world.side(0).set_gold(100000);
    keep->set_build_speed(build_speed);
    std::vector<unit*> peasants;
    for (int k = 0; k < 6; ++k) {
        unit* peasant = world.find(0, TYPE_PEASANT, k);
        if (peasant == nullptr || !peasant->order_target(CMD_UPGRADE, keep, false))
            return {};
        peasants.push_back(peasant);
    }
    return peasants;
}

// Units that leave one building one after another each take their own spot by its door.
TEST(Scenario, SixUnitsUpgradedAtOneKeepComeOutApart) {
    simworld world(1);
    const std::vector<unit*> leaving = six_upgrading_at_a_keep(world, 1000);
    ASSERT_EQ(leaving.size(), 6u);
    const auto all_out = [&] {
        for (const unit* member : leaving)
            if (member->get_type() != TYPE_HARVESTER || member->get_state() == US_INSIDE ||
                member->get_state() == US_MOVE)
                return false;
        return true;
    };
    ASSERT_TRUE(world.run_until(all_out, 60 * 60 * 3));
    world.run_frames(60 * 5);
    expect_apart(leaving);
    expect_off_buildings(world, leaving);
    // The nearest food lies beyond their sight: each harvester keeps its harvest and stands at
    // its spot, frame after frame, not walking on the spot.
    for (int frame = 0; frame < 60; ++frame) {
        for (std::size_t i = 0; i < leaving.size(); ++i) {
            ASSERT_EQ(leaving[i]->get_command_kind(), CMD_HARVEST) << "harvester " << i << ", frame " << frame;
            ASSERT_EQ(leaving[i]->get_state(), US_STAND) << "harvester " << i << ", frame " << frame;
        }
        world.run_frames(1);
    }
}

// Units queued at a building that is busy stand apart while they wait their turn.
TEST(Scenario, SixUnitsQueuedAtOneKeepWaitApart) {
    simworld world(1);
    // The first upgrade outlasts the test.
    const std::vector<unit*> queued = six_upgrading_at_a_keep(world, 1);
    ASSERT_EQ(queued.size(), 6u);
    const auto all_waiting = [&] {
        for (const unit* member : queued)
            if (member->get_state() != US_INSIDE &&
                (member->get_command_kind() != CMD_UPGRADE || member->get_state() != US_STAND))
                return false;
        return true;
    };
    ASSERT_TRUE(world.run_until(all_waiting, 60 * 60));
    world.run_frames(60 * 5);
    ASSERT_TRUE(all_waiting());
    std::vector<unit*> waiting;
    for (unit* member : queued)
        if (member->get_state() != US_INSIDE)
            waiting.push_back(member);
    ASSERT_EQ(waiting.size(), 5u);
    expect_apart(waiting);
    expect_off_buildings(world, waiting);
}

// A unit sent to upgrade at a Keep that cannot take it yet says once why it waits, then waits
// without a word (the Keep refuses every order while it works: a unit asking each frame would be
// told each frame), and goes in when the Keep is free: once the recruits are out, or once it is
// finished.
TEST(Scenario, UnitSentToUpgradeAtAKeepNotFreeSaysOnceWhyItWaits) {
    const struct {
        const char* why;
        bool recruiting;  // else the Keep is still going up
    } cases[] = {{"The Keep is busy.", true}, {"The Keep is not finished.", false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.why);
        simworld world(1);
        world.place(0, TYPE_KEEP, at(20), at(20));
        world.place(0, TYPE_PEASANT, at(20), at(26));
        ASSERT_TRUE(world.start());
        unit* keep = find_type(world, 0, TYPE_KEEP);
        unit* peasant = find_type(world, 0, TYPE_PEASANT);
        ASSERT_NE(keep, nullptr);
        ASSERT_NE(peasant, nullptr);
        world.side(0).set_gold(100000);
        keep->set_build_speed(1000);
        if (test.recruiting) {
            ASSERT_TRUE(keep->order(CMD_RECRUIT, false));
            world.run_frames(1);
            ASSERT_EQ(keep->get_state(), US_WORKING);
        } else {
            keep->set_progress(0);
        }
        std::vector<std::string> told;
        set_refusal_notice([&](std::int32_t, const std::string& why) { told.push_back(why); });
        ASSERT_TRUE(peasant->order_target(CMD_UPGRADE, keep, false));
        // Twenty seconds of waiting, the recruits not yet out.
        world.run_frames(60 * 20);
        set_refusal_notice({});
        EXPECT_EQ(told, std::vector<std::string>{test.why});
        EXPECT_TRUE(refusal::is_refusal(test.why));
        EXPECT_EQ(peasant->get_type(), TYPE_PEASANT);
        EXPECT_NE(peasant->get_state(), US_INSIDE);

        if (!test.recruiting)
            keep->set_progress(keep->get_max_health() * 100);
        EXPECT_TRUE(world.run_until([&] { return peasant->get_type() == TYPE_HARVESTER; }, 60 * 60));
    }
}

// Units whose orders end on a building's picture (a deposit at the store, a fight at its walls,
// a move a player gave) step off it once they stand idle, each to a spot of its own.
TEST(Scenario, UnitsThatGoIdleOnABuildingStepOffIt) {
    simworld world;
    world.place(0, TYPE_KEEP, at(20), at(20));
    world.place(1, TYPE_KEEP, at(55), at(55));
    for (int k = 0; k < 4; ++k)
        world.place(0, TYPE_SOLDIER, at(14), at(17 + k));
    ASSERT_TRUE(world.start());
    const unit* keep = find_type(world, 0, TYPE_KEEP);
    ASSERT_NE(keep, nullptr);
    // Points on the keep's picture behind its walls, too far from its foot point for the idle
    // units' spreading from it to move them.
    const std::pair<int, int> onto[] = {{-36, -56}, {36, -56}, {0, -58}, {-36, -30}};
    std::vector<unit*> movers;
    for (int k = 0; k < 4; ++k) {
        movers.push_back(world.find(0, TYPE_SOLDIER, k));
        ASSERT_NE(movers.back(), nullptr);
        ASSERT_TRUE(movers.back()->order_point(CMD_MOVE, static_cast<std::int32_t>(keep->get_x()) + onto[k].first,
                                               static_cast<std::int32_t>(keep->get_y()) + onto[k].second, false));
    }
    const auto all_idle = [&] {
        for (const unit* mover : movers)
            if (mover->get_command_kind() != CMD_STOP || mover->get_state() != US_STAND)
                return false;
        return true;
    };
    world.run_frames(60);
    ASSERT_TRUE(world.run_until(all_idle, 60 * 60));
    world.run_frames(60 * 3);
    ASSERT_TRUE(all_idle());
    expect_off_buildings(world, movers);
    expect_apart(movers);
}

// Two batches of recruits from one keep. The first holds its ground where it came out, so
// only where the second is sent keeps the two apart.
TEST(Scenario, TwoBatchesRecruitedAtOneKeepStandApart) {
    simworld world(1);
    world.place(0, TYPE_KEEP, at(20), at(20));
    ASSERT_TRUE(world.start());
    unit* keep = find_type(world, 0, TYPE_KEEP);
    ASSERT_NE(keep, nullptr);
    world.side(0).set_gold(100000);
    const auto recruits = [&] {
        std::vector<unit*> found;
        for (unit* member : world.units())
            if (member->get_type() == TYPE_PEASANT)
                found.push_back(member);
        return found;
    };
    // The keep is done and this many recruits are out, each holding or standing idle.
    const auto out_and_still = [&](std::size_t count) {
        const std::vector<unit*> out = recruits();
        if (keep->get_command_kind() != CMD_STOP || out.size() != count)
            return false;
        for (const unit* member : out)
            if (member->get_command_kind() != CMD_HOLD &&
                (member->get_command_kind() != CMD_STOP || member->get_state() == US_MOVE))
                return false;
        return true;
    };
    ASSERT_TRUE(keep->order(CMD_RECRUIT, false));
    ASSERT_TRUE(world.run_until([&] { return out_and_still(5); }, 60 * 45));
    for (unit* member : recruits())
        ASSERT_TRUE(member->order(CMD_HOLD, false));

    ASSERT_TRUE(keep->order(CMD_RECRUIT, false));
    ASSERT_TRUE(world.run_until([&] { return out_and_still(10); }, 60 * 45));
    world.run_frames(60 * 5);
    ASSERT_TRUE(out_and_still(10));
    expect_apart(recruits());
}

// A builder that cannot reach the site of a building its side cannot pay for still tells the
// player why nothing was built: the site on an island in a lake, and the site in the lake.
TEST(Scenario, BuilderShortOfASiteItCannotPayForSaysSo) {
    const struct {
        const char* where;
        int site_cell;
    } sites[] = {{"island", 44}, {"lake", 41}};
    for (const auto& site : sites) {
        SCOPED_TRACE(site.where);
        simworld world(1);
        for (int y = 38; y <= 50; ++y)
            for (int x = 38; x <= 50; ++x) {
                const bool island = x >= 43 && x <= 45 && y >= 43 && y <= 45;
                world.plan().tiles[static_cast<std::size_t>(y * world.plan().width + x)] =
                    island ? TILE_GRASS : TILE_WATER;
            }
        world.place(0, TYPE_PEASANT, at(20), at(20));
        ASSERT_TRUE(world.start());
        unit* builder = find_type(world, 0, TYPE_PEASANT);
        ASSERT_NE(builder, nullptr);
        player& owner = world.side(0);
        unit* plan = owner.get_unit_template(TYPE_KEEP);
        owner.set_gold(plan->get_cost() - 1);
        std::vector<std::string> told;
        set_refusal_notice([&](std::int32_t, const std::string& why) { told.push_back(why); });
        ASSERT_TRUE(builder->order_build(CMD_CONSTRUCT, plan, static_cast<std::int32_t>(at(site.site_cell)),
                                         static_cast<std::int32_t>(at(site.site_cell)), false));
        const bool ended = world.run_until([&] { return builder->get_command_kind() != CMD_CONSTRUCT; }, 60 * 60);
        set_refusal_notice({});
        ASSERT_TRUE(ended);
        EXPECT_EQ(told, std::vector<std::string>{"Not enough gold."});
        EXPECT_EQ(owner.get_gold(), plan->get_cost() - 1);
        EXPECT_EQ(world.units().size(), 1u);
    }
}

TEST(Scenario, HungerHurtsAndStarvationKills) {
    simworld world(1);
    world.place(0, TYPE_SOLDIER, at(20), at(20));
    world.place(0, TYPE_HARVESTER, at(24), at(20));
    ASSERT_TRUE(world.start());
    theGlobals.theFoodIntakeRate = 1000;
    theGlobals.theHungerDamageRate = 100;
    unit* soldier = find_type(world, 0, TYPE_SOLDIER);
    unit* harvester = find_type(world, 0, TYPE_HARVESTER);
    world.side(0).set_food(0);
    const std::int32_t health = soldier->get_health();
    world.run_frames(60 * 3);
    EXPECT_LT(soldier->get_health(), health);
    const bool dead = world.run_until([&] { return soldier->get_state() == US_DEAD; }, 60 * 60);
    ASSERT_TRUE(dead) << soldier->get_health() << " food " << world.side(0).get_food();
    // Workers starve without losing health.
    EXPECT_EQ(harvester->get_health(), harvester->get_max_health());
    EXPECT_TRUE(world.fog_matches_units());
}

TEST(Scenario, ArrowHitsAMovingTarget) {
    simworld world(2);
    world.place(0, TYPE_ARCHER, at(20), at(20));
    world.place(1, TYPE_SOLDIER, at(24), at(18));
    world.place(0, TYPE_KEEP, at(5), at(5));
    world.place(1, TYPE_KEEP, at(55), at(55));
    ASSERT_TRUE(world.start());
    unit* archer = find_type(world, 0, TYPE_ARCHER);
    unit* runner = find_type(world, 1, TYPE_SOLDIER);
    const std::int32_t health = runner->get_health();
    ASSERT_TRUE(runner->order_point(CMD_FORCED_MOVE, static_cast<std::int32_t>(at(24)),
                                    static_cast<std::int32_t>(at(30)), false));
    ASSERT_TRUE(archer->order_target(CMD_ATTACK, runner, false));
    ASSERT_TRUE(world.run_until([&] { return runner->get_health() < health; }, 60 * 5));
    EXPECT_NE(runner->get_y(), at(18));
    EXPECT_TRUE(world.fog_matches_units());
}

TEST(Scenario, LossAndVictoryAreJudgedOnceASecond) {
    simworld world(3);
    world.place(0, TYPE_KEEP, at(5), at(5));
    world.place(1, TYPE_SOLDIER, at(30), at(30));
    world.place(2, TYPE_KEEP, at(55), at(55));
    ASSERT_TRUE(world.start());
    // Sixty-two frames of 16 ms pass 1000 ms only at the sixty-third.
    world.run_frames(62);
    EXPECT_FALSE(world.side(1).has_lost());
    world.run_frames(1);
    EXPECT_TRUE(world.side(1).has_lost());
    EXPECT_FALSE(world.side(0).has_lost());
    EXPECT_FALSE(world.side(0).has_won());
    EXPECT_FALSE(world.side(2).has_won());

    // The second keep falls: its player loses and the last one standing wins.
    unit* keep = find_type(world, 2, TYPE_KEEP);
    keep->change_health(-100000.0f, nullptr);
    ASSERT_TRUE(world.run_until([&] { return world.side(0).has_won(); }, 70));
    EXPECT_TRUE(world.side(2).has_lost());
    EXPECT_FALSE(world.side(0).has_lost());
}

TEST(Scenario, HerosAuraLiftsItsCategoryWithoutDrift) {
    simworld world(1);
    world.place(0, TYPE_KEEP, at(20), at(20));
    world.place(0, TYPE_PEASANT, at(21), at(24));
    ASSERT_TRUE(world.start());
    theGlobals.theMaxHeroes = 2;
    theGlobals.theHeroBonuses = {10, 10, 0, 25, 100, 0};
    player& owner = world.side(0);
    owner.set_gold(1000);
    owner.set_fame(150);
    unit* keep = find_type(world, 0, TYPE_KEEP);
    unit* peasant = find_type(world, 0, TYPE_PEASANT);
    // The generated harvester, offered as a hero of its category.
    unit* hero_type = owner.get_unit_template(TYPE_HARVESTER);
    hero_type->set_capabilities(hero_type->get_capabilities() | CAP_HERO_TYPE);
    ASSERT_TRUE(keep->order_recruit(CMD_RECRUIT_HERO, TYPE_HARVESTER, false));
    auto hero = [&]() -> unit* {
        for (unit* member : world.units())
            if (member->is_hero())
                return member;
        return nullptr;
    };
    ASSERT_TRUE(world.run_until([&] { return hero() != nullptr; }, 60 * 35));
    EXPECT_EQ(owner.get_gold(), 1000 - 5 * owner.get_unit_template(TYPE_PEASANT)->get_cost());
    EXPECT_EQ(owner.get_fame(), 150);
    EXPECT_EQ(owner.count_heroes(), 1);
    world.run_frames(60 * 10);
    const std::int32_t settled = peasant->get_health();
    const std::int32_t settled_max = peasant->get_max_health();
    EXPECT_LE(settled, settled_max);
    world.run_frames(60 * 50);
    EXPECT_EQ(peasant->get_health(), settled);
    EXPECT_EQ(peasant->get_max_health(), settled_max);
    EXPECT_TRUE(world.fog_matches_units());
}

// The end state of a skirmish with harvesting, recruiting and fighting.
std::vector<std::int32_t> skirmish() {
    simworld world(2);
    world.place(0, TYPE_KEEP, at(8), at(8));
    world.place(1, TYPE_KEEP, at(40), at(40));
    for (int i = 0; i < 4; ++i) {
        world.place(0, TYPE_SOLDIER, at(20 + i), at(20));
        world.place(1, TYPE_SOLDIER, at(20 + i), at(20));
        world.place(1, TYPE_ARCHER, at(20 + i), at(23));
    }
    world.place(0, TYPE_HARVESTER, at(12), at(10));
    EXPECT_TRUE(world.start());
    find_type(world, 0, TYPE_HARVESTER)->order_point(CMD_HARVEST, static_cast<std::int32_t>(at(13)),
                                                     static_cast<std::int32_t>(at(7)), false);
    find_type(world, 1, TYPE_KEEP)->order(CMD_RECRUIT, false);
    world.run_frames(60 * 40);
    EXPECT_TRUE(world.fog_matches_units());
    std::vector<std::int32_t> state;
    for (const unit* member : world.units()) {
        state.insert(state.end(), {static_cast<std::int32_t>(member->get_id()), member->get_type(),
                                   member->get_health(), static_cast<std::int32_t>(member->get_x()),
                                   static_cast<std::int32_t>(member->get_y()), member->get_state()});
    }
    state.push_back(world.side(0).get_food());
    state.push_back(world.side(1).get_gold());
    return state;
}

TEST(Scenario, TheSameSeedPlaysTheSameGame) {
    const std::vector<std::int32_t> first = skirmish();
    const std::vector<std::int32_t> second = skirmish();
    EXPECT_EQ(first, second);
}

} // namespace
