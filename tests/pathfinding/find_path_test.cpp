/*
 * Draws small maps as text, runs the path finder on them and checks the waypoints it leaves
 * behind. A test hands rows to plan_on or plan_each, which turn them into the shared grid, load it
 * into the finder and plan from S to G; the checks then read the waypoints back and walk each leg
 * again over the same cells. The later tests put the way into a unit's command queue and compare
 * the finder with a flood fill on random maps. A grid has to be loaded before planning, and the
 * pools have to outlive the finder.
 */
#include "path_fixture.h"

#include "pathfinding/pathfinding.h"
#include "support/log_capture.h"
#include "world/command.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace {

class find_path_test : public ::testing::Test {
protected:
    // Plans on the drawn grid; every record of the search is back in its pool afterwards.
    void plan_on(const std::vector<std::string>& rows) {
        // The drawing is kept in the fixture because goal_pixel and expect_clear_way_to_goal read
        // the start and goal from it after planning.
        grid = draw(rows);
        ASSERT_TRUE(load(finder, grid));
        ASSERT_TRUE(plan(finder, grid));
        // Counting tears the four pools down and sets up new ones, so this comes after planning,
        // when the finder should hold none of their records. Waypoints are still read afterwards,
        // so they must not live in these pools.
        EXPECT_EQ(pools.objects_in_use(), 0u);
    }
    // Plans on each grid in turn, naming its row trace_row in failures, and checks the plan; the
    // first fatal failure ends the walk.
    template <class Check>
    void plan_each(const std::vector<std::vector<std::string>>& grids, std::size_t trace_row, Check check) {
        for (const auto& rows : grids) {
            // The row should differ between the grids of a test, or a failure cannot be told apart
            // by it. Rows 0 and 1 are solid frame in the drawings here, so the callers pass 2 or
            // 3.
            SCOPED_TRACE(rows[trace_row]);
            plan_on(rows);
            // An ASSERT inside check leaves only check itself; this wrapper turns it into a return
            // from the loop as well.
            ASSERT_NO_FATAL_FAILURE(check());
        }
    }
    // The same pixel that plan passes as the goal, so the last waypoint can be compared for
    // equality and not just for lying in the right cell.
    waypoint goal_pixel() const { return {centre_pixel(grid.goal.x), centre_pixel(grid.goal.y)}; }
    // The plan reaches the goal, and no leg of its route crosses a blocked cell.
    void expect_clear_way_to_goal() {
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(finder.get_waypoints().empty());
        EXPECT_EQ(finder.get_waypoints().back(), goal_pixel());
        EXPECT_EQ(blocked_leg(finder, route(finder, grid.start)), "");
    }

    // Members are destroyed in reverse order, so the finder goes while the pools it draws from are
    // still installed. Declaring the pools after it would break that.
    scoped_path_pools pools;
    pathfinding finder;
    drawn_grid grid;
};

TEST_F(find_path_test, a_clear_line_gives_one_waypoint_at_the_goal) {
    plan_on({
        "############",
        "############",
        "##S......G##",
        "##...#....##",
        "############",
        "############",
    });
    // The blocked cell (5,3) touches the line from (2,2) to (9,2) without lying on it, so it must
    // not cause a corner. The start is not listed as a waypoint.
    EXPECT_EQ(finder.get_waypoints(), std::vector<waypoint>{goal_pixel()});
}

TEST_F(find_path_test, a_goal_in_the_units_own_cell_is_walked_to) {
    grid = draw({
        "######",
        "######",
        "##S.##",
        "######",
        "######",
    });
    ASSERT_TRUE(load(finder, grid));
    const std::int32_t x = grid.start.x * CELL_PIXELS;
    const std::int32_t y = grid.start.y * CELL_PIXELS;
    // Start and goal are different pixels of cell (2,2). The drawing has no G, so plan_path is
    // called directly, and the waypoint must be the very pixel asked for, not the centre of the
    // cell.
    ASSERT_TRUE(finder.plan_path(x + 1, y + 2, x + 14, y + 13));
    EXPECT_EQ(finder.get_waypoints(), (std::vector<waypoint>{{x + 14, y + 13}}));
}

