/*
 * Works out the numbers a computer player plans by, from plain values and with no state kept. The
 * cell picks a region, the region gives an area, and the area with the rates gives the worker and
 * army limits. Sums that could outgrow 32 bits are done in 64, and areas and limits pass through
 * count_of, so none comes out negative.
 */
#include "ai/ailimits.h"

#include "foundation/wholenumber.h"

#include <algorithm>
#include <cmath>

namespace {

// Limits and areas are counts: never below none.
std::int32_t count_of(double value) { return std::max(0, whole(value)); }

} // namespace

// The result points into the caller's vector, so it holds only while that vector lives unchanged.
const foodregion* nearest_food_region(const std::vector<foodregion>& regions, std::int32_t cell_x,
                                      std::int32_t cell_y) {
    const foodregion* nearest = nullptr;
    std::int64_t nearest_distance = 0;
    for (const foodregion& region : regions) {
        // 64 bits: on the largest maps a squared distance overflows 32.
        const std::int64_t dx = (std::int64_t{region.x0} + region.x1) / 2 - cell_x;
        const std::int64_t dy = (std::int64_t{region.y0} + region.y1) / 2 - cell_y;
        const std::int64_t distance = dx * dx + dy * dy;
        if (nearest == nullptr || distance < nearest_distance) {
            nearest = &region;
            nearest_distance = distance;
        }
    }
    return nearest;
}

std::int32_t food_region_area(const foodregion& region) {
    // The far edges are exclusive: x 2 to 6 and y 1 to 4 make 4 x 3 = 12 cells.
    const std::int64_t area = (std::int64_t{region.y1} - region.y0) * (std::int64_t{region.x1} - region.x0);
    return count_of(static_cast<double>(area));
}

std::int32_t worker_limit_for(std::int32_t food_area, float harvest_time, std::int32_t regen_rate) {
    if (regen_rate <= 0)
        return UNPOSSESSED_WORKER_LIMIT;
    // The product is kept in single precision, as the rest of the game keeps its times.
    const float harvest_seconds = static_cast<float>(food_area) * harvest_time;
    // Rounded up before doubling: area 30 at 2.5 seconds is 75, over a rate of 20 is 3.75, so 4
    // and then 8 workers.
    return count_of(2.0 * std::ceil(harvest_seconds / static_cast<float>(regen_rate)));
}

std::int32_t army_limit_for(std::int32_t intake_rate, std::int32_t food_area, std::int32_t regen_rate) {
    if (regen_rate <= 0)
        return 0;
    // The division by 1000 comes first and drops the rest: 2500 counts as 2, so area 30 eats 60,
    // and a rate of 10 gives 60 / 20 = 3 soldiers. An intake below 1000 gives 0.
    const std::int64_t food_eaten = std::int64_t{intake_rate / 1000} * food_area;
    return count_of(static_cast<double>(food_eaten / (2 * std::int64_t{regen_rate})));
}
