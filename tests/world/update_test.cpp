// The unit update's frame, path walking and the commands that move and fight.

#include "support/simworld.h"

#include "foundation/globals.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float tile = GENERATED_TILE_SIDE;
// Centre of a cell in world units: cell 10 lies at 10.5 tile sides.
float at(int cell) { return cell * tile + tile / 2; }
// The same centre cut to whole pixels, as order_point takes its goal in integers.
std::int32_t px(int cell) { return static_cast<std::int32_t>(at(cell)); }


class Update : public ::testing::Test {
protected:
    // Units of player 0 at the cells given, and a keep for each side far off.
    void start(std::initializer_list<std::pair<int, int>> cells, std::int32_t type = TYPE_SOLDIER) {
        // Units must be placed before world.start(), and find() is used only after it.
        for (const auto& [x, y] : cells)
            world.place(0, type, at(x), at(y));
        // Both sides get a keep in a far corner, so neither is without a building and the keeps
        // stay out of the way of the units under test.
        world.place(0, TYPE_KEEP, at(4), at(58));
        world.place(1, TYPE_KEEP, at(58), at(58));
        ASSERT_TRUE(world.start());
    }

    simworld world;
};

// The order is given before the timer is set, so this checks that a command already accepted
// waits. After 30 frames the soldier has not moved at all; after 30 more it is on its way.
TEST_F(Update, ARunningActionTimerHoldsEveryCommand) {
    start({{10, 20}});
    unit* soldier = world.find(0, TYPE_SOLDIER);
    ASSERT_TRUE(soldier->order_point(CMD_MOVE, px(16), px(20), false));
    soldier->set_timer(500);
    world.run_frames(30);
    EXPECT_EQ(soldier->get_x(), at(10));
    world.run_frames(30);
    EXPECT_GT(soldier->get_x(), at(10));
}

TEST_F(Update, MoveAroundTheLakeEndsExactlyOnTheGoal) {
    start({{22, 32}});
    unit* soldier = world.find(0, TYPE_SOLDIER);
    // The goal lies 3 pixels off the cell centre, so a path that stopped at the centre of the last
    // cell would fail the check.
    ASSERT_TRUE(soldier->order_point(CMD_MOVE, px(42), px(32) + 3, false));
    // The frame limit makes a unit that never arrives fail the test instead of looping for ever.
    ASSERT_TRUE(world.run_until([&] { return soldier->get_command_kind() == CMD_STOP; }, 60 * 60));
    EXPECT_EQ(static_cast<std::int32_t>(soldier->get_x()), px(42));
    EXPECT_EQ(static_cast<std::int32_t>(soldier->get_y()), px(32) + 3);
    // Nothing may be left queued once the move is done.
    EXPECT_EQ(soldier->get_queue().get_head(), nullptr);
}

TEST_F(Update, MoveIntoWaterEndsWhereTheUnitStands) {
    start({{22, 32}});
    unit* soldier = world.find(0, TYPE_SOLDIER);
    // Cell (32, 32) lies midway on the straight line that the test above has to walk around. The
    // command must end within two frames, with the soldier exactly where it started.
    ASSERT_TRUE(soldier->order_point(CMD_MOVE, px(32), px(32), false));
    world.run_frames(2);
    EXPECT_EQ(soldier->get_command_kind(), CMD_STOP);
    EXPECT_EQ(soldier->get_x(), at(22));
}

TEST_F(Update, PatrolWalksBetweenItsPointsForEver) {
    start({{10, 20}});
    unit* soldier = world.find(0, TYPE_SOLDIER);
    ASSERT_TRUE(soldier->order_point(CMD_PATROL, px(10), px(20), false));
    // The last argument is true here, so this point joins the first one instead of replacing it.
    ASSERT_TRUE(soldier->order_point(CMD_PATROL, px(18), px(20), true));
    int visits_far = 0;
    int visits_near = 0;
    // Remembers which end was reached last and keeps its value between the ends. A stay of many
    // frames at one end counts as a single visit, and the start at cell 10 does not count because
    // the far end has not been reached yet.
    bool was_far = false;
    for (int i = 0; i < 60 * 40; ++i) {
        world.run_frames(1);
        const bool far = soldier->get_x() >= at(18) - 1;
        const bool near = soldier->get_x() <= at(10) + 1;
        if (far && !was_far)
            ++visits_far;
        if (near && was_far)
            ++visits_near;
        if (far || near)
            was_far = far;
    }
    // Two visits to each end mean that the soldier turned round at both, not just that it walked
    // out and back once.
    EXPECT_GE(visits_far, 2);
    EXPECT_GE(visits_near, 2);
    // A patrolling unit reports CMD_ATTACK_AREA as its current command.
    EXPECT_EQ(soldier->get_command_kind(), CMD_ATTACK_AREA);
}

TEST_F(Update, IdleUnitsOfOneOwnerOnOneSpotSpreadOnce) {
    start({{20, 20}, {20, 20}});
    world.run_frames(60 * 3);
    unit* first = world.find(0, TYPE_SOLDIER);
    // The third argument picks the second soldier; the first is index 0.
    unit* second = world.find(0, TYPE_SOLDIER, 1);
    const float apart = std::hypot(first->get_x() - second->get_x(), first->get_y() - second->get_y());
    EXPECT_GT(apart, 0.0f);
    // Both must be idle again after 180 frames, so the spreading has come to an end.
    EXPECT_EQ(first->get_command_kind(), CMD_STOP);
    EXPECT_EQ(second->get_command_kind(), CMD_STOP);
}

