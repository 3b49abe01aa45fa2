#include "path_fixture.h"

#include "pathfinding/pathfinding.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace {

class find_path_test : public ::testing::Test {
protected:
    // Plans on the drawn grid; every record of the search is back in its pool afterwards.
    void plan_on(const std::vector<std::string>& rows) {
        grid = draw(rows);
        ASSERT_TRUE(load(finder, grid));
        ASSERT_TRUE(plan(finder, grid));
        EXPECT_EQ(pools.objects_in_use(), 0u);
    }
    waypoint goal_pixel() const { return {centre_pixel(grid.goal.x), centre_pixel(grid.goal.y)}; }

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
    ASSERT_TRUE(finder.plan_path(x + 1, y + 2, x + 14, y + 13));
    EXPECT_EQ(finder.get_waypoints(), (std::vector<waypoint>{{x + 14, y + 13}}));
}

TEST_F(find_path_test, a_goal_that_cannot_be_reached_gives_no_waypoint) {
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
    for (const auto& rows : cases) {
        SCOPED_TRACE(rows[2]);
        plan_on(rows);
        EXPECT_TRUE(finder.get_waypoints().empty());
    }
}

TEST_F(find_path_test, ways_round_obstacles_keep_clear_of_blocked_cells) {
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
            // round a long wall: a path of many cells, thinned out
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
    for (const auto& rows : cases) {
        SCOPED_TRACE(rows[3]);
        plan_on(rows);
        ASSERT_FALSE(finder.get_waypoints().empty());
        EXPECT_EQ(finder.get_waypoints().back(), goal_pixel());
        EXPECT_EQ(blocked_leg(finder, route(finder, grid.start)), "");
    }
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
    EXPECT_GE(finder.get_waypoints().size(), 2u);
}

TEST_F(find_path_test, a_diagonal_squeeze_between_two_blocked_cells_is_taken) {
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
    ASSERT_FALSE(finder.get_waypoints().empty());
    EXPECT_EQ(finder.get_waypoints().back(), goal_pixel());
    EXPECT_EQ(blocked_leg(finder, route(finder, grid.start)), "");
}

TEST_F(find_path_test, without_a_grid_nothing_is_planned) {
    log_capture log;
    EXPECT_FALSE(finder.plan_path(10, 10, 40, 40));
    EXPECT_TRUE(finder.get_waypoints().empty());
    EXPECT_TRUE(log.contains("pathfinding::find_path() There is no grid to find a path on.\n"));
}

// Cells reachable from start, by the steps the walk allows: to any free neighbour, diagonal
// squeezes included.
std::vector<bool> reachable(const drawn_grid& grid, grid_cell start) {
    std::vector<bool> seen(grid.cells.size(), false);
    auto index = [&](grid_cell c) { return static_cast<std::size_t>(c.y * grid.width + c.x); };
    std::deque<grid_cell> open{start};
    seen[index(start)] = true;
    while (!open.empty()) {
        const grid_cell at = open.front();
        open.pop_front();
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                const grid_cell next{at.x + dx, at.y + dy};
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

drawn_grid random_grid(std::mt19937& random, std::int32_t width, std::int32_t height, unsigned blockedPercent) {
    drawn_grid grid;
    grid.width = width;
    grid.height = height;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            grid.cells.push_back(frame || random() % 100 < blockedPercent ? 0 : 1);
        }
    return grid;
}

grid_cell random_free_cell(std::mt19937& random, const drawn_grid& grid) {
    for (;;) {
        const grid_cell c{static_cast<std::int32_t>(random() % static_cast<unsigned>(grid.width)),
                          static_cast<std::int32_t>(random() % static_cast<unsigned>(grid.height))};
        if (grid.cells[static_cast<std::size_t>(c.y * grid.width + c.x)] != 0)
            return c;
    }
}

TEST_F(find_path_test, on_random_maps_every_way_found_keeps_clear_of_blocked_cells) {
    std::mt19937 random(20240611);
    int found = 0;
    for (int map = 0; map < 40; ++map) {
        grid = random_grid(random, 48, 36, 10 + static_cast<unsigned>(map % 4) * 8);
        ASSERT_TRUE(load(finder, grid));
        for (int request = 0; request < 25; ++request) {
            grid.start = random_free_cell(random, grid);
            grid.goal = random_free_cell(random, grid);
            SCOPED_TRACE("map " + std::to_string(map) + " request " + std::to_string(request));
            ASSERT_TRUE(plan(finder, grid));
            ASSERT_EQ(pools.objects_in_use(), 0u);
            if (finder.get_waypoints().empty())
                continue;
            ++found;
            EXPECT_EQ(finder.get_waypoints().back(), goal_pixel());
            EXPECT_EQ(blocked_leg(finder, route(finder, grid.start)), "");
            EXPECT_TRUE(reachable(grid, grid.start)[static_cast<std::size_t>(grid.goal.y * grid.width + grid.goal.x)]);
        }
    }
    EXPECT_GT(found, 500);
}

} // namespace
