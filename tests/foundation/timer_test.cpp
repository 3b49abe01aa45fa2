/*
 * Checks that timer readings never step back over ten thousand calls, and that a sleep of 20 ms
 * moves them on by at least 20.
 */
#include "foundation/timer.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(timer, never_runs_backwards_and_follows_a_sleep) {
    timer clock;
    const std::uint32_t first = clock.get_time();
    std::uint32_t previous = first;
    for (int i = 0; i < 10000; ++i) {
        std::uint32_t now = clock.get_time();
        ASSERT_LT(now - previous, 1000u) << "a step backwards shows as a huge unsigned difference";
        previous = now;
    }
    platform::sleep_ms(20);
    EXPECT_GE(clock.get_time() - first, 20u);
}

} // namespace
