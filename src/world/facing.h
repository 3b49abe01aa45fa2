#pragma once
// The eight directions a unit or a projectile can face, 0 north to 7 north-west clockwise,
// from a unit vector (y grows downward). Each direction covers 45 degrees; the borders at
// 22.5 degrees either side of an axis belong to the diagonals.

#include <cstdint>

inline std::int32_t facing_toward(float nx, float ny) {
    constexpr float s = 0.382683432f; // sin 22.5 degrees
    if (ny >= s)
        return nx <= -s ? 5 : (nx >= s ? 3 : 4);
    if (ny <= -s)
        return nx <= -s ? 7 : (nx >= s ? 1 : 0);
    return nx <= -s ? 6 : 2;
}
