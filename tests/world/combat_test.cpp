/*
 * Plays small fights between spawned units and checks what a blow does to health, orders, fame,
 * fog, food capacity and network messages. Each case builds its own ruleworld and spawns its units
 * there. Damage is caused either through attack(), which also turns the hitter, sets its action
 * timer and may launch a projectile, or directly through change_health() with an optional
 * attacker. The timer refuses a second blow until it has run down, so tests with several blows
 * count it down, set it to 0 or use a delay of 0. No game loop runs here: the duel and the
 * projectile test advance their own frames.
 */
#include "ruleworld.h"

#include "foundation/globals.h"
#include "netmsg/netfields.h"
#include "netmsg/netmsg.h"
#include "support/log_capture.h"
#include "world/mission.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The parts of a frame a fight needs: a dying unit's end, the action timer, the animations,
// and a blow whenever the target is in range.
void fight_frame(unit& fighter, unit& target, int dt) {
    // A corpse has already given up its sight and its place in the quadtree. Returning here keeps
    // that from happening twice.
    if (fighter.get_state() == US_DEAD)
        return;
    // Must run for dying units too, since the end of the dying animation is what turns them into
    // corpses.
    fighter.animate(dt);
    if (fighter.get_state() == US_DYING) {
        if (fighter.get_animation(unitanimation::dying).is_finished()) {
            fighter.update_sight(false);
            fighter.set_state(US_DEAD);
            fighter.leave_quadtree();
        }
        // A dying unit returns before the timer and the blow, so it never strikes back.
        return;
    }
    fighter.set_timer(fighter.get_timer() - dt);
    // The health check stops blows at a target that is already dying but not yet dead.
    if (fighter.get_timer() <= 0 && target.get_health() > 0 && fighter.in_range_of(&target))
        fighter.attack(&target, dt);
}

struct duel_end {
    // Time at the start of the frame in which the second unit was first seen dying, or -1 if that
    // never happened.
    int death_ms;
    int winner_health;
    // Compared between two runs of the same duel to show that they repeat exactly.
    int corpse_time;
};

// Runs one duel in frames of dt milliseconds. The first unit acts before the second in each frame,
// so with equal units the first one wins.
duel_end melee_duel(int dt) {
    ruleworld world;
    unit& first = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .damage = 10});
    unit& second = world.spawn({.owner = 2, .x = 320.0f, .y = 300.0f, .damage = 10});
    int death_ms = -1;
    std::string why;
    // The limit of 20000 ms makes a duel that never ends fail in the checks below instead of
    // hanging.
    for (int now = 0, frame = 0; now < 20000 && second.get_state() != US_DEAD; now += dt, ++frame) {
        fight_frame(first, second, dt);
        fight_frame(second, first, dt);
        if (death_ms < 0 && second.get_state() == US_DYING)
            death_ms = now;
        // Compares the running fog counts with a recount every 32 frames and once more after the
        // loop, so an error shows up close to the frame that caused it.
        if (frame % 32 == 0) {
            EXPECT_TRUE(world.fog_matches_recount(why)) << why;
        }
    }
    EXPECT_TRUE(world.fog_matches_recount(why)) << why;
    EXPECT_EQ(second.get_state(), US_DEAD);
    EXPECT_EQ(world.get_mission().get_player(1)->get_fame(), 1);
    EXPECT_EQ(world.get_mission().get_player(2)->get_fame(), 0);
    // The corpse sees nothing and is searched for no more.
    EXPECT_EQ(world.get_mission().get_player(2)->get_fog().get(second.get_cell_x(), second.get_cell_y()), 0);
    std::vector<unit*> near;
    // Searches around the corpse's own cell, where it would be found if it were still in the
    // quadtree.
    world.get_mission().get_quadtree().get_units_in_square(second.get_cell_x(), second.get_cell_y(), 1, near);
    EXPECT_EQ(std::count(near.begin(), near.end(), &second), 0);
    return {death_ms, first.get_health(), second.get_corpse_time()};
}

