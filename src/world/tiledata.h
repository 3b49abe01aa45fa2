#pragma once
// The properties of one tile of a tileset: its ground type, its bits (which quarters can be
// walked and how high it lies) and the most food a cell of this tile can hold.

#include <cstdint>

// Corner bits: the quarter of the tile is free to walk when set.
inline constexpr std::int32_t TILE_UPPER_LEFT = 1;
inline constexpr std::int32_t TILE_UPPER_RIGHT = 2;
inline constexpr std::int32_t TILE_LOWER_LEFT = 4;
inline constexpr std::int32_t TILE_LOWER_RIGHT = 8;
// Height bits, levels 1, 2 and 3.
inline constexpr std::int32_t TILE_HEIGHT_LOW = 16;
inline constexpr std::int32_t TILE_HEIGHT_MEDIUM = 32;
inline constexpr std::int32_t TILE_HEIGHT_HIGH = 64;

class tiledata {
public:
    void set_type(std::int32_t type) { m_type = type; }
    std::int32_t get_type() const { return m_type; }

    void add_bits(std::int32_t bits) { m_bits |= bits; }
    // True when any of bits is set.
    bool test_bits(std::int32_t bits) const { return (m_bits & bits) != 0; }
    std::int32_t get_bits() const { return m_bits; }

    void set_food_max(std::int32_t food) { m_foodMax = food; }
    std::int32_t get_food_max() const { return m_foodMax; }

    // 1, 2 or 3 by the lowest height bit set; -1 without one.
    int get_height_level() const {
        if (test_bits(TILE_HEIGHT_LOW))
            return 1;
        if (test_bits(TILE_HEIGHT_MEDIUM))
            return 2;
        if (test_bits(TILE_HEIGHT_HIGH))
            return 3;
        return -1;
    }

private:
    std::int32_t m_type = 0;
    std::int32_t m_bits = 0;
    std::int32_t m_foodMax = 0;
};
