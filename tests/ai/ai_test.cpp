#include "ai/ai.h"

#include "aiworld.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "foundation/thread.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The sample plan's second player keeps to the top right: its keep stands on cell (54, 9),
// nearest the food patch of cells (54, 29) .. (57, 34).
constexpr int first = 0;
constexpr int second = 1;
constexpr int tile = GENERATED_TILE_SIDE;

bool holds(thingptrlist<unit>& list, const unit* member) {
    const std::vector<unit*> members = snapshot(list);
    return std::find(members.begin(), members.end(), member) != members.end();
}

std::int32_t head_kind(const unit& member) { return member.get_command_kind(); }

const pointcommand& head_point(unit& member) {
    global_lock_guard guard;
    return *static_cast<const pointcommand*>(member.get_queue().get_head());
}

void clear_orders(unit& member) {
    global_lock_guard guard;
    member.get_queue().clear();
}

void kill(unit& member) {
    global_lock_guard guard;
    member.set_health(0.0f);
}

// A unit that arrives after possession, as its player tells the computer player.
unit& arrive(aiworld& world, ai& computer, int index, std::int32_t type, float x = 1700.0f, float y = 400.0f) {
    unit& member = world.spawn(index, type, x, y);
    computer.file_new_unit(&member);
    return member;
}

TEST(ai_possession, files_the_units_and_sets_limits_by_the_nearest_food_region) {
    aiworld world(sample_plan(2));
    ai computer(1);
    computer.possess(&world.side(second));
    unit* keep = world.first_of(second, TYPE_KEEP);
    unit* harvester = world.first_of(second, TYPE_HARVESTER);
    unit* soldier = world.first_of(second, TYPE_SOLDIER);
    EXPECT_EQ(computer.get_main_building(), keep);
    EXPECT_EQ(computer.get_recruit_building(), keep);
    EXPECT_EQ(snapshot(computer.get_workers()), std::vector<unit*>{harvester});
    EXPECT_EQ(snapshot(computer.get_units()), (std::vector<unit*>{keep, soldier}));
    EXPECT_EQ(computer.get_worker_count(), 1);
    // The harvester acts every 1000 ms: a second per harvest, as the game counts it.
    EXPECT_FLOAT_EQ(computer.get_harvest_time(), 1.0f);
    // The patch (54, 29) .. (58, 35) is nearer than the centre of the large field.
    EXPECT_EQ(computer.get_food_x(), 56);
    EXPECT_EQ(computer.get_food_y(), 32);
    EXPECT_EQ(computer.get_food_area(), 24);
    EXPECT_EQ(computer.get_worker_limit(), 10);  // 2 x ceil(24 x 1 / 5)
    EXPECT_EQ(computer.get_army_limit(), 24);    // (10 x 24) / (2 x 5)
}

TEST(ai_possession, without_a_storehouse_or_food_there_are_no_limits_to_fill) {
    missionplan keepless = sample_plan(2);
    std::erase_if(keepless.units, [](const missionplan::placedunit& u) { return u.player == second && u.type == TYPE_KEEP; });
    const std::pair<const char*, missionplan> cases[] = {
        {"no storehouse", keepless},
        {"no food regions", plan_with_food({})},
    };
    for (const auto& [what, plan] : cases) {
        SCOPED_TRACE(what);
        aiworld world(plan);
        ai computer(1);
        computer.possess(&world.side(second));
        unit& peasant = arrive(world, computer, second, TYPE_PEASANT);
        EXPECT_EQ(computer.get_food_area(), 0);
        EXPECT_EQ(computer.get_worker_limit(), 0);
        EXPECT_EQ(computer.get_army_limit(), 0);
        computer.decide();
        EXPECT_NE(head_kind(peasant), CMD_UPGRADE);
        EXPECT_EQ(computer.get_worker_count(), 1) << "only the harvester it had";
        // The harvester has nowhere worth going.
        EXPECT_EQ(head_kind(*world.first_of(second, TYPE_HARVESTER)), CMD_STOP);
    }
}

