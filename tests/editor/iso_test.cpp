#include "editor_world.h"

#include "world/map.h"
#include "world/mission.h"
#include "world/missiongenerator.h"
#include "world/tileset.h"

#include "support/log_capture.h"

#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// A tile by type and height level: the last of the tileset, -1 for none.
int tile_of(const tileset& tiles, int type, int level) {
    int found = -1;
    for (int i = 0; i < tiles.get_tile_count(); ++i)
        if (tiles.get_tile(i)->get_type() == type && tiles.get_tile(i)->get_height_level() == level)
            found = i;
    return found;
}

struct piece {
    int type;  // -1: the cell is left
    bool upper;
};

// A lone hill, row by row: the upper level's diamond in its slope.
constexpr std::array<piece, 20> LONE_HILL{{
    {-1, false}, {5, false}, {4, false}, {1, false}, {-1, false},
    {9, false}, {25, true}, {0, true}, {24, true}, {8, false},
    {21, false}, {13, false}, {10, true}, {12, false}, {20, false},
    {-1, false}, {15, false}, {18, false}, {14, false}, {-1, false},
}};

class iso_painting : public editor_world {
protected:
    void open(int level, const char* tiles = MEADOW) {
        ASSERT_TRUE(edit.new_mission("iso", tiles, 64, 64, level, 2));
    }
    map& ground() { return edit.get_mission()->get_map(); }
    int tile(int type, int level) { return tile_of(ground().get_tileset(), type, level); }
    std::vector<int> tiles() {
        std::vector<int> all;
        for (int y = 0; y < ground().get_height(); ++y)
            for (int x = 0; x < ground().get_width(); ++x)
                all.push_back(ground().get_tile(x, y));
        return all;
    }
    // A click of the ISO tool with that prefab on an already snapped cell.
    void stamp(int column, int row, int prefab) { edit.stamp_iso(column, row, edit.iso_neighbours(column, row, prefab)); }
    void set(int column, int row, int index) { ASSERT_TRUE(modify_tile_index(ground(), column, row, index)); }
    // The fresh map of that height again, quicker than a new mission.
    void flatten(int level) {
        const int flat = tile(0, level);
        for (int y = 0; y < ground().get_height(); ++y)
            for (int x = 0; x < ground().get_width(); ++x)
                if (ground().get_tile(x, y) != flat)
                    set(x, y, flat);
    }
};

TEST_F(iso_painting, each_tileset_gives_its_own_prefabs_and_none_of_the_last_ones) {
    struct tilesetcase {
        const char* name;
        std::array<int, 6> prefabs;
    };
    // The generated tileset follows the meadow: nothing of the meadow's may be left over.
    const std::array<tilesetcase, 2> cases{{
        {MEADOW, {0, 1, 2, 3, 4, 5}},
        {GENERATED_TILESET, {TILE_GRASS, TILE_HILL, -1, -1, -1, -1}},
    }};
    for (const tilesetcase& each : cases) {
        open(1, each.name);
        for (int p = 0; p < ISO_PREFAB_COUNT; ++p)
            EXPECT_EQ(edit.get_iso_prefab_tile(p), each.prefabs[static_cast<std::size_t>(p)]) << each.name << " " << p;
    }
    // A hill on the generated ground lays only what that tileset has: its flat hill tile and
    // the one edge type it happens to have (type 1, the field, on level 1).
    stamp(8, 4, 1);
    for (int index : tiles())
        EXPECT_TRUE(index == TILE_GRASS || index == TILE_HILL || index == TILE_FIELD) << index;
    EXPECT_EQ(ground().get_tile(8, 4), TILE_HILL);
    EXPECT_EQ(ground().get_tile(9, 3), TILE_FIELD);
}

