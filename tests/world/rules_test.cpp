/*
 * Checks the rules of a unit's life in small worlds: hunger, hero auras, promotion, target choice,
 * spawning and the wire form of hero levels, and then the random numbers, clock and mode behind
 * the simulation. Most tests spawn units from a short spec, drive one rule directly with a chosen
 * time or position and read the state back. Rates, bonuses and the network flag are shared globals
 * that the rules read when they run, so a test sets them before the call they affect. Where sight
 * could change, the fog is also compared with a full recount.
 */
#include "ruleworld.h"

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "netmsg/netfields.h"
#include "netmsg/netmsg.h"
#include "support/log_capture.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int tile = ruleworld::tile;

float centre(int cell) { return static_cast<float>(cell * tile + tile / 2); }

// Walks the list from its head until get returns null, so an empty list simply gives false.
bool listed(thingptrlist<unit>& list, const unit* member) {
    nodeptr<unit> at;
    list.get_first(at);
    for (unit* u = list.get(at); u != nullptr; list.increment(at), u = list.get(at))
        if (u == member)
            return true;
    return false;
}

// A hero of the owner spawned at (x, y) with the given levels.
unit& spawn_hero(ruleworld& world, unitspec spec, const herolevels& levels) {
    unit prepared = world.make(spec);
    prepared.promote();
    prepared.set_hero_levels(levels);
    // The list keeps a unit of its own, so the reference returned is to that one and not to the
    // local that ends here.
    return *theGlobals.theUnitList->get(spawn_unit(prepared, false));
}

TEST(rules, hunger_eats_the_owners_food_starves_without_it_and_spares_workers) {
    ruleworld world;
    theGlobals.theFoodIntakeRate = 10000;
    theGlobals.theHungerDamageRate = 1000;
    player& owner = *world.get_mission().get_player(1);
    owner.set_food(12);
    unit& soldier = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .food_intake = 5});
    unit& worker = world.spawn({.owner = 1, .x = 340.0f, .y = 300.0f, .capabilities = CAP_HARVEST, .food_intake = 5});
    auto run = [&](int ms) {
        // Time is fed in steps of 50 ms with the soldier first, so when both fall due in the same
        // step the soldier pays first.
        for (int t = 0; t < ms; t += 50) {
            soldier.eat(50);
            worker.eat(50);
        }
    };
    run(10000); // one meal each: 12 - 10
    EXPECT_EQ(owner.get_food(), 2);
    EXPECT_EQ(soldier.get_health(), 100);
    // The 2 food left do not cover a meal of 5. Nothing is taken, and the store stays at 2 instead
    // of going below zero.
    run(10000); // no food left for either: both starve
    EXPECT_EQ(owner.get_food(), 2);
    // Hunger costs 1 health per 1000 ms here, so 5000 ms take the soldier from 100 to 95. The
    // worker, which can harvest, loses nothing.
    run(5000);
    EXPECT_EQ(soldier.get_health(), 95);
    EXPECT_EQ(worker.get_health(), 100);
    // The first frame with food again, each pays one meal and starves no more.
    owner.set_food(50);
    soldier.eat(16);
    worker.eat(16);
    EXPECT_EQ(owner.get_food(), 40);
    // Less than the 10000 ms between meals has passed since both ate, so neither food nor health
    // is due.
    run(5000);
    EXPECT_EQ(soldier.get_health(), 95);
    // Starvation kills; the dead eat no more.
    owner.set_food(0);
    // The soldier needs about 5 more seconds to fall hungry and 3 to lose its last 3 health, so 20
    // seconds are ample.
    soldier.set_health(3.0f);
    run(20000);
    EXPECT_EQ(soldier.get_state(), US_DYING);
    EXPECT_EQ(worker.get_health(), 100);
    std::string why;
    EXPECT_TRUE(world.fog_matches_recount(why)) << why;
}

TEST(rules, hunger_with_unusable_rates_or_meals_ends_and_says_why) {
    ruleworld world;
    log_capture log;
    unit& soldier = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .food_intake = -5});
    // Each pair holds at least one rate that is zero or negative. A single call covering 100
    // seconds must still return, with health untouched.
    for (const auto& [intake, damage] : std::vector<std::pair<int, int>>{{0, 1000}, {10000, 0}, {-5, -5}}) {
        theGlobals.theFoodIntakeRate = intake;
        theGlobals.theHungerDamageRate = damage;
        soldier.eat(100000);
        EXPECT_EQ(soldier.get_health(), 100);
    }
    // The complaint is logged once for the three bad pairs, not once per call.
    EXPECT_EQ(log.count("must be above 0"), 1);
    // A negative meal is eaten as its size, never turned into food.
    theGlobals.theFoodIntakeRate = 1000;
    theGlobals.theHungerDamageRate = 1000;
    world.get_mission().get_player(1)->set_food(50);
    // In 3000 ms there are three meals of 5, so 50 becomes 35. Taken with its sign, the meal of -5
    // would have raised the store to 65.
    soldier.eat(3000);
    EXPECT_EQ(world.get_mission().get_player(1)->get_food(), 35);
}