TEST(ai_possession, a_player_without_a_harvester_type_takes_a_harvest_to_last_one_and_a_half_seconds) {
    aiworld world(sample_plan(2));
    world.strip_capability(second, CAP_HARVEST);
    ai computer(1);
    computer.possess(&world.side(second));
    EXPECT_FLOAT_EQ(computer.get_harvest_time(), 1.5f);
    EXPECT_EQ(computer.get_worker_limit(), 2 * 8);  // 24 x 1.5 / 5 = 7.2
}

TEST(ai_possession, units_filed_before_possession_are_not_filed_twice) {
    aiworld world(sample_plan(2));
    ai computer(1);
    unit& peasant = arrive(world, computer, second, TYPE_PEASANT);
    computer.possess(&world.side(second));
    const std::vector<unit*> units = snapshot(computer.get_units());
    EXPECT_EQ(std::count(units.begin(), units.end(), &peasant), 1);
}

TEST(ai_workers, basic_units_become_workers_one_a_step_and_workers_are_kept_at_work) {
    aiworld world(sample_plan(2));
    ai computer(1);
    computer.possess(&world.side(second));
    unit& keep = *computer.get_main_building();
    unit& harvester = *world.first_of(second, TYPE_HARVESTER);
    unit& first_peasant = arrive(world, computer, second, TYPE_PEASANT);
    unit& builder = arrive(world, computer, second, TYPE_PEASANT);
    unit& second_peasant = arrive(world, computer, second, TYPE_PEASANT);

    computer.decide();
    EXPECT_EQ(head_kind(first_peasant), CMD_UPGRADE);
    EXPECT_EQ(first_peasant.get_command_target(), &keep);
    EXPECT_EQ(head_kind(second_peasant), CMD_STOP) << "one new worker a step";
    EXPECT_EQ(computer.get_builder(), &builder) << "a builder is found at once";
    EXPECT_EQ(computer.get_worker_count(), 2);
    EXPECT_TRUE(holds(computer.get_workers(), &first_peasant));
    EXPECT_FALSE(holds(computer.get_units(), &first_peasant));
    // The idle harvester goes to the food region's centre cell.
    ASSERT_EQ(head_kind(harvester), CMD_HARVEST);
    EXPECT_EQ(head_point(harvester).x, 56 * tile);
    EXPECT_EQ(head_point(harvester).y, 32 * tile);

    computer.decide();
    EXPECT_EQ(head_kind(second_peasant), CMD_UPGRADE);
    EXPECT_EQ(computer.get_worker_count(), 3);

    // A harvester taking its food home is left to it; a worker whose upgrade fell through is
    // sent again; a dead worker is no longer counted.
    ASSERT_TRUE(harvester.order(CMD_DEPOSIT, false));
    clear_orders(first_peasant);
    kill(second_peasant);
    computer.decide();
    EXPECT_EQ(head_kind(harvester), CMD_DEPOSIT);
    EXPECT_EQ(head_kind(first_peasant), CMD_UPGRADE);
    EXPECT_EQ(computer.get_worker_count(), 2);
    EXPECT_FALSE(holds(computer.get_workers(), &second_peasant));
}

// A worker on its way to the keep holds no recruiting back: it may never get there. One told to
// wait at the busy keep, and stepping aside from a crowd there, is left to wait, and the keep
// recruits no more until it has gone in. Ordered anew, it would be told again that the keep is
// busy, every step; and a keep that recruited meanwhile would stay busy.
TEST(ai_workers, only_a_worker_waiting_at_the_keep_holds_back_its_recruiting) {
    aiworld world(sample_plan(2));
    ai computer(1);
    computer.possess(&world.side(second));
    unit& keep = *computer.get_main_building();
    unit& peasant = arrive(world, computer, second, TYPE_PEASANT);
    arrive(world, computer, second, TYPE_PEASANT);  // the builder
    computer.decide();
    ASSERT_EQ(head_kind(peasant), CMD_UPGRADE);
    EXPECT_EQ(head_kind(keep), CMD_RECRUIT);

    // At the keep while it recruits, the peasant is told to wait.
    clear_orders(keep);
    keep.set_state(US_WORKING);
    peasant.place_at(keep.get_x() + static_cast<float>(keep.get_radius() + peasant.get_radius()), keep.get_y());
    peasant.update(16, true);
    ASSERT_TRUE(peasant.waits_at_building());
    keep.set_state(US_STAND);
    const command* upgrade = nullptr;
    {
        global_lock_guard guard;
        upgrade = peasant.get_queue().get_head();
        ASSERT_EQ(upgrade->kind, CMD_UPGRADE);
        ASSERT_TRUE(peasant.get_queue().insert_point_command(CMD_MOVE, 1700, 480));
    }
    for (int step = 0; step < 3; ++step)
        computer.decide();
    EXPECT_EQ(head_kind(peasant), CMD_MOVE);
    {
        global_lock_guard guard;
        EXPECT_EQ(peasant.get_queue().get_second(), upgrade);
    }
    EXPECT_EQ(head_kind(keep), CMD_STOP);

    // In, it no longer waits: the keep recruits again once it is free.
    clear_orders(peasant);
    peasant.set_progress(0);
    computer.decide();
    EXPECT_EQ(head_kind(keep), CMD_RECRUIT);
}

