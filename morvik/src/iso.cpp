#include "iso.h"

#include "editor.h"

#include "foundation/log.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/tileset.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A tile named by type and by which level of the step it belongs to.
struct isopiece {
    int type;  // -1: leave the cell
    bool upper;
};

constexpr isopiece NONE{-1, false};
constexpr isopiece d(int type) { return {type, false}; }
constexpr isopiece u(int type) { return {type, true}; }

// A hill before the rules: a diamond of the upper level ringed by the pieces of its slope.
constexpr std::array<isopiece, ISO_BLOCK_SIZE> HILL{{
    NONE, d(5), d(4), d(1), NONE,
    d(9), u(25), u(0), u(24), d(8),
    d(21), d(13), u(10), d(12), d(20),
    NONE, d(15), d(18), d(14), NONE,
}};

constexpr std::array<int, 4> CORNERS{0, 4, 15, 19};

struct isoentry {
    int entry;
    isopiece piece;
};

// A rule applies when every neighbour of need carries the upper flat tile and none of
// without does; it then sets its entries, to the first matching tile when first is set.
struct isorule {
    unsigned need;
    unsigned without;
    bool first;
    int count;
    std::array<isoentry, 8> entries;
};

constexpr unsigned n(int neighbour) { return 1u << neighbour; }

// In this order, later rules overwriting earlier ones: the slopes towards each neighbouring
// hill, then the joins where several hills meet.
constexpr std::array<isorule, 34> RULES{{
    {n(5), 0, false, 8, {{{5, d(7)}, {6, u(6)}, {10, u(0)}, {11, u(33)}, {12, d(31)}, {16, d(12)}, {17, d(16)}, {18, d(14)}}}},
    {n(4), 0, false, 7, {{{8, u(2)}, {9, d(3)}, {12, u(30)}, {13, u(32)}, {14, u(0)}, {17, d(17)}, {18, d(13)}}}},
    {n(2), 0, false, 6, {{{2, d(7)}, {3, u(6)}, {4, u(0)}, {8, u(33)}, {9, d(31)}, {14, d(16)}}}},
    {n(3), 0, false, 5, {{{1, u(2)}, {2, d(3)}, {5, u(30)}, {6, u(32)}, {10, d(17)}}}},
    {n(6), n(4) | n(2), false, 2, {{{9, d(29)}, {14, d(19)}}}},
    {n(7), n(5) | n(3), false, 2, {{{5, d(29)}, {10, d(19)}}}},
    {n(6) | n(4), n(2), true, 1, {{{9, u(34)}}}},
    {n(7) | n(5), n(3), true, 1, {{{5, u(34)}}}},
    {n(2) | n(3), n(0), true, 1, {{{2, u(34)}}}},
    {n(2) | n(6), n(4), false, 2, {{{9, u(11)}, {14, d(19)}}}},
    {n(3) | n(7), n(5), false, 2, {{{5, u(11)}, {10, d(19)}}}},
    {n(4) | n(5), n(1), false, 2, {{{12, u(11)}, {17, d(19)}}}},
    {n(3) | n(5), n(7), false, 3, {{{5, u(26)}, {6, u(0)}, {10, u(0)}}}},
    {n(2) | n(4), n(6), false, 3, {{{9, u(27)}, {8, u(0)}, {14, u(0)}}}},
    {n(1) | n(5), n(4), false, 6, {{{11, u(0)}, {17, u(0)}, {12, u(27)}, {13, d(22)}, {16, u(32)}, {18, u(24)}}}},
    {n(0) | n(3), n(2), false, 3, {{{1, u(0)}, {2, u(27)}, {3, d(22)}}}},
    {n(0), n(3) | n(2), false, 3, {{{1, d(23)}, {2, u(28)}, {3, d(22)}}}},
    {n(0) | n(2), n(3), false, 3, {{{1, d(23)}, {2, u(26)}, {3, u(0)}}}},
    {n(1) | n(4), n(5), false, 6, {{{11, d(23)}, {12, u(26)}, {13, u(0)}, {17, u(0)}, {16, u(25)}, {18, u(33)}}}},
    {n(1), n(5) | n(4), false, 6, {{{11, d(23)}, {12, u(28)}, {13, d(22)}, {16, u(25)}, {17, u(0)}, {18, u(24)}}}},
    {n(3) | n(5) | n(7), 0, false, 3, {{{5, u(0)}, {6, u(0)}, {10, u(0)}}}},
    {n(2) | n(4) | n(6), 0, false, 3, {{{8, u(0)}, {9, u(0)}, {14, u(0)}}}},
    {n(2) | n(3) | n(0), 0, false, 3, {{{1, u(0)}, {2, u(0)}, {3, u(0)}}}},
    {n(5) | n(4) | n(1), 0, false, 6, {{{11, u(0)}, {12, u(0)}, {13, u(0)}, {17, u(0)}, {16, u(32)}, {18, u(33)}}}},
    {n(1) | n(11), n(5), false, 1, {{{16, u(6)}}}},
    {n(1) | n(11) | n(5), 0, false, 1, {{{16, u(0)}}}},
    {n(11) | n(5), n(1), false, 1, {{{16, d(22)}}}},
    {n(1) | n(10), n(4), false, 1, {{{18, u(2)}}}},
    {n(1) | n(10) | n(4), 0, false, 1, {{{18, u(0)}}}},
    {n(10) | n(4), n(1), false, 1, {{{18, d(23)}}}},
    {n(11), n(5) | n(1), false, 1, {{{16, d(36)}}}},
    {n(10), n(4) | n(1), false, 1, {{{18, d(35)}}}},
    {n(9), n(3) | n(0), false, 1, {{{1, d(35)}}}},
    {n(8), n(2) | n(0), false, 1, {{{3, d(36)}}}},
}};

