#pragma once
// The random numbers of the rules (corpse times, units spreading apart). The world owns one
// seeded source, so a game replayed from the same seed and the same frame times ends the same;
// nothing else draws from it, so sounds and menus cannot disturb a game's sequence.

#include <cstdint>

class simrandom {
public:
    explicit simrandom(std::uint64_t seed = 1) { reseed(seed); }

    void reseed(std::uint64_t seed) { m_state = seed; }
    std::uint32_t next();
    // 0 .. bound - 1; 0 for a bound below 1.
    std::int32_t below(std::int32_t bound);

private:
    std::uint64_t m_state = 0;
};
