/*
 * Checks the straight walk between two cells, and the trace that lists its cells, over grids drawn
 * as text. The first test runs a table of lines and compares the steps, the last cell and the
 * blocked flag, then holds the trace to the same figures. The second traces from one cell to every
 * cell of a grid, walls included, and checks that the lines stay connected and on free cells.
 */
#include "path_fixture.h"

#include "pathfinding/pathfinding.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct walk_case {
    const char* what;
    std::vector<std::string> rows;
    grid_cell from;
    grid_cell to;
    // Cells entered, the starting one not counted; a line that gets through takes the larger of
    // its x and y distances.
    int steps;
    grid_cell end;
    bool blocked;
};

TEST(walk, runs_the_bresenham_line_and_stops_before_the_first_blocked_cell) {
    const std::vector<std::string> row = {
        "##############",
        "##############",
        "##..........##",
        "##############",
        "##############",
    };
    const std::vector<std::string> rowBlocked = {
        "##############",
        "##############",
        "##...#....#.##",
        "##############",
        "##############",
    };
    const std::vector<std::string> open = {
        "##########",
        "##########",
        "##......##",
        "##......##",
        "##......##",
        "##......##",
        "##########",
        "##########",
    };
    // (3,2) is blocked. From (2,2) to (4,3) the error starts at 2 * 1 - 2 = 0, so the first step
    // goes straight along x into (3,2) and the walk ends after 0 steps. Backwards from (4,3) it
    // also goes straight first, but to (3,3), which is free, and then diagonally to (2,2).
    const std::vector<std::string> tie = {
        "##########",
        "##########",
        "##.#....##",
        "##......##",
        "##......##",
        "##########",
        "##########",
    };
    // The line passes through (3,3) and brushes the corners of the blocked (2,3) and (3,2). It
    // gets through, as a diagonal step is not stopped by the cells beside it.
    const std::vector<std::string> squeeze = {
        "#########",
        "#########",
        "##.#...##",
        "###....##",
        "##.....##",
        "#########",
        "#########",
    };
    const walk_case cases[] = {
        {"to the left, the target included", row, {10, 2}, {5, 2}, 5, {5, 2}, false},
        {"to the right, the target included", row, {5, 2}, {10, 2}, 5, {10, 2}, false},
        {"to the next cell", row, {5, 2}, {6, 2}, 1, {6, 2}, false},
        {"to its own cell", rowBlocked, {7, 2}, {7, 2}, 0, {7, 2}, false},
        {"up to a blocked target on the right", rowBlocked, {6, 2}, {10, 2}, 3, {9, 2}, true},
        {"up to a blocked target on the left", rowBlocked, {9, 2}, {5, 2}, 3, {6, 2}, true},
        {"not past a target on the left", rowBlocked, {9, 2}, {6, 2}, 3, {6, 2}, false},
        {"not past a target on the right", rowBlocked, {6, 2}, {9, 2}, 3, {9, 2}, false},
        {"out of a blocked cell", rowBlocked, {5, 2}, {8, 2}, 3, {8, 2}, false},
        {"against the frame", row, {4, 2}, {-3, 2}, 2, {2, 2}, true},
        {"to a cell outside the grid", row, {4, 2}, {40, 2}, 7, {11, 2}, true},
        {"down a column", open, {3, 2}, {3, 5}, 3, {3, 5}, false},
        {"diagonally", open, {2, 2}, {5, 5}, 3, {5, 5}, false},
        {"a tie goes along x", open, {2, 2}, {4, 4}, 2, {4, 4}, false},
        {"an error of 0 steps straight first", tie, {2, 2}, {4, 3}, 0, {2, 2}, true},
        {"and then diagonally", tie, {2, 3}, {4, 4}, 2, {4, 4}, false},
        {"the other way the line passes other cells", tie, {4, 3}, {2, 2}, 2, {2, 2}, false},
        {"between two blocked cells diagonally", squeeze, {2, 4}, {4, 2}, 2, {4, 2}, false},
        {"y as major axis", open, {2, 2}, {3, 5}, 3, {3, 5}, false},
    };
    for (const walk_case& c : cases) {
        SCOPED_TRACE(c.what);
        pathfinding finder;
        ASSERT_TRUE(load(finder, draw(c.rows)));
        grid_cell at = c.from;
        EXPECT_EQ(finder.walk(&at.x, &at.y, c.to.x, c.to.y), c.steps);
        EXPECT_EQ(at, c.end);
        EXPECT_EQ(finder.get_walk_blocked(), c.blocked ? 1 : 0);
        // The traced walk lists each cell entered and ends where the walk did.
        const std::vector<pathfinding::cell>& cells = finder.trace(c.from.x, c.from.y, c.to.x, c.to.y);
        ASSERT_EQ(static_cast<int>(cells.size()), c.steps);
        // A walk of 0 steps leaves an empty trace, where back() would be undefined.
        if (!cells.empty()) {
            EXPECT_EQ((grid_cell{cells.back().x, cells.back().y}), c.end);
        }
    }
}

TEST(walk, a_traced_line_moves_one_cell_at_a_time_through_free_cells) {
    pathfinding finder;
    const drawn_grid grid = draw({
        "##################",
        "##################",
        "##..............##",
        "##..............##",
        "##.......#......##",
        "##..............##",
        "##..............##",
        "##################",
        "##################",
    });
    ASSERT_TRUE(load(finder, grid));
    for (std::int32_t tx = 0; tx < grid.width; ++tx) {
        for (std::int32_t ty = 0; ty < grid.height; ++ty) {
            grid_cell previous{8, 2};
            // The range is evaluated once, before the first pass, so changing previous inside the
            // loop does not move the line's start.
            for (const pathfinding::cell& c : finder.trace(previous.x, previous.y, tx, ty)) {
                EXPECT_LE(std::abs(c.x - previous.x), 1);
                EXPECT_LE(std::abs(c.y - previous.y), 1);
                // is_passable takes pixels, so a cell index is scaled to its top left pixel: 8
                // becomes 128.
                EXPECT_EQ(finder.is_passable(c.x * CELL_PIXELS, c.y * CELL_PIXELS), 1);
                previous = {c.x, c.y};
            }
        }
    }
}

} // namespace