TEST_F(find_path_test, a_goal_that_cannot_be_reached_gives_no_waypoint) {
    // In the last case the goal (6,2) is drawn free, but the map is 8 cells wide and its two
    // outermost columns, 6 and 7, count as blocked whatever the drawing says.
    const std::vector<std::vector<std::string>> cases = {
        {
            // the goal's cell is blocked
            "##########",
            "##########",
            "##S...X.##",
            "##########",
            "##########",
        },
        {
            // the goal is walled in
            "##############",
            "##############",
            "##S.........##",
            "##....#####.##",
            "##....#.G.#.##",
            "##....#####.##",
            "##..........##",
            "##############",
            "##############",
        },
        {
            // the unit is walled in
            "##############",
            "##############",
            "##.......G..##",
            "##....#####.##",
            "##....#.S.#.##",
            "##....#####.##",
            "##..........##",
            "##############",
            "##############",
        },
        {
            // the goal lies in the blocked frame round the map
            "########",
            "########",
            "##S...G.",
            "########",
            "########",
        },
    };
    // plan_on has already asserted that planning returned true: finding no way is a valid answer,
    // told by an empty list of waypoints, while false is kept for requests that cannot be carried
    // out.
    plan_each(cases, 2, [this] { EXPECT_TRUE(finder.get_waypoints().empty()); });
}

TEST_F(find_path_test, ways_round_obstacles_keep_clear_of_blocked_cells) {
    // In the third case the blocked cells run from (6,2) down to (2,6), each touching the next
    // only at a corner. The start (2,2) is cut off from the goal (8,5) unless a diagonal step
    // slips through, for instance from (5,2) to (6,3) between (6,2) and (5,3).
    const std::vector<std::vector<std::string>> cases = {
        {
            // out of a U open at the bottom, to a goal above it
            "####################",
            "####################",
            "##................##",
            "##.......G........##",
            "##................##",
            "##...##########...##",
            "##...#........#...##",
            "##...#........#...##",
            "##...#...S....#...##",
            "##...#........#...##",
            "##................##",
            "##................##",
            "####################",
            "####################",
        },
        {
            // into a U open at the top from below it
            "####################",
            "####################",
            "##................##",
            "##...#........#...##",
            "##...#...G....#...##",
            "##...#........#...##",
            "##...##########...##",
            "##................##",
            "##.........S......##",
            "####################",
            "####################",
        },
        {
            // through a wall of cells that touch only at their corners
            "############",
            "############",
            "##S...#...##",
            "##...#....##",
            "##..#.....##",
            "##.#....G.##",
            "###.......##",
            "############",
            "############",
        },
    };
    // Row 3 names the case here, because row 2 is the same open row in the first two grids.
    plan_each(cases, 3, [this] { expect_clear_way_to_goal(); });
}

TEST_F(find_path_test, a_goal_that_can_be_reached_is_found) {
    const std::vector<std::vector<std::string>> cases = {
        {
            // A crawler's line to the goal meets the long wall at the bottom; the crawler that
            // jumps there finds only dead ends, the way lies along the wall it jumped from.
            "#####################",
            "#####################",
            "##.#...............##",
            "##.#...............##",
            "##.#...............##",
            "##G#....#.......S..##",
            "##.#....#...####...##",
            "##.#....#..........##",
            "##...###########...##",
            "##......#.......#####",
            "#####################",
            "#####################",
        },
        {
            // A crawler jumping into the corner at the top retires there; the cell it claimed
            // is the only way on along that wall.
            "#######################",
            "#######################",
            "##..............#....##",
            "##..............#....##",
            "##.........######....##",
            "##...#######....#....##",
            "##..............#....##",
            "##S#######......##...##",
            "##.#....#.......##...##",
            "##.#....#....G..##...##",
            "#######################",
            "#######################",
        },
    };
    plan_each(cases, 2, [this] { expect_clear_way_to_goal(); });
}

TEST_F(find_path_test, a_long_detour_is_thinned_to_a_few_waypoints) {
    plan_on({
        "##############################",
        "##############################",
        "##..........................##",
        "##..S.......................##",
        "##..........................##",
        "##########################..##",
        "##..........................##",
        "##..G.......................##",
        "##..........................##",
        "##############################",
        "##############################",
    });
    // Round the wall's end: a few corners, not the dozens of cells crawled along it.
    EXPECT_LE(finder.get_waypoints().size(), 5u);
    // One straight leg from (4,3) to (4,7) would cross the wall in row 5, which is open only at
    // columns 26 and 27, so at least one corner must come before the goal.
    EXPECT_GE(finder.get_waypoints().size(), 2u);
    EXPECT_EQ(finder.get_waypoints().back(), goal_pixel());
    EXPECT_EQ(blocked_leg(finder, route(finder, grid.start)), "");
}

TEST_F(find_path_test, a_diagonal_squeeze_between_two_blocked_cells_is_taken) {
    // The step from (5,2) to (6,3) passes between the blocked cells (6,2) and (5,3), and the next
    // one, to (7,4), between (7,3) and (6,4). There is no other way, so a finder that refused such
    // steps would return no waypoints.
    plan_on({
        "############",
        "############",
        "##S...######",
        "######.#####",
        "#######..###",
        "########G.##",
        "############",
        "############",
    });
    ASSERT_NO_FATAL_FAILURE(expect_clear_way_to_goal());
}