TEST(combat, a_melee_duel_hits_once_per_delay_rounded_to_frames_and_ends_in_a_corpse) {
    for (const int dt : {16, 33}) {
        // The delay of 1000 ms is rounded up to whole frames: 63 frames of 16 ms, or 31 frames of
        // 33 ms. The tenth blow comes nine delays after the first, so death is due at 9072 ms or
        // 9207 ms.
        const int frames_per_blow = (1000 + dt - 1) / dt;
        const duel_end end = melee_duel(dt);
        // Ten blows of 10 kill; the first lands at once.
        EXPECT_EQ(end.death_ms, 9 * frames_per_blow * dt) << dt;
        // The second unit acts later in the frame, so it has landed nine blows when the tenth
        // fells it: 100 - 90 = 10.
        EXPECT_EQ(end.winner_health, 10) << dt;
        // The same seed lays the corpse down the same way.
        EXPECT_EQ(melee_duel(dt).corpse_time, end.corpse_time);
    }
}

// Armor is an index into a table of percentages that a blow loses. Both the index and the
// percentage are clamped, the latter to 0 through 100.
TEST(combat, armor_takes_its_table_share_clamped_into_the_table_and_to_whole_percentages) {
    struct row {
        std::vector<float> table;
        int armor;
        // The whole part of what is left of 100 health after one blow of 10.
        int health_after;
    };
    // In the first row armor 7 is past the last index, 2, so 50 percent is taken off: 10 becomes 5
    // and 95 is left.
    const row rows[] = {
        {{0.0f, 25.0f, 50.0f}, 7, 95},  // past the end: the last entry
        {{0.0f, 25.0f, 50.0f}, 1, 92},  // 7.5 taken: 92.5
        {{10.0f, 25.0f}, -3, 91},       // below 0: the first entry
        {{150.0f}, 0, 100},             // absorbs everything, heals nothing
        {{-50.0f}, 0, 90},              // absorbs nothing, adds nothing
    };
    for (const row& r : rows) {
        ruleworld world;
        world.set_armor_table(r.table);
        unit& hitter = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .damage = 10});
        unit& target = world.spawn({.owner = 2, .x = 310.0f, .y = 300.0f, .armor = r.armor});
        ASSERT_TRUE(hitter.attack(&target, 16));
        EXPECT_EQ(target.get_health(), r.health_after) << r.armor;
    }
}

TEST(combat, without_an_armor_table_blows_deal_nothing_and_say_so_once) {
    ruleworld world;
    log_capture log;
    // With no delay, the later blows are not held back by the timer, so unchanged health can only
    // come from the missing table.
    unit& hitter = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .damage = 10, .attack_delay = 0});
    unit& target = world.spawn({.owner = 2, .x = 310.0f, .y = 300.0f});
    ASSERT_TRUE(hitter.attack(&target, 16));
    // The blow with the table in place does its full damage, which gives the later ones something
    // to differ from.
    EXPECT_EQ(target.get_health(), 90);
    // The global owns the array. Pointer and size are cleared together with it, so no one reads
    // freed memory.
    delete[] theGlobals.theArmorTable;
    theGlobals.theArmorTable = nullptr;
    theGlobals.theArmorTableSize = 0;
    // Both blows still count as carried out, though they take no health, and the two of them leave
    // one message in the log.
    ASSERT_TRUE(hitter.attack(&target, 16));
    ASSERT_TRUE(hitter.attack(&target, 16));
    EXPECT_EQ(target.get_health(), 90);
    EXPECT_EQ(log.count("no armor table"), 1);
}

