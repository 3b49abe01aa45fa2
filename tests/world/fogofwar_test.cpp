/*
 * Drives one fog grid at a time through reveal, hide and clear, then reads the counters back by
 * cell or by index. A counter reads -2 while there is no grid, -1 for a cell never seen or outside
 * the grid, 0 for one seen before, and above 0 for the number of sights covering it now. The first
 * tests pin down single changes, the random one compares the grid with a plain recount, and the
 * last reads from a second thread during changes. A grid takes changes only after a successful
 * init.
 */
#include "world/fogofwar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

TEST(fogofwar, new_grid_is_never_seen_and_bounds_read_as_never_seen) {
    fogofwar fog;
    EXPECT_EQ(fog.get(0, 0), -2);
    EXPECT_EQ(fog.get_index(0), -2);

    ASSERT_TRUE(fog.init(64, 64));
    for (int i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(fog.get_index(i), -1);
    EXPECT_EQ(fog.get(0, 0), -1);
    // With 64 columns this would be index 63 * 64 + 64 = 4096, one past the last cell. The grid
    // exists by now, so the answer is -1, not the -2 from before init.
    EXPECT_EQ(fog.get(64, 63), -1);
    EXPECT_EQ(fog.get(-1, 0), -1);
    EXPECT_EQ(fog.get_index(4096), -1);
    EXPECT_EQ(fog.get_index(-1), -1);
}

TEST(fogofwar, init_without_a_size_leaves_no_grid) {
    fogofwar fog;
    ASSERT_TRUE(fog.init(8, 8));
    fog.reveal(1, 1);
    // A refused init also drops the grid that was there: cell (1, 1) was revealed but reads -2
    // afterwards.
    EXPECT_FALSE(fog.init(0, 64));
    EXPECT_EQ(fog.get(1, 1), -2);
    EXPECT_FALSE(fog.init(64, -3));
    EXPECT_EQ(fog.get_width(), 0);
    fog.reveal(0, 0); // no grid: nothing happens
    fog.hide(0, 0);
    fog.clear();
    EXPECT_EQ(fog.get(0, 0), -2);
}

TEST(fogofwar, reveal_and_hide_sequence) {
    struct step {
        char op; // r = reveal, h = hide, c = clear
        int expected;
    };
    // The third hide in a row stays at 0. If it went below, the reveal after it would give 0
    // instead of the 1 expected here.
    const std::vector<step> steps = {
        {'h', 0}, // hiding a never-seen cell floors at 0
        {'r', 1}, {'r', 2}, {'h', 1}, {'h', 0}, {'h', 0}, {'r', 1}, {'r', 2}, {'r', 3}, {'c', 0}, {'r', 1},
    };
    fogofwar fog;
    ASSERT_TRUE(fog.init(4, 3));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].op == 'r')
            fog.reveal(3, 2);
        else if (steps[i].op == 'h')
            fog.hide(3, 2);
        else
            fog.clear();
        EXPECT_EQ(fog.get(3, 2), steps[i].expected) << "step " << i;
    }
    // Calls outside the grid touch nothing inside it.
    fog.reveal(4, 2);
    // (-1, 0) works out to index -1, while (4, 2) and (0, 3) both work out to 12, one past the
    // last cell (3, 2) at index 11.
    fog.reveal(-1, 0);
    fog.hide(0, 3);
    EXPECT_EQ(fog.get(0, 0), -1);
    EXPECT_EQ(fog.get(3, 2), 1);
}

TEST(fogofwar, clear_keeps_seen_before_and_never_seen) {
    fogofwar fog;
    ASSERT_TRUE(fog.init(3, 1));
    fog.reveal(0, 0);
    // Three sights on the first cell show that clear drops a counter straight to 0 rather than by
    // one.
    fog.reveal(0, 0);
    fog.reveal(0, 0);
    fog.reveal(1, 0);
    fog.hide(1, 0);
    fog.clear();
    EXPECT_EQ(fog.get(0, 0), 0);
    EXPECT_EQ(fog.get(1, 0), 0);
    EXPECT_EQ(fog.get(2, 0), -1);
}

