#pragma once
// A crawler of the path search: it stands on a cell next to an obstacle and creeps along the
// obstacle one cell per pass, leaving a trail of cells back to where the search began. A
// crawler's trail shares its older part with the crawlers it split from. Crawlers come from
// theSearchNodePool.
//
// Directions. A crawler's direction names the step it takes; the scan of its open neighbours
// reports each under a mask bit. A neighbour's mask bit is the direction of the step from that
// neighbour back to the crawler, so the bit equal to the crawler's own direction is the cell
// it came from. The two are the same byte with its halves swapped (y grows downward):
//
//     neighbour  (-1,-1) (0,-1) (+1,-1) (+1,0) (+1,+1) (0,+1) (-1,+1) (-1,0)
//     mask bit      64     32      16      8       4      2      1     128
//     direction      4      2       1    128      64     32     16       8

#include "pathfinding/pathlist.h"

#include <cstddef>
#include <cstdint>

class pathfinding;
class pathnode;

// The direction of the step to the neighbour reported under mask bit.
constexpr std::uint8_t direction_of_mask_bit(std::uint8_t bit) {
    return static_cast<std::uint8_t>((bit >> 4) | (bit << 4));
}

class searchnode {
public:
    // A crawler at (cellX, cellY), the cell of trail, its newest trail cell, on which it takes
    // one hold.
    searchnode(std::int32_t cellX, std::int32_t cellY, pathnode* trail, std::uint8_t stepDirection);
    // Drops its hold on its trail; cells no other crawler holds are freed.
    virtual ~searchnode();
    searchnode(const searchnode&) = delete;
    searchnode& operator=(const searchnode&) = delete;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* crawler) noexcept;

    // One step in its direction onto a new trail cell, which it claims in the finder's marks.
    // Direction 0 stays. False (logged) for an unknown direction or when no cell can be made.
    bool move(pathfinding& finder);
    // Claims every neighbour that is a wall cell not yet taken and reports them as mask bits,
    // less the cell behind the crawler.
    std::uint8_t open_directions(pathfinding& finder);
    // Gives back the claims on the neighbours under mask.
    void release_claims(pathfinding& finder, std::uint8_t mask) const;
    // Its cell followed by its trail, newest first, in its own list. Null (logged) when a cell
    // cannot be made.
    const pathlist* generate_path();

    // Puts the crawler on (cellX, cellY), with newest, a cell of no trail yet, in front of its
    // trail; the crawler's hold on its old newest cell passes to newest.
    void jump_to(std::int32_t cellX, std::int32_t cellY, pathnode* newest);

    pathnode* get_chain() const { return m_chain; }
    std::int32_t get_x() const { return m_x; }
    std::int32_t get_y() const { return m_y; }

    searchnode* nextCrawler = nullptr;
    std::uint8_t direction;
    bool done = false;

private:
    pathlist m_path;
    pathnode* m_chain;  // its newest trail cell
    std::int32_t m_x;
    std::int32_t m_y;
};