// The keep sends a new harvester out of its door, which may face away from the field. One that
// stands there seeing no food is sent to the food region; one sent there already is left to go.
TEST(ai_workers, a_harvester_standing_with_no_food_in_sight_is_sent_to_the_food_region) {
    const std::pair<int, int> field{56, 40};
    aiworld world(plan_with_food({field}));
    const auto standing_at = [&](int cell_x, int cell_y) -> unit& {
        return world.spawn(second, TYPE_HARVESTER, cell_x * tile + tile / 2.0f, cell_y * tile + tile / 2.0f);
    };
    unit& at_door = standing_at(54, 12);
    unit& sent = standing_at(50, 12);
    ai computer(1);
    computer.possess(&world.side(second));
    ASSERT_EQ(computer.get_food_x(), field.first);
    ASSERT_EQ(computer.get_food_y(), field.second);
    const int region_x = field.first * tile;
    const int region_y = field.second * tile;
    const auto harvest = [](unit& harvester, int x, int y) {
        EXPECT_TRUE(harvester.order_point(CMD_HARVEST, x, y, false));
    };
    // As the keep orders it, at the front: the cell has no food.
    const auto out_of_the_door = [](unit& harvester) {
        global_lock_guard guard;
        harvester.get_queue().clear();
        EXPECT_TRUE(harvester.get_queue().insert_point_command(CMD_HARVEST, 54 * tile, 12 * tile));
    };
    out_of_the_door(at_door);
    harvest(sent, region_x, region_y);
    computer.decide();
    EXPECT_EQ(head_point(at_door).x, region_x);
    EXPECT_EQ(head_point(at_door).y, region_y);
    EXPECT_EQ(head_point(sent).x, region_x);

    // Moving, or with food in sight, it is at its harvest.
    out_of_the_door(at_door);
    at_door.set_state(US_MOVE);
    computer.decide();
    EXPECT_EQ(head_point(at_door).x, 54 * tile);
    at_door.set_state(US_STAND);
    ASSERT_TRUE(modify_tile_food(world.world().get_map(), 54, 14, 5));
    computer.decide();
    EXPECT_EQ(head_point(at_door).x, 54 * tile);

    // With the keep fallen there is nowhere to take the harvest: a harvester with a full
    // basket gives up at once, and ordered out again at every step it would only turn back.
    kill(*computer.get_main_building());
    clear_orders(sent);
    computer.decide();
    EXPECT_EQ(head_kind(sent), CMD_STOP);
}

TEST(ai_building, with_workers_enough_a_builder_puts_up_the_training_building_beside_the_recruiter) {
    aiworld world(plan_with_food(one_cell));
    ai computer(1);
    computer.possess(&world.side(second));
    ASSERT_EQ(computer.get_worker_limit(), 2);
    unit& worker = arrive(world, computer, second, TYPE_PEASANT);
    unit& builder = arrive(world, computer, second, TYPE_PEASANT);
    computer.decide();
    EXPECT_EQ(head_kind(worker), CMD_UPGRADE);
    EXPECT_EQ(computer.get_builder(), &builder);
    EXPECT_FALSE(holds(computer.get_units(), &builder));
    ASSERT_EQ(head_kind(builder), CMD_CONSTRUCT);
    const unit& keep = *computer.get_recruit_building();
    unit* barracks = world.side(second).get_unit_template(TYPE_BARRACKS);
    global_lock_guard guard;
    const auto& site = *static_cast<const buildcommand*>(builder.get_queue().get_head());
    EXPECT_EQ(site.unit_template, barracks);
    EXPECT_EQ(site.x, static_cast<int>(keep.get_x()) + barracks->get_radius() + keep.get_radius() + 1);
    EXPECT_EQ(site.y, static_cast<int>(keep.get_y()));
}

