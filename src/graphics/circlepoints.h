#pragma once
// The point sets of the plain and the flattened circle, shared by the 2D bitmaps and the 3D
// layer. Coordinates are 64-bit so that points computed from extreme radii cannot wrap.

#include <initializer_list>

inline constexpr double circle_flattening = 0.76604444;

// Midpoint circle: calls point (x, y) for each step of the octant from (0, radius) to the
// diagonal. The decision value needs 64 bits for radii near the int limit.
template <class Point>
void for_each_octant_point(int radius, Point point) {
    long long x = 0;
    long long y = radius;
    long long decision = 1LL - radius;
    while (x <= y) {
        point(x, y);
        ++x;
        if (decision >= 0) {
            --y;
            decision += 2 * (x - y) + 1;
        } else {
            decision += 2 * x + 1;
        }
    }
}

// Every point of the one-pixel circle, as offsets from its centre.
template <class Plot>
void for_each_circle_point(int radius, Plot plot) {
    for_each_octant_point(radius, [&](long long x, long long y) {
        for (const long long sx : {x, -x})
            for (const long long sy : {y, -y}) {
                plot(sx, sy);
                plot(sy, sx);
            }
    });
}

// Every point of the ring under a unit: the circle's vertical offsets scaled by the
// flattening (truncated), each point with its right and lower neighbour.
template <class Plot>
void for_each_flat_circle_point(int radius, Plot plot) {
    const auto flattened = [](long long vertical) {
        return static_cast<long long>(static_cast<double>(vertical) * circle_flattening);
    };
    const auto thick = [&](long long x, long long y) {
        plot(x, y);
        plot(x + 1, y);
        plot(x, y + 1);
    };
    for_each_octant_point(radius, [&](long long x, long long y) {
        for (const long long sx : {x, -x})
            for (const long long sy : {y, -y}) {
                thick(sx, flattened(sy));
                thick(sy, flattened(sx));
            }
    });
}
