#pragma once
// Whole numbers held within the 32-bit range: positions, timers and prices that a huge map, a
// long game or a bad file could push past it saturate at the nearest end instead of wrapping.

#include <algorithm>
#include <climits>
#include <cstdint>

// The whole part of value (towards zero); NaN gives INT_MIN. Floats reach here exactly.
inline std::int32_t whole(double value) {
    if (!(value > INT_MIN))
        return INT_MIN;
    if (!(value < INT_MAX))
        return INT_MAX;
    return static_cast<std::int32_t>(value);
}

inline std::int32_t clamp_to_int(long long value) {
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