TEST(ai_building, the_site_is_built_by_the_idle_and_then_trains_them_one_a_step) {
    aiworld world(plan_with_food(one_cell));
    world.spawn(second, TYPE_HARVESTER, 1800.0f, 330.0f);
    ai computer(1);
    computer.possess(&world.side(second));
    ASSERT_EQ(computer.get_worker_count(), computer.get_worker_limit());
    unit& builder = arrive(world, computer, second, TYPE_PEASANT);
    unit& barracks = arrive(world, computer, second, TYPE_BARRACKS);
    barracks.set_progress(0);
    ASSERT_EQ(computer.get_training_building(), &barracks);
    unit& helper = arrive(world, computer, second, TYPE_PEASANT);
    unit& busy = arrive(world, computer, second, TYPE_PEASANT);
    ASSERT_TRUE(busy.order_point(CMD_MOVE, 1500, 500, false));

    computer.decide();
    EXPECT_EQ(computer.get_builder(), &builder);
    EXPECT_EQ(head_kind(builder), CMD_STOP) << "the training building is there already";
    EXPECT_EQ(head_kind(helper), CMD_BUILD);
    EXPECT_EQ(helper.get_command_target(), &barracks);
    EXPECT_EQ(head_kind(busy), CMD_MOVE);

    barracks.set_progress(-1);
    clear_orders(helper);
    clear_orders(busy);
    computer.decide();
    EXPECT_EQ(head_kind(helper), CMD_UPGRADE);
    EXPECT_EQ(helper.get_command_target(), &barracks);
    EXPECT_EQ(head_kind(busy), CMD_STOP) << "one trainee a step";
    EXPECT_EQ(snapshot(computer.get_trainees()), std::vector<unit*>{&helper});

    // A trainee whose upgrade fell through is sent again; a finished one joins the army.
    clear_orders(helper);
    computer.decide();
    EXPECT_EQ(head_kind(helper), CMD_UPGRADE);
    computer.unit_completed(&builder);
    EXPECT_EQ(computer.get_army_count(), 0) << "not a trainee";
    EXPECT_EQ(head_kind(busy), CMD_UPGRADE) << "the next trainee";
    computer.unit_completed(&helper);
    EXPECT_EQ(computer.get_army_count(), 1);
    EXPECT_EQ(snapshot(computer.get_army()), std::vector<unit*>{&helper});
    EXPECT_EQ(snapshot(computer.get_trainees()), std::vector<unit*>{&busy});
}

// Workers are made first, one a step; a finished training building standing idle with nobody
// on the way still gets the next recruit, or a batch of recruits that came out one after
// another would all become workers and leave it idle until the next batch.
TEST(ai_building, an_idle_training_building_takes_the_next_recruit_before_the_workers_do) {
    aiworld world(sample_plan(2));
    ai computer(1);
    computer.possess(&world.side(second));
    unit& worker = arrive(world, computer, second, TYPE_PEASANT);
    unit& builder = arrive(world, computer, second, TYPE_PEASANT);
    computer.decide();
    ASSERT_EQ(head_kind(worker), CMD_UPGRADE);
    ASSERT_EQ(computer.get_builder(), &builder);
    unit& barracks = arrive(world, computer, second, TYPE_BARRACKS);
    ASSERT_EQ(computer.get_training_building(), &barracks);
    const std::int32_t workers = computer.get_worker_count();
    ASSERT_LT(workers + 1, computer.get_worker_limit());

    unit& recruit = arrive(world, computer, second, TYPE_PEASANT);
    computer.decide();
    EXPECT_EQ(head_kind(recruit), CMD_UPGRADE);
    EXPECT_EQ(recruit.get_command_target(), &barracks);
    EXPECT_EQ(snapshot(computer.get_trainees()), std::vector<unit*>{&recruit});
    EXPECT_EQ(computer.get_worker_count(), workers);

    // With a trainee on its way, workers come first again.
    unit& next = arrive(world, computer, second, TYPE_PEASANT);
    computer.decide();
    EXPECT_EQ(head_kind(next), CMD_UPGRADE);
    EXPECT_EQ(next.get_command_target(), computer.get_main_building());
    EXPECT_EQ(computer.get_worker_count(), workers + 1);
}

