/*
 * Checks the chain that holds path lists: new lists go in front, the links agree in both
 * directions, and clearing or destroying the chain returns each record to its pool. The pools are
 * set up before a chain and must outlive it.
 */
#include "path_fixture.h"

#include "foundation/globals.h"
#include "pathfinding/masterpathlist.h"
#include "pathfinding/pathlist.h"
#include "pathfinding/pathnode.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

// The first cell of each list of the chain, first list first; the links back agree.
std::vector<grid_cell> chain_of(const masterpathlist& chain) {
    std::vector<grid_cell> cells;
    const pathlist* last = nullptr;
    for (const pathlist* list = chain.get_head(); list != nullptr; list = list->get_next_list()) {
        EXPECT_EQ(list->get_prev_list(), last);
        // Reads the first cell without a check, so no list in the chain may be empty.
        cells.push_back({list->get_first()->x, list->get_first()->y});
        last = list;
    }
    return cells;
}

TEST(masterpathlist, lists_go_in_front_and_every_one_goes_back_to_its_pool) {
    scoped_path_pools pools;
    {
        masterpathlist chain;
        EXPECT_EQ(chain.get_head(), nullptr);
        ASSERT_TRUE(chain.add(pathnode(1, 2)));
        auto* longer = new pathlist;
        ASSERT_TRUE(longer->add(3, 4));
        ASSERT_TRUE(longer->add(5, 6));
        // The chain takes the list over, so the test does not delete it.
        ASSERT_TRUE(chain.add(longer));
        ASSERT_TRUE(chain.add(pathnode(7, 8)));
        EXPECT_EQ(chain_of(chain), (std::vector<grid_cell>{{7, 8}, {3, 4}, {1, 2}}));
        // The list was added whole, with both its cells, and not split into one list per cell.
        EXPECT_EQ(chain.get_head()->get_next_list()->get_count(), 2);

        chain.clear();
        EXPECT_EQ(chain.get_head(), nullptr);
        EXPECT_EQ(pools.objects_in_use(), 0u);

        // Lists left in the chain go with it.
        ASSERT_TRUE(chain.add(pathnode(1, 1)));
        ASSERT_TRUE(chain.add(pathnode(2, 2)));
    }
    EXPECT_EQ(pools.objects_in_use(), 0u);
}

TEST(masterpathlist, refuses_null_and_a_list_it_cannot_make) {
    scoped_path_pools pools;
    log_capture log;
    masterpathlist chain;
    EXPECT_FALSE(chain.add(static_cast<pathlist*>(nullptr)));
    EXPECT_TRUE(log.contains("masterpathlist::add() Error, NULL pointer passed in.\n"));

    memorymanager* cells = theGlobals.thePathNodePool;
    // Without this pool a list can still be made but its cell cannot, so the final count of 0
    // shows that the unfinished list was given back.
    theGlobals.thePathNodePool = nullptr;
    EXPECT_FALSE(chain.add(pathnode(1, 1)));
    // Put back before the count, which deletes and replaces whatever pools the globals point to.
    theGlobals.thePathNodePool = cells;
    EXPECT_TRUE(log.contains("pathlist::add() Failed to add the node to the list.\n"));
    EXPECT_EQ(chain.get_head(), nullptr);
    EXPECT_EQ(pools.objects_in_use(), 0u);
}

} // namespace
