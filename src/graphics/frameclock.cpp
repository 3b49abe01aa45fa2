#include "graphics/frameclock.h"

#include <algorithm>

void frameclock::advance(int elapsed_ms, int frames) {
    // 64 bits: a long pause at a high rate must not overflow the product.
    const long long elapsed = static_cast<long long>(fps) * std::max(elapsed_ms, 0) + remainder;
    long long next = frame + elapsed / 1000;
    remainder = static_cast<int>(elapsed % 1000);
    if (next >= frames) {
        // A one-shot animation wraps to its start as it ends and stands there.
        if (loops > 0)
            --loops;
        next %= frames;
    }
    frame = static_cast<int>(next);
}
