/*
 * Measures a frame as the gap between two clock readings.
 */
#include "world/gameclock.h"

#include "platform/clock.h"

std::uint32_t gameclock::next_frame() {
    const std::uint32_t now = platform::time_ms();
    const std::uint32_t elapsed = m_running ? now - m_lastMs : 0;
    // Stored under a fixed step too, so leaving it causes no jump.
    m_lastMs = now;
    m_running = true;
    return m_fixedStep != 0 ? m_fixedStep : elapsed;
}