TEST(rules, auras_give_the_best_levels_of_heroes_in_reach_without_drift) {
    ruleworld world;
    theGlobals.theHeroBonuses[3] = 10; // health percent bonus
    herolevels first{};
    first[HL_HEALTH] = 1;
    first[HL_SIGHT] = 2;
    first[HL_DAMAGE] = 1;
    // The two heroes overlap only in health, with levels 1 and 2. The soldier must end with 2, the
    // better one, and not with their sum of 3.
    herolevels second{};
    second[HL_HEALTH] = 2;
    second[HL_ARMOR] = 3;
    spawn_hero(world, {.owner = 1, .x = 300.0f, .y = 300.0f}, first);
    spawn_hero(world, {.owner = 1, .x = 350.0f, .y = 300.0f}, second);
    unit& soldier = world.spawn({.owner = 1, .x = 400.0f, .y = 400.0f});
    // Stands within reach of both heroes too, but has another category and so must gain nothing.
    unit& stranger = world.spawn({.owner = 1, .x = 400.0f, .y = 420.0f, .category = 1});
    // Health is lowered before the first aura, so the bonus scales the current value: 60 x 1.2 =
    // 72. Sixty more updates must not multiply it again.
    soldier.set_health(60.0f);
    std::string why;
    for (int second_tick = 0; second_tick < 60; ++second_tick) {
        soldier.update_aura();
        stranger.update_aura();
        ASSERT_EQ(soldier.get_health(), 72) << second_tick; // 60 x (1 + 2 x 10%)
        ASSERT_TRUE(world.fog_matches_recount(why)) << why;
    }
    const herolevels taken = soldier.get_hero_levels();
    EXPECT_EQ(taken[HL_HEALTH], 2);
    EXPECT_EQ(taken[HL_SIGHT], 2);
    EXPECT_EQ(taken[HL_ARMOR], 3);
    EXPECT_EQ(taken[HL_DAMAGE], 1);
    EXPECT_EQ(soldier.get_max_health(), 120);
    EXPECT_EQ(stranger.get_hero_levels(), herolevels{});

    // Coming and going for a minute leaves the health where it was.
    for (int second_tick = 0; second_tick < 60; ++second_tick) {
        // Even ticks put the soldier far out of reach and odd ticks bring it back. The last tick
        // is 59, so it ends inside the aura with 72 health again.
        soldier.set_position(second_tick % 2 == 0 ? 1500 : 400, 400);
        soldier.update_aura();
        ASSERT_TRUE(world.fog_matches_recount(why)) << why;
    }
    EXPECT_EQ(soldier.get_health(), 72);
    soldier.set_position(1500, 400);
    soldier.update_aura();
    EXPECT_EQ(soldier.get_hero_levels(), herolevels{});
    EXPECT_EQ(soldier.get_health(), 60);
    EXPECT_TRUE(world.fog_matches_recount(why)) << why;

    // Losing an aura never kills.
    soldier.set_position(400, 400);
    soldier.update_aura();
    // Health 1 divided by 1.2 would be about 0.83. Taking the bonus away must still leave the
    // soldier at 1 and alive.
    soldier.set_health(1.0f);
    soldier.clear_aura();
    EXPECT_EQ(soldier.get_health(), 1);
    EXPECT_NE(soldier.get_state(), US_DYING);
}

TEST(rules, take_aura_raises_levels_only_and_heroes_keep_their_own) {
    ruleworld world;
    herolevels strong{};
    strong[HL_RANGE] = 2;
    unit& hero = spawn_hero(world, {.owner = 1, .x = 300.0f, .y = 300.0f}, strong);
    unit& soldier = world.spawn({.owner = 1, .x = 320.0f, .y = 300.0f});
    herolevels own{};
    own[HL_RANGE] = 3;
    own[HL_SPEED] = 1;
    soldier.set_hero_levels(own);
    // The soldier's own range level 3 beats the hero's 2, and a speed level the hero lacks is left
    // alone: an aura can raise a level but not lower it.
    soldier.take_aura(hero);
    EXPECT_EQ(soldier.get_hero_levels()[HL_RANGE], 3);
    EXPECT_EQ(soldier.get_hero_levels()[HL_SPEED], 1);
    // Updating and clearing must not strip the levels a hero has by itself, and the soldier's
    // higher range must not rub off on it afterwards.
    hero.update_aura();
    hero.clear_aura();
    hero.take_aura(soldier);
    EXPECT_EQ(hero.get_hero_levels(), strong);
}