TEST(combat, the_action_timer_gates_blows_and_facing_needs_a_distance) {
    ruleworld world;
    unit& hitter = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .damage = 10, .attack_delay = 1000});
    unit& target = world.spawn({.owner = 2, .x = 300.0f, .y = 300.0f});
    // Both units stand on the same point, which gives no direction to turn to, so this facing must
    // survive the first blow.
    const int facing = hitter.get_facing();
    EXPECT_FALSE(hitter.attack(nullptr, 16));
    ASSERT_TRUE(hitter.attack(&target, 16));
    EXPECT_EQ(hitter.get_facing(), facing); // on the same spot
    EXPECT_EQ(hitter.get_timer(), 1000);
    EXPECT_EQ(hitter.get_state(), US_ATTACK);
    // The timer still holds the full 1000, so the blow is refused and health stays at 90.
    EXPECT_FALSE(hitter.attack(&target, 16)); // same frame
    EXPECT_EQ(target.get_health(), 90);
    target.place_at(300.0f, 280.0f);
    // Stands in for the frames that would run the timer down.
    hitter.set_timer(0);
    ASSERT_TRUE(hitter.attack(&target, 16));
    EXPECT_EQ(hitter.get_facing(), 0); // north
}

// Checks which orders a hit unit drops in order to answer an enemy. A unit without orders,
// holding, or attacking towards a point takes the attacker as its target. One that follows, moves
// or already attacks a chosen unit carries on.
TEST(combat, a_hit_unit_fights_back_by_what_it_is_doing) {
    // What the victim is doing when it is hit.
    enum class head { none, hold, follow, move, attack_other, attack_area, forced_move };
    struct row {
        head doing;
        // The victim's own damage. With 0 it cannot fight back and keeps standing.
        int damage;
        int kind_after;
        // Needed besides the kind, because attacking another unit and turning on the attacker both
        // show CMD_ATTACK_UNIT.
        bool targets_attacker;
    };
    const row rows[] = {
        {head::none, 10, CMD_ATTACK_UNIT, true},      {head::hold, 10, CMD_HOLD, true},
        {head::follow, 10, CMD_FOLLOW, false},        {head::move, 10, CMD_MOVE, false},
        {head::attack_other, 10, CMD_ATTACK_UNIT, false}, {head::attack_area, 10, CMD_ATTACK_UNIT, true},
        {head::forced_move, 10, CMD_FORCED_MOVE, false}, {head::none, 0, CMD_STOP, false},
    };
    for (const row& r : rows) {
        ruleworld world;
        unit& victim = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .damage = r.damage});
        unit& friendly = world.spawn({.owner = 1, .x = 500.0f, .y = 300.0f});
        unit& attacker = world.spawn({.owner = 2, .x = 320.0f, .y = 300.0f});
        unit& other = world.spawn({.owner = 2, .x = 600.0f, .y = 600.0f});
        switch (r.doing) {
        case head::none:
            break;
        case head::hold:
            ASSERT_TRUE(victim.order(CMD_HOLD, false));
            break;
        case head::follow:
            ASSERT_TRUE(victim.order_target(CMD_FOLLOW, &friendly, false));
            break;
        case head::move:
            ASSERT_TRUE(victim.order_point(CMD_MOVE, 100, 100, false));
            break;
        case head::attack_other:
            ASSERT_TRUE(victim.order_target(CMD_ATTACK, &other, false));
            break;
        case head::attack_area:
            ASSERT_TRUE(victim.order_point(CMD_ATTACK, 900, 900, false));
            break;
        case head::forced_move:
            ASSERT_TRUE(victim.order_point(CMD_FORCED_MOVE, 100, 100, false));
            break;
        }
        // A loss of 1 leaves the victim alive, so its orders change through the answer and not
        // through death.
        victim.change_health(-1.0f, &attacker);
        EXPECT_EQ(victim.get_command_kind(), r.kind_after) << static_cast<int>(r.doing);
        EXPECT_EQ(victim.get_command_target() == &attacker, r.targets_attacker) << static_cast<int>(r.doing);
        // A friend's blow never starts a fight.
        victim.get_queue().clear();
        // With its queue cleared, the victim is as idle as in the first row, where an enemy's blow
        // does start a fight.
        victim.change_health(-1.0f, &friendly);
        EXPECT_EQ(victim.get_command_kind(), CMD_STOP);
    }
}

