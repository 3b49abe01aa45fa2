/*
 * Runs the interface's order functions and checks where an order ends up: in the units themselves
 * when the game is single-player, or as a serialized message to the server when it is a network
 * game. The fixture installs a sink that stores the bytes of what is sent, and the tests compare
 * these with messages made by the netmsg builders. The sink and theGlobals outlive a test, so the
 * fixture's destructor puts them back. A test sets its game mode first, then gives the orders,
 * then looks at the units, the sent bytes or the log.
 */
#include "interfaceworld.h"

#include "foundation/globals.h"
#include "interface/gameinterface.h"
#include "interface/interfacecommandlayer.h"
#include "interface/serverlink.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "support/log_capture.h"
#include "world/command.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

bytes wire(const netmsg& message) {
    bytes out(static_cast<std::size_t>(message.get_size()));
    message.serialize(out.data());
    return out;
}

// Runs a builder on a fresh message and returns its bytes. A builder that returns false fails the
// test here, but the test goes on with whatever the message holds.
bytes built(const std::function<bool(netmsg*)>& build) {
    netmsg message;
    EXPECT_TRUE(build(&message));
    return wire(message);
}

// For messages that are an id with no body, such as NM_PBUY and NM_PSELL.
bytes plain(std::uint16_t id) {
    netmsg message;
    message.set(id, nullptr);
    return wire(message);
}

// Every message the command layer hands to the server, as wire bytes.
class command_layer_test : public ::testing::Test {
protected:
    // The sink lambda holds this, so it must be taken out before the fixture goes; returning true
    // reports the message as sent.
    command_layer_test() {
        set_server_sink([this](const netmsg& message) {
            sent.push_back(wire(message));
            return true;
        });
        // The fractions matter: the group move row expects the start point 100, 200, so
        // coordinates are cut and not rounded (100.7 would round to 101).
        soldier = &make(100.7f, 200.2f);
        other = &make(300, 300);
        target = &make(500, 500);
        group.push_back(soldier);
        group.push_back(other);
        env.select(group);
    }
    // The sink is cleared while env and sent still exist, since members are destroyed after this
    // body has run.
    ~command_layer_test() override {
        set_server_sink(nullptr);
        theGlobals.theNetworkGame = false;
        theGlobals.theBuildMode = buildmode::client;
    }

    unit& make(float x, float y) {
        unit& made = env.make_unit(0, 1, x, y);
        made.set_move_speed(60);
        made.set_damage(5);
        // With these abilities set on both sides, a row may use any of the units as worker,
        // builder, upgrader or storehouse.
        made.set_capabilities(CAP_HARVEST | CAP_STOREHOUSE | CAP_BUILD | CAP_UPGRADER | CAP_RECRUIT);
        return made;
    }

    // Narrows the id to the 16 bits the expected messages are built with.
    std::uint16_t id(const unit* u) const { return static_cast<std::uint16_t>(u->get_id()); }
    thingptrlist<unit>& selection() { return env.hud().get_selection(); }

    interfaceworld env;
    std::vector<bytes> sent;
    unit* soldier = nullptr;
    unit* other = nullptr;
    unit* target = nullptr;
    std::vector<unit*> group;
};

TEST_F(command_layer_test, a_single_player_game_orders_the_units_themselves) {
    order_group_position(selection(), CMD_MOVE, 640, 480, false);
    EXPECT_EQ(soldier->get_command_kind(), CMD_MOVE);
    EXPECT_EQ(other->get_command_kind(), CMD_MOVE);
    // The unit turns the general CMD_ATTACK into CMD_ATTACK_UNIT because the order comes with a
    // target.
    order_unit_target(*soldier, CMD_ATTACK, target, false);
    EXPECT_EQ(soldier->get_command_kind(), CMD_ATTACK_UNIT);
    EXPECT_EQ(soldier->get_command_target(), target);
    order_group(selection(), CMD_HOLD, false);
    EXPECT_EQ(other->get_command_kind(), CMD_HOLD);
    order_unit_position(*other, CMD_PATROL, 10, 10, false);
    EXPECT_EQ(other->get_command_kind(), CMD_PATROL);
    // The sink is installed in this test too, so an empty list shows that local orders bypass the
    // server.
    EXPECT_TRUE(sent.empty());
}

