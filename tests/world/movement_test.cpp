#include "ruleworld.h"

#include "foundation/globals.h"
#include "netmsg/netfields.h"
#include "netmsg/netmsg.h"
#include "world/facing.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/quadtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr int tile = ruleworld::tile;

float centre(int cell) { return static_cast<float>(cell * tile + tile / 2); }

bool tree_has(mission& world, const unit& member, int cell_x, int cell_y) {
    std::vector<unit*> found;
    world.get_quadtree().get_units_in_square(cell_x, cell_y, 0, found);
    return std::find(found.begin(), found.end(), &member) != found.end();
}

int fog_at(mission& world, int player_number, int cell_x, int cell_y) {
    return world.get_player(player_number)->get_fog().get(cell_x, cell_y);
}

TEST(movement, facing_splits_the_circle_at_22_5_degrees) {
    struct row {
        double degrees; // clockwise from east, y downward
        int facing;
    };
    const row rows[] = {{0.0, 2},  {22.4, 2},  {22.6, 3},   {45.0, 3},   {90.0, 4},  {135.0, 5},
                        {180.0, 6}, {225.0, 7}, {-45.0, 1}, {-90.0, 0}, {-67.4, 1}, {-67.6, 0}};
    for (const row& r : rows) {
        const double radians = r.degrees * std::acos(-1.0) / 180.0;
        EXPECT_EQ(facing_toward(static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians))), r.facing)
            << r.degrees;
    }
}

TEST(movement, heading_sets_velocity_and_facing_and_clamps_the_point_into_the_map) {
    ruleworld world;
    unit& walker = world.spawn({.x = centre(5), .y = centre(5), .move_speed = 100});
    ASSERT_TRUE(walker.head_toward(static_cast<int>(centre(5)) + 100, static_cast<int>(centre(5)) - 100));
    EXPECT_EQ(walker.get_facing(), 1);
    EXPECT_EQ(walker.get_state(), US_MOVE);
    EXPECT_NEAR(walker.get_vx(), 0.0707f, 1e-4);
    EXPECT_NEAR(walker.get_vy(), -0.0707f, 1e-4);

    // Off the map: the unit walks to the nearest point it may stand on and stops there.
    ASSERT_TRUE(walker.head_toward(-500, -500));
    ASSERT_TRUE(walker.order_point(CMD_MOVE, -500, -500, false));
    for (int frame = 0; frame < 200; ++frame)
        walker.step(16);
    EXPECT_EQ(walker.get_x(), 16.0f); // frame width / 2
    EXPECT_EQ(walker.get_y(), 24.0f); // frame height x 3 / 4

    unit& building = world.spawn({.x = centre(9), .y = centre(9), .move_speed = 0});
    EXPECT_FALSE(building.head_toward(0, 0));
    EXPECT_EQ(building.get_state(), US_STAND);
}

TEST(movement, the_server_announces_each_segment_with_the_clamped_goal) {
    ruleworld world;
    world.become_server();
    unit& walker = world.spawn({.x = 100.0f, .y = 200.0f});
    ASSERT_TRUE(walker.head_toward(5000, 300));
    ASSERT_EQ(world.sent_count(NM_UMOVE), 1);
    const std::uint8_t* contents = world.sent().back().get_contents();
    EXPECT_EQ(netfields::get_u16(contents + 3), walker.get_id());
    EXPECT_EQ(netfields::get_u16(contents + 5), 100);
    EXPECT_EQ(netfields::get_u16(contents + 7), 200);
    EXPECT_EQ(netfields::get_u16(contents + 9), 64 * tile - 16);
    EXPECT_EQ(netfields::get_u16(contents + 11), 300);
}

TEST(movement, the_fog_and_quadtree_follow_a_walk_across_cells_in_both_sight_shapes) {
    for (const bool circular : {false, true}) {
        ruleworld world;
        theGlobals.theCircularSight = circular;
        unit& walker = world.spawn({.x = centre(3), .y = centre(3), .sight = 3});
        world.spawn({.x = centre(5), .y = centre(3), .sight = 2}); // overlapping sight of the same owner
        ASSERT_TRUE(walker.order_point(CMD_MOVE, static_cast<int>(centre(20)), static_cast<int>(centre(12)), false));
        ASSERT_TRUE(walker.head_toward(static_cast<int>(centre(20)), static_cast<int>(centre(12))));
        std::string why;
        for (int frame = 0; frame < 300 && !walker.reached_goal(); ++frame) {
            walker.step(16);
            ASSERT_TRUE(world.fog_matches_recount(why)) << why << " frame " << frame << " circular " << circular;
        }
        EXPECT_TRUE(tree_has(world.get_mission(), walker, walker.get_cell_x(), walker.get_cell_y()));
        EXPECT_FALSE(tree_has(world.get_mission(), walker, 3, 3));
        // Cells left behind are remembered as seen before.
        EXPECT_EQ(fog_at(world.get_mission(), 1, 0, 3), 0);
        EXPECT_EQ(fog_at(world.get_mission(), 1, 40, 40), -1);
    }
}