// What the recruiting building is ordered, by the worker count, the recruits at hand, the food
// the army eats against the army limit, and whether there are hero types.
TEST(ai_recruiting, recruits_while_workers_are_short_or_recruits_plenty_and_food_to_spare_else_a_hero) {
    struct {
        const char* what;
        bool workers_full;
        int takes;                // recruits taken from a full pool of 30
        std::int32_t intake_rate; // 100 s feeds an army of 10, 10 s one of 1
        bool working;
        bool heroes;
        std::int32_t expected;
    } const cases[] = {
        {"workers short", false, 0, 10000, false, true, CMD_RECRUIT},
        {"workers short, recruits few", false, 4, 10000, false, true, CMD_RECRUIT},
        {"plenty and fed", true, 0, 100000, false, true, CMD_RECRUIT},
        {"exactly 15 recruits", true, 2, 100000, false, true, CMD_RECRUIT},  // 30 -> 25 -> 20
        {"recruits few", true, 4, 100000, false, true, CMD_RECRUIT_HERO},    // ... -> 16 -> 13
        {"army eats its limit", true, 0, 10000, false, true, CMD_RECRUIT_HERO},
        {"no hero types", true, 0, 10000, false, false, CMD_STOP},
        {"working", false, 0, 10000, true, true, CMD_STOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        aiworld world(plan_with_food(one_cell), c.intake_rate);
        player& side = world.side(second);
        if (c.workers_full)
            world.spawn(second, TYPE_HARVESTER, 1800.0f, 330.0f);
        if (!c.heroes)
            world.strip_capability(second, CAP_HERO_TYPE);
        for (int i = 0; i < c.takes; ++i)
            side.take_recruits();
        side.update_food_upkeep();
        side.set_fame(hero_fame_needed(0));
        ai computer(1);
        computer.possess(&side);
        unit& keep = *computer.get_recruit_building();
        if (c.working)
            keep.set_state(US_WORKING);
        computer.decide();
        EXPECT_EQ(head_kind(keep), c.expected);
        if (c.expected == CMD_RECRUIT_HERO) {
            global_lock_guard guard;
            const auto& hire = *static_cast<const recruitcommand*>(keep.get_queue().get_head());
            EXPECT_TRUE(hire.index == TYPE_CHAMPION || hire.index == TYPE_MARKSMAN) << hire.index;
        }
    }
}

// Ordered what its side cannot pay, the rules would refuse it and the next step would order it
// again. Workers short: the keep recruits (40 gold), a new peasant goes to become a worker at
// the keep (60), and another puts up the training building (400). A worker on its way to the
// keep holds none of its recruiting back.
TEST(ai_spending, each_order_that_costs_gold_waits_only_for_its_own_price) {
    struct {
        std::int32_t gold;
        std::int32_t keep, peasant, builder;
    } const cases[] = {
        {39, CMD_STOP, CMD_STOP, CMD_STOP},
        {40, CMD_RECRUIT, CMD_STOP, CMD_STOP},
        {60, CMD_RECRUIT, CMD_UPGRADE, CMD_STOP},
        {400, CMD_RECRUIT, CMD_UPGRADE, CMD_CONSTRUCT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gold);
        aiworld world(sample_plan(2));
        player& side = world.side(second);
        side.set_gold(c.gold);
        ai computer(1);
        computer.possess(&side);
        unit& keep = *computer.get_recruit_building();
        // The type the keep makes of a peasant costs more here than recruiting.
        side.get_unit_template(std::countr_zero(keep.get_tech()))->set_cost(60);
        ASSERT_EQ(unit::recruit_price(side), 40);
        ASSERT_EQ(side.get_unit_template(TYPE_BARRACKS)->get_cost(), 400);
        // Which of the two becomes the builder depends on whether the other went to the keep.
        unit& one = arrive(world, computer, second, TYPE_PEASANT);
        unit& other = arrive(world, computer, second, TYPE_PEASANT, 1700.0f, 450.0f);
        for (int step = 0; step < 2; ++step)
            computer.decide();
        ASSERT_TRUE(computer.get_builder() == &one || computer.get_builder() == &other);
        const unit& builder = *computer.get_builder();
        const unit& peasant = &builder == &one ? other : one;
        EXPECT_EQ(head_kind(keep), c.keep);
        EXPECT_EQ(head_kind(peasant), c.peasant);
        EXPECT_EQ(head_kind(builder), c.builder);
    }
}

// A side at 95 gold cannot hire a hero (100 gold), but still trains a soldier (60).
TEST(ai_spending, a_hero_it_cannot_pay_holds_back_none_of_the_cheaper_orders) {
    // Workers enough and the army fed: a hero is what the keep would recruit.
    aiworld world(plan_with_food(one_cell));
    player& side = world.side(second);
    world.spawn(second, TYPE_HARVESTER, 1800.0f, 330.0f);
    side.update_food_upkeep();
    side.set_gold(95);
    side.set_fame(hero_fame_needed(0));
    ai computer(1);
    computer.possess(&side);
    unit& keep = *computer.get_recruit_building();
    ASSERT_EQ(unit::hero_price(side), 100);
    arrive(world, computer, second, TYPE_PEASANT);  // the builder
    unit& barracks = arrive(world, computer, second, TYPE_BARRACKS);
    ASSERT_EQ(side.get_unit_template(std::countr_zero(barracks.get_tech()))->get_cost(), 60);
    unit& recruit = arrive(world, computer, second, TYPE_PEASANT);
    computer.decide();
    EXPECT_EQ(head_kind(keep), CMD_STOP);
    EXPECT_EQ(head_kind(recruit), CMD_UPGRADE);
    EXPECT_EQ(recruit.get_command_target(), &barracks);

    // Gold enough, the hero waits for the fame it needs.
    side.set_gold(100);
    side.set_fame(hero_fame_needed(0) - 1);
    computer.decide();
    EXPECT_EQ(head_kind(keep), CMD_STOP);
    side.add_fame(1);
    computer.decide();
    EXPECT_EQ(head_kind(keep), CMD_RECRUIT_HERO);
}

// The hero types a computer player hires over many decisions: the same for the same seed.
std::vector<std::int32_t> heroes_hired(std::uint64_t seed) {
    aiworld world(plan_with_food(one_cell));
    world.spawn(second, TYPE_HARVESTER, 1800.0f, 330.0f);
    world.side(second).update_food_upkeep();
    world.side(second).set_fame(hero_fame_needed(0));
    ai computer(seed);
    computer.possess(&world.side(second));
    unit& keep = *computer.get_recruit_building();
    std::vector<std::int32_t> hired;
    for (int i = 0; i < 24; ++i) {
        computer.decide();
        global_lock_guard guard;
        EXPECT_EQ(head_kind(keep), CMD_RECRUIT_HERO);
        hired.push_back(static_cast<const recruitcommand*>(keep.get_queue().get_head())->index);
        keep.get_queue().clear();
    }
    return hired;
}

TEST(ai_recruiting, hero_types_are_drawn_from_the_computer_players_own_seed) {
    const std::vector<std::int32_t> hired = heroes_hired(11);
    EXPECT_EQ(heroes_hired(11), hired);
    EXPECT_EQ(std::set<std::int32_t>(hired.begin(), hired.end()), (std::set<std::int32_t>{TYPE_CHAMPION, TYPE_MARKSMAN}));
}

TEST(ai_targets, houses_first_then_recruiters_then_buildings_then_anything_living) {
    aiworld world(sample_plan(2));
    ai computer(1);
    computer.possess(&world.side(second));
    unit& keep = *world.first_of(first, TYPE_KEEP);
    unit& harvester = *world.first_of(first, TYPE_HARVESTER);
    unit& soldier = *world.first_of(first, TYPE_SOLDIER);
    unit& barracks = world.spawn(first, TYPE_BARRACKS, 600.0f, 300.0f);
    unit& hall = world.spawn(first, TYPE_BARRACKS, 600.0f, 500.0f);
    hall.set_capabilities(CAP_RECRUIT);
    // Each step after the target dies picks the next.
    const std::pair<unit*, unit*> deaths[] = {
        {nullptr, &keep}, {&keep, &hall}, {&hall, &barracks}, {&barracks, &harvester}, {&harvester, &soldier},
        {&soldier, nullptr},
    };
    for (const auto& [dies, expected] : deaths) {
        if (dies != nullptr)
            kill(*dies);
        computer.decide();
        EXPECT_EQ(computer.get_target(), expected) << (expected != nullptr ? expected->get_type() : -1);
    }
}

TEST(ai_targets, every_computer_player_fights_the_local_player_and_the_local_player_the_next) {
    aiworld world(sample_plan(3));
    const std::pair<int, int> cases[] = {{1, 0}, {2, 0}, {0, 1}};  // who plays, whose keep it aims at
    for (const auto& [plays, enemy] : cases) {
        ai computer(1);
        computer.possess(&world.side(plays));
        computer.decide();
        EXPECT_EQ(computer.get_target(), world.first_of(enemy, TYPE_KEEP)) << "player index " << plays;
    }
}

// In a network game the server hands out the mission's slots newest connection first, so the
// first slot may be a computer player's. Computer players fight the first-numbered person still
// in the game there, and the next once that one falls. A side taken for a person's at the
// start, before its computer player took it over, is left once it has been.
TEST(ai_targets, in_a_network_game_computer_players_fight_the_first_numbered_person_still_standing) {
    aiworld world(sample_plan(4));
    theGlobals.theBuildMode = buildmode::server;
    thread others;  // never started: told nothing
    world.side(3).set_ai_thread(&others);
    ai computer(1);
    world.side(1).set_ai_thread(&others);
    computer.possess(&world.side(1));
    // Who plays what, step by step, and whose keep is aimed at then (-1: nobody's).
    const std::pair<std::function<void()>, int> steps[] = {
        {[] {}, 0},
        {[&] { world.side(0).set_ai_thread(&others); }, 2},
        {[&] { world.side(0).set_ai_thread(nullptr); }, 0},
        {[&] { world.side(0).set_unplayed(); }, 2},
        {[&] { world.side(2).set_unplayed(); }, -1},
    };
    for (const auto& [change, enemy] : steps) {
        change();
        computer.decide();
        EXPECT_EQ(computer.get_target(), enemy >= 0 ? world.first_of(enemy, TYPE_KEEP) : nullptr)
            << "aiming at player index " << enemy;
    }
    for (int i = 0; i < 4; ++i)
        world.side(i).set_ai_thread(nullptr);
    theGlobals.theBuildMode = buildmode::client;
}

TEST(ai_attack, the_army_goes_when_it_reaches_its_limit_and_attackers_go_back_once_idle) {
    aiworld world(plan_with_food(one_cell));
    ai computer(1);
    computer.possess(&world.side(second));
    ASSERT_EQ(computer.get_army_limit(), 1);
    unit& champion = world.spawn(second, TYPE_CHAMPION, 1700.0f, 400.0f);
    champion.set_hero(true);
    computer.file_new_unit(&champion);
    EXPECT_EQ(computer.get_army_count(), 1);

    computer.decide();
    const unit& target = *world.first_of(first, TYPE_KEEP);
    EXPECT_EQ(computer.get_target(), &target);
    EXPECT_EQ(computer.get_army_count(), 0);
    EXPECT_EQ(snapshot(computer.get_attackers()), std::vector<unit*>{&champion});
    ASSERT_EQ(head_kind(champion), CMD_ATTACK_AREA);
    EXPECT_EQ(head_point(champion).x, static_cast<int>(target.get_x()));
    EXPECT_EQ(head_point(champion).y, static_cast<int>(target.get_y()));

    unit& defender = *world.first_of(first, TYPE_SOLDIER);
    const struct {
        const char* what;
        bool (*give)(unit& attacker, unit& defender);
        std::int32_t expected;
    } cases[] = {
        {"idle", [](unit& a, unit&) { clear_orders(a); return true; }, CMD_ATTACK_AREA},
        {"fighting back", [](unit& a, unit& d) { return a.order_target(CMD_ATTACK, &d, false); }, CMD_ATTACK_UNIT},
        {"walking", [](unit& a, unit&) { return a.order_point(CMD_MOVE, 100, 100, false); }, CMD_ATTACK_AREA},
        // Ordered anew, it would leave the fight it steps aside in.
        {"fighting, a step aside",
         [](unit& a, unit& d) {
             global_lock_guard guard;
             return a.order_target(CMD_ATTACK, &d, false) && a.get_queue().insert_point_command(CMD_MOVE, 1600, 400);
         },
         CMD_MOVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.give(champion, defender));
        computer.decide();
        EXPECT_EQ(head_kind(champion), c.expected);
    }
}

TEST(ai_attack, an_army_below_its_limit_waits) {
    aiworld world(plan_with_food(one_cell), 100000);
    ai computer(1);
    computer.possess(&world.side(second));
    unit& champion = world.spawn(second, TYPE_CHAMPION, 1700.0f, 400.0f);
    champion.set_hero(true);
    computer.file_new_unit(&champion);
    computer.decide();
    EXPECT_EQ(computer.get_army_count(), 1);
    EXPECT_EQ(head_kind(champion), CMD_STOP);
}

TEST(ai_attack, an_army_that_its_food_lets_grow_no_more_goes_as_it_is) {
    // An army limit of 3; the harvester, the soldier and two heroes eat 4.
    aiworld world(plan_with_food(one_cell), 30000);
    ai computer(1);
    computer.possess(&world.side(second));
    ASSERT_EQ(computer.get_army_limit(), 3);
    std::vector<unit*> heroes;
    for (int i = 0; i < 2; ++i) {
        unit& champion = world.spawn(second, TYPE_CHAMPION, 1700.0f, 400.0f + 40.0f * i);
        champion.set_hero(true);
        computer.file_new_unit(&champion);
        heroes.push_back(&champion);
    }
    world.side(second).update_food_upkeep();
    ASSERT_GE(world.side(second).get_food_upkeep(), 3);
    computer.decide();
    EXPECT_EQ(computer.get_army_count(), 0);
    EXPECT_EQ(snapshot(computer.get_attackers()), heroes);
    EXPECT_EQ(head_kind(*heroes[0]), CMD_ATTACK_AREA);
}

TEST(ai_faults, a_player_whose_units_are_all_dead_is_left_alone) {
    aiworld world(sample_plan(2));
    ai computer(1);
    computer.possess(&world.side(second));
    unit& champion = arrive(world, computer, second, TYPE_CHAMPION);
    champion.set_hero(true);
    computer.file_new_unit(&champion);
    for (unit* member : snapshot(world.side(second).get_units()))
        kill(*member);
    for (int i = 0; i < 3; ++i)
        computer.decide();
    EXPECT_EQ(computer.get_units().count() + computer.get_workers().count() + computer.get_army().count(), 0);
    EXPECT_EQ(computer.get_worker_count(), 0);
    EXPECT_EQ(computer.get_army_count(), 0);
    EXPECT_EQ(computer.get_main_building(), nullptr);
    EXPECT_EQ(computer.get_recruit_building(), nullptr);
    for (unit* member : snapshot(world.side(second).get_units()))
        EXPECT_EQ(head_kind(*member), CMD_STOP);
}

TEST(ai_faults, nothing_is_decided_before_possession) {
    aiworld world(sample_plan(2));
    ai computer(1);
    computer.decide();
    EXPECT_EQ(computer.get_player(), nullptr);
    EXPECT_EQ(computer.get_worker_limit(), 5);
    EXPECT_EQ(computer.get_target(), nullptr);
}

} // namespace
