/*
 * Exercises units through their whole life: ids and copying, stats, orders, progress, state
 * changes, drawing and the record kept in a mission file. Tests that need pictures, a map or
 * players run on a fixture whose unitworld fills the picture bins first and makes a mission on
 * request; the others use bare units. Next id, hero bonuses and build mode live in theGlobals,
 * which the unit code reads too, so a test sets them before it asks for results. Orders go through
 * the order methods when acceptance is being tested, and straight into the queue when a test needs
 * a given head.
 */
#include "unitworld.h"

#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "graphics/bitmap.h"
#include "support/log_capture.h"
#include "world/mission.h"
#include "world/missionfile.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace {

// Pictures of the test bins: index -> (width, height).
enum picture { STAND_SHEET, MOVE_SHEET, DYING_SHEET, BUILD_SHEET, ATTACK_SHEET };
// The position in this list is the enum value above, so both must keep the same order. Directions
// lie side by side and frames one below the other: the standing sheet is 256 / 8 = 32 wide and 128
// / 4 = 32 high per frame.
const std::vector<std::pair<int, int>> sheet_sizes{
    {256, 128}, // standing: 8 directions x 4 frames of 32 x 32
    {48, 40},   // moving: 1 direction x 2 frames of 48 x 20
    {32, 96},   // dying: 1 direction x 3 frames of 32 x 32
    {64, 48},   // construction: 4 stages x 1 frame of 16 x 48
    {40, 40},   // attack
};

// Frames come before directions in the arguments. The hotspot is the point inside a frame that is
// laid on the unit's position.
advbinsprite make_animation(int bitmap_index, int frames, int directions, int fps, int hotspot_x, int hotspot_y) {
    advbinsprite animation;
    animation.set_bitmap_index(bitmap_index);
    animation.set_num_frames(frames);
    animation.set_num_directions(directions);
    animation.set_fps(fps);
    animation.set_offset(hotspot_x, hotspot_y);
    return animation;
}

// A soldier with pictures, as the template loader would make it.
void dress(unit& u) {
    // The construction sheet passes its four stages as directions with one frame, because a
    // building under construction picks its stage through its facing. Speed 60 makes the unit
    // mobile; tests that want a building set the speed back to 0 afterwards.
    u.set_animation(unitanimation::standing, make_animation(STAND_SHEET, 4, 8, 10, 16, 30));
    u.set_animation(unitanimation::moving, make_animation(MOVE_SHEET, 2, 1, 10, 24, 18));
    u.set_animation(unitanimation::dying, make_animation(DYING_SHEET, 3, 1, 10, 16, 30));
    u.set_animation(unitanimation::construction, make_animation(BUILD_SHEET, 1, 4, 0, 8, 40));
    u.set_animation(unitanimation::attack, make_animation(ATTACK_SHEET, 1, 1, 0, 20, 20));
    u.set_max_health(100);
    u.set_health(100.0f);
    u.set_move_speed(60);
    u.set_damage(5);
}

// GoogleTest builds a new fixture for each test, so the bins are filled before the test body
// creates or dresses a unit.
class unittest : public ::testing::Test {
protected:
    unittest() { world.make_bins(sheet_sizes); }

    unitworld world;
};

TEST_F(unittest, new_units_take_the_next_id_and_copies_keep_theirs) {
    // Setting the shared counter first makes the ids predictable: 40, then 41, and 42 left as the
    // next one.
    theGlobals.theNextUnitId = 40;
    unit first;
    unit second;
    EXPECT_EQ(first.get_id(), 40u);
    EXPECT_EQ(second.get_id(), 41u);
    // A unit given its id explicitly leaves the counter alone.
    unit announced(7);
    EXPECT_EQ(announced.get_id(), 7u);
    EXPECT_EQ(theGlobals.theNextUnitId, 42);

    second.set_owner(3);
    second.place_at(10.0f, 20.0f);
    second.select();
    // The order gives the source a queue that is not empty, so the checks below can tell a copy
    // that starts empty from a source that lost its records.
    ASSERT_TRUE(second.order(CMD_STOP, false));
    unit copy(second);
    EXPECT_EQ(copy.get_id(), 41u);
    EXPECT_EQ(copy.get_owner(), 3);
    EXPECT_EQ(copy.get_x(), 10.0f);
    EXPECT_FALSE(copy.is_selected());
    EXPECT_EQ(copy.get_queue().get_head(), nullptr);
    EXPECT_NE(second.get_queue().get_head(), nullptr) << "the source keeps its queue";
    EXPECT_EQ(theGlobals.theNextUnitId, 42) << "a copy takes no id";
}

TEST_F(unittest, assignment_keeps_the_id_and_selection_and_empties_the_queue) {
    unit source;
    dress(source);
    source.set_owner(2);
    source.set_type(4);
    source.place_at(5.0f, 6.0f);
    unit target;
    target.select();
    target.set_move_speed(10);
    ASSERT_TRUE(target.order_point(CMD_MOVE, 1, 1, false));
    const std::uint32_t id = target.get_id();
    // Unlike the copy constructor, assignment leaves the target its own id and selection, while
    // owner, type, position and animations come from the source. The pending move order is
    // dropped.
    target = source;
    EXPECT_EQ(target.get_id(), id);
    EXPECT_TRUE(target.is_selected());
    EXPECT_EQ(target.get_queue().get_head(), nullptr);
    EXPECT_EQ(target.get_owner(), 2);
    EXPECT_EQ(target.get_type(), 4);
    EXPECT_EQ(target.get_x(), 5.0f);
    EXPECT_EQ(target.get_width(), 32);
}

