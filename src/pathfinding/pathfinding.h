#pragma once
// The path-finder: a grid of half-tile cells (a cell is half a tile wide and half a tile high)
// that says where units may walk, a straight walk over it, and the planner that finds a way
// for a unit to a goal: the straight line when it is clear, else a search along the walls of
// the obstacles (searchlist), the found cells thinned out by line of sight when the path is
// long. One instance serves the game (theGlobals.thePathfinding); requests run one at a time
// under the global lock.
//
// Cell (x, y) covers the pixels x * tileWidth / 2 .. and y * tileHeight / 2 ..; a cell handed
// to a unit is the pixel position of its upper left corner.

#include "pathfinding/pathlist.h"
#include "pathfinding/searchlist.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class doodad;
class map;
class unit;

// A point a unit walks to, in map pixels.
struct waypoint {
    std::int32_t x;
    std::int32_t y;
    bool operator==(const waypoint&) const = default;
};

class pathfinding {
public:
    struct cell {
        std::int32_t x;
        std::int32_t y;
    };

    pathfinding();
    virtual ~pathfinding() = default;
    pathfinding(const pathfinding&) = delete;
    pathfinding& operator=(const pathfinding&) = delete;

    // Builds the grid for the map: each tile's four cells from its corner bits, then the
    // collision footprints of the placed doodads (theDoodadList) in list order, later ones
    // winning, then a blocked frame two cells deep round the map. A tile the tileset does not
    // have is blocked. False (logged) for a map without size or tile size; the old grid is
    // then gone.
    bool set_map(const map& ground);
    // Takes a grid given cell by cell (1 free, 0 blocked), as tools and tests draw it, with the
    // tile size that converts cells to pixels; the frame round it is blocked as for a map.
    bool set_grid(std::int32_t width, std::int32_t height, const std::vector<std::uint8_t>& cells,
                  std::int32_t tileWidth, std::int32_t tileHeight);

    // Plans the unit's way to the goal (pixels) and puts it at the front of the unit's queue as
    // CMD_WAYPOINT records, in the order the unit walks them, the goal last; nothing when no
    // way was found or the goal's cell is blocked. False (logged) when there is no unit or grid,
    // the search fails or a record cannot be made.
    bool find_path(unit* mover, std::int32_t goalX, std::int32_t goalY);
    // Plans the way from a unit at (unitX, unitY) to the goal (pixels): get_waypoints then
    // holds the points the unit walks through, the goal last, or nothing when no way was
    // found or the goal's cell is blocked. False (logged) only when there is no grid or the
    // search fails.
    bool plan_path(std::int32_t unitX, std::int32_t unitY, std::int32_t goalX, std::int32_t goalY);
    const std::vector<waypoint>& get_waypoints() const { return m_waypoints; }

    // 1 when the cell holding the pixel is free, 0 when blocked or outside the grid.
    std::uint8_t is_passable(std::int32_t x, std::int32_t y) const;

    // Walks the straight (Bresenham) line from cell (*x, *y) toward the target cell, testing
    // every cell it would enter up to the target's own, and stops before the first blocked
    // one. *x, *y end on the last cell reached. Sets walkBlocked (1 when it met a blocked
    // cell; a walk to the start's own cell is clear) and returns the steps taken.
    int walk(std::int32_t* x, std::int32_t* y, std::int32_t targetX, std::int32_t targetY);
    std::uint8_t get_walk_blocked() const { return m_walkBlocked; }
    // The same walk from (x, y), listing the cells it enters in order. A stretch of path is
    // kept cell by cell: the cell a walk ends on is not always in sight of where it began, as
    // a line aimed at it passes other cells than the line aimed past it. The list lasts until
    // the next call.
    const std::vector<cell>& trace(std::int32_t x, std::int32_t y, std::int32_t targetX, std::int32_t targetY);

    // What the search works on.
    std::int32_t get_goal_x() const { return m_goalX; }
    std::int32_t get_goal_y() const { return m_goalY; }
    bool contains(std::int32_t x, std::int32_t y) const {
        return static_cast<std::uint32_t>(x) < static_cast<std::uint32_t>(m_width) &&
               static_cast<std::uint32_t>(y) < static_cast<std::uint32_t>(m_height);
    }
    // x + width * y inside the grid; the always-blocked sentinel cellCount outside it.
    std::size_t cell_index(std::int32_t x, std::int32_t y) const {
        return contains(x, y) ? static_cast<std::size_t>(x) + static_cast<std::size_t>(m_width) * static_cast<std::size_t>(y)
                              : m_cellCount;
    }
    // A free cell with a blocked neighbour (outside the grid counts as blocked): crawlers walk
    // only on these.
    bool is_wall_cell(std::size_t index) const { return (m_cells[index] & CELL_WALL) != 0; }
    // Whether a crawler of the running search has claimed the cell.
    bool is_taken(std::size_t index) const { return m_taken[index] == m_generation; }
    void take(std::size_t index) { m_taken[index] = m_generation; }
    void release(std::size_t index) { m_taken[index] = 0; }
    pathlist& get_path() { return m_path; }
    searchlist& get_search() { return m_search; }

private:
    static constexpr std::uint8_t CELL_FREE = 1;
    static constexpr std::uint8_t CELL_WALL = 2;

    bool make_grid(std::int32_t width, std::int32_t height, std::int32_t tileWidth, std::int32_t tileHeight);
    void stamp_tiles(const map& ground);
    void stamp_doodads();
    void stamp_doodad(const doodad& placed);
    void finish_grid();
    void free_grid();
    bool is_free(std::int32_t x, std::int32_t y) const { return (m_cells[cell_index(x, y)] & CELL_FREE) != 0; }
    void new_search_marks();
    template <class OnStep>
    int walk_line(std::int32_t* x, std::int32_t* y, std::int32_t targetX, std::int32_t targetY, OnStep onStep);

    bool search_path();
    bool clear_line(const cell& from, const cell& to);
    void add_waypoint(const cell& at);
    void add_path_waypoints();
    void smooth_path();
    void smooth_backward();
    void smooth_forward();
    void finish_request();

    pathlist m_path;      // the cells of the way being planned, nearest the unit first
    searchlist m_search;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_startX = 0;
    std::int32_t m_startY = 0;
    std::int32_t m_goalX = 0;
    std::int32_t m_goalY = 0;
    std::int32_t m_goalPixelX = 0;
    std::int32_t m_goalPixelY = 0;
    std::size_t m_cellCount = 0;
    std::int32_t m_unitX = 0;  // the unit's cell
    std::int32_t m_unitY = 0;
    std::int32_t m_cellWidth = 0;  // half a tile, in pixels
    std::int32_t m_cellHeight = 0;
    std::uint8_t m_walkBlocked = 1;

    // CELL_FREE and CELL_WALL bits per cell and the sentinel (0) after them.
    std::vector<std::uint8_t> m_cells;
    // Claims of the searches: a cell is taken when it holds the running search's generation,
    // so a new search starts without clearing the grid.
    std::vector<std::uint32_t> m_taken;
    std::uint32_t m_generation = 0;

    // Kept between requests, so that a request allocates nothing once they have grown.
    std::vector<waypoint> m_waypoints;
    std::vector<cell> m_traced;
    std::vector<cell> m_smoothFrom;
    std::vector<cell> m_smoothTo;
};