TEST_F(iso_painting, a_lone_hill_lays_its_block_of_sixteen_tiles) {
    struct hillcase {
        int prefab;
        int upper;
    };
    for (const hillcase hill : {hillcase{1, 2}, hillcase{2, 3}}) {
        open(hill.upper - 1);
        const int ground_tile = tile(0, hill.upper - 1);
        stamp(8, 4, hill.prefab);
        int changed = 0;
        for (int index : tiles())
            changed += index != ground_tile ? 1 : 0;
        EXPECT_EQ(changed, 16) << hill.prefab;
        for (int k = 0; k < 20; ++k) {
            const piece& p = LONE_HILL[static_cast<std::size_t>(k)];
            const int expected = p.type < 0 ? ground_tile : tile(p.type, p.upper ? hill.upper : hill.upper - 1);
            EXPECT_EQ(ground().get_tile(6 + k % 5, 3 + k / 5), expected) << "prefab " << hill.prefab << " entry " << k;
        }
    }
}

TEST_F(iso_painting, a_hill_beside_another_joins_it) {
    open(1);
    stamp(8, 4, 1);
    const std::uint64_t mask = edit.iso_neighbours(12, 4, 1);
    EXPECT_NE(mask & iso_level_bit(2, 7), 0u);
    EXPECT_EQ(mask & (iso_level_bit(2, 5) | iso_level_bit(2, 3)), 0u);
    edit.stamp_iso(12, 4, mask);
    // The slope between them becomes the join of the two.
    EXPECT_EQ(ground().get_tile(10, 4), tile(29, 1));
    EXPECT_EQ(ground().get_tile(10, 5), tile(19, 1));
    EXPECT_EQ(ground().get_tile(8, 4), tile(0, 2));
    EXPECT_EQ(ground().get_tile(12, 4), tile(0, 2));

    // The stamp joins the neighbours its mask names, not the ground it would read itself.
    flatten(1);
    edit.stamp_iso(12, 4, mask);
    EXPECT_EQ(ground().get_tile(10, 4), tile(29, 1));
    EXPECT_EQ(ground().get_tile(10, 5), tile(19, 1));
}

TEST_F(iso_painting, flat_ground_removes_a_hill_and_restamps_the_hill_beside_it) {
    open(1);
    stamp(8, 4, 1);
    const std::vector<int> lone = tiles();
    stamp(8, 4, 0);
    for (int index : tiles())
        ASSERT_EQ(index, 0);

    // Flattening the second of two joined hills gives the first back its own slope.
    stamp(8, 4, 1);
    stamp(12, 4, 1);
    ASSERT_NE(tiles(), lone);
    stamp(12, 4, 0);
    EXPECT_EQ(tiles(), lone);
}

TEST_F(iso_painting, flat_ground_restamps_a_hill_and_the_hill_on_top_of_it) {
    open(1);
    stamp(12, 4, 1);
    stamp(16, 4, 1);
    stamp(16, 4, 2);  // a level-3 top on the second hill
    stamp(8, 4, 0);
    // The flat block covered the first hill's left slope; the hill is laid again...
    EXPECT_EQ(ground().get_tile(10, 4), tile(9, 1));
    EXPECT_EQ(ground().get_tile(10, 5), tile(21, 1));
    // ...and the top beside it, whose slope the hill had just covered.
    EXPECT_EQ(ground().get_tile(14, 4), tile(9, 2));
    EXPECT_EQ(ground().get_tile(14, 5), tile(21, 2));
    EXPECT_EQ(ground().get_tile(16, 4), tile(0, 3));
}