// The order in which a stamp raises the neighbouring hills of the next level; the far
// neighbours N8, N9 (N10, N11) only when N0 (N1) is not one of them.
constexpr std::array<int, 8> RECURSION_ORDER{0, 3, 2, 6, 7, 5, 4, 1};

// The lowest prefab whose bit the mask holds, -1 for none.
int prefab_of(std::uint64_t mask) {
    for (int p = 0; p <= 2; ++p)
        if ((mask & iso_prefab_bit(p)) != 0)
            return p;
    return -1;
}

constexpr int level_of_piece(const isopiece& piece, int upper) { return piece.upper ? upper : upper - 1; }

} // namespace

void isotiles::clear() {
    m_prefabs.fill(-1);
    for (isoblock& block : m_blocks)
        block.fill(-1);
    for (auto& levels : m_first)
        levels.fill(-1);
    for (auto& levels : m_last)
        levels.fill(-1);
    m_levels.clear();
}

int isotiles::first(int type, int level) const {
    if (type < 0 || type >= TYPE_COUNT || level < 1 || level > ISO_LEVELS)
        return -1;
    return m_first[static_cast<std::size_t>(type)][static_cast<std::size_t>(level - 1)];
}

int isotiles::level(int tile) const {
    if (tile < 0 || tile >= static_cast<int>(m_levels.size()))
        return 0;
    return m_levels[static_cast<std::size_t>(tile)];
}

int isotiles::last(int type, int level) const {
    if (type < 0 || type >= TYPE_COUNT || level < 1 || level > ISO_LEVELS)
        return -1;
    return m_last[static_cast<std::size_t>(type)][static_cast<std::size_t>(level - 1)];
}