TEST(rules, promotion_makes_a_hero_once) {
    ruleworld world;
    unit recruit = world.make({.max_health = 100, .damage = 5, .armor = 3});
    recruit.promote();
    EXPECT_TRUE(recruit.is_hero());
    EXPECT_EQ(recruit.get_max_health(), 200);
    EXPECT_EQ(recruit.get_health(), 200);
    EXPECT_EQ(recruit.get_damage(), 7.0);
    EXPECT_EQ(recruit.get_armor(), 4);
    EXPECT_EQ(recruit.get_regeneration(), 1);
    EXPECT_EQ(recruit.get_aura_radius(), 400);
    EXPECT_TRUE(recruit.get_status().upgrader);
    EXPECT_NE(recruit.get_capabilities() & CAP_UPGRADER, 0u);
    // A second promotion must change nothing; otherwise the health would double again to 400.
    recruit.promote();
    EXPECT_EQ(recruit.get_max_health(), 200);
    EXPECT_EQ(recruit.get_damage(), 7.0);
}

// One scene for the scan: the units around, the unit that looks, and which of them it should pick
// with which command. When nothing should be chosen, the command is not looked at.
struct scan_case {
    const char* name;
    std::vector<unitspec> others;
    unitspec scanner;
    int chosen; // index into others, -1 for none
    int kind;
};

TEST(rules, the_target_scan_prefers_armed_enemies_and_wounded_friends) {
    const float x = centre(10);
    const float y = centre(10);
    // Most units stand on the scanner's row, so the number added to x is their distance. In the
    // first case the armed enemy at 40 wins over the one at 50 and over the unarmed unit at 20.
    // The towers cannot move, so sight of 4 tiles does not help them against an enemy 3 tiles away
    // when their range is 2.
    const std::vector<scan_case> cases = {
        {"nearest armed enemy beats a nearer worker",
         {{.owner = 2, .x = x + 20, .y = y, .damage = 0}, {.owner = 2, .x = x + 50, .y = y}, {.owner = 2, .x = x + 40, .y = y}},
         {.owner = 1, .x = x, .y = y, .sight = 3},
         2,
         CMD_ATTACK_UNIT},
        {"a lone worker is attacked", {{.owner = 2, .x = x + 20, .y = y, .damage = 0}}, {.owner = 1, .x = x, .y = y}, 0,
         CMD_ATTACK_UNIT},
        {"friends are not enemies", {{.owner = 1, .x = x + 20, .y = y}}, {.owner = 1, .x = x, .y = y}, -1, 0},
        {"an enemy beyond sight is not seen", {{.owner = 2, .x = x + 3 * tile, .y = y}},
         {.owner = 1, .x = x, .y = y, .range = 3, .sight = 2}, -1, 0},
        {"a healer heals the wounded friend, not the nearer wounded enemy",
         {{.owner = 2, .x = x + 20, .y = y, .max_health = 100}, {.owner = 1, .x = x + 60, .y = y},
          {.owner = 1, .x = x + 40, .y = y}},
         {.owner = 1, .x = x, .y = y, .capabilities = CAP_HEAL},
         1,
         CMD_HEAL},
        {"a tower picks only what it reaches", {{.owner = 2, .x = x + 3 * tile, .y = y}},
         {.owner = 1, .x = x, .y = y, .range = 2, .sight = 4, .move_speed = 0}, -1, 0},
        {"a tower picks what it reaches", {{.owner = 2, .x = x + 2 * tile, .y = y}},
         {.owner = 1, .x = x, .y = y, .range = 2, .sight = 4, .move_speed = 0}, 0, CMD_ATTACK_UNIT},
    };
    // A fresh world for each case keeps units of earlier cases out of the scan.
    for (const scan_case& c : cases) {
        ruleworld world;
        std::vector<unit*> others;
        for (const unitspec& spec : c.others)
            others.push_back(&world.spawn(spec));
        unit& scanner = world.spawn(c.scanner);
        // The healer's case: everybody but the last friend is wounded.
        if (c.kind == CMD_HEAL) {
            // Others 0 and 1 are the enemy and the farther friend. The friend at 40 stays at full
            // health, so being nearer must not win it the healing.
            others[0]->set_health(50.0f);
            others[1]->set_health(50.0f);
        }
        const bool mobile = c.scanner.move_speed > 0;
        // A mobile scanner gets a move order first, so that the scan has something to interrupt.
        // The towers have no order and skip both this and the check of the second entry.
        if (mobile) {
            ASSERT_TRUE(scanner.order_point(CMD_MOVE, 0, 0, false));
        }
        EXPECT_EQ(scanner.find_target(), c.chosen >= 0) << c.name;
        if (c.chosen < 0)
            continue;
        EXPECT_EQ(scanner.get_command_kind(), c.kind) << c.name;
        EXPECT_EQ(scanner.get_command_target(), others[static_cast<std::size_t>(c.chosen)]) << c.name;
        // The scan only puts the new command at the head of the queue; carrying it out has not
        // begun.
        EXPECT_FALSE(scanner.get_queue().is_started()) << c.name;
        // The interrupted order waits behind the new head.
        if (mobile) {
            EXPECT_EQ(scanner.get_queue().get_second()->kind, CMD_MOVE) << c.name;
        }
    }
}

