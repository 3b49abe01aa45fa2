#include "pathfinding/pathfinding.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thingptrlist.h"
#include "pathfinding/pathnode.h"
#include "world/cmdqueue.h"
#include "world/command.h"
#include "world/doodad.h"
#include "world/map.h"
#include "world/tiledata.h"
#include "world/tileset.h"
#include "world/unit.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A path this long or longer is thinned out by line of sight before the unit gets it.
constexpr std::int32_t SMOOTHING_LENGTH = 11;

} // namespace

pathfinding::pathfinding() : m_search(*this) {}

bool pathfinding::set_map(const map& ground) {
    const tileset& tiles = ground.get_tileset();
    if (!make_grid(2 * ground.get_width(), 2 * ground.get_height(), tiles.get_tile_width(), tiles.get_tile_height()))
        return false;
    stamp_tiles(ground);
    stamp_doodads();
    finish_grid();
    return true;
}

bool pathfinding::set_grid(std::int32_t width, std::int32_t height, const std::vector<std::uint8_t>& cells,
                           std::int32_t tileWidth, std::int32_t tileHeight) {
    if (width < 1 || height < 1 || cells.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        free_grid();
        write_log("pathfinding::set_grid() %zu cells do not make a grid of %ix%i.\n", cells.size(), width, height);
        return false;
    }
    if (!make_grid(width, height, tileWidth, tileHeight))
        return false;
    std::transform(cells.begin(), cells.end(), m_cells.begin(),
                   [](std::uint8_t free) { return free != 0 ? CELL_FREE : std::uint8_t{0}; });
    finish_grid();
    return true;
}

bool pathfinding::make_grid(std::int32_t width, std::int32_t height, std::int32_t tileWidth, std::int32_t tileHeight) {
    free_grid();
    // Cells are half tiles: a tile narrower than two pixels has no cell size.
    if (width < 1 || height < 1 || tileWidth < 2 || tileHeight < 2) {
        write_log("pathfinding::set_map() No grid for %ix%i cells of %ix%i-pixel tiles.\n", width, height, tileWidth,
                  tileHeight);
        return false;
    }
    m_width = width;
    m_height = height;
    m_cellCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    m_cellWidth = tileWidth / 2;
    m_cellHeight = tileHeight / 2;
    m_cells.assign(m_cellCount + 1, 0);
    m_taken.assign(m_cellCount + 1, 0);
    m_generation = 1;
    return true;
}

void pathfinding::free_grid() {
    m_path.clear();
    m_search.clear();
    m_cells.clear();
    m_taken.clear();
    m_width = m_height = 0;
    m_cellCount = 0;
    m_cellWidth = m_cellHeight = 0;
}

void pathfinding::stamp_tiles(const map& ground) {
    const tileset& tiles = ground.get_tileset();
    for (std::int32_t ty = 0; ty < ground.get_height(); ++ty) {
        for (std::int32_t tx = 0; tx < ground.get_width(); ++tx) {
            // A tile the tileset lacks has no free corner.
            const tiledata* tile = tiles.get_tile(ground.get_tile(tx, ty));
            const std::int32_t bits = tile != nullptr ? tile->get_bits() : 0;
            auto corner = [bits](std::int32_t bit) { return (bits & bit) != 0 ? CELL_FREE : std::uint8_t{0}; };
            m_cells[cell_index(2 * tx, 2 * ty)] = corner(TILE_UPPER_LEFT);
            m_cells[cell_index(2 * tx + 1, 2 * ty)] = corner(TILE_UPPER_RIGHT);
            m_cells[cell_index(2 * tx, 2 * ty + 1)] = corner(TILE_LOWER_LEFT);
            m_cells[cell_index(2 * tx + 1, 2 * ty + 1)] = corner(TILE_LOWER_RIGHT);
        }
    }
}

void pathfinding::stamp_doodads() {
    thingptrlist<doodad>* doodads = theGlobals.theDoodadList;
    if (doodads == nullptr)
        return;
    for (const doodad& placed : doodads->locked())
        stamp_doodad(placed);
}

// The footprint is aligned to the tile the doodad stands on.
void pathfinding::stamp_doodad(const doodad& placed) {
    const std::int32_t left = placed.get_x() / (2 * m_cellWidth) * 2;
    const std::int32_t top = placed.get_y() / (2 * m_cellHeight) * 2;
    for (std::int32_t row = 0; row < 2 * placed.get_height(); ++row) {
        for (std::int32_t column = 0; column < 2 * placed.get_width(); ++column) {
            const int collision = placed.get_collision(column, row);
            if (collision == COLLISION_KEEP || !contains(left + column, top + row))
                continue;
            m_cells[cell_index(left + column, top + row)] = collision == COLLISION_FREE ? CELL_FREE : 0;
        }
    }
}

