#include "pathfinding/searchlist.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "pathfinding/pathfinding.h"
#include "pathfinding/pathnode.h"
#include "pathfinding/pooled.h"
#include "pathfinding/searchnode.h"

#include <bit>

searchlist::~searchlist() { clear(); }

void* searchlist::operator new(std::size_t size) noexcept {
    return pooled_new(theGlobals.theSearchListPool, size, "searchlist");
}

void searchlist::operator delete(void* list) noexcept { pooled_delete(theGlobals.theSearchListPool, list); }

bool searchlist::start_search(std::int32_t x, std::int32_t y, searchnode* leader) {
    if (!m_finder.contains(x, y)) {
        write_log("searchlist::start_search() Invalid parameters passed in.\n");
        return false;
    }
    pathnode* origin = new pathnode(x, y);
    if (origin == nullptr) {
        write_log("searchlist::start_search() Failed to make the origin cell.\n");
        return false;
    }
    if (leader != nullptr) {
        leader->jump_to(x, y, origin);
    } else {
        leader = new searchnode(x, y, origin, 0);
        if (leader == nullptr) {
            delete origin;
            write_log("searchlist::start_search() Failed to make the first crawler.\n");
            return false;
        }
        push(leader);
    }
    m_started = true;
    const std::uint8_t mask = leader->open_directions(m_finder);
    const int ways = std::popcount(mask);
    if (ways <= 1 && m_crawlerCount > 1) {
        // The cell it claimed is left to the crawlers that reach it along the wall; kept, it
        // would be lost to all of them.
        leader->release_claims(m_finder, mask);
        leader->done = true;
        return true;
    }
    if (ways == 0)
        return false;
    return split(*leader, mask, origin);
}

bool searchlist::split(searchnode& leader, std::uint8_t mask, pathnode* trail) {
    while (std::popcount(mask) > 1) {
        const auto lowest = static_cast<std::uint8_t>(mask & -mask);
        mask = static_cast<std::uint8_t>(mask ^ lowest);
        auto* crawler = new searchnode(leader.get_x(), leader.get_y(), trail, direction_of_mask_bit(lowest));
        if (crawler == nullptr) {
            write_log("searchlist::split() Failed to make a crawler.\n");
            return false;
        }
        push(crawler);
    }
    leader.direction = direction_of_mask_bit(mask);
    return true;
}

void searchlist::push(searchnode* crawler) {
    crawler->nextCrawler = m_newCrawlers;
    m_newCrawlers = crawler;
    ++m_crawlerCount;
}

void searchlist::take_new_crawlers() {
    if (m_newCrawlers == nullptr)
        return;
    searchnode* last = m_newCrawlers;
    while (last->nextCrawler != nullptr)
        last = last->nextCrawler;
    last->nextCrawler = m_crawlers;
    m_crawlers = m_newCrawlers;
    m_newCrawlers = nullptr;
}

// A stuck crawler takes no more steps, so it is freed when the pass comes to it rather than
// passed over in every later pass; a pass that starts without crawlers has found no way.
int searchlist::search() {
    if (!m_started) {
        write_log("searchlist::search() A starting node has not been set, so searching cannot commence.\n");
        return SEARCH_ERROR;
    }
    take_new_crawlers();
    if (m_crawlers == nullptr)
        return SEARCH_NO_PATH;
    for (searchnode** link = &m_crawlers; *link != nullptr;) {
        searchnode* crawler = *link;
        if (!crawler->done) {
            const int result = step_crawler(*crawler);
            if (result != SEARCH_GO_ON)
                return result;
        }
        if (crawler->done) {
            *link = crawler->nextCrawler;
            delete crawler;
            --m_crawlerCount;
        } else {
            link = &crawler->nextCrawler;
        }
    }
    return SEARCH_GO_ON;
}

int searchlist::step_crawler(searchnode& crawler) {
    if (!crawler.move(m_finder)) {
        write_log("searchlist::search() Leader node failed to move.\n");
        return SEARCH_ERROR;
    }
    std::int32_t x = crawler.get_x();
    std::int32_t y = crawler.get_y();
    const int steps = m_finder.walk(&x, &y, m_finder.get_goal_x(), m_finder.get_goal_y());
    // A clear line wins however short it is: a crawler beside the goal, or on it, sees it too.
    if (m_finder.get_walk_blocked() == 0)
        return append_winner(crawler);
    if (steps >= 2 && !m_finder.is_taken(m_finder.cell_index(x, y)) && !jump(crawler, x, y)) {
        write_log("searchlist::search() Failed to start a new search at collision object.\n");
        return SEARCH_ERROR;
    }
    const std::uint8_t mask = crawler.open_directions(m_finder);
    if (mask == 0) {
        crawler.done = true;
        return SEARCH_GO_ON;
    }
    return split(crawler, mask, crawler.get_chain()) ? SEARCH_GO_ON : SEARCH_ERROR;
}

// A new crawler sharing the crawler's trail follows the line to the obstacle it met at (x, y)
// and starts the search afresh there. The crawler itself keeps to its wall: left behind, the
// wall beyond it would be claimed by no one, and a jump into a dead end would leave the search
// with no way where there is one.
bool searchlist::jump(searchnode& crawler, std::int32_t x, std::int32_t y) {
    auto* jumper = new searchnode(crawler.get_x(), crawler.get_y(), crawler.get_chain(), 0);
    if (jumper == nullptr)
        return false;
    push(jumper);
    return follow_line(*jumper) && start_search(x, y, jumper);
}

// The jumper's trail takes the cells of its line toward the goal, but for the last, where the
// search starts afresh.
bool searchlist::follow_line(searchnode& jumper) {
    const std::vector<pathfinding::cell>& line =
        m_finder.trace(jumper.get_x(), jumper.get_y(), m_finder.get_goal_x(), m_finder.get_goal_y());
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        pathnode* passed = new pathnode(line[k].x, line[k].y);
        if (passed == nullptr)
            return false;
        jumper.jump_to(line[k].x, line[k].y, passed);
    }
    return true;
}

int searchlist::append_winner(searchnode& winner) {
    const pathlist* cells = winner.generate_path();
    if (cells == nullptr || !m_finder.get_path().add_rev(*cells)) {
        write_log("searchlist::search() Failed to add leader node's list to main list\n.");
        return SEARCH_ERROR;
    }
    return SEARCH_GOAL_IN_SIGHT;
}

void searchlist::clear() {
    for (searchnode* list : {m_crawlers, m_newCrawlers}) {
        while (list != nullptr) {
            searchnode* next = list->nextCrawler;
            delete list;
            list = next;
        }
    }
    m_crawlers = nullptr;
    m_newCrawlers = nullptr;
    m_started = false;
    m_crawlerCount = 0;
}