TEST(rules, the_target_scan_skips_the_dying_and_units_inside_buildings) {
    ruleworld world;
    unit& inside = world.spawn({.owner = 2, .x = centre(10) + 20, .y = centre(10)});
    unit& dying = world.spawn({.owner = 2, .x = centre(10) + 30, .y = centre(10)});
    unit& soldier = world.spawn({.owner = 1, .x = centre(10), .y = centre(10)});
    inside.set_state(US_INSIDE);
    // The loss is far more than the unit's health, so it starts dying at once while still standing
    // within reach.
    dying.change_health(-1000.0f, nullptr);
    EXPECT_FALSE(soldier.find_target());
    theGlobals.theNetworkGame = true;
    // Now standing, this unit would be a valid target, so the refusal below comes from the network
    // flag alone.
    inside.set_state(US_STAND);
    EXPECT_FALSE(soldier.find_target()); // a client leaves targets to the server
}

TEST(rules, spawning_files_the_unit_everywhere_and_the_server_announces_it_when_asked) {
    ruleworld world;
    // The world becomes a server before the first spawn, so the older unit's silence comes from
    // the way it was spawned and not from the mode.
    world.become_server();
    player& owner = *world.get_mission().get_player(2);
    unit& older = world.spawn({.owner = 2, .x = 100.0f, .y = 100.0f});
    unit prepared = world.make({.owner = 2, .x = 300.0f, .y = 200.0f});
    prepared.set_type(6);
    prepared.promote();
    // The spawned unit takes over the id, type and hero state of the prepared one, which stays a
    // separate object.
    nodeptr<unit> at = spawn_unit(prepared, true);
    unit* spawned = theGlobals.theUnitList->get(at);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->get_id(), prepared.get_id());
    nodeptr<unit> first;
    theGlobals.theUnitList->get_first(first);
    EXPECT_EQ(theGlobals.theUnitList->get(first), spawned); // newest first
    EXPECT_TRUE(listed(owner.get_units(), spawned));
    EXPECT_TRUE(listed(owner.get_heroes(), spawned));
    EXPECT_FALSE(listed(owner.get_heroes(), &older));
    std::vector<unit*> near;
    world.get_mission().get_quadtree().get_units_in_square(spawned->get_cell_x(), spawned->get_cell_y(), 0, near);
    // The search returns a whole leaf, so the unit is counted instead of comparing the full list;
    // a count of 2 would mean it was filed twice.
    EXPECT_EQ(std::count(near.begin(), near.end(), spawned), 1);
    EXPECT_EQ(find_unit_by_id(spawned->get_id()), spawned);
    EXPECT_EQ(find_unit_by_id(older.get_id()), &older);
    EXPECT_EQ(find_unit_by_id(99999), nullptr);

    ASSERT_EQ(world.sent_count(NM_NEW_UNIT), 1); // the older unit was not announced
    // The fields are read at fixed offsets: the id in bytes 3 and 4, the owner in 5, the type in
    // 6, x in 7 and 8, and y in 9 and 10.
    const std::uint8_t* contents = world.sent().back().get_contents();
    EXPECT_EQ(netfields::get_u16(contents + 3), spawned->get_id());
    EXPECT_EQ(contents[5], 2);
    EXPECT_EQ(contents[6], 6);
    EXPECT_EQ(netfields::get_u16(contents + 7), 300);
    EXPECT_EQ(netfields::get_u16(contents + 9), 200);
    std::string why;
    EXPECT_TRUE(world.fog_matches_recount(why)) << why;
}