TEST_F(unittest, a_type_change_takes_the_types_stats_and_keeps_what_the_unit_is_doing) {
    // The owner is set to -1, and no position is given, so that anything wrongly taken over from
    // the type would show in the checks on the worker.
    unit upgraded_type;
    upgraded_type.set_type(9);
    upgraded_type.set_max_health(300);
    upgraded_type.set_health(300.0f);
    upgraded_type.set_capabilities(CAP_HARVEST);
    upgraded_type.set_sight(8);
    upgraded_type.set_owner(-1);

    unit worker;
    dress(worker);
    worker.set_owner(1);
    worker.place_at(320.0f, 96.0f);
    worker.set_hero(true);
    // The eighth entry is the sight level. It still applies after the change: the new type's sight
    // 8 plus 2 levels gives the 10 expected below.
    worker.set_hero_levels({1, 0, 0, 0, 0, 0, 0, 2, 0, 0});
    worker.set_health(40.0f);
    const std::uint32_t id = worker.get_id();

    worker.change_type(upgraded_type);
    EXPECT_EQ(worker.get_type(), 9);
    EXPECT_EQ(worker.get_capabilities(), CAP_HARVEST);
    // Health comes with the new type, so the worker goes from 40 to 300 and does not keep its
    // wounds.
    EXPECT_EQ(worker.get_health(), 300);
    EXPECT_EQ(worker.get_sight(), 10);
    EXPECT_EQ(worker.get_owner(), 1);
    EXPECT_EQ(worker.get_x(), 320.0f);
    EXPECT_EQ(worker.get_y(), 96.0f);
    EXPECT_TRUE(worker.is_hero());
    EXPECT_EQ(worker.get_id(), id);
}

TEST(unit, corpses_start_their_clock_at_a_random_point_of_a_second) {
    std::set<std::int32_t> starts;
    // One unit could land in the range by chance, so 300 are made. Spread evenly over 1000 values
    // they would give about 259 different ones; more than 50 is asked for, which leaves ample room
    // for luck yet still catches a fixed start.
    for (int i = 0; i < 300; ++i) {
        const unit u;
        EXPECT_GE(u.get_corpse_time(), -500);
        EXPECT_LE(u.get_corpse_time(), 499);
        starts.insert(u.get_corpse_time());
    }
    EXPECT_GT(starts.size(), 50u);
}

