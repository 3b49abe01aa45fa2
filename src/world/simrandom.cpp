#include "world/simrandom.h"

std::uint32_t simrandom::next() {
    // splitmix64: every seed, 0 included, gives a full-period sequence.
    m_state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t mixed = m_state;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>((mixed ^ (mixed >> 31)) >> 32);
}

std::int32_t simrandom::below(std::int32_t bound) {
    if (bound < 1)
        return 0;
    return static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(bound));
}
