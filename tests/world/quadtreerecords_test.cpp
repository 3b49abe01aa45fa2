/*
 * Plays one scripted game between two sides and, after each frame, compares the scan records held
 * by the quadtree with a fresh record made from the same unit. The orders and rates are set up so
 * that units fight, starve, build, recruit and wait inside a keep within the same run. Checks at
 * the end confirm that those events really took place, since without them the comparison would
 * prove little.
 */
#include "foundation/globals.h"
#include "support/simworld.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/missiongenerator.h"
#include "world/player.h"
#include "world/quadtree.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

// A scan reads the records the tree keeps beside the units, not the units: at every frame of a
// game, through marching, battle, healing, deaths, recruiting, building and a unit waiting
// inside a keep for its upgrade, each record must say what its unit says, and every unit still
// searched for must have exactly one.
TEST(quadtree_records, every_record_equals_its_unit_at_every_frame_of_a_game) {
    struct placement {
        std::int32_t owner, type, column, row;
    };
    std::vector<placement> plan = {{0, TYPE_KEEP, 6, 6}, {0, TYPE_HARVESTER, 10, 7}, {1, TYPE_KEEP, 56, 56},
                                   {1, TYPE_HEALER, 30, 40}, {1, TYPE_HEALER, 33, 40}};
    // Two lines of five face each other six rows apart. In the second line an even i gives an
    // archer, so it has three archers and two soldiers.
    for (std::int32_t i = 0; i < 5; ++i) {
        plan.push_back({0, TYPE_SOLDIER, 28 + i, 30});
        plan.push_back({1, i % 2 == 0 ? TYPE_ARCHER : TYPE_SOLDIER, 28 + i, 36});
    }
    simworld world(2);
    // Adding half a cell gives the centre: cell 6 becomes 6.5 tile sides.
    const auto middle = [](std::int32_t cell) { return (cell + 0.5f) * static_cast<float>(GENERATED_TILE_SIDE); };
    for (const placement& p : plan)
        world.place(p.owner, p.type, middle(p.column), middle(p.row));
    ASSERT_TRUE(world.start());
    world.side(0).set_gold(50000);
    // Side 1 starts without food, and the short intake and damage intervals below make its hunger
    // bite within the run.
    world.side(1).set_food(0);
    theGlobals.theFoodIntakeRate = 1000;
    theGlobals.theHungerDamageRate = 300;
    unit* keep = world.find(0, TYPE_KEEP);
    unit* harvester = world.find(0, TYPE_HARVESTER);
    ASSERT_TRUE(keep != nullptr && harvester != nullptr);
    harvester->set_build_speed(5000);
    ASSERT_TRUE(harvester->order_build(CMD_CONSTRUCT, world.side(0).get_unit_template(TYPE_KEEP),
                                       static_cast<std::int32_t>(middle(14)), static_cast<std::int32_t>(middle(10)),
                                       false));
    ASSERT_TRUE(keep->order(CMD_RECRUIT, false));

    const quadtree& tree = world.game().get_quadtree();
    std::vector<scanrecord> records;
    unit* recruit = nullptr;
    bool seen_inside = false;
    std::set<std::uint32_t> fallen;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        world.run_frames(1);
        // From the corner (0, 0) a radius as long as the longer side reaches every cell, so the
        // search returns the whole tree.
        tree.get_records_in_square(0, 0, std::max(tree.get_width(), tree.get_height()), records);
        std::map<const unit*, int> filed;
        for (const scanrecord& record : records) {
            ASSERT_NE(record.member, nullptr) << "frame " << frame;
            // Counts the records of each unit, so that a unit filed twice is noticed below.
            ++filed[record.member];
            const scanrecord now = record.member->scan_record();
            ASSERT_EQ(record.owner, now.owner) << "frame " << frame;
            ASSERT_EQ(record.health, now.health) << "frame " << frame;
            ASSERT_EQ(record.x, now.x) << "frame " << frame;
            ASSERT_EQ(record.y, now.y) << "frame " << frame;
            ASSERT_EQ(record.state, now.state) << "frame " << frame;
            ASSERT_EQ(record.stopped, now.stopped) << "frame " << frame;
            seen_inside = seen_inside || record.state == US_INSIDE;
        }
        for (unit* member : world.units()) {
            // Ids go into a set, so a unit that stays at zero health for many frames is counted
            // once.
            if (member->get_health() <= 0)
                fallen.insert(member->get_id());
            // Only the dead state takes a unit out of the tree; one that is still dying must keep
            // its record. Indexing the map gives 0 for a unit without a record, so a missing one
            // fails the check for 1.
            if (member->get_state() == US_DEAD)
                ASSERT_EQ(filed.count(member), 0U) << "a corpse left in the tree, frame " << frame;
            else
                ASSERT_EQ(filed[member], 1) << "frame " << frame;
        }
        // The first peasant found is the unit recruited by the keep. The pointer stays set from
        // then on, so the upgrade is ordered only once.
        if (recruit == nullptr && (recruit = world.find(0, TYPE_PEASANT)) != nullptr) {
            keep->set_build_speed(1000);
            ASSERT_TRUE(recruit->order_target(CMD_UPGRADE, keep, false));
        }
    }
    // The game went through every kind of change the records follow.
    EXPECT_TRUE(seen_inside) << "a recruit waited inside the keep";
    // The index 1 asks for a second keep of side 0, next to the one placed at the start.
    EXPECT_NE(world.find(0, TYPE_KEEP, 1), nullptr) << "a second keep was built";
    EXPECT_GE(fallen.size(), 6U) << "units died in battle and of hunger";
}