void isotiles::build(const tileset& tiles) {
    clear();
    m_levels.assign(static_cast<std::size_t>(std::max(tiles.get_tile_count(), 0)), 0);
    for (int i = 0; i < tiles.get_tile_count(); ++i) {
        const tiledata& tile = *tiles.get_tile(i);
        const int type = tile.get_type();
        const int level = tile.get_height_level();
        if (type < 0 || type > 55) {
            write_log("editor::construct_iso - error, couldn't type out of bounds!");
            continue;
        }
        // Types 38 and above are ground the painter never lays; so is a tile without a level.
        if (type >= TYPE_COUNT || level < 1)
            continue;
        // Dirt lies on a level too, but no hill joins it.
        if (type != DIRT_TYPE)
            m_levels[static_cast<std::size_t>(i)] = level;
        std::array<int, ISO_LEVELS>& first = m_first[static_cast<std::size_t>(type)];
        if (first[static_cast<std::size_t>(level - 1)] < 0)
            first[static_cast<std::size_t>(level - 1)] = i;
        m_last[static_cast<std::size_t>(type)][static_cast<std::size_t>(level - 1)] = i;
    }
    for (int level = 1; level <= ISO_LEVELS; ++level) {
        m_prefabs[static_cast<std::size_t>(level - 1)] = last(0, level);
        m_prefabs[static_cast<std::size_t>(level + 2)] = last(DIRT_TYPE, level);
    }
    if (const int flat = last(0, 1); flat >= 0)
        m_blocks[0].fill(flat);
    for (int prefab = 1; prefab <= 2; ++prefab) {
        isoblock& block = m_blocks[static_cast<std::size_t>(prefab)];
        for (std::size_t k = 0; k < HILL.size(); ++k)
            if (HILL[k].type >= 0)
                block[k] = last(HILL[k].type, level_of_piece(HILL[k], prefab + 1));
    }
    for (int corner : CORNERS)
        m_blocks[0][static_cast<std::size_t>(corner)] = -1;
}

void apply_iso_rules(isoblock& block, unsigned neighbours, int upper, const isotiles& tiles) {
    for (const isorule& rule : RULES) {
        if ((neighbours & rule.need) != rule.need || (neighbours & rule.without) != 0)
            continue;
        for (int e = 0; e < rule.count; ++e) {
            const isoentry& entry = rule.entries[static_cast<std::size_t>(e)];
            const int level = level_of_piece(entry.piece, upper);
            const int tile = rule.first ? tiles.first(entry.piece.type, level) : tiles.last(entry.piece.type, level);
            // A tileset without the piece leaves the entry as the rules before made it.
            if (tile >= 0)
                block[static_cast<std::size_t>(entry.entry)] = tile;
        }
    }
}

void editor::construct_iso() {
    if (m_mission == nullptr)
        return;
    const map& ground = m_mission->get_map();
    m_iso.build(ground.get_tileset());
    for (int p = 0; p < ISO_PREFAB_COUNT; ++p)
        m_isoPrefabTiles[static_cast<std::size_t>(p)] = m_iso.prefab(p);
    // The ground past the edge is the map's own ground, taken once here: were it read from
    // what the stamps leave, a second click at the edge would find other ground there than
    // the first did, and lay what no click far from the edge lays.
    std::array<int, ISO_LEVELS + 1> cells{};
    for (int row = 0; row < ground.get_height(); ++row)
        for (int column = 0; column < ground.get_width(); ++column)
            ++cells[static_cast<std::size_t>(m_iso.level(ground.get_tile(column, row)))];
    m_isoEdgeLevel = 0;
    int most = 0;
    for (int level = 1; level <= ISO_LEVELS; ++level)
        if (cells[static_cast<std::size_t>(level)] > most) {
            most = cells[static_cast<std::size_t>(level)];
            m_isoEdgeLevel = level;
        }
}

int editor::iso_level(int column, int row, const isoedge& edge) const {
    const map& ground = m_mission->get_map();
    // Asking the map past its edge would only log.
    if (column < 0 || row < 0 || column >= ground.get_width() || row >= ground.get_height()) {
        const auto laid = edge.laid.find({column, row});
        return laid == edge.laid.end() ? m_isoEdgeLevel : m_iso.level(laid->second);
    }
    return m_iso.level(ground.get_tile(column, row));
}

