/*
 * Advances the world clock by one frame and caps the step before narrowing it, so 70000 ms becomes
 * 65535 instead of wrapping to 4464.
 */
#include "game/gamestep.h"

#include "foundation/globals.h"
#include "world/simulation.h"

#include <algorithm>

std::uint16_t game_step() {
    const std::uint32_t step = theGlobals.theSimulation->get_clock().next_frame();
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(step, 0xFFFF));
}