TEST(combat, health_stays_within_the_maximum_and_below_one_means_dead) {
    ruleworld world;
    unit& patient = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .max_health = 5});
    // Starts low, so the next gain would reach 11 without the maximum of 5.
    patient.set_health(1.0f);
    patient.change_health(10.0f, nullptr);
    EXPECT_EQ(patient.get_health(), 5);
    // Leaves 0.5, which is below one: the unit dies and its health reads 0.
    patient.change_health(-4.5f, nullptr);
    EXPECT_EQ(patient.get_state(), US_DYING);
    EXPECT_EQ(patient.get_health(), 0);
    patient.change_health(10.0f, nullptr); // the dead stay dead
    EXPECT_EQ(patient.get_health(), 0);
}

TEST(combat, fame_rewards_kills_of_enemies_and_punishes_kills_of_friends_never_below_zero) {
    ruleworld world;
    player& first = *world.get_mission().get_player(1);
    unit& killer = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f});
    unit& enemy = world.spawn({.owner = 2, .x = 320.0f, .y = 300.0f});
    unit& friend_a = world.spawn({.owner = 1, .x = 340.0f, .y = 300.0f});
    unit& friend_b = world.spawn({.owner = 1, .x = 360.0f, .y = 300.0f});
    // The friend falls while fame is still 0. Without the lower bound it would go to -1, and the
    // kill of the enemy would bring it back to 0 instead of 1.
    friend_a.change_health(-1000.0f, &killer);
    EXPECT_EQ(first.get_fame(), 0);
    enemy.change_health(-1000.0f, &killer);
    EXPECT_EQ(first.get_fame(), 1);
    // Now there is a point to lose, so the penalty itself becomes visible.
    friend_b.change_health(-1000.0f, &killer);
    EXPECT_EQ(first.get_fame(), 0);
}

TEST(combat, only_a_finished_house_gives_back_its_capacity_when_it_falls) {
    for (const bool finished : {true, false}) {
        ruleworld world;
        player& owner = *world.get_mission().get_player(1);
        // Made first and spawned afterwards, so that its progress can be set before it enters the
        // world.
        unit prepared = world.make({.owner = 1, .x = 300.0f, .y = 300.0f, .move_speed = 0,
                                    .capabilities = CAP_HOUSING, .food_capacity = 20});
        if (!finished)
            prepared.set_progress(0);
        // spawn_unit takes the prepared unit as a pattern. The unit that lives in the world is the
        // one in the global list, and that is the one to kill.
        unit& house = *theGlobals.theUnitList->get(spawn_unit(prepared, false));
        if (finished)
            owner.change_food_capacity(20); // what its completion added
        // Read after the 20 were added, so the finished house must bring the capacity back to
        // where it was, while the unfinished one must leave it alone.
        const int before = owner.get_food_capacity();
        house.change_health(-1000.0f, nullptr);
        EXPECT_EQ(owner.get_food_capacity(), finished ? before - 20 : before);
    }
}

TEST(combat, a_building_killed_mid_upgrade_lets_the_unit_inside_go) {
    ruleworld world;
    unit& smithy = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .move_speed = 0, .capabilities = CAP_UPGRADER});
    unit& trainee = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .capabilities = CAP_UPGRADABLE});
    // The two units refer to each other through their orders: the building upgrades the trainee,
    // and the trainee is being upgraded at the building.
    ASSERT_TRUE(smithy.order_target(CMD_DO_UPGRADE, &trainee, false));
    ASSERT_TRUE(trainee.order_target(CMD_UPGRADE, &smithy, false));
    // Set by hand in place of walking in.
    trainee.set_state(US_INSIDE);
    smithy.change_health(-1000.0f, nullptr);
    EXPECT_EQ(smithy.get_state(), US_DYING);
    EXPECT_EQ(smithy.get_command_kind(), CMD_STOP);
    // Both orders end with the building. A trainee left inside would have nothing to let it out.
    EXPECT_EQ(trainee.get_state(), US_STAND);
    EXPECT_EQ(trainee.get_command_kind(), CMD_STOP);
}

