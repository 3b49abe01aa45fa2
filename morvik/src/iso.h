#pragma once
// The hill painter's tables. A stamp lays a block of 5 x 4 tiles around the clicked cell:
// entry k of a block is the cell (column - 2 + k mod 5, row - 1 + k / 5), entry 7 the clicked
// cell itself, -1 leaves the cell as it is. Stamps sit on a lattice (every fourth column,
// shifted by two on odd rows) whose twelve neighbours N0..N11 lie at the offsets below.
//
// A neighbour mask holds bit 12 x (L - 1) + n when neighbour n lies on level L, and bit 36 + p
// for the chosen prefab p (0 flat level 1, 1 hill of level 2, 2 hill of level 3; the dirt
// prefabs 3-5 have no bit and paint nothing). A lattice cell lies on the level of its tile
// when that is one of the painter's: its flat ground, or the foot of a higher hill's slope,
// which is ground of the level below that hill.
//
// The pieces only join a hill to ground one level below it, so the painter keeps lattice
// neighbours within one level of each other.

#include <array>
#include <cstdint>
#include <vector>

class tileset;

inline constexpr int ISO_BLOCK_COLUMNS = 5;
inline constexpr int ISO_BLOCK_ROWS = 4;
inline constexpr int ISO_BLOCK_SIZE = ISO_BLOCK_COLUMNS * ISO_BLOCK_ROWS;
inline constexpr int ISO_PREFAB_COUNT = 6;
inline constexpr int ISO_NEIGHBOUR_COUNT = 12;
inline constexpr int ISO_LEVELS = 3;

using isoblock = std::array<int, ISO_BLOCK_SIZE>;

struct isooffset {
    int columns;
    int rows;
};

inline constexpr std::array<isooffset, ISO_NEIGHBOUR_COUNT> ISO_NEIGHBOURS{{
    {0, -2}, {0, 2}, {2, -1}, {-2, -1}, {2, 1}, {-2, 1}, {4, 0}, {-4, 0}, {2, -3}, {-2, -3}, {2, 3}, {-2, 3}}};

constexpr std::uint64_t iso_level_bit(int level, int neighbour) { return 1ULL << (12 * (level - 1) + neighbour); }
constexpr std::uint64_t iso_prefab_bit(int prefab) { return 1ULL << (36 + prefab); }
// The twelve neighbour bits of one level, neighbour n at bit n.
constexpr unsigned iso_level_bits(std::uint64_t mask, int level) {
    return static_cast<unsigned>(mask >> (12 * (level - 1))) & 0xFFFu;
}

// The tiles of one tileset the painter uses, found by type and height level.
class isotiles {
public:
    isotiles() { clear(); }

    // Everything becomes -1 first, so no index of an earlier tileset survives; then each
    // entry takes the last matching tile.
    void build(const tileset& tiles);

    // -1 where the tileset has no such prefab.
    int prefab(int index) const { return m_prefabs[static_cast<std::size_t>(index)]; }
    // The block of a prefab 0..2 before the neighbour rules.
    const isoblock& block(int prefab) const { return m_blocks[static_cast<std::size_t>(prefab)]; }
    // The first or last tile of that type and level, -1 for none.
    int first(int type, int level) const;
    int last(int type, int level) const;
    // The level of a flat or hill tile (types 0 to 36), 0 for any other tile or index.
    int level(int tile) const;

private:
    static constexpr int TYPE_COUNT = 38;
    static constexpr int DIRT_TYPE = 37;

    void clear();

    std::array<int, ISO_PREFAB_COUNT> m_prefabs{};
    std::array<isoblock, 3> m_blocks{};  // FLAT1, HILL2, HILL3
    std::array<std::array<int, ISO_LEVELS>, TYPE_COUNT> m_first{};
    std::array<std::array<int, ISO_LEVELS>, TYPE_COUNT> m_last{};
    std::vector<int> m_levels;  // by tile index
};

// Applies the transition rules of a hill whose upper level is upper to its block, by the
// upper level's neighbour bits (bit n for Nn).
void apply_iso_rules(isoblock& block, unsigned neighbours, int upper, const isotiles& tiles);
