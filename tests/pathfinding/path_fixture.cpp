/*
 * Supplies the path tests with pools of their own, maps drawn as text and a check that walks a
 * route again. scoped_path_pools swaps four pools into theGlobals and finds leaks by deleting them
 * and reading what their destructors log. A drawing goes through draw, load and plan in that
 * order, and route and blocked_leg then judge the waypoints.
 */
#include "path_fixture.h"

#include "foundation/globals.h"
#include "foundation/memorymanager.h"
#include "pathfinding/pathnode.h"
#include "pathfinding/searchnode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// Gives the addresses of the global pointers, not their values, so callers can replace the pools.
std::array<memorymanager**, 4> pool_slots() {
    return {&theGlobals.theSearchListPool, &theGlobals.theSearchNodePool, &theGlobals.thePathListPool,
            &theGlobals.thePathNodePool};
}

// In the same order as pool_slots, since install pairs the two by index.
constexpr std::array<std::size_t, 4> POOL_SIZES = {sizeof(searchlist), sizeof(searchnode), sizeof(pathlist),
                                                   sizeof(pathnode)};

// The number of objects a leak line of a pool's destructor reports.
std::size_t leaked(const std::string& log) {
    std::size_t total = 0;
    const std::string mark = "MEMORY LEAK!  ";
    // Sums the numbers behind each mark, so reports of 3 and 2 objects give 5; a mark with no
    // number behind it adds nothing.
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        std::size_t count = 0;
        if (std::sscanf(log.c_str() + at + mark.size(), "%zu", &count) == 1)
            total += count;
    }
    return total;
}

} // namespace

scoped_path_pools::scoped_path_pools() {
    // Must come before install, which overwrites the pointers.
    for (std::size_t k = 0; k < m_previous.size(); ++k)
        m_previous[k] = *pool_slots()[k];
    install();
}

scoped_path_pools::~scoped_path_pools() {
    // Deletes the fixture's own pools first; once the old pointers are back, they could no longer
    // be reached through the globals.
    remove();
    for (std::size_t k = 0; k < m_previous.size(); ++k)
        *pool_slots()[k] = m_previous[k];
}

void scoped_path_pools::install() {
    for (std::size_t k = 0; k < POOL_SIZES.size(); ++k)
        *pool_slots()[k] = new memorymanager(POOL_SIZES[k], 10, 2, true);
}

void scoped_path_pools::remove() {
    for (memorymanager** slot : pool_slots()) {
        delete *slot;
        *slot = nullptr;
    }
}

// Anything still taken from the old pools is lost by this call, so a leak is counted once and no
// live record may be used afterwards.
std::size_t scoped_path_pools::objects_in_use() {
    remove();
    const std::string text = m_log.text();
    // Only text added since the last call counts. The min keeps substr from throwing if the log
    // has become shorter than the mark.
    const std::size_t count = leaked(text.substr(std::min(m_logRead, text.size())));
    m_logRead = text.size();
    install();
    return count;
}

drawn_grid draw(const std::vector<std::string>& rows) {
    drawn_grid grid;
    grid.height = static_cast<std::int32_t>(rows.size());
    grid.width = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    for (std::int32_t y = 0; y < grid.height; ++y) {
        const std::string& row = rows[static_cast<std::size_t>(y)];
        EXPECT_EQ(static_cast<std::int32_t>(row.size()), grid.width) << "row " << y;
        for (std::int32_t x = 0; x < grid.width; ++x) {
            const char c = row[static_cast<std::size_t>(x)];
            if (c == 'S')
                grid.start = {x, y};
            // X is a goal on a blocked cell, while S and G stand on free ones. Without either
            // letter the goal keeps its initial value.
            if (c == 'G' || c == 'X')
                grid.goal = {x, y};
            grid.cells.push_back(c == '#' || c == 'X' ? 0 : 1);
        }
    }
    return grid;
}

bool load(pathfinding& finder, const drawn_grid& grid) {
    return finder.set_grid(grid.width, grid.height, grid.cells, 2 * CELL_PIXELS, 2 * CELL_PIXELS);
}

bool plan(pathfinding& finder, const drawn_grid& grid) {
    return finder.plan_path(centre_pixel(grid.start.x), centre_pixel(grid.start.y), centre_pixel(grid.goal.x),
                            centre_pixel(grid.goal.y));
}

std::vector<grid_cell> route(const pathfinding& finder, grid_cell start) {
    // Waypoints do not include the start, so it is put in front to make the first leg checkable.
    std::vector<grid_cell> cells{start};
    for (const waypoint& point : finder.get_waypoints())
        cells.push_back({point.x / CELL_PIXELS, point.y / CELL_PIXELS});
    return cells;
}

namespace {

bool clear_walk(pathfinding& finder, grid_cell from, grid_cell to) {
    // walk receives pointers to the start, so from is a copy. The result is read before another
    // walk can replace it.
    finder.walk(&from.x, &from.y, to.x, to.y);
    return finder.get_walk_blocked() == 0;
}

} // namespace

std::string blocked_leg(pathfinding& finder, const std::vector<grid_cell>& cells) {
    for (std::size_t k = 1; k < cells.size(); ++k) {
        const grid_cell from = cells[k - 1];
        const grid_cell to = cells[k];
        // A leg is reported only if it is blocked in both directions; getting through one way is
        // enough. Fewer than two cells make no leg and give an empty string.
        if (!clear_walk(finder, from, to) && !clear_walk(finder, to, from))
            return "(" + std::to_string(from.x) + "," + std::to_string(from.y) + ")->(" + std::to_string(to.x) + "," +
                   std::to_string(to.y) + ")";
    }
    return {};
}
