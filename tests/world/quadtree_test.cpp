/*
 * Checks the tree that files units by map cell, first its shape and then adding, moving, removing
 * and searching. A move takes the unit's old cell from the caller and reads the new one from the
 * unit, so the unit is placed first and the tree told afterwards. A search works by whole leaves:
 * it returns every unit in a leaf the square overlaps, even one whose own cell is outside the
 * square. The last test compares searches with a plain scan over randomly placed units.
 */
#include "unitworld.h"

#include "world/quadtree.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int side = unitworld::tile_side;

// A unit standing in the middle of cell (column, row).
std::unique_ptr<unit> unit_at_cell(int column, int row) {
    // The middle of a cell keeps rounding from pushing the unit into a neighbour: cell 5 gives 5.5
    // tile sides.
    auto member = std::make_unique<unit>();
    member->place_at(column * side + side / 2.0f, row * side + side / 2.0f);
    return member;
}

class quadtreetest : public ::testing::Test {
protected:
    quadtreetest() { world.make_mission(1); }

    unitworld world;
    quadtree tree;
};

TEST(quadtree, init_builds_complete_trees_over_power_of_two_maps_only) {
    struct row {
        int width, height, minimum;
        bool built;
        int levels, leaf_width, leaf_height;
    };
    // Both sides are halved together until the shorter one reaches the minimum. For 128 x 64 with
    // minimum 4, four halvings give leaves of 8 x 4 and five levels, counting the root. A 2 x 2
    // map is already below the minimum and stays a single leaf, while a side of 96, 1, 0 or less
    // is refused and leaves the tree at zero levels.
    const row rows[] = {
        {64, 64, 4, true, 5, 4, 4},    {128, 64, 4, true, 5, 8, 4},   {512, 512, 4, true, 8, 4, 4},
        {64, 64, 16, true, 3, 16, 16}, {2, 2, 4, true, 1, 2, 2},      {96, 64, 4, false, 0, 0, 0},
        {64, 0, 4, false, 0, 0, 0},    {1, 1, 4, false, 0, 0, 0},     {64, 64, 0, false, 0, 0, 0},
        {-64, 64, 4, false, 0, 0, 0},
    };
    for (const row& r : rows) {
        quadtree tree;
        EXPECT_EQ(tree.init(r.width, r.height, r.minimum), r.built) << r.width << "x" << r.height;
        EXPECT_EQ(tree.get_levels(), r.levels) << r.width << "x" << r.height << " m " << r.minimum;
        EXPECT_EQ(tree.get_leaf_width(), r.leaf_width) << r.width << "x" << r.height;
        EXPECT_EQ(tree.get_leaf_height(), r.leaf_height) << r.width << "x" << r.height;
    }
}