// Blocks the frame two cells deep round the grid, then marks the wall cells.
void pathfinding::finish_grid() {
    for (std::int32_t y = 0; y < m_height; ++y) {
        for (std::int32_t x = 0; x < m_width; ++x) {
            if (x < 2 || y < 2 || x >= m_width - 2 || y >= m_height - 2)
                m_cells[cell_index(x, y)] = 0;
        }
    }
    m_cells[m_cellCount] = 0;
    for (std::int32_t y = 0; y < m_height; ++y) {
        for (std::int32_t x = 0; x < m_width; ++x) {
            std::uint8_t& here = m_cells[cell_index(x, y)];
            if (here == 0)
                continue;
            for (std::int32_t dy = -1; dy <= 1; ++dy)
                for (std::int32_t dx = -1; dx <= 1; ++dx)
                    if (!is_free(x + dx, y + dy))
                        here |= CELL_WALL;
        }
    }
}

std::uint8_t pathfinding::is_passable(std::int32_t x, std::int32_t y) const {
    if (m_cells.empty())
        return 0;
    return is_free(x / m_cellWidth, y / m_cellHeight) ? 1 : 0;
}

int pathfinding::walk(std::int32_t* x, std::int32_t* y, std::int32_t targetX, std::int32_t targetY) {
    return walk_line(x, y, targetX, targetY, [](std::int32_t, std::int32_t) {});
}

const std::vector<pathfinding::cell>& pathfinding::trace(std::int32_t x, std::int32_t y, std::int32_t targetX,
                                                          std::int32_t targetY) {
    m_traced.clear();
    walk_line(&x, &y, targetX, targetY, [this](std::int32_t cx, std::int32_t cy) { m_traced.push_back({cx, cy}); });
    return m_traced;
}

// The walk's line: one cell along the major axis per step (x on ties), and one along the
// minor axis where the Bresenham error calls for it (a diagonal step while the error is
// negative; an error of 0 steps straight). onStep sees every cell entered.
template <class OnStep>
int pathfinding::walk_line(std::int32_t* x, std::int32_t* y, std::int32_t targetX, std::int32_t targetY,
                           OnStep onStep) {
    const std::int64_t dx = std::int64_t{targetX} - *x;
    const std::int64_t dy = std::int64_t{targetY} - *y;
    const std::int32_t stepX = dx < 0 ? -1 : 1;
    const std::int32_t stepY = dy < 0 ? -1 : 1;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
    const std::int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    std::int64_t error = major - 2 * minor;
    std::int32_t cx = *x;
    std::int32_t cy = *y;
    int steps = 0;
    m_walkBlocked = 0;
    for (std::int64_t k = 0; k < major; ++k) {
        const bool diagonal = error < 0;
        const std::int32_t nx = cx + (xMajor || diagonal ? stepX : 0);
        const std::int32_t ny = cy + (!xMajor || diagonal ? stepY : 0);
        if (!is_free(nx, ny)) {
            m_walkBlocked = 1;
            break;
        }
        cx = nx;
        cy = ny;
        onStep(cx, cy);
        ++steps;
        error += diagonal ? 2 * (major - minor) : -2 * minor;
    }
    *x = cx;
    *y = cy;
    return steps;
}

void pathfinding::new_search_marks() {
    if (++m_generation == 0) {
        std::fill(m_taken.begin(), m_taken.end(), 0);
        m_generation = 1;
    }
}

bool pathfinding::find_path(unit* mover, std::int32_t goalX, std::int32_t goalY) {
    if (mover == nullptr) {
        write_log("pathfinding::find_path() There is no unit to find a path for.\n");
        return false;
    }
    if (!plan_path(static_cast<std::int32_t>(mover->get_x()), static_cast<std::int32_t>(mover->get_y()), goalX, goalY))
        return false;
    // Each goes in front of the one after it: the unit meets them in order, the goal last.
    cmdqueue& queue = mover->get_queue();
    for (auto point = m_waypoints.rbegin(); point != m_waypoints.rend(); ++point) {
        if (!queue.insert_point_command(CMD_WAYPOINT, point->x, point->y)) {
            write_log("pathfinding::find_path() Failed to put a waypoint in the unit's queue.\n");
            return false;
        }
    }
    return true;
}