TEST_F(unittest, effective_values_add_hero_levels_and_bonuses) {
    theGlobals.theHeroBonuses = {50, 10, 0, 10, 0, 0}; // damage, speed, food, health, regen, attack speed
    // The levels and the raw range are inputs; the remaining fields are the values the getters
    // must return.
    struct row {
        herolevels levels;
        std::int32_t range;
        std::int32_t armor, max_health, speed, display_speed, effective_range, regeneration, sight;
        double attack_delay, damage;
    };
    // In the second row damage 10 gains two levels of 50 percent and becomes 20, and max health
    // gains one level of 10 and becomes 110. The display speed shows the gain of the real speed
    // twice, 140 against 120. Many attack speed levels stop the delay at 0 instead of turning it
    // negative. A range of 1 does not grow with levels, but a range of 2 does.
    const row rows[] = {
        {{}, 3, 3, 100, 100, 100, 3, 2, 5, 1000.0, 10.0},
        {{2, 2, 2, 1, 2, 2, 3, 2, 0, 0}, 3, 5, 110, 120, 140, 5, 5, 7, 700.0, 20.0},
        {{0, 7, 0, 3, 0, 0, 0, 0, 0, 0}, 3, 3, 130, 100, 100, 3, 2, 5, 0.0, 10.0},
        {{0, 100, 0, 0, 0, 3, 0, 0, 0, 0}, 1, 3, 100, 100, 100, 1, 2, 5, 0.0, 10.0},
        {{0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 2, 3, 100, 100, 100, 3, 2, 5, 1000.0, 10.0},
    };
    for (const row& r : rows) {
        unit u;
        u.set_armor(3);
        u.set_attack_delay(1000);
        u.set_damage(10);
        u.set_max_health(100);
        u.set_move_speed(100);
        u.set_range(r.range);
        u.set_regeneration(2);
        u.set_sight(5);
        u.set_hero_levels(r.levels);
        EXPECT_EQ(u.get_armor(), r.armor);
        EXPECT_DOUBLE_EQ(u.get_attack_delay(), r.attack_delay);
        EXPECT_DOUBLE_EQ(u.get_damage(), r.damage);
        EXPECT_EQ(u.get_max_health(), r.max_health);
        EXPECT_EQ(u.get_speed(), r.speed);
        EXPECT_EQ(u.get_display_speed(), r.display_speed);
        EXPECT_EQ(u.get_move_speed(), 100) << "movement itself uses the raw speed";
        EXPECT_EQ(u.get_range(), r.effective_range);
        EXPECT_EQ(u.get_regeneration(), r.regeneration);
        EXPECT_EQ(u.get_sight(), r.sight);
    }
    unit u;
    // Health is kept as a fraction and reported rounded down, so 12.9 reads as 12.
    u.set_health(12.9f);
    EXPECT_EQ(u.get_health(), 12);
}

TEST(unit, status_reports_each_capability_and_heroes_upgrade) {
    unit u;
    EXPECT_FALSE(u.get_status().can_move);
    EXPECT_FALSE(u.get_status().can_attack);
    // Sets eleven capability bits in one go. Speed and damage are given as well, since moving and
    // attacking depend on them and not on a bit of their own.
    u.set_capabilities(0x7FF);
    u.set_move_speed(1);
    u.set_damage(1);
    unitstatus all = u.get_status();
    EXPECT_TRUE(all.can_move && all.upgradable && all.builds && all.recruits && all.repairs && all.harvests &&
                all.storehouse && all.upgrader && all.housing && all.hero_type && all.heals && all.bit10);
    EXPECT_FALSE(all.can_attack) << "healers do not attack";
    u.set_capabilities(0);
    EXPECT_TRUE(u.get_status().can_attack);
    EXPECT_FALSE(u.get_status().upgrader);
    // Being a hero is enough to count as an upgrader, even with no capability set.
    u.set_hero(true);
    EXPECT_TRUE(u.get_status().upgrader);
}

TEST(unit, can_take_matrix_by_capability_state_and_head) {
    // The kinds that need a capability; every other kind needs none.
    const std::set<std::int32_t> gated{CMD_MOVE,    CMD_ATTACK, CMD_UPGRADE, CMD_HARVEST, CMD_DEPOSIT, CMD_CONSTRUCT,
                                       CMD_BUILD,   CMD_REPAIR, CMD_RECRUIT, CMD_RECRUIT_HERO, CMD_BUY, CMD_SELL};
    struct row {
        const char* name;
        std::int32_t move_speed, damage;
        std::uint32_t capabilities;
        std::set<std::int32_t> allowed; // of the gated kinds
    };
    // The healer has the same speed and damage as the soldier, so losing CMD_ATTACK can come from
    // CAP_HEAL alone. The storehouse has speed 0 and therefore refuses CMD_MOVE.
    const row rows[] = {
        {"soldier", 60, 5, 0, {CMD_MOVE, CMD_ATTACK}},
        {"healer", 60, 5, CAP_HEAL, {CMD_MOVE}},
        {"worker", 50, 0, CAP_BUILD | CAP_HARVEST | CAP_REPAIR,
         {CMD_MOVE, CMD_HARVEST, CMD_DEPOSIT, CMD_CONSTRUCT, CMD_BUILD, CMD_REPAIR}},
        {"storehouse", 0, 0, CAP_STOREHOUSE | CAP_RECRUIT, {CMD_RECRUIT, CMD_RECRUIT_HERO, CMD_BUY, CMD_SELL}},
        {"recruit", 40, 1, CAP_UPGRADABLE, {CMD_MOVE, CMD_ATTACK, CMD_UPGRADE}},
    };
    for (const row& r : rows) {
        unit u;
        u.set_move_speed(r.move_speed);
        u.set_damage(r.damage);
        u.set_capabilities(r.capabilities);
        for (std::int32_t kind = 0; kind < CMD_KIND_COUNT; ++kind) {
            // can_take judges the unit and the kind, not the rest of the order. CMD_FOLLOW needs
            // no capability here, yet order_target refuses it when there is no target.
            const bool expected = !gated.contains(kind) || r.allowed.contains(kind);
            EXPECT_EQ(u.can_take(kind), expected) << r.name << " kind " << kind;
        }
        EXPECT_FALSE(u.can_take(-1)) << r.name;
        EXPECT_FALSE(u.can_take(CMD_KIND_COUNT)) << r.name;
    }
}

TEST(unit, busy_units_refuse_every_order_except_in_a_network_client) {
    struct row {
        const char* name;
        std::int32_t state;
        std::int32_t head; // -1: empty queue
        bool refuses;
    };
    // State and queue head count together: CMD_UPGRADE at the head blocks a unit that is inside,
    // but not one still walking there.
    const row rows[] = {
        {"working", US_WORKING, -1, true},
        {"forced move", US_MOVE, CMD_FORCED_MOVE, true},
        {"upgrading building", US_STAND, CMD_DO_UPGRADE, true},
        {"inside for an upgrade", US_INSIDE, CMD_UPGRADE, true},
        {"walking to its upgrade", US_MOVE, CMD_UPGRADE, false},
        {"idle", US_STAND, -1, false},
    };
    for (const row& r : rows) {
        for (buildmode mode : {buildmode::client, buildmode::server}) {
            for (bool network : {false, true}) {
                theGlobals.theBuildMode = mode;
                theGlobals.theNetworkGame = network;
                unit u;
                // Speed and CAP_UPGRADABLE make CMD_MOVE and CMD_UPGRADE acceptable in themselves,
                // so a refusal below can come from the unit being busy and nothing else.
                u.set_move_speed(10);
                u.set_capabilities(CAP_UPGRADABLE);
                // The head goes straight into the queue, since the order methods might refuse it
                // or turn it into another kind. Upgrade kinds use a record with a target, the
                // forced move one with a point.
                if (r.head == CMD_UPGRADE || r.head == CMD_DO_UPGRADE)
                    u.get_queue().push_back(std::make_unique<targetcommand>(r.head, &u));
                else if (r.head >= 0)
                    u.get_queue().push_back(std::make_unique<pointcommand>(r.head));
                u.set_state(r.state);
                // A client in a network game leaves the decision to the server, so it accepts
                // orders even for a busy unit. A local client and a server decide for themselves.
                const bool judged_by_server = mode == buildmode::client && network;
                for (std::int32_t kind : {CMD_STOP, CMD_MOVE, CMD_UPGRADE, CMD_NOP}) {
                    EXPECT_EQ(u.can_take(kind), judged_by_server || !r.refuses)
                        << r.name << (mode == buildmode::server ? " server" : " client")
                        << (network ? " network" : " local") << " kind " << kind;
                }
            }
        }
    }
    // These globals outlive the test, so the local client setting is put back for whatever runs
    // next.
    theGlobals.theBuildMode = buildmode::client;
    theGlobals.theNetworkGame = false;
}

// Follows the links from the head, so the list comes out in the order the unit would carry it out.
std::vector<std::int32_t> kinds_of(unit& u) {
    std::vector<std::int32_t> kinds;
    for (const command* record = u.get_queue().get_head(); record != nullptr; record = record->next)
        kinds.push_back(record->kind);
    return kinds;
}

TEST(unit, refused_orders_leave_the_queue_as_it_was) {
    unit soldier;
    soldier.set_move_speed(60);
    soldier.set_damage(5);
    unit enemy;
    ASSERT_TRUE(soldier.order_point(CMD_MOVE, 10, 10, false));
    // The last argument appends when true and replaces the queue when false. CMD_ATTACK is stored
    // as CMD_ATTACK_UNIT for a target and, further down, as CMD_ATTACK_AREA for a point.
    ASSERT_TRUE(soldier.order_target(CMD_ATTACK, &enemy, true));
    const std::vector<std::int32_t> before{CMD_MOVE, CMD_ATTACK_UNIT};
    EXPECT_EQ(kinds_of(soldier), before);

    // The refused orders here ask to replace the queue, so they would wipe it if it were emptied
    // before the order had been judged.
    EXPECT_FALSE(soldier.order(CMD_SELL, false)) << "no storehouse";
    EXPECT_FALSE(soldier.order_target(CMD_FOLLOW, nullptr, false)) << "nothing to follow";
    EXPECT_FALSE(soldier.order_point(CMD_ATTACK_AREA, 5, 5, false)) << "only through CMD_ATTACK";
    EXPECT_FALSE(soldier.order(CMD_UNUSED_7, false));
    EXPECT_FALSE(soldier.order(-3, false));
    EXPECT_FALSE(soldier.order_build(CMD_CONSTRUCT, &enemy, 0, 0, false)) << "no builder";
    EXPECT_EQ(kinds_of(soldier), before);

    EXPECT_TRUE(soldier.order_point(CMD_ATTACK, 5, 5, true));
    EXPECT_EQ(kinds_of(soldier), (std::vector<std::int32_t>{CMD_MOVE, CMD_ATTACK_UNIT, CMD_ATTACK_AREA}));
    // Kind and target are read from the head of the queue. That is still the move to a point,
    // which has no target, although two attacks wait behind it.
    EXPECT_EQ(soldier.get_command_kind(), CMD_MOVE);
    EXPECT_EQ(soldier.get_command_target(), nullptr);
    // A move onto another unit becomes CMD_FOLLOW, and as a replacing order it removes the three
    // records before it.
    EXPECT_TRUE(soldier.order_target(CMD_MOVE, &enemy, false));
    EXPECT_EQ(kinds_of(soldier), (std::vector<std::int32_t>{CMD_FOLLOW}));
    EXPECT_EQ(soldier.get_command_target(), &enemy);
    // CMD_CLEAR empties the queue even when it is given with the append flag.
    EXPECT_TRUE(soldier.order(CMD_CLEAR, true));
    EXPECT_EQ(soldier.get_command_kind(), CMD_STOP) << "an empty queue reads as CMD_STOP";
}

TEST_F(unittest, a_harvest_order_on_a_cell_eaten_bare_is_refused_and_the_worker_keeps_working) {
    mission& current = world.make_mission(1);
    map& ground = current.get_map();
    ground.modify_tile_foodstuff(2, 3, 5);   // a cell with food
    ground.modify_tile_foodstuff(4, 3, 5);
    // Adding 5 and taking 5 away leaves a cell at 0, which is not the same as a cell that had no
    // food to begin with. The first refuses a harvest order, the second does not.
    ground.modify_tile_foodstuff(4, 3, -5);  // eaten bare
    constexpr int side = unitworld::tile_side;

    unit worker;
    worker.set_move_speed(50);
    worker.set_capabilities(CAP_HARVEST);
    // Order points are in pixels, so 2 * side + 5 lies inside column 2 and 3 * side + 5 inside row
    // 3.
    ASSERT_TRUE(worker.order_point(CMD_HARVEST, 2 * side + 5, 3 * side + 5, false));
    EXPECT_FALSE(worker.order_point(CMD_HARVEST, 4 * side + 5, 3 * side + 5, false));
    EXPECT_EQ(kinds_of(worker), (std::vector<std::int32_t>{CMD_HARVEST}));
    EXPECT_TRUE(worker.order_point(CMD_HARVEST, 9 * side, 9 * side, true)) << "a cell without food is no refusal";
    EXPECT_TRUE(worker.get_queue().insert_point_command(CMD_HARVEST, 4 * side + 5, 3 * side + 5))
        << "at the front the cell is not judged";
    // A bare cell reports 0, while a point off the map reports NO_FOOD. The map is 64 cells wide,
    // so 64 * side is the first column beyond it.
    EXPECT_EQ(food_under_point(4 * side, 3 * side), 0);
    EXPECT_EQ(food_under_point(-1, 0), NO_FOOD);
    EXPECT_EQ(food_under_point(64 * side, 0), NO_FOOD);
}

TEST_F(unittest, recruit_orders_name_a_hero_type_of_the_owner) {
    mission& current = world.make_mission(2);
    unit templates[3];
    // Of the templates 0 to 2 the last alone is a hero type, so index 1 fails on its kind and
    // indices 3 and -1 on their range.
    templates[2].set_capabilities(CAP_HERO_TYPE);
    ASSERT_TRUE(current.get_player(1)->set_unit_templates(templates, 3));

    unit barracks;
    barracks.set_capabilities(CAP_RECRUIT);
    barracks.set_owner(1);
    EXPECT_FALSE(barracks.order_recruit(CMD_RECRUIT_HERO, 1, false)) << "not a hero type";
    EXPECT_FALSE(barracks.order_recruit(CMD_RECRUIT_HERO, 3, false)) << "beyond the templates";
    EXPECT_FALSE(barracks.order_recruit(CMD_RECRUIT_HERO, -1, false));
    // Index 2 is valid and the unit may recruit, so the refusal comes from the kind: order_recruit
    // does not take CMD_RECRUIT.
    EXPECT_FALSE(barracks.order_recruit(CMD_RECRUIT, 2, false)) << "not the recruit record's kind";
    ASSERT_TRUE(barracks.order_recruit(CMD_RECRUIT_HERO, 2, false));
    const auto* record = dynamic_cast<const recruitcommand*>(barracks.get_queue().get_head());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->index, 2);
    // The mission has two players, so owner 5 leads to no templates. The order is refused even
    // though it would merely be appended.
    barracks.set_owner(5);
    EXPECT_FALSE(barracks.order_recruit(CMD_RECRUIT_HERO, 2, true)) << "no such owner";
}