TEST_F(quadtreetest, an_unbuilt_or_cleared_tree_takes_and_finds_nothing) {
    auto member = unit_at_cell(5, 3);
    // The list starts with an entry in it, so finding it empty afterwards shows that a search
    // clears old results even when there is no tree.
    std::vector<unit*> found{member.get()};
    EXPECT_FALSE(tree.add(member.get()));
    tree.get_units_in_square(5, 3, 10, found);
    EXPECT_TRUE(found.empty());

    ASSERT_TRUE(tree.init(64, 64, 4));
    ASSERT_TRUE(tree.add(member.get()));
    tree.clear();
    EXPECT_FALSE(tree.is_built());
    // Clearing drops the levels as well as the units, so the tree has to be built again before it
    // takes anything.
    EXPECT_FALSE(tree.move(member.get(), 5, 3));
    tree.get_units_in_square(5, 3, 10, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(quadtreetest, a_unit_moves_between_leaves_only_when_its_cell_leaves_its_leaf) {
    ASSERT_TRUE(tree.init(64, 64, 4));
    auto member = unit_at_cell(5, 3);
    ASSERT_TRUE(tree.add(member.get()));
    std::vector<unit*> found;
    tree.get_units_in_square(4, 0, 0, found); // the leaf of columns 4-7, rows 0-3
    EXPECT_EQ(found, std::vector<unit*>{member.get()});

    // Cell (6, 2) lies in the same leaf as (5, 3), so the move succeeds although the unit stays
    // where it was filed.
    member->place_at(6 * side + 1.0f, 2 * side + 1.0f);
    EXPECT_TRUE(tree.move(member.get(), 5, 3));
    tree.get_units_in_square(4, 0, 0, found);
    EXPECT_EQ(found, std::vector<unit*>{member.get()});

    member->place_at(8 * side + 1.0f, 3 * side + 1.0f);
    // Column 8 starts the next leaf. The old cell given here is (6, 2), where the unit stood
    // before place_at, because the tree uses it to find the leaf to take the unit from.
    EXPECT_TRUE(tree.move(member.get(), 6, 2));
    tree.get_units_in_square(4, 0, 0, found);
    EXPECT_TRUE(found.empty());
    tree.get_units_in_square(8, 0, 0, found);
    EXPECT_EQ(found, std::vector<unit*>{member.get()});
}

TEST_F(quadtreetest, moving_a_unit_that_is_not_in_its_old_leaf_changes_nothing) {
    ASSERT_TRUE(tree.init(64, 64, 4));
    auto stranger = unit_at_cell(20, 20);
    // The unit was never added, so the leaf of (1, 1) does not hold it. The failed move must not
    // file it under its real cell (20, 20) either.
    EXPECT_FALSE(tree.move(stranger.get(), 1, 1));
    std::vector<unit*> found;
    // Radius 64 around the middle covers the whole map, so a unit filed in the wrong leaf would
    // show up too.
    tree.get_units_in_square(32, 32, 64, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(quadtreetest, units_off_the_map_land_in_the_nearest_leaf_and_can_be_removed) {
    ASSERT_TRUE(tree.init(64, 64, 4));
    auto at_right_edge = std::make_unique<unit>();
    at_right_edge->place_at(64.0f * side, 10.0f); // cell 64: just past the last column
    auto far_above = std::make_unique<unit>();
    far_above->place_at(5.0f, -1000.0f);
    ASSERT_TRUE(tree.add(at_right_edge.get()));
    ASSERT_TRUE(tree.add(far_above.get()));

    std::vector<unit*> found;
    // Column 64 is pulled back to 63, and row -1000 / side to row 0, so both units are found in
    // corner leaves.
    tree.get_units_in_square(63, 0, 0, found);
    EXPECT_EQ(found, std::vector<unit*>{at_right_edge.get()});
    tree.get_units_in_square(0, 0, 0, found);
    EXPECT_EQ(found, std::vector<unit*>{far_above.get()});

    EXPECT_TRUE(tree.remove(at_right_edge.get()));
    // A second removal finds nothing to take out and reports that.
    EXPECT_FALSE(tree.remove(at_right_edge.get()));
    tree.get_units_in_square(63, 0, 0, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(quadtreetest, the_search_visits_every_leaf_the_square_overlaps_in_leaf_order) {
    ASSERT_TRUE(tree.init(64, 64, 4));
    // Square (10, 10) radius 3 covers columns and rows 7-13: leaves starting at 4, 8 and 12.
    std::vector<std::unique_ptr<unit>> units;
    auto place = [&](int column, int row) {
        units.push_back(unit_at_cell(column, row));
        EXPECT_TRUE(tree.add(units.back().get()));
        return units.back().get();
    };
    // Added first but expected last, which shows that the results follow the order of the leaves
    // and not the order of adding.
    unit* lower_right = place(13, 13);
    unit* upper_left = place(7, 7);
    // Rows 4 and 5 are outside the square, but their leaf covers rows 4 to 7 and is overlapped.
    // Within that one leaf the two units keep the order in which they were added.
    unit* upper_middle_first = place(8, 4);
    unit* upper_middle_second = place(11, 5);
    place(16, 10); // in the leaf of column 16: outside the square

    std::vector<unit*> found;
    tree.get_units_in_square(10, 10, 3, found);
    const std::vector<unit*> expected{upper_left, upper_middle_first, upper_middle_second, lower_right};
    EXPECT_EQ(found, expected);
}

TEST_F(quadtreetest, the_search_finds_every_unit_a_brute_force_scan_finds_in_the_square) {
    ASSERT_TRUE(tree.init(128, 64, 4));
    std::mt19937 random(7);
    // The ranges go three cells past each edge of the 128 x 64 map, so units and search centres
    // off the map are tried as well.
    std::uniform_int_distribution<int> column(-3, 130);
    std::uniform_int_distribution<int> row(-3, 66);
    std::vector<std::unique_ptr<unit>> units;
    for (int i = 0; i < 400; ++i) {
        units.push_back(unit_at_cell(column(random), row(random)));
        ASSERT_TRUE(tree.add(units.back().get()));
    }
    // Moves keep the tree in step with the units' cells.
    for (int i = 0; i < 200; ++i) {
        unit& member = *units[static_cast<std::size_t>(i)];
        // The old cell has to be read before place_at, which overwrites it.
        const int old_x = member.get_cell_x();
        const int old_y = member.get_cell_y();
        member.place_at(column(random) * side + 3.0f, row(random) * side + 3.0f);
        ASSERT_TRUE(tree.move(&member, old_x, old_y));
    }
    std::uniform_int_distribution<int> radius(0, 20);
    for (int query = 0; query < 200; ++query) {
        const int x = column(random);
        const int y = row(random);
        const int r = radius(random);
        std::vector<unit*> found;
        tree.get_units_in_square(x, y, r, found);
        // Both adjacent_find, used to spot duplicates, and binary_search below need the list
        // sorted.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end()) << "a unit found twice";
        for (const auto& member : units) {
            // A unit off the map is filed in the nearest leaf, so its cell is clamped in the same
            // way before it is compared with the square.
            const int cx = std::clamp(member->get_cell_x(), 0, 127);
            const int cy = std::clamp(member->get_cell_y(), 0, 63);
            // Only missing units are an error. Extra ones are expected, because a leaf that is
            // partly overlapped is returned whole.
            if (std::abs(cx - x) <= r && std::abs(cy - y) <= r) {
                EXPECT_TRUE(std::binary_search(found.begin(), found.end(), member.get()))
                    << "unit at " << cx << "," << cy << " missed by square " << x << "," << y << " r " << r;
            }
        }
    }
}

} // namespace