bool pathfinding::plan_path(std::int32_t unitX, std::int32_t unitY, std::int32_t goalX, std::int32_t goalY) {
    m_waypoints.clear();
    if (m_cells.empty()) {
        write_log("pathfinding::find_path() There is no grid to find a path on.\n");
        return false;
    }
    m_path.clear();
    m_search.clear();
    m_unitX = unitX / m_cellWidth;
    m_unitY = unitY / m_cellHeight;
    m_goalX = goalX / m_cellWidth;
    m_goalY = goalY / m_cellHeight;
    m_goalPixelX = goalX;
    m_goalPixelY = goalY;
    if (!is_free(m_goalX, m_goalY))
        return true;
    m_startX = m_unitX;
    m_startY = m_unitY;
    const int steps = walk(&m_startX, &m_startY, m_goalX, m_goalY);
    if (m_walkBlocked == 0) {
        m_waypoints.push_back({goalX, goalY});
        m_walkBlocked = 1;
        return true;
    }
    if (steps >= 1) {
        for (const cell& passed : trace(m_unitX, m_unitY, m_goalX, m_goalY)) {
            if (!m_path.add(passed.x, passed.y)) {
                write_log("pathfinding::find_path() Error adding x,y node to main list ( vertical line ).\n");
                finish_request();
                return false;
            }
        }
    }
    new_search_marks();
    const bool planned = search_path();
    finish_request();
    return planned;
}

bool pathfinding::search_path() {
    if (!m_search.start_search(m_startX, m_startY, nullptr))
        return true;
    int result = SEARCH_GO_ON;
    while (result == SEARCH_GO_ON)
        result = m_search.search();
    if (result == SEARCH_ERROR) {
        write_log("pathfinding::find_path() An Error occured in pathfinding.\n");
        return false;
    }
    if (result == SEARCH_NO_PATH)
        return true;
    // The winner's own cell stands twice at the end.
    m_path.remove(m_path.get_last());
    m_search.clear();
    if (m_path.get_count() < SMOOTHING_LENGTH)
        add_path_waypoints();
    else
        smooth_path();
    m_waypoints.push_back({m_goalPixelX, m_goalPixelY});
    return true;
}

// A request keeps nothing but the grid: every cell and crawler goes back to its pool.
void pathfinding::finish_request() {
    m_path.clear();
    m_search.clear();
    m_walkBlocked = 1;
}

void pathfinding::add_waypoint(const cell& at) { m_waypoints.push_back({at.x * m_cellWidth, at.y * m_cellHeight}); }

void pathfinding::add_path_waypoints() {
    for (const pathnode* node = m_path.get_first(); node != nullptr; node = node->next)
        add_waypoint({node->x, node->y});
}

bool pathfinding::clear_line(const cell& from, const cell& to) {
    std::int32_t x = from.x;
    std::int32_t y = from.y;
    walk(&x, &y, to.x, to.y);
    return m_walkBlocked == 0;
}

void pathfinding::smooth_path() {
    m_smoothFrom.clear();
    for (const pathnode* node = m_path.get_first(); node != nullptr; node = node->next)
        m_smoothFrom.push_back({node->x, node->y});
    m_path.clear();
    smooth_backward();
    smooth_forward();
    // The last cell is the unit's own; the rest go nearest the unit first.
    for (std::size_t k = m_smoothFrom.size() - 1; k-- > 0;)
        add_waypoint(m_smoothFrom[k]);
}

// From the goal end back to the unit, each kept cell the farthest one back that the last kept
// cell can see, found by halving and then stepping back one cell at a time. m_smoothFrom holds
// the path, m_smoothTo gets the kept cells, goal end first.
void pathfinding::smooth_backward() {
    const std::vector<cell>& path = m_smoothFrom;
    std::vector<cell>& kept = m_smoothTo;
    kept.clear();
    std::size_t hi = path.size() - 1;
    std::size_t mid = path.size() / 2 - 1;
    kept.push_back(path[hi]);
    for (;;) {
        if (clear_line(path[mid], path[hi])) {
            std::size_t lo = mid;
            while (lo > 0 && clear_line(path[lo - 1], path[hi]))
                --lo;
            hi = lo;
        } else if (mid != hi - 1) {
            mid = (hi + mid) / 2;
            continue;
        } else {
            hi = mid;
        }
        kept.push_back(path[hi]);
        if (hi == 0)
            return;
        mid = 0;
    }
}

// From the goal end to the unit's own cell, each kept cell the farthest later one the last
// kept cell can see. m_smoothTo holds the cells, m_smoothFrom gets the kept ones.
void pathfinding::smooth_forward() {
    std::vector<cell>& points = m_smoothTo;
    points.push_back({m_unitX, m_unitY});
    std::vector<cell>& kept = m_smoothFrom;
    kept.clear();
    kept.push_back(points[0]);
    const std::size_t last = points.size() - 1;
    for (std::size_t i = 0; i != last;) {
        std::size_t pick = i + 1;
        for (std::size_t j = i + 2; j <= last; ++j)
            if (clear_line(points[i], points[j]))
                pick = j;
        kept.push_back(points[pick]);
        i = pick;
    }
}
