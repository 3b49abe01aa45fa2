#pragma once
// The time a game advances by, frame by frame. By default each frame lasts the wall-clock time
// since the previous one; with a fixed step every frame lasts exactly that step, so tests and
// replays run the same whatever the machine's speed.

#include <cstdint>

class gameclock {
public:
    // 0 goes back to the wall clock.
    void set_fixed_step(std::uint32_t ms) { m_fixedStep = ms; }
    std::uint32_t get_fixed_step() const { return m_fixedStep; }
    // The milliseconds the frame now starting advances the game by: the fixed step, or on the
    // wall clock the time since the previous frame (0 for the first frame after a restart).
    std::uint32_t next_frame();
    // The next frame starts the count again (a new game, or after a pause).
    void restart() { m_running = false; }

private:
    std::uint32_t m_fixedStep = 0;
    std::uint32_t m_lastMs = 0;
    bool m_running = false;
};
