/*
 * Puts the path-finder's linked list and its cells through appending, removal, reversed copying,
 * refused calls and shared ownership, with the cells drawn from pools set up for the test.
 * Contents are compared through cells_of, which checks the links and the count as well. Where
 * memory matters, a test ends by asking the pools what is still out, so its lists and cells have
 * to be gone by then.
 */
#include "path_fixture.h"

#include "foundation/globals.h"
#include "pathfinding/pathlist.h"
#include "pathfinding/pathnode.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

std::vector<grid_cell> cells_of(const pathlist& list) {
    std::vector<grid_cell> cells;
    for (const pathnode* node = list.get_first(); node != nullptr; node = node->next)
        cells.push_back({node->x, node->y});
    std::vector<grid_cell> backwards;
    // Front insertion turns the tail-first walk back into head-first order, so a broken prev link
    // shows as a difference from cells.
    for (const pathnode* node = list.get_last(); node != nullptr; node = node->prev)
        backwards.insert(backwards.begin(), {node->x, node->y});
    EXPECT_EQ(backwards, cells) << "the links both ways agree";
    EXPECT_EQ(list.get_count(), static_cast<std::int32_t>(cells.size()));
    return cells;
}

TEST(pathlist, appends_removes_and_copies_reversed) {
    scoped_path_pools pools;
    {
        // The lists live in this block so that their destructors have run before the count at the
        // end.
        pathlist list;
        for (std::int32_t k = 1; k <= 4; ++k)
            ASSERT_TRUE(list.add(k, 10 * k));
        EXPECT_EQ(cells_of(list), (std::vector<grid_cell>{{1, 10}, {2, 20}, {3, 30}, {4, 40}}));

        // A removal from the middle, one at the tail and one at the head, as each has different
        // links to mend: 1 2 3 4 becomes 1 3 4, then 1 3, then 3.
        ASSERT_TRUE(list.remove(list.get_first()->next));
        EXPECT_EQ(cells_of(list), (std::vector<grid_cell>{{1, 10}, {3, 30}, {4, 40}}));
        ASSERT_TRUE(list.remove(list.get_last()));
        ASSERT_TRUE(list.remove(list.get_first()));
        EXPECT_EQ(cells_of(list), (std::vector<grid_cell>{{3, 30}}));

        pathlist other;
        ASSERT_TRUE(other.add(7, 70));
        ASSERT_TRUE(other.add(8, 80));
        // Appends copies from other's last cell to its first, so 7 8 arrives as 8 7 behind the 3.
        ASSERT_TRUE(list.add_rev(other));
        EXPECT_EQ(cells_of(list), (std::vector<grid_cell>{{3, 30}, {8, 80}, {7, 70}}));
        EXPECT_EQ(cells_of(other), (std::vector<grid_cell>{{7, 70}, {8, 80}}));

        list.clear();
        EXPECT_EQ(cells_of(list), std::vector<grid_cell>{});
        ASSERT_TRUE(list.add(new pathnode(5, 6)));
        EXPECT_EQ(cells_of(list), (std::vector<grid_cell>{{5, 6}}));

        auto* pooled = new pathlist;
        ASSERT_NE(pooled, nullptr);
        ASSERT_TRUE(pooled->add(1, 1));
        delete pooled;
    }
    EXPECT_EQ(pools.objects_in_use(), 0u);
}

TEST(pathlist, refuses_null_cells_and_empty_lists) {
    scoped_path_pools pools;
    pathlist list;
    pathlist empty;
    log_capture log;
    EXPECT_FALSE(list.add(nullptr));
    EXPECT_FALSE(list.remove(nullptr));
    EXPECT_FALSE(list.add_rev(empty));
    EXPECT_EQ(list.get_count(), 0);
    EXPECT_TRUE(log.contains("pathlist::add() NULL pointer passed in.\n"));
    EXPECT_TRUE(log.contains("pathlist::remove() NULL pointer passed in.\n"));
    EXPECT_TRUE(log.contains("pathlist::add_rev() Error: No list elements in passed in list.\n"));
}

TEST(pathlist, without_a_pool_no_cell_is_made) {
    scoped_path_pools pools;
    memorymanager* pool = theGlobals.thePathNodePool;
    theGlobals.thePathNodePool = nullptr;
    pathlist list;
    log_capture log;
    EXPECT_FALSE(list.add(1, 2));
    EXPECT_EQ(list.get_count(), 0);
    EXPECT_TRUE(log.contains("pathnode - Error: no pool to make the object from.\n")) << log.text();
    EXPECT_TRUE(log.contains("pathlist::add() Failed to add the node to the list.\n"));
    theGlobals.thePathNodePool = pool;
}

TEST(pathnode, a_shared_trail_lives_while_any_holder_does) {
    scoped_path_pools pools;
    // old <- shared <- a, shared <- b: two newer cells hold the shared one.
    auto* old = new pathnode(0, 0);
    auto* shared = new pathnode(1, 0);
    shared->next = old;
    old->refCount = 1;
    auto* a = new pathnode(2, 0);
    auto* b = new pathnode(2, 1);
    a->next = b->next = shared;
    shared->refCount = 2;
    a->refCount = b->refCount = 1;

    // Frees a and takes one holder off shared, from 2 to 1; the release stops there, so old keeps
    // its count.
    EXPECT_TRUE(pathnode::release_trail(a));
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(old->refCount, 1);
    // With the last holder gone the release runs on through shared to old, and none of the four
    // cells may be read afterwards.
    EXPECT_TRUE(pathnode::release_trail(b));
    EXPECT_EQ(pools.objects_in_use(), 0u);
}

} // namespace
