#pragma once
// Helpers of the path-finding tests: pools of their own for the path-finder's records, grids
// drawn as text, and the checks made on a planned path.

#include "pathfinding/pathfinding.h"
#include "support/log_capture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class memorymanager;

// Checked pools for the path-finder's four record kinds in place of the globals' own for the
// life of the object. The main log goes to a capture meanwhile, where the pools report the
// objects not given back when they go.
class scoped_path_pools {
public:
    scoped_path_pools();
    ~scoped_path_pools();
    scoped_path_pools(const scoped_path_pools&) = delete;
    scoped_path_pools& operator=(const scoped_path_pools&) = delete;

    // Frees the pools, counting the objects not given back, and puts fresh ones in their
    // place. 0 when every object made since the last count has come back.
    std::size_t objects_in_use();

private:
    void install();
    void remove();

    log_capture m_log;
    std::size_t m_logRead = 0;
    std::array<memorymanager*, 4> m_previous{};
};

// Cells are 16 pixels: tiles of 32.
inline constexpr std::int32_t CELL_PIXELS = 16;

struct grid_cell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const grid_cell&) const = default;
};

inline std::int32_t centre_pixel(std::int32_t cell) { return cell * CELL_PIXELS + CELL_PIXELS / 2; }

// A grid drawn row by row: '#' blocked, '.' free, 'S' the unit's cell, 'G' the goal's cell,
// 'X' a goal on a blocked cell.
struct drawn_grid {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> cells;
    grid_cell start;
    grid_cell goal;
};

drawn_grid draw(const std::vector<std::string>& rows);
// Loads the drawn grid into finder (16-pixel cells); false when it is refused.
bool load(pathfinding& finder, const drawn_grid& grid);
// Plans from the start's centre to the goal's centre.
bool plan(pathfinding& finder, const drawn_grid& grid);

// The cells a unit at start goes through: its own, each waypoint's, the goal's last.
std::vector<grid_cell> route(const pathfinding& finder, grid_cell start);
// The first leg of route that the straight walk cannot follow one way or the other, as
// "(x,y)->(x,y)"; empty when every leg is clear. The two ways differ only where the line runs
// exactly between two cells, touching both.
std::string blocked_leg(pathfinding& finder, const std::vector<grid_cell>& cells);
