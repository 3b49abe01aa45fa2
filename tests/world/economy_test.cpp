// The economy commands: trade, recruiting, repairing, upgrading and depositing.

#include "support/simworld.h"

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr float tile = GENERATED_TILE_SIDE;
float at(int cell) { return cell * tile + tile / 2; }
std::int32_t px(int cell) { return static_cast<std::int32_t>(at(cell)); }

class Economy : public ::testing::Test {
protected:
    void SetUp() override {
        world.place(0, TYPE_KEEP, at(20), at(20));
        world.place(0, TYPE_PEASANT, at(20), at(24));
        world.place(0, TYPE_HARVESTER, at(22), at(24));
        ASSERT_TRUE(world.start());
        keep = world.find(0, TYPE_KEEP);
        owner = &world.side(0);
        theGlobals.theTradeRates = {100, 100, 30, 50};  // food per sell, food per buy, gold per sell, gold per buy
    }

    simworld world;
    unit* keep = nullptr;
    player* owner = nullptr;
};

TEST_F(Economy, TradeAtTheStorehouse) {
    struct trade {
        std::int32_t kind, food, gold, food_after, gold_after;
    };
    const std::int32_t room = owner->get_food_capacity();
    const std::vector<trade> trades{
        {CMD_BUY, 0, 100, 100, 50},             // buys a hundred food for fifty gold
        {CMD_BUY, room - 99, 100, room - 99, 100}, // too little room: no gold taken
        {CMD_BUY, 0, 49, 0, 49},                // too little gold
        {CMD_SELL, 100, 0, 0, 30},
        {CMD_SELL, 99, 0, 99, 0},               // too little food
    };
    for (const trade& t : trades) {
        owner->set_food(t.food);
        owner->set_gold(t.gold);
        ASSERT_TRUE(keep->order(t.kind, false));
        world.run_frames(1);
        EXPECT_EQ(owner->get_food(), t.food_after) << t.kind << " " << t.food << " " << t.gold;
        EXPECT_EQ(owner->get_gold(), t.gold_after) << t.kind << " " << t.food << " " << t.gold;
        EXPECT_EQ(keep->get_command_kind(), CMD_STOP);
    }
}

// A rate whose magnitude does not fit an int counts as the largest one: a buy of that much food
// never has the room, so it takes no gold.
TEST_F(Economy, ABuyOfMoreFoodThanFitsTakesNoGold) {
    theGlobals.theTradeRates[TRADE_FOOD_PER_BUY] = std::numeric_limits<std::int32_t>::min();
    owner->set_food(0);
    owner->set_gold(100);
    ASSERT_TRUE(keep->order(CMD_BUY, false));
    world.run_frames(1);
    EXPECT_EQ(owner->get_food(), 0);
    EXPECT_EQ(owner->get_gold(), 100);
}

TEST_F(Economy, RecruitsLineUpTwoWidthsApartBelowTheKeep) {
    owner->set_gold(1000);
    ASSERT_TRUE(keep->order(CMD_RECRUIT, false));
    world.run_frames(2);
    EXPECT_EQ(keep->get_state(), US_WORKING);
    ASSERT_TRUE(world.run_until([&] { return world.find(0, TYPE_PEASANT, 5) != nullptr; }, 60 * 35));
    // A full pool gives five; the recruits are the newest units.
    std::vector<std::int32_t> offsets;
    for (int k = 1; k <= 5; ++k) {
        unit* recruit = world.find(0, TYPE_PEASANT, k);
        const auto* head = static_cast<const pointcommand*>(recruit->get_queue().get_head());
        ASSERT_NE(head, nullptr);
        offsets.push_back((head->x - static_cast<std::int32_t>(keep->get_x())) / recruit->get_width());
    }
    EXPECT_EQ(offsets, (std::vector<std::int32_t>{-4, -2, 0, 2, 4}));
    EXPECT_EQ(keep->get_state(), US_STAND);
    EXPECT_EQ(keep->get_command_kind(), CMD_STOP);
}

TEST_F(Economy, RecruitingWithAnEmptyPoolRetriesEverySecond) {
    owner->set_gold(1000);
    while (owner->take_recruits() > 0) {
    }
    ASSERT_TRUE(keep->order(CMD_RECRUIT, false));
    world.run_frames(60 * 31);
    EXPECT_EQ(keep->get_state(), US_WORKING);
    EXPECT_LE(keep->get_timer(), 1000);
    EXPECT_EQ(world.find(0, TYPE_PEASANT, 1), nullptr);
    // The pool grows back one recruit in twenty seconds.
    ASSERT_TRUE(world.run_until([&] { return world.find(0, TYPE_PEASANT, 1) != nullptr; }, 60 * 25));
}

