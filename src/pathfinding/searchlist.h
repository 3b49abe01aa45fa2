#pragma once
// The crawlers of one path search and the passes that move them. The search floods the cells
// along the obstacles: every cell is claimed by one crawler only, a crawler with several ways
// open splits, and after each step a crawler looks along the straight line to the goal. A line
// that reaches two cells or more ends at another obstacle, where a new crawler jumps and starts
// the search afresh. Lists made with new come from theSearchListPool.

#include <cstddef>
#include <cstdint>

class pathfinding;
class pathnode;
class searchnode;

// What one pass of the search found.
inline constexpr int SEARCH_GO_ON = 0;
inline constexpr int SEARCH_GOAL_IN_SIGHT = 1;  // a crawler's line to the goal is clear
inline constexpr int SEARCH_ERROR = 2;
inline constexpr int SEARCH_NO_PATH = 4;

class searchlist {
public:
    explicit searchlist(pathfinding& finder) : m_finder(finder) {}
    virtual ~searchlist();
    searchlist(const searchlist&) = delete;
    searchlist& operator=(const searchlist&) = delete;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* list) noexcept;

    // Starts the search at cell (x, y) with a new crawler, or restarts it there with leader, a
    // crawler of the list, which jumps there. The crawler claims the open cells round it and
    // splits into one crawler per way; a leader with one way or none, while other crawlers go
    // on, retires instead. False (logged for cells outside the grid) when the search cannot go
    // on from there: a lone crawler with nowhere to go.
    bool start_search(std::int32_t x, std::int32_t y, searchnode* leader);
    // One pass over the crawlers: SEARCH_GO_ON, SEARCH_GOAL_IN_SIGHT (the winner's cells,
    // oldest first and its own cell twice, appended to the finder's path; a crawler on the goal
    // cell sees it too), SEARCH_NO_PATH when every crawler is stuck, SEARCH_ERROR (logged).
    int search();
    // Frees every crawler and the trail cells only they held.
    void clear();

    std::int32_t get_crawler_count() const { return m_crawlerCount; }

private:
    // New crawlers at the leader's cell sharing trail, one for each open way of mask but the
    // highest, which the leader takes. False when no way is open or a crawler cannot be made.
    bool split(searchnode& leader, std::uint8_t mask, pathnode* trail);
    void push(searchnode* crawler);
    // A pass's crawlers move from the next pass on: they wait here until it starts.
    void take_new_crawlers();
    int step_crawler(searchnode& crawler);
    bool jump(searchnode& crawler, std::int32_t x, std::int32_t y);
    bool follow_line(searchnode& jumper);
    int append_winner(searchnode& winner);

    pathfinding& m_finder;
    bool m_started = false;
    searchnode* m_crawlers = nullptr;    // newest first
    searchnode* m_newCrawlers = nullptr; // made during the running pass, newest first
    std::int32_t m_crawlerCount = 0;
};
