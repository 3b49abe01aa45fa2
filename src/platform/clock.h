#pragma once
// The millisecond clock every time stamp and frame time is taken from.

#include <cstdint>

namespace platform {

// Milliseconds from a steady clock, wrapping at 2^32 (about 49.7 days); compare times by
// unsigned difference, never by order.
std::uint32_t time_ms();

// Milliseconds of processor time the whole process has used, all its threads together.
std::uint64_t process_cpu_ms();

// Sleeps the calling thread; 0 only yields the rest of its time slice.
void sleep_ms(std::uint32_t milliseconds);

} // namespace platform
