/*
 * Feeds unit messages to client_unit_netmsg_proc and looks at what they do to a client's world.
 * new_unit, join and unit_message put the wire images together, and receive turns each into a
 * netmsg and hands it to the handler. The tests then read the outcome from the unit, its command
 * queue, its owner's lists and the log. Accepted messages come first by subject: creation, orders,
 * progress and health, hero stats; refused ones must leave the units as they were.
 */
#include "networld.h"

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "netmsg/netmsg.h"
#include "network/unitnetmsgproc.h"
#include "support/log_capture.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// message_of checks the length first, so a wrongly built image fails as a fault of the test before
// the handler's result is judged.
void receive(const bytes& wire_image) { client_unit_netmsg_proc(message_of(wire_image)); }

class unit_messages : public ::testing::Test {
protected:
    unit_messages() { world.make_mission(2); }

    networld world;
    log_capture log;
};

// The cast holds only while a point command heads the queue; the checks use it for CMD_MOVE and
// CMD_HARVEST.
const pointcommand* head_point(unit& member) { return static_cast<const pointcommand*>(member.get_queue().get_head()); }

// Counts by following the next links; an empty queue gives 0.
int queue_length(unit& member) {
    int length = 0;
    for (const command* record = member.get_queue().get_head(); record != nullptr; record = record->next)
        ++length;
    return length;
}

// After the id come owner, type, x and y. Unit 40000 of player 2, type 2 at (300, 200) ends in
// 0x40, 0x9C, 2, 2, 44, 1, 200, 0.
bytes new_unit(std::uint16_t id, std::uint8_t owner, std::uint8_t type, std::uint16_t x, std::uint16_t y) {
    bytes rest{owner, type};
    for (std::uint16_t coordinate : {x, y}) {
        const bytes field = u16le(coordinate);
        rest.insert(rest.end(), field.begin(), field.end());
    }
    return unit_message(NM_NEW_UNIT, id, rest);
}