std::uint64_t editor::iso_neighbours(int column, int row, int prefab) const {
    return iso_mask(column, row, prefab, isoedge{});
}

std::uint64_t editor::iso_mask(int column, int row, int prefab, const isoedge& edge) const {
    std::uint64_t mask = prefab >= 0 && prefab <= 2 ? iso_prefab_bit(prefab) : 0;
    if (m_mission == nullptr)
        return mask;
    for (int i = 0; i < ISO_NEIGHBOUR_COUNT; ++i) {
        const int level = iso_level(column + ISO_NEIGHBOURS[static_cast<std::size_t>(i)].columns,
                                    row + ISO_NEIGHBOURS[static_cast<std::size_t>(i)].rows, edge);
        if (level > 0 && m_iso.prefab(level - 1) >= 0)
            mask |= iso_level_bit(level, i);
    }
    return mask;
}

void editor::stamp_iso(int column, int row, std::uint64_t mask) {
    if (m_mission == nullptr)
        return;
    const int prefab = prefab_of(mask);
    if (prefab < 0)
        return;
    // The map's edge is no cliff: past it lies the map's ground (construct_iso), and what the
    // stamp lays there joins as it would anywhere else, so a stamp near the edge leaves inside
    // the map what it leaves far from it. Nothing past the edge is kept.
    isoedge edge;
    // A neighbour two levels away would meet this block with no piece between: it becomes a
    // level-2 hill first, the ring under a level-3 hill or the lowered edge of a level-3
    // plateau beside flat ground. Level-2 hills are within one level of anything, so the
    // ring needs no ring of its own.
    bool ringed = false;
    for (const isooffset& offset : ISO_NEIGHBOURS) {
        const int c = column + offset.columns;
        const int r = row + offset.rows;
        const int level = iso_level(c, r, edge);
        if (level > 0 && std::abs(level - (prefab + 1)) > 1) {
            lay_iso(c, r, iso_mask(c, r, 1, edge), edge);
            ringed = true;
        }
    }
    // The ring changes the neighbours the mask was read from.
    lay_iso(column, row, ringed ? iso_mask(column, row, prefab, edge) : mask, edge);
}

void editor::lay_iso(int column, int row, std::uint64_t mask, isoedge& edge) {
    const int prefab = prefab_of(mask);
    if (prefab < 0)
        return;
    isoblock block = m_iso.block(prefab);
    if (prefab > 0)
        apply_iso_rules(block, iso_level_bits(mask, prefab + 1), prefab + 1, m_iso);

    map& ground = m_mission->get_map();
    for (int k = 0; k < ISO_BLOCK_SIZE; ++k) {
        const int c = column - 2 + k % ISO_BLOCK_COLUMNS;
        const int r = row - 1 + k / ISO_BLOCK_COLUMNS;
        const int tile = block[static_cast<std::size_t>(k)];
        if (tile < 0)
            continue;
        if (c >= 0 && r >= 0 && c < ground.get_width() && r < ground.get_height())
            modify_tile_index(ground, c, r, tile);
        else
            edge.laid[{c, r}] = tile;
    }

    // Flat ground re-stamps the level-2 hills beside it, a level-2 hill the level-3 hills on
    // it. Each step goes one level up, so the recursion ends after two.
    if (prefab == 2)
        return;
    const unsigned hills = iso_level_bits(mask, prefab + 2);
    auto restamp = [&](int i) {
        if ((hills & (1u << i)) == 0)
            return;
        const int c = column + ISO_NEIGHBOURS[static_cast<std::size_t>(i)].columns;
        const int r = row + ISO_NEIGHBOURS[static_cast<std::size_t>(i)].rows;
        lay_iso(c, r, iso_mask(c, r, prefab + 1, edge), edge);
    };
    for (int i : RECURSION_ORDER)
        restamp(i);
    if ((hills & 1u) == 0) {
        restamp(9);
        restamp(8);
    }
    if ((hills & 2u) == 0) {
        restamp(11);
        restamp(10);
    }
}