TEST_F(unittest, construction_stages_follow_progress_and_completion_fires_once) {
    mission& current = world.make_mission(1);
    player& owner = *current.get_player(1);
    unit house;
    dress(house);
    // Speed 0 is what makes this unit a building; without it the progress would not drive the
    // facing.
    house.set_move_speed(0);
    house.set_max_health(200);
    house.set_capabilities(CAP_HOUSING);
    house.set_food_capacity(30);
    // A negative intake is consumption and shows up as a positive upkeep, -4 becoming 4 once the
    // house is complete.
    house.set_food_intake(-4);
    house.set_owner(1);
    owner.add_unit(&house);
    // Adding the house to its owner does not yet count its 30 food; that comes with completion.
    ASSERT_EQ(owner.get_food_capacity(), 100);

    // Completion needs 100 times the max health, 200 x 100 = 20000, and each of the four stages
    // spans a quarter of it. So 4999 is still stage 0, 5000 starts stage 1, and 19999 is the last
    // value of stage 3.
    const std::pair<std::int32_t, std::int32_t> stages[] = {
        {0, 0}, {4999, 0}, {5000, 1}, {49 * 200, 1}, {50 * 200, 2}, {14999, 2}, {15000, 3}, {19999, 3}};
    for (const auto& [progress, stage] : stages) {
        house.set_progress(progress);
        EXPECT_EQ(house.get_facing(), stage) << progress;
        EXPECT_FALSE(house.is_complete());
    }
    // The loop left the progress at 19999, and 19999 / 200 rounds down to 99, so 100 is not shown
    // before the house is finished.
    EXPECT_EQ(house.get_progress_percent(), 99);
    EXPECT_EQ(owner.get_food_upkeep(), 0);
    // The last step brings the total to exactly 20000, and the owner gains capacity, 100 + 30 =
    // 130, and upkeep.
    house.add_progress(1);
    EXPECT_TRUE(house.is_complete());
    EXPECT_EQ(house.get_facing(), 3) << "a finished building keeps its last stage";
    EXPECT_EQ(owner.get_food_capacity(), 130);
    EXPECT_EQ(owner.get_food_upkeep(), 4);
    // Going past the total, setting a value above it and setting -1 must not grant the 30 food
    // again.
    house.add_progress(500);
    house.set_progress(30000);
    house.set_progress(-1);
    EXPECT_EQ(owner.get_food_capacity(), 130) << "completion counts once";

    // The copy belongs to the same owner, so a second completion would raise the capacity to 160.
    // Setting 50 percent means 10000 of 20000, which is the start of stage 2.
    unit announced_house(house);
    announced_house.set_progress(0);
    EXPECT_EQ(owner.get_food_capacity(), 130);
    announced_house.set_progress_percent(50);
    EXPECT_EQ(announced_house.get_facing(), 2);
    announced_house.set_progress_percent(100);
    EXPECT_TRUE(announced_house.is_complete());
    EXPECT_EQ(owner.get_food_capacity(), 130) << "the server's word brings no completion effects";

    unit soldier;
    dress(soldier);
    // For a building this progress would mean stage 0, but the mobile unit stays at facing 4.
    soldier.set_progress(100);
    EXPECT_EQ(soldier.get_facing(), 4) << "a mobile unit's facing is not a stage";
}