// The parts may be loose fields or a whole message to be lengthened, as in the completion test.
bytes join(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST_F(unit_messages, a_new_unit_copies_its_owners_type_at_the_announced_place) {
    // 40000 lies above 32767, the largest signed 16-bit number; read as signed it would be -25536
    // and the lookup would fail.
    receive(new_unit(40000, 2, types::veteran, 300, 200));
    unit* made = find_unit_by_id(40000);
    ASSERT_NE(made, nullptr) << "unit ids are read unsigned";
    EXPECT_EQ(made->get_owner(), 2);
    EXPECT_EQ(made->get_type(), types::veteran);
    // 150 is the veteran template's value; a soldier's would be 100.
    EXPECT_EQ(made->get_max_health(), 150);
    EXPECT_EQ(made->get_x(), 300.0f);
    EXPECT_EQ(made->get_y(), 200.0f);
    // The new unit is its owner's and sees for it.
    EXPECT_EQ(theGlobals.theMission->get_player(2)->get_units().count(), 1);
    // The fog is kept per tile: 300 / 32 and 200 / 32 give tile (9, 6), which must be seen by now.
    EXPECT_GT(theGlobals.theMission->get_player(2)->get_fog().get(300 / networld::tile, 200 / networld::tile), 0);
}

TEST_F(unit_messages, a_new_unit_the_client_cannot_make_is_dropped_with_its_reason) {
    world.spawn(7, 1, types::soldier, 100, 100);
    // Each row spoils one field and leaves the others valid, so the reason logged belongs to that
    // field. With two players, 3 is just past the last number and 0 just below the first;
    // types::count is the first type that does not exist. Unit 8 is free, whereas 7 was spawned
    // above.
    const struct {
        bytes message;
        std::string reason;
    } refused[] = {
        {new_unit(8, 204, types::soldier, 10, 10), "Player Number Uninitialized in NM_NEW_UNIT"},
        {new_unit(8, 3, types::soldier, 10, 10), "Invalid Player Number Data found in NM_NEW_UNIT"},
        {new_unit(8, 0, types::soldier, 10, 10), "Invalid Player Number Data found in NM_NEW_UNIT"},
        {new_unit(8, 1, types::count, 10, 10), "Unit Type Uninitialized in NM_NEW_UNIT"},
        {new_unit(8, 1, 255, 10, 10), "Unit Type Uninitialized in NM_NEW_UNIT"},
        {new_unit(7, 2, types::soldier, 10, 10), "Unit ID 7 already in use in NM_NEW_UNIT"},
    };
    for (const auto& test : refused) {
        receive(test.message);
        EXPECT_TRUE(log.contains("unit_netmsg_proc - " + test.reason)) << test.reason;
        // Only the unit spawned at the start may be in the list; a refused message leaves no
        // half-made one behind.
        EXPECT_EQ(theGlobals.theUnitList->count(), 1) << test.reason;
    }
    // The duplicate named player 2 as owner; the unit already there must not have been
    // overwritten.
    EXPECT_EQ(find_unit_by_id(7)->get_owner(), 1);
    // Only the global is cleared. networld still owns the mission and takes it down later.
    theGlobals.theMission = nullptr;
    receive(new_unit(9, 1, types::soldier, 10, 10));
    EXPECT_TRUE(log.contains("unit_netmsg_proc - theMission uninitialize for NM_NEW_UNIT.\n"));
    EXPECT_EQ(theGlobals.theUnitList->count(), 1);
}

// Each message is applied to a soldier (id 1) busy with an attack cool-down and a queued
// order; a barracks (id 2) and an enemy soldier (id 3) stand by.
TEST(unit_orders, every_order_from_the_server_becomes_the_units_only_order_at_once) {
    const struct {
        const char* name;
        bytes message;
        std::function<void(unit& soldier, unit& barracks, unit& enemy)> check;
    } cases[] = {
        {"stop", unit_message(NM_USTOP, 1), [](unit& soldier, unit&, unit&) {
             EXPECT_EQ(soldier.get_command_kind(), CMD_STOP);
             EXPECT_EQ(queue_length(soldier), 1);
         }},
        {"move", unit_message(NM_UMOVE, 1, join({u16le(150), u16le(160), u16le(400), u16le(500)})),
         [](unit& soldier, unit&, unit&) {
             // The message holds two points: first where the server has the unit, then where it is
             // to go. The client's unit jumps from (100, 100) to the first, which keeps both
             // worlds in step.
             EXPECT_EQ(soldier.get_x(), 150.0f);
             EXPECT_EQ(soldier.get_y(), 160.0f);
             EXPECT_EQ(soldier.get_command_kind(), CMD_MOVE);
             EXPECT_EQ(head_point(soldier)->x, 400);
             EXPECT_EQ(head_point(soldier)->y, 500);
             EXPECT_EQ(queue_length(soldier), 1);
         }},
        {"attack", unit_message(NM_UATTACK_UNIT, 1, u16le(3)), [](unit& soldier, unit&, unit& enemy) {
             EXPECT_EQ(soldier.get_command_kind(), CMD_ATTACK_UNIT);
             // The message names the enemy by id 3; the handler has to turn that into the unit
             // itself.
             EXPECT_EQ(soldier.get_command_target(), &enemy);
         }},
        {"harvest", unit_message(NM_UHARVEST, 1, join({u16le(330), u16le(340)})), [](unit& soldier, unit&, unit&) {
             // Harvest sends a single point, which serves both as the unit's corrected place and
             // as the order's own.
             EXPECT_EQ(soldier.get_x(), 330.0f);
             EXPECT_EQ(soldier.get_y(), 340.0f);
             EXPECT_EQ(soldier.get_command_kind(), CMD_HARVEST);
             EXPECT_EQ(head_point(soldier)->x, 330);
             EXPECT_EQ(head_point(soldier)->y, 340);
         }},
        {"deposit", unit_message(NM_UDEPOSIT, 1, u16le(0)), [](unit& soldier, unit&, unit&) {
             // The field after the unit id is 0, which is none of the ids 1 to 3 in this world,
             // and the order stands all the same.
             EXPECT_EQ(soldier.get_command_kind(), CMD_DEPOSIT);
             EXPECT_EQ(queue_length(soldier), 1);
         }},
        {"build", unit_message(NM_UBUILD, 1, u16le(2)), [](unit& soldier, unit& barracks, unit&) {
             EXPECT_EQ(soldier.get_command_kind(), CMD_BUILD);
             EXPECT_EQ(soldier.get_command_target(), &barracks);
         }},
        {"upgrade", unit_message(NM_UUPGRADE, 1, u16le(2)), [](unit& soldier, unit& barracks, unit&) {
             // The soldier is put where the barracks stands, at (600, 600).
             EXPECT_EQ(soldier.get_x(), barracks.get_x());
             EXPECT_EQ(soldier.get_y(), barracks.get_y());
             EXPECT_EQ(soldier.get_command_kind(), CMD_UPGRADE);
             // The new type itself, the owner's veteran: the barracks' lowest tech bit.
             EXPECT_EQ(soldier.get_command_target(), theGlobals.theMission->get_player(1)->get_unit_template(types::veteran));
             // One message gives orders to both sides: the barracks works on the soldier while the
             // soldier changes type.
             EXPECT_EQ(barracks.get_command_kind(), CMD_DO_UPGRADE);
             EXPECT_EQ(barracks.get_command_target(), &soldier);
             // Its next update makes it the new type, hidden inside, with the upgrade to go.
             soldier.update(0, false);
             EXPECT_EQ(soldier.get_type(), types::veteran);
             EXPECT_EQ(soldier.get_state(), US_INSIDE);
             EXPECT_EQ(soldier.get_progress(), 0);
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case gets a world of its own, so neither the orders nor the moved units of one can
        // colour the next. That is why this test does without the fixture.
        networld fresh;
        fresh.make_mission(2);
        unit& soldier = fresh.spawn(1, 1, types::soldier, 100, 100);
        unit& barracks = fresh.spawn(2, 1, types::barracks, 600, 600);
        unit& enemy = fresh.spawn(3, 2, types::soldier, 120, 100);
        soldier.set_timer(700);
        ASSERT_TRUE(soldier.order_point(CMD_MOVE, 900, 900, false));
        // With this hold queued behind the move, two orders stand when the message arrives. A
        // queue length of 1 afterwards shows that both were replaced, not added to.
        ASSERT_TRUE(soldier.order(CMD_HOLD, true));
        receive(test.message);
        // 700 ms of cool-down were left; had they been kept, the unit would sit them out before
        // obeying.
        EXPECT_EQ(soldier.get_timer(), 0) << "the new order is acted on in this frame";
        test.check(soldier, barracks, enemy);
    }
}

TEST_F(unit_messages, a_building_recruits_and_progress_health_and_completion_come_from_the_server) {
    unit& barracks = world.spawn(2, 1, types::barracks, 600, 600);
    receive(unit_message(NM_URECRUIT, 2));
    EXPECT_EQ(barracks.get_command_kind(), CMD_RECRUIT);

    // The template's barracks is finished, so it is set back to 0 before the server's 40 percent
    // can mean anything.
    barracks.set_progress(0);
    // A completion message is the unit message with one more byte, the percentage.
    receive(join({unit_message(NM_UCOMPLETION, 2), {40}}));
    EXPECT_EQ(barracks.get_progress_percent(), 40);
    EXPECT_FALSE(barracks.is_complete());
    // This message finishes the work at one stroke, from 40 percent and without any update in
    // between.
    receive(unit_message(NM_UDONE_UPGRADING, 2));
    EXPECT_TRUE(barracks.is_complete());

    receive(unit_message(NM_UHEALTH, 2, u16le(123)));
    EXPECT_EQ(barracks.get_health(), 123);
    // Health 0 does more than set a number: it starts the dying, which the next message then fails
    // to undo.
    receive(unit_message(NM_UHEALTH, 2, u16le(0)));
    EXPECT_EQ(barracks.get_state(), US_DYING);
    // A late message of the server's must not raise the dying.
    receive(unit_message(NM_UHEALTH, 2, u16le(50)));
    EXPECT_EQ(barracks.get_state(), US_DYING);
    EXPECT_EQ(barracks.get_health(), 0);
}

TEST_F(unit_messages, hero_stats_make_a_new_unit_a_hero_once) {
    receive(new_unit(5, 1, types::soldier, 200, 200));
    // Wire order: armor, attack speed, level 9, damage, level 8, health, speed, range,
    // regeneration, sight.
    const bytes levels{1, 2, 10, 3, 9, 4, 5, 6, 7, 8};
    // The server may repeat the levels, so the same message is sent again to show that the second
    // one changes nothing.
    for (int twice = 0; twice < 2; ++twice)
        receive(unit_message(NM_UHERO_STATS, 5, levels));
    unit& hero = *find_unit_by_id(5);
    EXPECT_TRUE(hero.is_hero());
    // Each value is its position counted from 1. The third byte on the wire, 10, must therefore
    // end up last, and the fifth, 9, next to last.
    EXPECT_EQ(hero.get_hero_levels(), (herolevels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The soldier's 100 became 200 with the first message and stayed there through the second.
    EXPECT_EQ(hero.get_max_health(), 200) << "promoted once, with no hero bonus set";
    // A second promotion would also have entered the hero twice in its owner's list.
    EXPECT_EQ(theGlobals.theMission->get_player(1)->get_heroes().count(), 1);
}

TEST_F(unit_messages, messages_about_units_the_client_lacks_change_nothing) {
    unit& soldier = world.spawn(1, 1, types::soldier, 100, 100);
    unit& barracks = world.spawn(2, 1, types::barracks, 600, 600);
    // Without a tech bit the barracks has no type to offer, which is what the second upgrade row
    // relies on.
    barracks.set_tech(0);
    // The standing move is the marker: any message that got through would replace it or shift the
    // soldier away from (100, 100).
    ASSERT_TRUE(soldier.order_point(CMD_MOVE, 900, 900, false));
    // Unit 9 does not exist. It is named once as the unit addressed and once as the target, since
    // each has its own check and its own log line; an upgrade reports both of its failures with
    // the same text.
    const struct {
        bytes message;
        std::string line;
    } refused[] = {
        {unit_message(NM_USTOP, 9), "unit_netmsg_proc - Invalid Unit ID in Message: 61\n"},
        {unit_message(NM_UHERO_STATS, 9, bytes(10, 1)), "unit_netmsg_proc - Invalid Unit ID in Message: 82\n"},
        {unit_message(NM_UHEALTH, 9, u16le(1)), "unit_netmsg_proc - Invalid Unit ID in Message: 80\n"},
        {unit_message(NM_UATTACK_UNIT, 1, u16le(9)), "unit_netmsg_proc - Invalid Target ID in Message: 63\n"},
        {unit_message(NM_UBUILD, 1, u16le(9)), "unit_netmsg_proc - Invalid Target ID in Message: 75\n"},
        {unit_message(NM_UUPGRADE, 1, u16le(9)), "unit_netmsg_proc - Invalid Data found in NM_NEW_UNIT.\n"},
        // A barracks whose tech names no type.
        {unit_message(NM_UUPGRADE, 1, u16le(2)), "unit_netmsg_proc - Invalid Data found in NM_NEW_UNIT.\n"},
        {unit_message(NM_UATTACK_AREA, 1, join({u16le(1), u16le(1)})), "unit_netmsg_proc - Unhandled message: 64\n"},
        {unit_message(NM_UREPAIR, 1, u16le(2)), "unit_netmsg_proc - Unhandled message: 76\n"},
        {{NM_PING, 1, 2, 3}, "unit_netmsg_proc - Unhandled message: 2\n"},
    };
    for (const auto& test : refused) {
        // Two rows expect the same line, so finding it in the log would prove nothing for the
        // second; the count has to rise by one.
        const int before = log.count(test.line);
        receive(test.message);
        EXPECT_EQ(log.count(test.line), before + 1) << test.line;
        EXPECT_EQ(soldier.get_command_kind(), CMD_MOVE) << test.line;
        EXPECT_EQ(soldier.get_x(), 100.0f) << test.line;
        EXPECT_FALSE(soldier.is_hero()) << test.line;
    }
    // The refused upgrades must not have taken effect on one side only, which would have left the
    // barracks with CMD_DO_UPGRADE.
    EXPECT_EQ(barracks.get_command_kind(), CMD_STOP);
    // A construction order tells a client nothing: the site arrives as a new unit.
    receive(unit_message(NM_UCONSTRUCT, 1, join({u16le(1), u16le(10), u16le(10)})));
    // Still the two units from the start: the handler knows the message and passes over it,
    // without a unit and without a complaint.
    EXPECT_EQ(theGlobals.theUnitList->count(), 2);
    EXPECT_FALSE(log.contains("Unhandled message: 74"));
}

} // namespace