TEST_F(command_layer_test, a_network_game_sends_one_message_per_unit_and_leaves_the_units_alone) {
    theGlobals.theNetworkGame = true;
    struct row {
        const char* name;
        std::function<void()> order;
        std::vector<bytes> expected;
    };
    // The expected bytes are built with the table, the orders run later in the loop. Moves,
    // attacks and stops give one message per selected unit, while a buy or sell for the group of
    // two gives a single one. Patrol expects no message and no error either. The two upgrade rows
    // expect the same bytes: ordering the upgrader with the soldier as argument still names the
    // soldier first.
    const std::vector<row> rows{
        {"group move", [&] { order_group_position(selection(), CMD_MOVE, 640, 480, true); },
         {built([&](netmsg* m) { return netmsg_unit_move(m, id(soldier), 100, 200, 640, 480); }),
          built([&](netmsg* m) { return netmsg_unit_move(m, id(other), 300, 300, 640, 480); })}},
        {"attack area", [&] { order_unit_position(*soldier, CMD_ATTACK, 7, 8, false); },
         {built([&](netmsg* m) { return netmsg_unit_attack_area(m, id(soldier), 7, 8); })}},
        {"harvest", [&] { order_unit_position(*soldier, CMD_HARVEST, 9, 10, false); },
         {built([&](netmsg* m) { return netmsg_unit_harvest(m, id(soldier), 9, 10); })}},
        {"patrol", [&] { order_group_position(selection(), CMD_PATROL, 9, 10, false); }, {}},
        {"group attack", [&] { order_group_target(selection(), CMD_ATTACK, target, false); },
         {built([&](netmsg* m) { return netmsg_unit_attack_unit(m, id(soldier), id(target)); }),
          built([&](netmsg* m) { return netmsg_unit_attack_unit(m, id(other), id(target)); })}},
        {"follow", [&] { order_unit_target(*soldier, CMD_FOLLOW, target, false); },
         {built([&](netmsg* m) { return netmsg_unit_follow(m, id(soldier), id(target)); })}},
        {"guard", [&] { order_unit_target(*soldier, CMD_GUARD, target, false); },
         {built([&](netmsg* m) { return netmsg_unit_guard(m, id(soldier), id(target)); })}},
        {"upgrade", [&] { order_unit_target(*soldier, CMD_UPGRADE, target, false); },
         {built([&](netmsg* m) { return netmsg_unit_upgrade(m, id(soldier), id(target)); })}},
        {"upgrade on the upgrader", [&] { order_unit_target(*target, CMD_DO_UPGRADE, soldier, false); },
         {built([&](netmsg* m) { return netmsg_unit_upgrade(m, id(soldier), id(target)); })}},
        {"build", [&] { order_unit_target(*soldier, CMD_BUILD, target, false); },
         {built([&](netmsg* m) { return netmsg_unit_build(m, id(soldier), id(target)); })}},
        {"group buy", [&] { order_group_target(selection(), CMD_BUY, nullptr, false); }, {plain(NM_PBUY)}},
        {"group sell", [&] { order_group(selection(), CMD_SELL, false); }, {plain(NM_PSELL)}},
        {"stop", [&] { order_group(selection(), CMD_STOP, false); },
         {built([&](netmsg* m) { return netmsg_unit_stop(m, id(soldier)); }),
          built([&](netmsg* m) { return netmsg_unit_stop(m, id(other)); })}},
        {"hold", [&] { order_unit(*soldier, CMD_HOLD, false); },
         {built([&](netmsg* m) { return netmsg_unit_hold(m, id(soldier)); })}},
        {"deposit", [&] { order_unit(*soldier, CMD_DEPOSIT, false); },
         {built([&](netmsg* m) { return netmsg_unit_deposit(m, id(soldier), 0); })}},
        {"recruit", [&] { order_unit(*soldier, CMD_RECRUIT, false); },
         {built([&](netmsg* m) { return netmsg_unit_recruit(m, id(soldier)); })}},
        {"unit buy", [&] { order_unit(*soldier, CMD_BUY, false); }, {plain(NM_PBUY)}},
        {"recruit hero", [&] { order_unit_value(*soldier, CMD_RECRUIT_HERO, 3, false); },
         {built([&](netmsg* m) { return netmsg_recruit_hero(m, id(soldier), 3); })}},
        {"construct", [&] { order_unit_build(*soldier, CMD_CONSTRUCT, target, 64, 96, false); },
         {built([&](netmsg* m) { return netmsg_unit_construct(m, id(soldier), 0, 64, 96); })}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Without this a row would be compared with the messages of the rows before it as well.
        sent.clear();
        log_capture log;
        r.order();
        EXPECT_EQ(sent, r.expected);
        EXPECT_FALSE(log.contains("unknown command"));
    }
    // CMD_STOP with an empty queue is the state of a unit that has had no order, so the network
    // rows changed nothing locally.
    EXPECT_EQ(soldier->get_command_kind(), CMD_STOP) << "no unit was ordered";
    EXPECT_EQ(soldier->get_queue().get_head(), nullptr);
}

TEST_F(command_layer_test, orders_a_function_does_not_carry_are_logged_and_not_sent) {
    theGlobals.theNetworkGame = true;
    // Most of these commands are valid through another function: CMD_MOVE works with a position
    // but not in order_group. The number in front is the one the log line must name.
    const std::vector<std::pair<int, std::function<void()>>> rows{
        {CMD_BUY, [&] { order_unit_target(*soldier, CMD_BUY, target, false); }},
        {CMD_STOP, [&] { order_group_position(selection(), CMD_STOP, 1, 1, false); }},
        {CMD_MOVE, [&] { order_group(selection(), CMD_MOVE, false); }},
        {CMD_RECRUIT, [&] { order_unit_value(*soldier, CMD_RECRUIT, 1, false); }},
        {CMD_MOVE, [&] { order_unit_build(*soldier, CMD_MOVE, target, 0, 0, false); }},
        {99, [&] { order_group_target(selection(), 99, target, false); }},
    };
    for (const auto& [order, call] : rows) {
        log_capture log;
        call();
        // The line break closes the number, so a log line with a longer number cannot match.
        EXPECT_TRUE(log.contains("Error, unknown command " + std::to_string(order) + "\n")) << order;
    }
    // Nothing clears the list between the rows, so one check covers them together.
    EXPECT_TRUE(sent.empty());

    // A buy for five storehouses is one trade.
    std::vector<unit*> storehouses;
    for (int i = 0; i < 5; ++i)
        storehouses.push_back(&make(10, 10));
    // The new selection replaces the soldier and the other unit, so the order below reaches five
    // storehouses.
    env.select(storehouses);
    order_group(selection(), CMD_BUY, false);
    EXPECT_EQ(sent, (std::vector<bytes>{plain(NM_PBUY)}));
}

TEST_F(command_layer_test, the_servers_own_interface_orders_nothing_in_a_network_game) {
    // In server mode a network order is dropped on both paths: no message goes out and no unit is
    // ordered.
    theGlobals.theBuildMode = buildmode::server;
    theGlobals.theNetworkGame = true;
    order_group_position(selection(), CMD_MOVE, 640, 480, false);
    order_unit(*soldier, CMD_BUY, false);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(soldier->get_queue().get_head(), nullptr);
    // Outside a network game the server build mode makes no difference, and the unit takes the
    // order directly.
    theGlobals.theNetworkGame = false;
    order_unit_position(*soldier, CMD_MOVE, 640, 480, false);
    EXPECT_EQ(soldier->get_command_kind(), CMD_MOVE);
}

} // namespace