TEST(movement, sight_moved_over_and_around_high_ground_counts_as_a_fresh_recount) {
    // A moved sight changes only the cells it leaves or reaches; across a ridge the cells seen
    // change in every direction at once, as the unit climbs, stands high and comes down again.
    for (const bool circular : {true, false}) {
        ruleworld world;
        theGlobals.theCircularSight = circular;
        world.raise_cells({{8, 6}, {9, 6}, {9, 7}, {10, 7}, {10, 8}, {11, 8}, {12, 9}, {14, 6}, {14, 7}, {14, 8}});
        unit& walker = world.spawn({.x = centre(3), .y = centre(4), .sight = 4});
        world.spawn({.x = centre(12), .y = centre(5), .sight = 3}); // a neighbour's sight overlaps the way
        ASSERT_TRUE(walker.order_point(CMD_MOVE, static_cast<int>(centre(22)), static_cast<int>(centre(9)), false));
        ASSERT_TRUE(walker.head_toward(static_cast<int>(centre(22)), static_cast<int>(centre(9))));
        player& side = *world.get_mission().get_player(1);
        for (int frame = 0; frame < 600 && !walker.reached_goal(); ++frame) {
            walker.step(16);
            // The player's own rebuild from every unit's whole sight is the reference.
            const fogofwar moved = side.get_fog();
            side.update_fog();
            for (int y = 0; y < moved.get_height(); ++y)
                for (int x = 0; x < moved.get_width(); ++x)
                    ASSERT_EQ(moved.get(x, y), side.get_fog().get(x, y))
                        << "cell (" << x << ", " << y << ") frame " << frame << " circular " << circular;
        }
        EXPECT_TRUE(walker.reached_goal());
    }
}

TEST(movement, jumps_move_sight_and_quadtree_and_removal_takes_back_exactly_what_was_added) {
    ruleworld world;
    unit& jumper = world.spawn({.x = centre(10), .y = centre(10), .sight = 2});
    jumper.set_position(static_cast<int>(centre(30)), static_cast<int>(centre(31)));
    EXPECT_EQ(jumper.get_cell_x(), 30);
    EXPECT_TRUE(tree_has(world.get_mission(), jumper, 30, 31));
    EXPECT_FALSE(tree_has(world.get_mission(), jumper, 10, 10));
    std::string why;
    EXPECT_TRUE(world.fog_matches_recount(why)) << why;

    // A type change that widens the sight does not make the removal take more than was added.
    jumper.set_sight(6);
    jumper.update_sight(false);
    jumper.set_state(US_DEAD);
    EXPECT_TRUE(world.fog_matches_recount(why)) << why;
    EXPECT_EQ(fog_at(world.get_mission(), 1, 30, 31), 0);
    jumper.update_sight(false); // a second removal finds nothing to take
    EXPECT_EQ(fog_at(world.get_mission(), 1, 30, 31), 0);
}

TEST(movement, a_unit_put_elsewhere_behind_the_rules_back_is_found_again_at_its_next_step) {
    ruleworld world;
    unit& walker = world.spawn({.x = centre(10), .y = centre(10), .sight = 2});
    walker.place_at(centre(40), centre(40)); // as a copy from a template moves it
    walker.set_velocity(0.001f, 0.0f);
    walker.step(16);
    EXPECT_TRUE(tree_has(world.get_mission(), walker, 40, 40));
    EXPECT_FALSE(tree_has(world.get_mission(), walker, 10, 10));
    std::string why;
    EXPECT_TRUE(world.fog_matches_recount(why)) << why;
}