TEST_F(find_path_test, without_a_grid_nothing_is_planned) {
    log_capture log;
    // The fixture's finder has had no grid loaded at this point. The message names find_path
    // although plan_path is the method called.
    EXPECT_FALSE(finder.plan_path(10, 10, 40, 40));
    EXPECT_TRUE(finder.get_waypoints().empty());
    EXPECT_TRUE(log.contains("pathfinding::find_path() There is no grid to find a path on.\n"));
}

// Follows the queue from its head and keeps the points of one kind in queue order. The kind asked
// for must be one whose records are pointcommand objects, since the cast is not checked at run
// time.
std::vector<waypoint> waypoints_in(const cmdqueue& queue, std::int32_t kind) {
    std::vector<waypoint> points;
    for (const command* record = queue.get_head(); record != nullptr; record = record->next)
        if (record->kind == kind) {
            const auto* point = static_cast<const pointcommand*>(record);
            points.push_back({point->x, point->y});
        }
    return points;
}

TEST_F(find_path_test, the_way_goes_to_the_front_of_the_units_queue_in_walking_order) {
    grid = draw({
        "####################",
        "####################",
        "##................##",
        "##.......G........##",
        "##................##",
        "##...##########...##",
        "##...#........#...##",
        "##...#...S....#...##",
        "##................##",
        "####################",
        "####################",
    });
    ASSERT_TRUE(load(finder, grid));
    unit mover;
    // Three quarters of a pixel off the centre gives the unit a position that is not a whole pixel
    // but still lies in the start cell.
    mover.place_at(static_cast<float>(centre_pixel(grid.start.x)) + 0.75f, static_cast<float>(centre_pixel(grid.start.y)));
    // An order is queued beforehand so that waypoints put in front can be told from waypoints
    // added at the end.
    ASSERT_TRUE(mover.get_queue().add_point_command(CMD_MOVE, 300, 40));

    ASSERT_TRUE(finder.find_path(&mover, goal_pixel().x, goal_pixel().y));
    // With a single waypoint, walking order and reverse order would look the same, and the
    // comparison below would prove less.
    ASSERT_GE(finder.get_waypoints().size(), 2u);
    EXPECT_EQ(waypoints_in(mover.get_queue(), CMD_WAYPOINT), finder.get_waypoints());
    // The waypoints stand in front of what was queued.
    const command* record = mover.get_queue().get_head();
    for (std::size_t k = 0; k < finder.get_waypoints().size(); ++k, record = record->next)
        ASSERT_EQ(record->kind, CMD_WAYPOINT);
    // The loop has stepped once per waypoint, so record now stands on the first command behind
    // them, the move queued before planning.
    EXPECT_EQ(record->kind, CMD_MOVE);
    // The queue still holds its commands here, so a count of 0 also shows that they do not come
    // from the four path pools.
    EXPECT_EQ(pools.objects_in_use(), 0u);

    // No way: the queue is left as it was.
    mover.get_queue().clear();
    // Cell (1,1) lies in the blocked frame. The call still succeeds, and the queue emptied just
    // before must stay empty.
    ASSERT_TRUE(finder.find_path(&mover, centre_pixel(1), centre_pixel(1)));
    EXPECT_EQ(mover.get_queue().get_head(), nullptr);

    log_capture log;
    EXPECT_FALSE(finder.find_path(nullptr, goal_pixel().x, goal_pixel().y));
    EXPECT_TRUE(log.contains("pathfinding::find_path() There is no unit to find a path for.\n"));
}

// Cells reachable from start, by the steps the walk allows: to any free neighbour, diagonal
// squeezes included.
std::vector<bool> reachable(const drawn_grid& grid, grid_cell start) {
    // A breadth-first flood fill that shares no code with the finder, so it can serve as the
    // yardstick for the random maps. The start must lie inside the grid; it is marked without
    // asking whether it is free.
    std::vector<bool> seen(grid.cells.size(), false);
    auto index = [&](grid_cell c) { return static_cast<std::size_t>(c.y * grid.width + c.x); };
    std::deque<grid_cell> open{start};
    // Cells are marked when they are queued, not when they are taken out, so none enters the queue
    // twice and the loop ends.
    seen[index(start)] = true;
    while (!open.empty()) {
        const grid_cell at = open.front();
        open.pop_front();
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                const grid_cell next{at.x + dx, at.y + dy};
                // This has to come before index is used: on a grid 48 wide, (-1,1) would give 47,
                // the last cell of row 0, and the fill would leak round the edge.
                if (next.x < 0 || next.y < 0 || next.x >= grid.width || next.y >= grid.height)
                    continue;
                if (grid.cells[index(next)] != 0 && !seen[index(next)]) {
                    seen[index(next)] = true;
                    open.push_back(next);
                }
            }
        }
    }
    return seen;
}