TEST(unit, progress_percentages_of_buildings_at_work_and_of_broken_values) {
    unit site;
    site.set_max_health(200);
    site.set_progress(10000);
    EXPECT_EQ(site.get_progress_percent(), 50);
    // With no max health there is nothing to divide by: the percentage reads 0 and the site counts
    // as complete.
    site.set_max_health(0);
    EXPECT_EQ(site.get_progress_percent(), 0);
    EXPECT_TRUE(site.is_complete());

    unit inside;
    inside.set_max_health(100);
    inside.set_progress(3000);
    unit workshop;
    workshop.set_state(US_WORKING);
    // A working building with an empty queue has no percentage to give, hence -1.
    EXPECT_EQ(workshop.get_progress_percent(), -1) << "recruiting";
    // With an upgrade at the head, the workshop reports the progress of the unit inside, 3000 /
    // 100 = 30, and not its own.
    workshop.get_queue().push_back(std::make_unique<targetcommand>(CMD_DO_UPGRADE, &inside));
    EXPECT_EQ(workshop.get_progress_percent(), 30);
    workshop.set_timer(500);
    EXPECT_EQ(workshop.get_timer(), 0) << "a working unit keeps its timer";
}

TEST_F(unittest, standing_waits_for_the_walk_cycle_and_dying_runs_without_drawing) {
    unit u;
    dress(u);
    u.set_state(US_MOVE);
    // Asking for standing during a walk changes no state yet; it limits the moving animation to
    // one more pass.
    u.set_state(US_STAND);
    EXPECT_EQ(u.get_state(), US_MOVE) << "the step in progress ends first";
    EXPECT_EQ(u.get_animation(unitanimation::moving).get_loops(), 1);
    // At 10 fps a frame lasts 100 ms, so the pass of two frames is over after 200 of the 250 ms.
    // Only then does the repeated request for US_STAND go through.
    u.animate(250); // 2 frames at 10 fps: one pass
    EXPECT_TRUE(u.get_animation(unitanimation::moving).is_finished());
    u.set_state(US_STAND);
    EXPECT_EQ(u.get_state(), US_STAND);

    // Health below 1 already counts as dying, in line with the rounded-down value the unit
    // reports.
    u.set_health(0.5f);
    EXPECT_EQ(u.get_state(), US_DYING);
    EXPECT_FALSE(u.get_animation(unitanimation::dying).is_finished());
    // Ten steps of 40 ms make 400 ms, more than the 300 ms that three frames at 10 fps need.
    for (int frame = 0; frame < 10; ++frame)
        u.animate(40);
    EXPECT_TRUE(u.get_animation(unitanimation::dying).is_finished()) << "no display was needed";
    u.set_state(US_DEAD);
    // Once the unit is dead, giving it health has no effect.
    u.set_health(50.0f);
    EXPECT_EQ(u.get_health(), 0) << "the dead stay dead";
}

