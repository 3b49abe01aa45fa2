/*
 * Moves one crawler over the grid and records where it has been, using the finder's marks as the
 * memory shared by all crawlers. Looking round claims the free wall cells beside the crawler, and
 * stepping then adds a counted cell to the front of its trail. Trails are linked newest to oldest,
 * so crawlers that split can share the older part. The direction must be set before a step, since
 * it also tells the scan which neighbour lies behind.
 */
#include "pathfinding/searchnode.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "pathfinding/pathfinding.h"
#include "pathfinding/pathnode.h"
#include "pathfinding/pooled.h"

namespace {

struct step {
    std::int8_t dx;
    std::int8_t dy;
};

// The step of each direction value.
bool step_of(std::uint8_t direction, step& out) {
    switch (direction) {
    case 1: out = {1, -1}; return true;
    case 2: out = {0, -1}; return true;
    case 4: out = {-1, -1}; return true;
    case 8: out = {-1, 0}; return true;
    case 16: out = {-1, 1}; return true;
    case 32: out = {0, 1}; return true;
    case 64: out = {1, 1}; return true;
    case 128: out = {1, 0}; return true;
    default: return false;
    }
}

struct neighbour {
    std::int8_t dx;
    std::int8_t dy;
    std::uint8_t maskBit;
};

constexpr neighbour SCAN_ORDER[8] = {{-1, -1, 64}, {0, -1, 32}, {1, -1, 16}, {1, 0, 8},
                                     {1, 1, 4},    {0, 1, 2},   {-1, 1, 1},  {-1, 0, 128}};

} // namespace

searchnode::searchnode(std::int32_t cellX, std::int32_t cellY, pathnode* trail, std::uint8_t stepDirection)
    : direction(stepDirection), m_chain(trail), m_x(cellX), m_y(cellY) {
    ++trail->refCount;
}

searchnode::~searchnode() {
    if (!pathnode::release_trail(m_chain))
        write_log("searchnode::~searchnode() Error clearing node path in Destructor.\n");
}

void* searchnode::operator new(std::size_t size) noexcept {
    return pooled_new(theGlobals.theSearchNodePool, size, "searchnode");
}

void searchnode::operator delete(void* crawler) noexcept { pooled_delete(theGlobals.theSearchNodePool, crawler); }

bool searchnode::move(pathfinding& finder) {
    if (direction == 0)
        return true;
    step offset{};
    if (!step_of(direction, offset)) {
        write_log("searchnode::move() Default case reached.\n");
        return false;
    }
    const std::int32_t x = m_x + offset.dx;
    const std::int32_t y = m_y + offset.dy;
    // The position changes only after the cell exists, so a failed step leaves crawler, trail and
    // marks as they were.
    pathnode* cell = new pathnode(x, y);
    if (cell == nullptr) {
        write_log("searchnode::move() Failed to make a trail cell.\n");
        return false;
    }
    jump_to(x, y, cell);
    finder.take(finder.cell_index(x, y));
    return true;
}

std::uint8_t searchnode::open_directions(pathfinding& finder) {
    std::uint8_t mask = 0;
    for (const neighbour& n : SCAN_ORDER) {
        const std::size_t index = finder.cell_index(m_x + n.dx, m_y + n.dy);
        // Claiming during the scan keeps two crawlers from being offered the same cell.
        if (finder.is_wall_cell(index) && !finder.is_taken(index)) {
            finder.take(index);
            mask |= n.maskBit;
        }
    }
    // After a step with direction 128 from (4,5) to (5,5), the cell behind is neighbour (-1,0),
    // whose bit is also 128, so it drops out. If the scan claimed it, that claim stays.
    return static_cast<std::uint8_t>(mask & ~direction);
}

void searchnode::release_claims(pathfinding& finder, std::uint8_t mask) const {
    for (const neighbour& n : SCAN_ORDER)
        if ((mask & n.maskBit) != 0)
            finder.release(finder.cell_index(m_x + n.dx, m_y + n.dy));
}

// The list is rebuilt on each call and stays owned by the crawler, so a later call overwrites the
// earlier result.
const pathlist* searchnode::generate_path() {
    m_path.clear();
    if (!m_path.add(m_x, m_y))
        return nullptr;
    for (const pathnode* cell = m_chain; cell != nullptr; cell = cell->next)
        if (!m_path.add(cell->x, cell->y))
            return nullptr;
    return &m_path;
}

void searchnode::jump_to(std::int32_t cellX, std::int32_t cellY, pathnode* newest) {
    // The old newest cell keeps its count: the crawler's hold on it becomes the link from the new
    // cell.
    newest->next = m_chain;
    ++newest->refCount;
    m_chain = newest;
    m_x = cellX;
    m_y = cellY;
}