// A map with a blocked frame: scattered blocked cells on even maps, straight walls of 3 to
// 12 cells on odd ones.
drawn_grid random_grid(std::mt19937& random, int map) {
    drawn_grid grid;
    grid.width = 48;
    grid.height = 36;
    // Even maps step through 10, 18, 26 and 34 percent: map 4 gives 10 + (2 % 4) * 8 = 26, and map
    // 8 starts again at 10. Odd maps do not use the value.
    const auto blockedPercent = static_cast<unsigned>(10 + (map / 2 % 4) * 8);
    for (std::int32_t y = 0; y < grid.height; ++y) {
        for (std::int32_t x = 0; x < grid.width; ++x) {
            const bool frame = x < 2 || y < 2 || x >= grid.width - 2 || y >= grid.height - 2;
            // The map test comes first, so odd maps draw no random numbers here. Even maps draw
            // one for each cell, frame cells included.
            const bool scattered = map % 2 == 0 && random() % 100 < blockedPercent;
            grid.cells.push_back(frame || scattered ? 0 : 1);
        }
    }
    for (int wall = 0; map % 2 == 1 && wall < 30; ++wall) {
        // Each draw is a statement of its own, which fixes their order and so keeps the maps the
        // same for a given seed.
        const auto x = static_cast<std::int32_t>(random() % static_cast<unsigned>(grid.width));
        const auto y = static_cast<std::int32_t>(random() % static_cast<unsigned>(grid.height));
        const auto length = static_cast<std::int32_t>(3 + random() % 10);
        const bool across = random() % 2 == 0;
        for (std::int32_t k = 0; k < length; ++k) {
            const std::int32_t cx = across ? x + k : x;
            const std::int32_t cy = across ? y : y + k;
            // A wall may run past the right or bottom edge and is cut there. Without the test on
            // cx, the rest of it would turn up at the start of the next row.
            if (cx < grid.width && cy < grid.height)
                grid.cells[static_cast<std::size_t>(cy * grid.width + cx)] = 0;
        }
    }
    return grid;
}

grid_cell random_free_cell(std::mt19937& random, const drawn_grid& grid) {
    // Draws until it hits a free cell, so the grid must have one. Odd maps do: 30 walls of at most
    // 12 cells block no more than 360 of the 44 x 32 = 1408 cells inside the frame.
    for (;;) {
        // Braces evaluate their items from left to right, so x is drawn before y with every
        // compiler.
        const grid_cell c{static_cast<std::int32_t>(random() % static_cast<unsigned>(grid.width)),
                          static_cast<std::int32_t>(random() % static_cast<unsigned>(grid.height))};
        if (grid.cells[static_cast<std::size_t>(c.y * grid.width + c.x)] != 0)
            return c;
    }
}

TEST_F(find_path_test, on_random_maps_every_reachable_goal_is_found_by_a_way_clear_of_blocked_cells) {
    // The standard fixes the numbers mt19937 yields for a seed, and they are reduced with %
    // instead of a library distribution, so a failing map and request can be run again.
    std::mt19937 random(20240611);
    int found = 0;
    for (int map = 0; map < 30; ++map) {
        grid = random_grid(random, map);
        // One load serves all 20 requests, since only the start and goal change between them, not
        // the cells.
        ASSERT_TRUE(load(finder, grid));
        for (int request = 0; request < 20; ++request) {
            grid.start = random_free_cell(random, grid);
            grid.goal = random_free_cell(random, grid);
            SCOPED_TRACE("map " + std::to_string(map) + " request " + std::to_string(request));
            ASSERT_TRUE(plan(finder, grid));
            ASSERT_EQ(pools.objects_in_use(), 0u);
            const bool reached = reachable(grid, grid.start)[static_cast<std::size_t>(grid.goal.y * grid.width + grid.goal.x)];
            // Checked both ways: a reachable goal must get waypoints and an unreachable one must
            // get none. Start and goal may be the same cell, which counts as reachable.
            ASSERT_EQ(!finder.get_waypoints().empty(), reached);
            if (!reached)
                continue;
            ++found;
            EXPECT_EQ(finder.get_waypoints().back(), goal_pixel());
            EXPECT_EQ(blocked_leg(finder, route(finder, grid.start)), "");
        }
    }
    // Unreachable goals skip the checks on the way, so more than half of the 600 requests must
    // have gone through them for the test to mean something.
    EXPECT_GT(found, 300);
}

} // namespace