TEST_F(unittest, geometry_comes_from_the_animation_shown) {
    unit u;
    dress(u);
    u.place_at(100.5f, 200.25f);
    EXPECT_EQ(u.get_width(), 32);
    EXPECT_EQ(u.get_height(), 32);
    EXPECT_EQ(u.get_radius(), 16);
    // The drawing position is the unit's position minus the hotspot: 100.5 - 16 = 84.5 and 200.25
    // - 30 = 170.25.
    EXPECT_FLOAT_EQ(u.get_draw_x(), 84.5f);
    EXPECT_FLOAT_EQ(u.get_draw_y(), 170.25f);
    EXPECT_EQ(u.get_frame_rect().right, 32);
    u.set_state(US_MOVE);
    EXPECT_EQ(u.get_width(), 48);
    EXPECT_EQ(u.get_height(), 20);
    EXPECT_EQ(u.get_hotspot_x(), 24);
    // Speed 0 with progress 0 makes this an unfinished building, and that outweighs the US_MOVE
    // state still set. The width becomes 64 / 4 = 16, one stage of the construction sheet.
    u.set_move_speed(0);
    u.set_progress(0);
    EXPECT_EQ(u.get_width(), 16) << "an unfinished building shows its construction";

    EXPECT_EQ(u.get_cell_x(), -1) << "no tileset to measure by";
    // Cells are measured with the mission's tile side of 32, so 100.5 falls in column 3 and 200.25
    // in row 6. Before a mission exists both would have nothing to divide by.
    world.make_mission(1);
    EXPECT_EQ(u.get_cell_x(), 3);
    EXPECT_EQ(u.get_cell_y(), 6);
}

TEST_F(unittest, visibility_follows_ownership_health_and_fog) {
    mission& current = world.make_mission(2);
    constexpr int side = unitworld::tile_side;
    unit u;
    dress(u);
    u.set_owner(2);
    // With a side of 32 this is (170, 244), inside cell (5, 7), the cell whose fog is changed
    // below.
    u.place_at(5 * side + 10.0f, 7 * side + 20.0f);
    fogofwar& local_fog = current.get_player(1)->get_fog();

    // An owner sees its own unit through the fog. Player 1 needs the cell revealed, and player 9
    // does not exist in this mission.
    EXPECT_TRUE(u.is_visible_to(2));
    EXPECT_FALSE(u.is_visible_to(1));
    EXPECT_FALSE(u.is_visible_to(9));
    local_fog.reveal(5, 7);
    EXPECT_TRUE(u.is_visible_to(1));
    local_fog.hide(5, 7);
    EXPECT_FALSE(u.is_visible_to(1)) << "seen before is not seen now";

    // The frame spans x 154 .. 186, y 214 .. 246.
    const platform::rect touching{186, 246, 300, 300};
    // The frame ends at x 186, so a rectangle starting there still touches it and one starting at
    // 187 does not.
    const platform::rect beside{187, 0, 300, 300};
    EXPECT_FALSE(u.in_screen_rect(touching)) << "the local player does not see the cell";
    local_fog.reveal(5, 7);
    EXPECT_TRUE(u.in_screen_rect(touching));
    EXPECT_FALSE(u.in_screen_rect(beside));
    // Being on screen also ends when the corpse time reaches its limit, although the cell is still
    // revealed.
    u.set_corpse_time(CORPSE_LIFETIME_MS);
    EXPECT_FALSE(u.in_screen_rect(touching));
    // Without health a unit is hidden even from its own owner.
    u.set_health(0.0f);
    EXPECT_FALSE(u.is_visible_to(2));
}

// The pixels of dest that are not black.
int lit_pixels(bitmap& dest) {
    int lit = 0;
    for (int y = 0; y < dest.get_height(); ++y)
        for (int x = 0; x < dest.get_width(); ++x)
            lit += rgb_to_pixel(dest.get_pixel(x, y)) != 0 ? 1 : 0;
    return lit;
}