TEST_F(iso_painting, stamps_at_the_edges_write_only_what_they_reach_inside_the_map) {
    struct edgecase {
        int column;
        int row;
    };
    for (const edgecase at : {edgecase{0, 0}, edgecase{1, 0}, edgecase{63, 63}, edgecase{62, 1}, edgecase{0, 63}}) {
        open(1);
        log_capture log;
        stamp(at.column, at.row, 1);
        int inside = 0;
        for (int k = 0; k < 20; ++k) {
            const int c = at.column - 2 + k % 5;
            const int r = at.row - 1 + k / 5;
            inside += LONE_HILL[static_cast<std::size_t>(k)].type >= 0 && c >= 0 && r >= 0 && c < 64 && r < 64 ? 1 : 0;
        }
        int changed = 0;
        for (int index : tiles())
            changed += index != 0 ? 1 : 0;
        EXPECT_EQ(changed, inside) << at.column << "," << at.row;
        EXPECT_EQ(log.count("out of bounds"), 0) << log.text();
    }

    // The edge is no cliff: on ground of one height a stamp near it changes no cell that the
    // same stamp far from every edge, on the same spot of the lattice, leaves as it was.
    const std::array<int, 9> places{0, 1, 2, 6, 32, 57, 61, 62, 63};
    for (int height = 1; height <= ISO_LEVELS; ++height) {
        open(height);
        const int flat = tile(0, height);
        auto changed = [flat](const std::vector<int>& now, int c, int r) {
            return c >= 0 && r >= 0 && c < 64 && r < 64 && now[static_cast<std::size_t>(r * 64 + c)] != flat;
        };
        for (int prefab = 0; prefab < 3; ++prefab)
            for (const int column : places)
                for (const int row : places) {
                    const int dc = (32 - column) / 4 * 4;
                    const int dr = (32 - row) / 2 * 2;
                    flatten(height);
                    stamp(column + dc, row + dr, prefab);
                    const std::vector<int> far = tiles();
                    flatten(height);
                    stamp(column, row, prefab);
                    const std::vector<int> near = tiles();
                    std::string unreached;
                    for (int r = 0; r < 64; ++r)
                        for (int c = 0; c < 64; ++c)
                            if (changed(near, c, r) && !changed(far, c + dc, r + dr))
                                unreached += " " + std::to_string(c) + "," + std::to_string(r);
                    EXPECT_EQ(unreached, "") << "height " << height << ", prefab " << prefab << " at " << column << ","
                                             << row;
                }
    }
}

// A click of the ISO tool as the window passes it: the prefab chosen on the tool bar, the
// view scrolled by the minimap to bring the cell in, then a left press on the cell's middle.
class iso_clicks : public iso_painting {
protected:
    void choose(int prefab) {
        const int left = VIEW_WIDTH - 128;
        edit.mouse(left + prefab % 3 * 32 + 16, 256 + prefab / 3 * 32 + 16, 0, false);
    }
    void click(int column, int row) {
        // Each cell is two minimap pixels; the pressed point becomes the view's middle.
        edit.mouse(VIEW_WIDTH - 128 + column * 2 + 1, VIEW_HEIGHT - 128 + row * 2 + 1, 0, false);
        const int x = column * 32 + 16 - edit.get_scroll_x();
        const int y = row * 32 + 16 - edit.get_scroll_y();
        ASSERT_TRUE(x >= 0 && x < VIEW_WIDTH - 128 && y >= 0 && y < VIEW_HEIGHT) << column << "," << row;
        edit.mouse(x, y, 0, false);
    }
};

