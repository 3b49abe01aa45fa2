#pragma once
// The program's clock for time stamps and frame times. The platform clock already counts
// in whole milliseconds, so the timer has no resolution to claim or give back.

#include <cstdint>

class timer {
public:
    timer() = default;
    virtual ~timer() = default;
    timer(const timer&) = delete;
    timer& operator=(const timer&) = delete;

    // Milliseconds, wrapping at 2^32: compare times by unsigned difference.
    std::uint32_t get_time() const;
};
