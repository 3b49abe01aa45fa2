#pragma once
// A rectangle of map cells where food grows back: the cells x0 <= x < x1, y0 <= y < y1. The
// mission finds them when it loads; the computer player reads their areas.

#include <cstdint>

struct foodregion {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;

    friend bool operator==(const foodregion&, const foodregion&) = default;
};
