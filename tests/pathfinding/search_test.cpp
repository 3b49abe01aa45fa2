/*
 * Drives the crawler search on small drawn grids: how many crawlers a start makes, how a search
 * ends when the goal is out of reach, which calls are refused and what a failure leaves behind. A
 * grid is loaded and start_search has to succeed before search is called, over and over while it
 * answers SEARCH_GO_ON. The tests share a fixture whose pools tell whether the records came back.
 */
#include "path_fixture.h"

#include "foundation/globals.h"
#include "pathfinding/pathfinding.h"
#include "pathfinding/searchlist.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

class search_test : public ::testing::Test {
protected:
    // Checks with EXPECT, since a fatal ASSERT needs a function returning void. The reference is
    // to the finder's own search, so it lasts as long as the fixture.
    searchlist& load_grid(const std::vector<std::string>& rows) {
        grid = draw(rows);
        EXPECT_TRUE(load(finder, grid));
        return finder.get_search();
    }

    // Declared before finder, hence destroyed after it: whatever the finder still holds goes back
    // while these pools stand.
    scoped_path_pools pools;
    pathfinding finder;
    drawn_grid grid;
};

TEST_F(search_test, a_start_splits_into_one_crawler_per_open_way) {
    struct start_case {
        const char* what;
        std::vector<std::string> rows;
        bool started;
        std::int32_t crawlers;
    };
    const start_case cases[] = {
        {"in a corridor along x", {"#########", "#########", "##..S..##", "#########", "#########"}, true, 2},
        {"in a corridor along y", {"#####", "#####", "##.##", "##S##", "##.##", "#####", "#####"}, true, 2},
        {"at a crossing", {"#######", "#######", "###.###", "##.S.##", "###.###", "#######", "#######"}, true, 4},
        {"at a dead end", {"########", "########", "##S...##", "########", "########"}, true, 1},
        {"in a cell of its own", {"#####", "#####", "##S##", "#####", "#####"}, false, 1},
        {"in the open", {"#########", "#########", "##.....##", "##.....##", "##..S..##", "##.....##", "##.....##",
                         "#########", "#########"}, false, 1},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.what);
        searchlist& search = load_grid(c.rows);
        EXPECT_EQ(search.start_search(grid.start.x, grid.start.y, nullptr), c.started);
        EXPECT_EQ(search.get_crawler_count(), c.crawlers);
        // A refused start leaves its one crawler behind too, so both outcomes need the clear
        // before the count.
        search.clear();
        EXPECT_EQ(search.get_crawler_count(), 0);
        EXPECT_EQ(pools.objects_in_use(), 0u);
    }
}

TEST_F(search_test, crawlers_that_only_have_the_way_back_are_stuck_and_the_search_ends_without_a_way) {
    // The start's corridor runs from x 2 to 7 in row 2 and is closed at both ends; the goal's
    // pocket at x 10 does not touch it.
    searchlist& search = load_grid({
        "############",
        "############",
        "##...S..####",
        "##########.#",
        "##########G#",
        "############",
    });
    ASSERT_TRUE(search.start_search(grid.start.x, grid.start.y, nullptr));
    int result = SEARCH_GO_ON;
    int passes = 0;
    // The bound of 100 passes turns a search that never settles into a failed check below instead
    // of a hang.
    while (result == SEARCH_GO_ON && passes++ < 100)
        result = search.search();
    EXPECT_EQ(result, SEARCH_NO_PATH);
    EXPECT_EQ(finder.get_path().get_count(), 0);
    search.clear();
    EXPECT_EQ(pools.objects_in_use(), 0u);
}

TEST_F(search_test, a_search_without_a_start_is_an_error) {
    log_capture log;
    EXPECT_EQ(finder.get_search().search(), SEARCH_ERROR);
    EXPECT_TRUE(log.contains("searchlist::search() A starting node has not been set, so searching cannot commence.\n"));
    load_grid({"#####", "#####", "##S##", "#####", "#####"});
    EXPECT_FALSE(finder.get_search().start_search(-1, 2, nullptr));
    EXPECT_FALSE(finder.get_search().start_search(2, 5, nullptr));
    EXPECT_EQ(log.count("searchlist::start_search() Invalid parameters passed in.\n"), 2);
}

TEST_F(search_test, a_failing_search_reports_the_failure_and_gives_every_record_back) {
    grid = draw({
        "##############",
        "##############",
        "##..........##",
        "##.S..#...G.##",
        "##..........##",
        "##############",
        "##############",
    });
    ASSERT_TRUE(load(finder, grid));
    // No crawler can be made: the search cannot start, and the request fails.
    memorymanager* crawlers = theGlobals.theSearchNodePool;
    // Without crawlers plan still returns true, and the empty waypoints are the sign of failure;
    // without trail cells, further down, it returns false.
    theGlobals.theSearchNodePool = nullptr;
    {
        log_capture log;
        EXPECT_TRUE(plan(finder, grid));
        EXPECT_TRUE(finder.get_waypoints().empty());
        EXPECT_TRUE(log.contains("searchlist::start_search() Failed to make the first crawler.\n")) << log.text();
    }
    theGlobals.theSearchNodePool = crawlers;
    EXPECT_EQ(pools.objects_in_use(), 0u);

    // No trail cell can be made: the first cells of the way cannot be kept.
    memorymanager* cells = theGlobals.thePathNodePool;
    // cells was read after the count above, which puts fresh pools in place; a pointer saved
    // before it would be stale.
    theGlobals.thePathNodePool = nullptr;
    {
        log_capture log;
        EXPECT_FALSE(plan(finder, grid));
        EXPECT_TRUE(finder.get_waypoints().empty());
        EXPECT_TRUE(log.contains("pathfinding::find_path() Error adding x,y node to main list ( vertical line ).\n"))
            << log.text();
    }
    theGlobals.thePathNodePool = cells;
    EXPECT_EQ(pools.objects_in_use(), 0u);

    ASSERT_TRUE(plan(finder, grid));
    EXPECT_FALSE(finder.get_waypoints().empty());
    EXPECT_EQ(pools.objects_in_use(), 0u);
}

} // namespace