TEST_F(iso_clicks, clicks_near_any_edge_leave_what_the_same_clicks_far_from_the_edges_leave) {
    std::vector<std::pair<int, int>> near;
    for (const int column : {0, 1, 2, 3, 32, 60, 61, 62, 63})
        for (const int row : {0, 1, 2, 32, 33, 61, 62, 63})
            if (column < 4 || column > 59 || row < 3 || row > 60)
                near.emplace_back(column, row);
    for (int height = 1; height <= ISO_LEVELS; ++height) {
        open(height);
        const int flat = tile(0, height);
        for (int prefab = 0; prefab < 3; ++prefab) {
            choose(prefab);
            // A second click on the same cell reads the ground the first one laid.
            for (const auto& [column, row] : near)
                for (int clicks = 1; clicks <= 2; ++clicks) {
                    // The same spot of the lattice, far from every edge.
                    const int dc = (32 - column) / 4 * 4;
                    const int dr = (32 - row) / 2 * 2;
                    flatten(height);
                    for (int k = 0; k < clicks; ++k)
                        click(column + dc, row + dr);
                    const std::vector<int> far = tiles();
                    flatten(height);
                    for (int k = 0; k < clicks; ++k)
                        click(column, row);
                    const std::vector<int> there = tiles();
                    std::string differs;
                    for (int r = 0; r < 64; ++r)
                        for (int c = 0; c < 64; ++c) {
                            const int fc = c + dc;
                            const int fr = r + dr;
                            const bool reached = fc >= 0 && fr >= 0 && fc < 64 && fr < 64;
                            const int expected = reached ? far[static_cast<std::size_t>(fr * 64 + fc)] : flat;
                            if (there[static_cast<std::size_t>(r * 64 + c)] != expected)
                                differs += " " + std::to_string(c) + "," + std::to_string(r);
                        }
                    EXPECT_EQ(differs, "") << "height " << height << ", prefab " << prefab << " at " << column << ","
                                           << row << ", " << clicks << " clicks";
                }
        }
    }
}

TEST_F(iso_painting, the_mask_names_each_neighbours_level_and_the_prefab) {
    open(1);
    // Around (20, 10): level 2 at N0, N5 and N7, level 3 at N6, dirt at N9; level 1 elsewhere.
    // N4 holds the foot of a level-3 hill's slope, which is level-2 ground.
    set(20, 8, 1);
    set(18, 11, 1);
    set(16, 10, 1);
    set(24, 10, 2);
    set(18, 7, 3);
    set(22, 11, tile(20, 2));
    std::uint64_t level1 = 0;
    for (int n = 0; n < ISO_NEIGHBOUR_COUNT; ++n)
        if (n != 0 && n != 4 && n != 5 && n != 6 && n != 7 && n != 9)
            level1 |= iso_level_bit(1, n);
    const std::uint64_t around = level1 | iso_level_bit(2, 0) | iso_level_bit(2, 4) | iso_level_bit(2, 5) |
                                 iso_level_bit(2, 7) | iso_level_bit(3, 6);
    // Past the edge lies the map's ground: in the corner every neighbour is on level 1.
    std::uint64_t corner = 0;
    for (int n = 0; n < ISO_NEIGHBOUR_COUNT; ++n)
        corner |= iso_level_bit(1, n);
    struct maskcase {
        int column;
        int row;
        int prefab;
        std::uint64_t expected;
    };
    for (const maskcase each : {maskcase{20, 10, 0, around | iso_prefab_bit(0)},
                                maskcase{20, 10, 1, around | iso_prefab_bit(1)},
                                maskcase{20, 10, 2, around | iso_prefab_bit(2)},
                                maskcase{20, 10, 4, around},
                                maskcase{0, 0, 1, corner | iso_prefab_bit(1)}})
        EXPECT_EQ(edit.iso_neighbours(each.column, each.row, each.prefab), each.expected)
            << each.column << "," << each.row << " prefab " << each.prefab;

    // The dirt prefabs have no bit: their click paints nothing.
    const std::vector<int> before = tiles();
    for (int prefab = 3; prefab < 6; ++prefab)
        stamp(20, 10, prefab);
    EXPECT_EQ(tiles(), before);

    // The ground past the edge is that of most of the map as it was made or opened, whatever
    // is laid on it since.
    flatten(2);
    std::uint64_t top = iso_prefab_bit(1);
    std::uint64_t opened = iso_prefab_bit(1);
    for (int n = 0; n < ISO_NEIGHBOUR_COUNT; ++n) {
        const bool above = ISO_NEIGHBOURS[static_cast<std::size_t>(n)].rows < 0;
        top |= iso_level_bit(above ? 1 : 2, n);
        opened |= iso_level_bit(2, n);
    }
    EXPECT_EQ(edit.iso_neighbours(40, 0, 1), top);
    ASSERT_TRUE(edit.save("missions/iso.crp"));
    ASSERT_TRUE(edit.load("missions/iso.crp"));
    EXPECT_EQ(edit.iso_neighbours(40, 0, 1), opened);
}