TEST_F(unittest, drawing_shows_the_right_frame_in_the_right_place_or_nothing) {
    unit u;
    dress(u);
    u.place_at(100.0f, 100.0f);
    bitmap dest;
    ASSERT_TRUE(dest.create(200, 200));
    u.draw(dest, 50, 50); // standing frame 32 x 32 at (100 - 16 - 50, 100 - 30 - 50)
    EXPECT_EQ(rgb_to_pixel(dest.get_pixel(35, 21)), unitworld::picture_pixel);
    EXPECT_EQ(rgb_to_pixel(dest.get_pixel(65, 51)), unitworld::picture_pixel);
    // All 32 x 32 = 1024 pixels count, so the frame shown has no key pixel in it. The building
    // site further down shows stage 0 and does lose one: 16 x 48 - 1 = 767.
    EXPECT_EQ(lit_pixels(dest), 32 * 32) << "one cell";

    struct row {
        const char* name;
        std::int32_t state, progress, move_speed, corpse_time;
        int lit;
    };
    // Progress -1 stands for a unit that is not being made. With progress 0 the speed decides: a
    // mobile unit stays unseen until it is done, while a building shows its site.
    const row rows[] = {
        {"inside a building", US_INSIDE, -1, 60, 0, 0},
        {"a unit still being made", US_STAND, 0, 60, 0, 0},
        {"a corpse gone", US_DEAD, -1, 60, CORPSE_LIFETIME_MS + 5, 0},
        {"a building site", US_STAND, 0, 0, 0, 16 * 48 - 1}, // stage 0: the sheet's key pixel
    };
    for (const row& r : rows) {
        unit v;
        dress(v);
        v.set_move_speed(r.move_speed);
        v.set_state(r.state);
        v.set_progress(r.progress);
        v.set_corpse_time(r.corpse_time);
        v.place_at(100.0f, 100.0f);
        // The same target serves all rows, so it is blackened first or the previous picture would
        // be counted again.
        ASSERT_TRUE(dest.clear(make_rgb(0, 0, 0)));
        v.draw(dest, 0, 0);
        EXPECT_EQ(lit_pixels(dest), r.lit) << r.name;
        if (r.corpse_time > CORPSE_LIFETIME_MS) {
            EXPECT_EQ(v.get_corpse_time(), CORPSE_LIFETIME_MS) << "held at the limit";
        }
    }
}

TEST_F(unittest, drawing_alone_never_advances_an_animation) {
    unit u;
    dress(u);
    bitmap dest;
    ASSERT_TRUE(dest.create(64, 64));
    for (int i = 0; i < 5; ++i)
        u.draw(dest, 0, 0);
    EXPECT_EQ(u.get_animation(unitanimation::standing).get_frame(), 0);
    // At 10 fps 250 ms are two and a half frames, so frame 2 is reached by animate alone after
    // five draws have left frame 0 in place.
    u.animate(250);
    EXPECT_EQ(u.get_animation(unitanimation::standing).get_frame(), 2);
}

TEST_F(unittest, the_ground_marker_rings_units_the_local_player_sees) {
    world.make_mission(2);
    bitmap dest;
    ASSERT_TRUE(dest.create(200, 200));
    unit mine;
    mine.set_owner(1);
    // This unit has no pictures, so the ring's radius comes from the size set here.
    mine.set_size(20);
    // Some health is needed, because a unit without it is not visible to its owner and would get
    // no ring.
    mine.set_health(10.0f);
    mine.place_at(110.0f, 90.0f);
    mine.draw_ground_marker(dest, 10, -10, 0); // radius 20 + 5 around (100, 100)
    EXPECT_GT(lit_pixels(dest), 0);
    // The middle stays black: the marker is an outline, not a filled disc.
    EXPECT_EQ(rgb_to_pixel(dest.get_pixel(100, 100)), 0u);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (rgb_to_pixel(dest.get_pixel(x, y)) != 0) {
                // A ring of radius 25 may round outward by a pixel, hence the limit of 26.
                EXPECT_EQ(rgb_to_pixel(dest.get_pixel(x, y)), 0x0080FFu);
                EXPECT_LE(std::abs(x - 100), 26);
                EXPECT_LE(std::abs(y - 100), 26);
            }

    ASSERT_TRUE(dest.clear(make_rgb(0, 0, 0)));
    // The copy keeps size, health and position, so the other owner alone makes the ring disappear:
    // nobody has revealed its cell to the local player.
    unit theirs(mine);
    theirs.set_owner(2);
    theirs.draw_ground_marker(dest, 10, -10, 0);
    EXPECT_EQ(lit_pixels(dest), 0) << "hidden by the fog";
}

TEST_F(unittest, colorize_switches_the_pictures_to_another_bin) {
    unit u;
    dress(u);
    log_capture log;
    u.colorize(nullptr);
    u.colorize_portrait(nullptr);
    EXPECT_TRUE(log.contains("unit::colorize() NULL bin passed in.\n"));
    EXPECT_TRUE(log.contains("unit::colorize_portrait() NULL bin passed in.\n"));
    // A null bin is reported and the pictures stay as they were.
    EXPECT_TRUE(u.get_animation(unitanimation::standing).has_surface());

    resourcebin<bitmap> empty;
    // The empty bin has no picture under the animation's index, so the surface is gone. Going back
    // to the full bin does not restore it, because an animation without a surface is skipped.
    u.colorize(&empty);
    EXPECT_FALSE(u.get_animation(unitanimation::standing).has_surface());
    u.colorize(theGlobals.theGraphicsBin);
    EXPECT_FALSE(u.get_animation(unitanimation::standing).has_surface())
        << "only animations with a picture are switched";
}

