/*
 * Checks the arithmetic that turns a food region into a worker limit and an army limit, along with
 * the region's area and the choice of the nearest one. Tables pair inputs with worked results, and
 * each failure prints the inputs where a loop runs the cases. The tests share no state, so they
 * can run in any order.
 */
#include "ai/ailimits.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();

// Rounding up comes before the doubling, and the one-cell case alone shows it: 1 / 5 = 0.2 becomes
// 1, then 2, while doubling first would give 0.4 and then 1.
TEST(ai_limits, workers_harvest_the_region_twice_over_as_fast_as_it_grows) {
    struct {
        std::int32_t area;
        float harvest_time;
        std::int32_t regen_rate;
        std::int32_t expected;
    } const cases[] = {
        {200, 1.0f, 5, 80},                        // 40 harvest steps per regrowth, twice
        {69, 1.0f, 5, 28},                         // 13.8 rounds up
        {10, 1.5f, 4, 8},                          // 3.75 rounds up
        {1, 1.0f, 5, 2},                           // any food at all wants a pair
        {0, 1.0f, 5, 0},                           // no region: no workers
        {200, 1.0f, 0, UNPOSSESSED_WORKER_LIMIT},  // food that never grows back
        {200, 1.0f, -3, UNPOSSESSED_WORKER_LIMIT},
        {512 * 512, 1.0e9f, 1, most},              // held at the largest count
    };
    for (const auto& c : cases)
        EXPECT_EQ(worker_limit_for(c.area, c.harvest_time, c.regen_rate), c.expected)
            << c.area << " cells, " << c.harvest_time << " s, rate " << c.regen_rate;
}

// Intake seconds times area, over twice the regrowth rate: 69 cells give 10 x 69 / 10 = 69. In the
// last case 2147483 x 262144 is far past 32 bits, yet the result must stop at the largest count.
TEST(ai_limits, the_army_is_what_the_region_feeds) {
    struct {
        std::int32_t intake_rate;
        std::int32_t area;
        std::int32_t regen_rate;
        std::int32_t expected;
    } const cases[] = {
        {10000, 200, 5, 200},  // (10 x 200) / 10
        {10999, 200, 5, 200},  // whole seconds of intake only
        {999, 200, 5, 0},
        {10000, 69, 5, 69},
        {10000, 1, 5, 1},
        {10000, 0, 5, 0},
        {10000, 200, 0, 0},
        {10000, 200, -1, 0},
        {most, 512 * 512, 1, most},
    };
    for (const auto& c : cases)
        EXPECT_EQ(army_limit_for(c.intake_rate, c.area, c.regen_rate), c.expected)
            << c.intake_rate << " ms, " << c.area << " cells, rate " << c.regen_rate;
}

// From (40000, 40000) a squared distance is about 3.2 billion, more than a 32-bit signed integer
// holds.
TEST(ai_limits, the_nearest_region_by_its_centre_and_the_first_of_a_tie) {
    const std::vector<foodregion> regions{{0, 0, 4, 4}, {10, 0, 14, 4}, {0, 10, 4, 14}};
    struct {
        std::int32_t x, y;
        int expected;  // index, -1 for none
    } const cases[] = {
        {2, 2, 0}, {11, 1, 1}, {1, 13, 2}, {7, 2, 0},  // (7,2) is as near (2,2) as (12,2)
        {12, 12, 1},                                    // as near (12,2) as (2,12)
        {-5000, -5000, 0}, {40000, 40000, 1},
    };
    for (const auto& c : cases) {
        const foodregion* nearest = nearest_food_region(regions, c.x, c.y);
        ASSERT_NE(nearest, nullptr);
        // The subtraction gives an index only because the result points into this vector, not at a
        // copy.
        EXPECT_EQ(nearest - regions.data(), c.expected) << c.x << "," << c.y;
    }
    EXPECT_EQ(nearest_food_region({}, 3, 3), nullptr);
}

// The right and bottom edges are exclusive. Reversed sides would multiply to -4 x 2 = -8, so the
// area is held at 0.
TEST(ai_limits, a_region_area_is_its_cells) {
    EXPECT_EQ(food_region_area({0, 0, 20, 10}), 200);
    EXPECT_EQ(food_region_area({5, 5, 6, 6}), 1);
    EXPECT_EQ(food_region_area({5, 5, 5, 9}), 0);
    EXPECT_EQ(food_region_area({8, 0, 4, 2}), 0);    // one side reversed is no region
}

} // namespace