// The height level of a cell's tile, -1 for an index the tileset does not have.
int level_at(const map& ground, int column, int row) {
    const tiledata* tile = ground.get_tileset().get_tile(ground.get_tile(column, row));
    return tile == nullptr ? -1 : tile->get_height_level();
}

// Where the tables have no piece: a tile the tileset lacks, or lattice neighbours two levels
// apart. Empty when every join has its piece.
std::string missing_joins(const map& ground) {
    std::string found;
    for (int r = 0; r < ground.get_height(); ++r)
        for (int c = 0; c < ground.get_width(); ++c) {
            if (level_at(ground, c, r) < 1)
                found += " tile " + std::to_string(ground.get_tile(c, r)) + " at " + std::to_string(c) + "," +
                         std::to_string(r);
            if (c % 4 != r % 2 * 2)
                continue;
            for (const isooffset offset : ISO_NEIGHBOURS) {
                const int nc = c + offset.columns;
                const int nr = r + offset.rows;
                if (nc >= 0 && nr >= 0 && nc < ground.get_width() && nr < ground.get_height() &&
                    std::abs(level_at(ground, c, r) - level_at(ground, nc, nr)) > 1)
                    found += " " + std::to_string(c) + "," + std::to_string(r) + " to " + std::to_string(nc) + "," +
                             std::to_string(nr);
            }
        }
    return found;
}

TEST_F(iso_painting, no_stamp_leaves_lattice_neighbours_two_levels_apart) {
    constexpr int column = 12;  // a lattice cell with room for a ring and its rings
    constexpr int row = 10;
    auto at = [](int neighbour) {
        const isooffset offset = ISO_NEIGHBOURS[static_cast<std::size_t>(neighbour)];
        return isooffset{column + offset.columns, row + offset.rows};
    };
    for (int height = 1; height <= ISO_LEVELS; ++height) {
        open(height);
        for (int first = 0; first < 3; ++first)
            for (int second = 0; second < 3; ++second) {
                const std::string named = "height " + std::to_string(height) + ", prefab " + std::to_string(first) +
                                          " then " + std::to_string(second);
                // Side by side: the second click lies on its own level and the first cell
                // keeps its level unless that is two away, when it steps down or up to 2.
                for (int n = 0; n < ISO_NEIGHBOUR_COUNT; ++n) {
                    flatten(height);
                    stamp(column, row, first);
                    ASSERT_EQ(level_at(ground(), column, row), first + 1) << named;
                    stamp(at(n).columns, at(n).rows, second);
                    const int kept = std::abs(first - second) > 1 ? 2 : first + 1;
                    EXPECT_EQ(level_at(ground(), at(n).columns, at(n).rows), second + 1) << named << " at N" << n;
                    EXPECT_EQ(level_at(ground(), column, row), kept) << named << " at N" << n;
                    EXPECT_EQ(missing_joins(ground()), "") << named << " at N" << n;
                }
                // A ring of all twelve neighbours or of the four that close around the cell,
                // the cell stamped before or after it.
                for (const int ring : {4, 12})
                    for (const bool centreFirst : {false, true}) {
                        flatten(height);
                        if (centreFirst)
                            stamp(column, row, second);
                        for (int n = ring == 4 ? 2 : 0; n < (ring == 4 ? 6 : 12); ++n)
                            stamp(at(n).columns, at(n).rows, first);
                        if (!centreFirst)
                            stamp(column, row, second);
                        EXPECT_EQ(missing_joins(ground()), "")
                            << named << " ring of " << ring << (centreFirst ? " around the cell" : " then the cell");
                    }
            }
    }
}

} // namespace