TEST(movement, circular_sight_stops_at_higher_ground_and_sees_no_higher_cells) {
    ruleworld world;
    // A wall of high cells two columns east of the unit.
    world.raise_cells({{12, 9}, {12, 10}, {12, 11}});
    theGlobals.theCircularSight = true;
    world.spawn({.x = centre(10), .y = centre(10), .sight = 4});
    mission& m = world.get_mission();
    EXPECT_GT(fog_at(m, 1, 11, 10), 0);
    EXPECT_EQ(fog_at(m, 1, 12, 10), -1); // higher than the unit's own cell
    EXPECT_EQ(fog_at(m, 1, 13, 10), -1); // behind the wall
    EXPECT_EQ(fog_at(m, 1, 14, 10), -1);
    EXPECT_GT(fog_at(m, 1, 8, 10), 0);   // the open side
    EXPECT_GT(fog_at(m, 1, 10, 14), 0);
    EXPECT_EQ(fog_at(m, 1, 13, 13), -1); // outside the disc (9 + 9 > 16)
}

TEST(movement, arrival_counts_only_the_axes_the_unit_moves_along) {
    ruleworld world;
    unit& walker = world.spawn({.x = 100.0f, .y = 100.0f});
    ASSERT_TRUE(walker.order_point(CMD_MOVE, 500, 300, false));
    ASSERT_TRUE(walker.get_queue().add_point_command(CMD_WAYPOINT, 300, 300));
    // Straight down: x is never looked at.
    walker.set_velocity(0.0f, 0.1f);
    walker.place_at(900.0f, 299.0f);
    EXPECT_FALSE(walker.reached_waypoint());
    walker.place_at(-50.0f, 300.0f);
    EXPECT_TRUE(walker.reached_waypoint());
    // Both axes moving: both must be passed.
    walker.set_velocity(0.1f, 0.1f);
    walker.place_at(501.0f, 299.0f);
    EXPECT_FALSE(walker.reached_goal());
    walker.place_at(501.0f, 300.0f);
    EXPECT_TRUE(walker.reached_goal());
    // Standing still counts as arrived; no waypoint behind the head counts as reached.
    walker.set_velocity(0.0f, 0.0f);
    EXPECT_TRUE(walker.reached_goal());
    walker.get_queue().remove_second();
    walker.set_velocity(0.1f, 0.0f);
    EXPECT_TRUE(walker.reached_waypoint());
}

TEST(movement, range_is_inclusive_and_free_of_overflow) {
    ruleworld world;
    unit& archer = world.spawn({.x = 100.0f, .y = 100.0f, .range = 3});
    unit& target = world.spawn({.owner = 2, .x = 100.0f, .y = 100.0f});
    // r = 3 tiles = 96; the target's frame is 32 x 32, so in range while
    // dx² + dy² - 8² - 16² <= 96², that is dx² + dy² <= 9536 = 56² + 80².
    struct row {
        float dx, dy;
        bool in_range;
    };
    const row rows[] = {{56.0f, 80.0f, true}, {56.0f, 81.0f, false}, {97.0f, 0.0f, true}, {98.0f, 0.0f, false},
                        {56.9f, 80.9f, true}, {-80.0f, -56.0f, true}};
    for (const row& r : rows) {
        target.place_at(100.0f + r.dx, 100.0f + r.dy);
        EXPECT_EQ(archer.in_range_of(&target), r.in_range) << r.dx << ", " << r.dy;
    }
    // Ranges and distances whose squares do not fit 32 bits.
    archer.set_range(100000);
    target.place_at(2040.0f, 2040.0f);
    EXPECT_TRUE(archer.in_range_of(&target));
    archer.set_range(1);
    target.place_at(1.0e9f, 1.0e9f);
    EXPECT_FALSE(archer.in_range_of(&target));
    EXPECT_FALSE(archer.in_range_of(nullptr));
}

TEST(movement, distances_and_next_to_target) {
    ruleworld world;
    unit& follower = world.spawn({.x = 100.0f, .y = 100.0f});
    unit& leader = world.spawn({.x = 137.0f, .y = 100.0f});
    EXPECT_EQ(follower.distance_to(&leader), 37);
    EXPECT_EQ(follower.distance_to(nullptr), -1);
    EXPECT_EQ(follower.distance_to_point(103, 104), 5);
    EXPECT_FALSE(follower.next_to_target()); // no target
    ASSERT_TRUE(follower.order_target(CMD_FOLLOW, &leader, false));
    EXPECT_TRUE(follower.next_to_target()); // 37 <= 16 + 16 + 5
    leader.place_at(138.0f, 100.0f);
    EXPECT_FALSE(follower.next_to_target());
}

} // namespace