TEST_F(Economy, RepairCostsAtLeastOneGoldPerAction) {
    owner->set_gold(10);
    keep->change_health(-500.0f, nullptr);
    const std::int32_t health = keep->get_health();
    unit* harvester = world.find(0, TYPE_HARVESTER);
    ASSERT_TRUE(harvester->order_target(CMD_REPAIR, keep, false));
    ASSERT_TRUE(world.run_until([&] { return owner->get_gold() == 0; }, 60 * 60));
    world.run_frames(60 * 3);
    // Ten actions paid, each one gold, each restoring the repairer's damage.
    EXPECT_EQ(keep->get_health(), health + 10 * static_cast<std::int32_t>(harvester->get_damage()));
    EXPECT_EQ(harvester->get_command_kind(), CMD_REPAIR);
}

TEST_F(Economy, UpgradeOfTheWrongBaseTypeTakesNoGold) {
    owner->set_gold(1000);
    keep->set_base_unit(TYPE_SOLDIER);
    unit* peasant = world.find(0, TYPE_PEASANT);
    ASSERT_TRUE(peasant->order_target(CMD_UPGRADE, keep, false));
    world.run_frames(60 * 10);
    EXPECT_EQ(owner->get_gold(), 1000);
    EXPECT_EQ(peasant->get_type(), TYPE_PEASANT);
    EXPECT_NE(peasant->get_state(), US_INSIDE);
}

TEST_F(Economy, UpgradeBuildingWithoutTechRefusesBeforePaying) {
    owner->set_gold(1000);
    keep->set_tech(0);
    unit* peasant = world.find(0, TYPE_PEASANT);
    ASSERT_TRUE(peasant->order_target(CMD_UPGRADE, keep, false));
    world.run_frames(60 * 10);
    EXPECT_EQ(owner->get_gold(), 1000);
    EXPECT_EQ(peasant->get_type(), TYPE_PEASANT);
}

// The storehouse a full harvester sets out for (null when it has not yet got one).
unit* storehouse_chosen(const unit& harvester) {
    return harvester.get_command_kind() == CMD_DEPOSIT ? harvester.get_command_target() : nullptr;
}

TEST(EconomyDeposit, FoodGoesToTheNearestFinishedStorehouseOfTheOwnerTheNewerOfEquals) {
    simworld world(2);
    world.place(0, TYPE_HARVESTER, at(14), at(7));
    world.place(0, TYPE_KEEP, at(8), at(7));   // six cells west
    world.place(0, TYPE_KEEP, at(20), at(7));  // six cells east, placed later: the newer of the two
    world.place(1, TYPE_KEEP, at(14), at(3));  // nearer, but the enemy's
    ASSERT_TRUE(world.start());
    unit* harvester = world.find(0, TYPE_HARVESTER);
    unit* east = world.find(0, TYPE_KEEP, 1);
    ASSERT_NE(east, nullptr);
    ASSERT_EQ(east->get_x(), at(20));
    // Next trip in place: the harvester empties and fills up again.
    auto next_trip = [&] {
        EXPECT_TRUE(world.run_until([&] { return storehouse_chosen(*harvester) == nullptr; }, 60 * 60));
        EXPECT_TRUE(world.run_until([&] { return storehouse_chosen(*harvester) != nullptr; }, 60 * 60));
        return storehouse_chosen(*harvester);
    };

    ASSERT_TRUE(harvester->order_point(CMD_HARVEST, px(14), px(7), false));
    ASSERT_TRUE(world.run_until([&] { return storehouse_chosen(*harvester) != nullptr; }, 60 * 60));
    EXPECT_EQ(storehouse_chosen(*harvester), east);

    // A site nearer still, begun after the first trip: passed over until it is finished, then it
    // takes the load. A search that kept the storehouses it once found would never see it.
    unit site;
    site = *world.side(0).get_unit_template(TYPE_KEEP);
    site.set_owner(world.side(0).get_number());
    site.place_at(at(14), at(11));
    site.set_progress(0);
    unit* building = theGlobals.theUnitList->get(spawn_unit(site, false));
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(next_trip(), east);
    building->set_progress(100 * building->get_max_health());
    ASSERT_TRUE(building->is_complete());
    EXPECT_EQ(next_trip(), building);

    // Fallen, it is passed over again.
    building->change_health(-static_cast<float>(building->get_max_health()) * 10.0f, nullptr);
    EXPECT_EQ(next_trip(), east);
}

TEST(EconomyDeposit, HarvesterWithoutAStorehouseGivesUp) {
    simworld world(1);
    world.place(0, TYPE_HARVESTER, at(14), at(7));
    ASSERT_TRUE(world.start());
    unit* harvester = world.find(0, TYPE_HARVESTER);
    ASSERT_TRUE(harvester->order_point(CMD_HARVEST, px(14), px(7), false));
    ASSERT_TRUE(world.run_until([&] { return harvester->get_command_kind() == CMD_STOP; }, 60 * 60));
    EXPECT_EQ(harvester->get_carried_food(), harvester->get_food_capacity());
    EXPECT_EQ(harvester->get_queue().get_head(), nullptr);
}

} // namespace