TEST(unit, rank_order_puts_heroes_first) {
    unit hero;
    hero.set_hero(true);
    hero.set_rank(1);
    unit captain;
    captain.set_rank(5);
    unit private_soldier;
    private_soldier.set_rank(2);
    EXPECT_TRUE(hero.ranks_above(captain));
    EXPECT_FALSE(captain.ranks_above(hero));
    EXPECT_TRUE(captain.ranks_above(private_soldier));
    // The comparison is strict: a unit does not rank above itself, which a sort predicate
    // requires.
    EXPECT_FALSE(private_soldier.ranks_above(private_soldier));
    // ranks_below is not the reverse of ranks_above: both put heroes first, and the order by rank
    // turns round among the other units alone. The hero therefore ranks both above and below the
    // captain.
    EXPECT_TRUE(hero.ranks_below(captain));
    EXPECT_FALSE(captain.ranks_below(hero));
    EXPECT_TRUE(private_soldier.ranks_below(captain));
}

// The bytes of a placed-unit record as the mission file holds them.
std::string record_bytes(std::int32_t owner, std::int32_t type, float x, float y) {
    // The record is four words of 32 bits, 16 bytes in the order owner, type, x, y. Bytes go out
    // lowest first whatever the machine's own order, so 1 becomes 01 00 00 00.
    std::string bytes;
    auto add = [&bytes](std::uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(word >> shift));
    };
    auto bits = [](float value) {
        std::uint32_t word;
        // Copying the bytes gives the float's bit pattern; converting with a cast would turn 12.5
        // into 12.
        std::memcpy(&word, &value, sizeof word);
        return word;
    };
    add(static_cast<std::uint32_t>(owner));
    add(static_cast<std::uint32_t>(type));
    add(bits(x));
    add(bits(y));
    return bytes;
}

bool load_record(unit& into, const std::string& bytes) {
    // The reader works on a view of the string's bytes, so the string must outlive it, which holds
    // within this call.
    missionreader in(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return into.load(in);
}

TEST_F(unittest, a_placed_unit_record_round_trips_through_the_mission_file_bytes) {
    mission& current = world.make_mission(2);
    unit templates[2];
    dress(templates[1]);
    templates[1].set_type(1);
    templates[1].set_cost(75);
    ASSERT_TRUE(current.get_player_direct(1)->set_unit_templates(templates, 2));

    unit placed(*current.get_player_direct(1)->get_unit_template(1));
    placed.place_at(12.5f, 40.25f);
    const std::string path = world.write("unit.crp", "");
    missionwriter out;
    ASSERT_TRUE(out.open(path.c_str()));
    ASSERT_TRUE(placed.save(out));
    // The bytes are read back after the commit, when the writer has finished with the file.
    ASSERT_TRUE(out.commit());
    const std::string bytes = read_text(path);
    EXPECT_EQ(bytes, record_bytes(1, 1, 12.5f, 40.25f));

    unit loaded;
    const std::uint32_t id = loaded.get_id();
    ASSERT_TRUE(load_record(loaded, bytes));
    // Loading leaves the unit its own id. The record has no cost in it, so the 75 can come only
    // from the template that owner and type point to.
    EXPECT_EQ(loaded.get_id(), id);
    EXPECT_EQ(loaded.get_owner(), 1) << "the player's array index until the mission renumbers";
    EXPECT_EQ(loaded.get_type(), 1);
    EXPECT_EQ(loaded.get_cost(), 75);
    EXPECT_EQ(loaded.get_x(), 12.5f);
    EXPECT_EQ(loaded.get_y(), 40.25f);
    // The map is 64 x 32 = 2048 pixels wide and high, and a position of exactly 2048 is accepted.
    // The next test refuses 2049.
    const float edge = 64.0f * unitworld::tile_side;
    EXPECT_TRUE(load_record(loaded, record_bytes(1, 0, edge, edge))) << "the map's far edge is on it";

    // This writer has not been opened, so save must fail and log the reason.
    missionwriter closed;
    log_capture log;
    EXPECT_FALSE(placed.save(closed));
    EXPECT_TRUE(log.contains("unit::save - Error: attempting to save to NULL file pointer.\n"));
}

TEST_F(unittest, a_placed_unit_record_naming_what_the_mission_lacks_is_refused) {
    mission& current = world.make_mission(2);
    unit templates[2];
    // Only the player at index 0 gets templates, so a record naming index 1 finds the player but
    // no type.
    ASSERT_TRUE(current.get_player_direct(0)->set_unit_templates(templates, 2));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows change one field of an otherwise valid record. The first has 15 of the 16 bytes.
    // NaN needs a row of its own because every ordered comparison with it is false, so a test for
    // too small or too large would let it through.
    const std::pair<const char*, std::string> rows[] = {
        {"cut short", record_bytes(0, 1, 1.0f, 2.0f).substr(0, 15)},
        {"no such player", record_bytes(2, 0, 1.0f, 2.0f)},
        {"a player without templates", record_bytes(1, 0, 1.0f, 2.0f)},
        {"no such template", record_bytes(0, 2, 1.0f, 2.0f)},
        {"a negative template", record_bytes(0, -1, 1.0f, 2.0f)},
        {"no position", record_bytes(0, 1, nan, 2.0f)},
        {"an endless position", record_bytes(0, 1, 1.0f, std::numeric_limits<float>::infinity())},
        {"left of the map", record_bytes(0, 1, -0.5f, 2.0f)},
        {"below the map", record_bytes(0, 1, 1.0f, 64.0f * unitworld::tile_side + 1.0f)},
    };
    for (const auto& [name, bytes] : rows) {
        unit loaded;
        // Type 77 marks the unit beforehand: a refused record must leave it unchanged, not half
        // filled.
        loaded.set_type(77);
        EXPECT_FALSE(load_record(loaded, bytes)) << name;
        EXPECT_EQ(loaded.get_type(), 77) << name;
    }
}

} // namespace