TEST(combat, the_server_tells_of_every_blow_and_of_health_only_when_its_whole_part_changes) {
    ruleworld world;
    world.become_server();
    unit& hitter = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .damage = 10, .attack_delay = 0});
    unit& target = world.spawn({.owner = 2, .x = 310.0f, .y = 300.0f});
    ASSERT_TRUE(hitter.attack(&target, 16));
    ASSERT_EQ(world.sent_count(NM_UATTACK_UNIT), 1);
    ASSERT_EQ(world.sent_count(NM_UHEALTH), 1);
    // The health message is the last one sent. The unit's id is at byte 3 and the health at byte
    // 5, each two bytes long.
    const std::uint8_t* health = world.sent().back().get_contents();
    EXPECT_EQ(netfields::get_u16(health + 3), target.get_id());
    EXPECT_EQ(netfields::get_u16(health + 5), 90);
    // The whole part goes from 90 to 89 here, which sends the second health message. The next loss
    // leaves it at 89 and sends none.
    target.change_health(-0.25f, nullptr); // 89.75
    target.change_health(-0.25f, nullptr); // 89.5: still 89
    EXPECT_EQ(world.sent_count(NM_UHEALTH), 2);
}

TEST(combat, a_network_client_shows_blows_but_deals_no_damage) {
    ruleworld world;
    // A network game without become_server() makes this side a client.
    theGlobals.theNetworkGame = true;
    unit& hitter = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .damage = 10});
    unit& target = world.spawn({.owner = 2, .x = 310.0f, .y = 300.0f});
    ASSERT_TRUE(hitter.attack(&target, 16));
    EXPECT_EQ(hitter.get_state(), US_ATTACK);
    EXPECT_EQ(target.get_health(), 100);
    // Since no damage is dealt, the target does not fight back either.
    EXPECT_EQ(target.get_command_kind(), CMD_STOP);
}

TEST(combat, ranged_blows_and_heals_fly_as_projectiles) {
    ruleworld world;
    unit& archer = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .damage = 10, .range = 4});
    unit& target = world.spawn({.owner = 2, .x = 400.0f, .y = 300.0f});
    ASSERT_TRUE(archer.attack(&target, 16));
    // The blow is under way but has not landed, so the health is still whole.
    EXPECT_EQ(target.get_health(), 100);
    ASSERT_EQ(world.projectile_count(true), 1);
    // The list gives access through a node, so the lambda fetches the first one. With one
    // projectile in flight, that is the arrow.
    projectile& shot = *theGlobals.theProjectileList->get([] {
        nodeptr<projectile> first;
        theGlobals.theProjectileList->get_first(first);
        return first;
    }());
    EXPECT_EQ(shot.get_damage(), 10.0f);
    EXPECT_EQ(shot.get_attacker(), &archer);

    // Owned by the target's player. Its damage of 7 is the amount it heals.
    unit& healer = world.spawn({.owner = 2, .x = 600.0f, .y = 300.0f, .damage = 7, .range = 4,
                                .capabilities = CAP_HEAL});
    ASSERT_TRUE(healer.heal(&target, 16));
    EXPECT_EQ(world.projectile_count(true), 2);
    // Gives both projectiles 1600 ms to arrive, from 100 and 200 units away.
    for (int frame = 0; frame < 100; ++frame) {
        // The walk starts again at the first node in each frame.
        nodeptr<projectile> at;
        theGlobals.theProjectileList->get_first(at);
        for (projectile* p = theGlobals.theProjectileList->get(at); p != nullptr;
             theGlobals.theProjectileList->increment(at), p = theGlobals.theProjectileList->get(at))
            p->update(16);
    }
    EXPECT_EQ(world.projectile_count(true), 0);
    EXPECT_EQ(target.get_health(), 97); // 100 - 10 + 7
}

} // namespace