TEST(UpdateOwners, IdleUnitsOfTwoOwnersStayOnTheirSpot) {
    simworld world;
    world.place(0, TYPE_PEASANT, at(20), at(20));
    world.place(1, TYPE_PEASANT, at(20), at(20));
    world.place(0, TYPE_KEEP, at(4), at(58));
    world.place(1, TYPE_KEEP, at(58), at(58));
    ASSERT_TRUE(world.start());
    world.run_frames(60 * 3);
    for (unit* member : world.units()) {
        if (member->get_type() == TYPE_PEASANT) {
            // Exact comparison is intended: a unit that was never moved still has the very value
            // it was placed with.
            EXPECT_EQ(member->get_x(), at(20));
            EXPECT_EQ(member->get_y(), at(20));
        }
    }
}

// A building cannot spread out: the move would be dropped at once and the building would be
// idle again the next frame, flickering between busy and idle (each new idle spell tells every
// client it stopped) for as long as an idle unit of its side stands against it.
TEST(UpdateOwners, AnIdleUnitOnABuildingNeverSetsTheBuildingMoving) {
    simworld world;
    world.place(0, TYPE_PEASANT, at(20), at(20));
    world.place(0, TYPE_KEEP, at(20), at(20)); // placed last, so it updates first
    world.place(1, TYPE_KEEP, at(58), at(58));
    ASSERT_TRUE(world.start());
    unit* keep = world.find(0, TYPE_KEEP);
    // Checked after every frame, because a command that lasts one frame would be missed by a
    // single check at the end.
    for (int frame = 0; frame < 60 * 3; ++frame) {
        world.run_frames(1);
        ASSERT_EQ(keep->get_command_kind(), CMD_STOP) << "frame " << frame;
    }
}

TEST(UpdateHold, HoldingUnitNeverChasesItsAttacker) {
    simworld world;
    world.place(0, TYPE_SOLDIER, at(20), at(20));
    world.place(1, TYPE_ARCHER, at(24), at(20));
    world.place(0, TYPE_KEEP, at(4), at(58));
    world.place(1, TYPE_KEEP, at(58), at(58));
    ASSERT_TRUE(world.start());
    unit* soldier = world.find(0, TYPE_SOLDIER);
    unit* archer = world.find(1, TYPE_ARCHER);
    ASSERT_TRUE(soldier->order(CMD_HOLD, false));
    ASSERT_TRUE(archer->order_target(CMD_ATTACK, soldier, false));
    const std::int32_t health = soldier->get_health();
    // Waits for the first hit, since only then is there an attack to react to. The 60 frames that
    // follow give the soldier time to start a chase if it were going to.
    ASSERT_TRUE(world.run_until([&] { return soldier->get_health() < health; }, 60 * 10));
    world.run_frames(60);
    EXPECT_EQ(soldier->get_x(), at(20));
    EXPECT_EQ(soldier->get_y(), at(20));
    EXPECT_EQ(soldier->get_command_kind(), CMD_HOLD);
}

TEST(UpdateNetwork, ClientMoveGoesStraightAndEndsOnTheGoal) {
    simworld world;
    world.place(0, TYPE_SOLDIER, at(10), at(10));
    ASSERT_TRUE(world.start());
    // Set after start(), so the world is set up as a local game and only the move runs under
    // network rules.
    theGlobals.theNetworkGame = true;
    unit* soldier = world.find(0, TYPE_SOLDIER);
    // Offsets of +5 and -3 pixels show that the goal itself is reached and not the centre of its
    // cell.
    ASSERT_TRUE(soldier->order_point(CMD_MOVE, px(20) + 5, px(14) - 3, false));
    ASSERT_TRUE(world.run_until([&] { return soldier->get_command_kind() == CMD_STOP; }, 60 * 30));
    EXPECT_EQ(static_cast<std::int32_t>(soldier->get_x()), px(20) + 5);
    EXPECT_EQ(static_cast<std::int32_t>(soldier->get_y()), px(14) - 3);
}

TEST(UpdateTargets, VanishedAndDeadTargetsEndTheirCommands) {
    simworld world;
    world.place(0, TYPE_SOLDIER, at(10), at(10));
    world.place(0, TYPE_HEALER, at(11), at(10));
    world.place(1, TYPE_SOLDIER, at(30), at(10));
    world.place(0, TYPE_KEEP, at(4), at(58));
    world.place(1, TYPE_KEEP, at(58), at(58));
    ASSERT_TRUE(world.start());
    unit* soldier = world.find(0, TYPE_SOLDIER);
    unit* healer = world.find(0, TYPE_HEALER);
    unit* enemy = world.find(1, TYPE_SOLDIER);
    // Far more damage than a soldier can have health, with no attacker given. The enemy is dead
    // before the first order names it as a target.
    enemy->change_health(-100000.0f, nullptr);
    for (std::int32_t kind : {CMD_FOLLOW, CMD_GUARD, CMD_ATTACK}) {
        // Following is not ordered by its own kind: a CMD_MOVE with a unit as target is the order
        // used for it.
        ASSERT_TRUE(soldier->order_target(kind == CMD_FOLLOW ? CMD_MOVE : kind, enemy, false)) << kind;
        world.run_frames(70);
        EXPECT_EQ(soldier->get_command_kind(), CMD_STOP) << kind;
    }
    // The soldier has not been hurt, as its only enemy died before any order was given.
    ASSERT_TRUE(healer->order_target(CMD_HEAL, soldier, false));
    world.run_frames(2);
    // A healthy friend needs no healing.
    EXPECT_EQ(healer->get_command_kind(), CMD_STOP);
}

} // namespace