TEST(rules, a_prepared_unit_that_already_sees_hands_its_sight_to_the_spawned_copy) {
    ruleworld world;
    unit prepared = world.make({.owner = 1});
    prepared.set_position(400, 400); // as a network handler places a unit before spawning it
    // Setting the position already made the prepared unit see. It still exists when the fog is
    // recounted, so the sight must be counted for the spawned unit alone and not for both.
    spawn_unit(prepared, false);
    std::string why;
    EXPECT_TRUE(world.fog_matches_recount(why)) << why;
}

TEST(rules, hero_levels_travel_in_wire_order) {
    const std::array<std::uint8_t, 10> wire{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    herolevels levels{};
    // Entries 0 and 1 keep their places, but the third byte belongs to entry 9 and the fifth to
    // entry 8, which shifts the entries between them. Values equal to their wire position make a
    // swapped pair visible.
    unpack_hero_levels(levels, wire.data());
    EXPECT_EQ(levels, (herolevels{1, 2, 4, 6, 7, 8, 9, 10, 5, 3}));
    std::array<std::uint8_t, 10> back{};
    // Packing must undo unpacking exactly, so a change to the order has to be made in both
    // functions.
    pack_hero_levels(back.data(), levels);
    EXPECT_EQ(back, wire);

    // Out of a byte's range a level is sent as the nearest byte, not its low byte: 256 would
    // arrive as 0 and -1 as 255.
    levels = herolevels{256, -1, 300, 0, 0, 0, 0, 0, 0, 0};
    pack_hero_levels(back.data(), levels);
    EXPECT_EQ(back[0], 255);
    EXPECT_EQ(back[1], 0);
    EXPECT_EQ(back[3], 255);  // entry 2 travels fourth
}

} // namespace

namespace {

TEST(simulation, the_worlds_random_numbers_repeat_from_a_seed_and_stay_in_bounds) {
    simrandom first(42);
    simrandom second(42);
    simrandom other(43);
    bool differs = false;
    std::array<int, 3> hits{};
    for (int i = 0; i < 300; ++i) {
        const std::int32_t drawn = first.below(3);
        EXPECT_EQ(drawn, second.below(3));
        // Once a difference is seen, the short circuit stops drawing from the third generator; the
        // first two are still drawn once per round and stay in step.
        differs = differs || other.below(3) != drawn;
        ASSERT_GE(drawn, 0);
        ASSERT_LT(drawn, 3);
        ++hits[static_cast<std::size_t>(drawn)];
    }
    EXPECT_TRUE(differs);
    // 300 draws over three values average 100 each, so more than 50 is a loose bound that only a
    // badly uneven generator misses.
    EXPECT_GT(*std::min_element(hits.begin(), hits.end()), 50);
    // A bound of zero or less leaves no number to draw, and the answer is 0.
    EXPECT_EQ(first.below(0), 0);
    EXPECT_EQ(first.below(-7), 0);
    // Without a world the rules draw 0.
    EXPECT_EQ(world_random(1000), 0);
}

TEST(simulation, a_fixed_step_makes_every_frame_last_the_step) {
    gameclock clock;
    EXPECT_EQ(clock.next_frame(), 0u); // wall clock: nothing before the first frame
    clock.set_fixed_step(16);
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(clock.next_frame(), 16u);
    // Restarting keeps the fixed step, so the next frame lasts 16 ms again and not the 0 of a
    // fresh wall clock.
    clock.restart();
    EXPECT_EQ(clock.next_frame(), 16u);
}

TEST(simulation, the_mode_follows_the_program_and_the_network_game) {
    ruleworld world;
    EXPECT_EQ(simulation_mode(), simmode::local);
    EXPECT_TRUE(simulation_decides());
    // The same world turns into a client by this flag alone, and from then on it no longer decides
    // outcomes itself.
    theGlobals.theNetworkGame = true;
    EXPECT_EQ(simulation_mode(), simmode::netclient);
    EXPECT_FALSE(simulation_decides());
    world.become_server();
    EXPECT_EQ(simulation_mode(), simmode::server);
    // As a server, sending to everybody leaves exactly one recorded message of this kind.
    send_to_all(netmsg(NM_USTOP));
    EXPECT_EQ(world.sent_count(NM_USTOP), 1);
}

} // namespace
