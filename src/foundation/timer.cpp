/*
 * Reads the platform clock on each call and keeps no state.
 */
#include "foundation/timer.h"

#include "platform/clock.h"

std::uint32_t timer::get_time() const { return platform::time_ms(); }