// Units add and take away sight areas in any order; the counters must always equal a recount
// of the areas that still cover each cell, with every cell ever covered at least 0.
TEST(fogofwar, random_sight_areas_equal_a_recount) {
    constexpr int width = 16;
    constexpr int height = 12;
    struct area {
        int x0, y0, x1, y1;
    };
    // A fixed seed gives the same areas on every run, so a failing round and cell can be
    // reproduced.
    std::mt19937 random(20240517);
    for (int round = 0; round < 20; ++round) {
        fogofwar fog;
        ASSERT_TRUE(fog.init(width, height));
        std::vector<area> live;
        std::vector<bool> ever(width * height, false);
        // Sends every cell of the area to the fog, even those outside the grid, but marks only
        // inside cells in ever, whose index would otherwise be wrong. Hiding leaves ever alone,
        // since a cell once seen stays seen.
        auto apply = [&](const area& a, bool add) {
            for (int y = a.y0; y <= a.y1; ++y)
                for (int x = a.x0; x <= a.x1; ++x) {
                    if (add) {
                        fog.reveal(x, y);
                        if (x >= 0 && x < width && y >= 0 && y < height)
                            ever[y * width + x] = true;
                    } else {
                        fog.hide(x, y);
                    }
                }
        };
        for (int change = 0; change < 200; ++change) {
            // The empty test comes first so that the other branch never takes a remainder by a
            // size of 0. Otherwise about two changes in three add an area, so areas pile up and
            // overlap.
            if (live.empty() || random() % 3 != 0) {
                // Areas may reach past the edges, as a unit's sight does at the map border.
                const int x = static_cast<int>(random() % (width + 4)) - 2;
                const int y = static_cast<int>(random() % (height + 4)) - 2;
                // Radius 0 to 3 gives squares of 1 to 7 cells a side.
                const int r = static_cast<int>(random() % 4);
                live.push_back({x - r, y - r, x + r, y + r});
                apply(live.back(), true);
            } else {
                const std::size_t gone = random() % live.size();
                // The area is hidden before it is erased, because apply works on a reference to
                // the element in live.
                apply(live[gone], false);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(gone));
            }
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int count = 0;
                for (const area& a : live)
                    count += x >= a.x0 && x <= a.x1 && y >= a.y0 && y <= a.y1;
                // A cell under two live areas must read 2, one whose areas are all gone 0, and one
                // never covered -1.
                const int expected = count > 0 ? count : (ever[y * width + x] ? 0 : -1);
                ASSERT_EQ(fog.get(x, y), expected) << "round " << round << " cell " << x << "," << y;
            }
    }
}

// The minimap thread reads the local player's fog while the game thread changes it.
TEST(fogofwar, reads_from_another_thread_while_sight_changes) {
    fogofwar fog;
    ASSERT_TRUE(fog.init(32, 32));
    std::atomic<bool> done{false};
    std::atomic<int> badValues{0};
    std::thread reader([&] {
        while (!done.load()) {
            for (int i = 0; i < 32 * 32; ++i) {
                const int value = fog.get_index(i);
                // The writer takes each cell through 1, 2, 1, 0, so with the initial -1 these are
                // the only values a reader may meet.
                if (value < -1 || value > 2)
                    ++badValues;
            }
        }
    });
    for (int round = 0; round < 200; ++round)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                fog.reveal(x, y);
                fog.reveal(x, y);
                fog.hide(x, y);
                fog.hide(x, y);
            }
    // Must come before the join, since the reader loops until it sees the flag.
    done = true;
    reader.join();
    EXPECT_EQ(badValues.load(), 0);
    EXPECT_EQ(fog.get(31, 31), 0);
}

} // namespace
