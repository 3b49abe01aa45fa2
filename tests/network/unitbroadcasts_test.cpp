/*
 * Compares, byte for byte, what a server tells its clients about units. The fixture takes the
 * client's world from networld, turns it into a server's and catches the outgoing messages at
 * theSendToAll, so whatever a broadcast function sends ends up in sent. The tests then cover the
 * layout of the messages, values and ids too large for their fields, and the cases in which
 * nothing may be sent.
 */
#include "networld.h"

#include "foundation/globals.h"
#include "netmsg/netmsg.h"
#include "support/log_capture.h"
#include "world/command.h"
#include "world/unitbroadcasts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A server's world whose messages to the clients are kept as their bytes.
class unit_broadcasts : public ::testing::Test {
protected:
    // The build mode alone makes this world tell its clients; theNetworkGame stays false
    // throughout the sending tests. networld's destructor puts these globals back.
    unit_broadcasts() {
        world.make_mission(2);
        theGlobals.theNetworkGame = false;
        theGlobals.theBuildMode = buildmode::server;
        theGlobals.theSendToAll = [this](const netmsg& message) { sent.push_back(wire(message)); };
    }

    networld world;
    log_capture log;
    std::vector<bytes> sent;
};

TEST_F(unit_broadcasts, every_broadcast_carries_the_units_as_the_clients_read_them) {
    // The id 0x1234 has two different bytes, so a swapped order would show. The unit is of type
    // veteran and belongs to player 2, which gives the 2, 2 in the first case.
    unit& soldier = world.spawn(0x1234, 2, types::veteran, 300, 517);
    unit& barracks = world.spawn(7, 1, types::barracks, 600, 640);
    // The messages must carry the present place, not the spawn point: 301 is 45 + 256, sent as 45,
    // 1, and 517 is 5 + 512, sent as 5, 2.
    soldier.set_position(301, 517);
    // The fraction is cut off, not rounded: 99.9 goes out as 99.
    soldier.set_health(99.9f);
    barracks.set_progress(4000);  // of 400 health: 10 percent
    // The wire order differs from that of herolevels: the tenth value travels after the second and
    // the ninth after the third, as the last case shows.
    soldier.set_hero_levels({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const struct {
        const char* name;
        std::function<void()> send;
        bytes expected;
    } cases[] = {
        {"new unit", [&] { broadcast_new_unit(soldier); }, {60, 0, 0, 0, 0x34, 0x12, 2, 2, 45, 1, 5, 2}},
        {"stop", [&] { broadcast_unit_stop(soldier); }, {61, 0, 0, 0, 0x34, 0x12}},
        {"move", [&] { broadcast_unit_move(soldier, 1000, 20); }, {62, 0, 0, 0, 0x34, 0x12, 45, 1, 5, 2, 232, 3, 20, 0}},
        {"attack", [&] { broadcast_unit_attack(soldier, barracks); }, {63, 0, 0, 0, 0x34, 0x12, 7, 0}},
        {"upgrade", [&] { broadcast_unit_upgrade(soldier, barracks); }, {68, 0, 0, 0, 0x34, 0x12, 7, 0}},
        {"harvest", [&] { broadcast_unit_harvest(soldier); }, {72, 0, 0, 0, 0x34, 0x12, 45, 1, 5, 2}},
        {"build", [&] { broadcast_unit_build(soldier, barracks); }, {75, 0, 0, 0, 0x34, 0x12, 7, 0}},
        {"recruit", [&] { broadcast_unit_recruit(barracks); }, {77, 0, 0, 0, 7, 0}},
        {"done upgrading", [&] { broadcast_unit_done_upgrading(soldier); }, {79, 0, 0, 0, 0x34, 0x12}},
        {"health", [&] { broadcast_unit_health(soldier); }, {80, 0, 0, 0, 0x34, 0x12, 99, 0}},
        {"completion", [&] { broadcast_unit_completion(barracks); }, {81, 0, 0, 0, 7, 0, 10}},
        {"hero stats", [&] { broadcast_unit_hero_stats(soldier); }, {82, 0, 0, 0, 0x34, 0x12, 1, 2, 10, 3, 9, 4, 5, 6, 7, 8}},
    };
    for (const auto& test : cases) {
        // Setting progress sends a message of its own, as the next test shows, so what came before
        // the case is dropped first.
        sent.clear();
        test.send();
        EXPECT_EQ(sent, std::vector<bytes>{test.expected}) << test.name;
    }
}

TEST_F(unit_broadcasts, values_the_fields_cannot_hold_are_pinned_to_their_ends) {
    unit& soldier = world.spawn(3, 1, types::soldier, 100, 100);
    // A health field has 16 bits: 70000 is pinned to 65535, sent as 0xFF, 0xFF, and -5 below to 0.
    soldier.set_health(70000.0f);
    broadcast_unit_health(soldier);
    soldier.set_health(-5.0f);
    broadcast_unit_health(soldier);
    // Progress past complete shows as complete; the progress operation itself tells.
    unit& barracks = world.spawn(4, 1, types::barracks, 600, 600);
    // 100000 over 400 health would be 250 percent; 100 is sent.
    barracks.set_progress(100000);
    EXPECT_EQ(sent, (std::vector<bytes>{{80, 0, 0, 0, 3, 0, 0xFF, 0xFF}, {80, 0, 0, 0, 3, 0, 0, 0}, {81, 0, 0, 0, 4, 0, 100}}));
}

TEST_F(unit_broadcasts, only_the_server_tells_and_only_about_ids_a_message_can_carry) {
    // 65536 is one past the largest 16-bit id. Cut to the field it would read 0 and name another
    // unit.
    unit& big = world.spawn(0x10000, 1, types::soldier, 100, 100);
    unit& small = world.spawn(5, 1, types::soldier, 100, 100);
    broadcast_unit_stop(big);
    // The target's id is checked like the unit's own, so this call is dropped too and makes the
    // second log line.
    broadcast_unit_attack(small, big);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(log.count("unit id 65536 does not fit a message; not announced."), 2);
    // A client stays silent whether or not the network game flag is set.
    for (bool network_game : {false, true}) {
        theGlobals.theBuildMode = buildmode::client;
        theGlobals.theNetworkGame = network_game;
        broadcast_unit_stop(small);
        broadcast_unit_health(small);
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(unit_broadcasts, server_builders_refuse_a_missing_message) {
    // With nothing to fill in, a builder returns false and logs its own name.
    EXPECT_FALSE(netmsg_new_unit(nullptr, 1, 1, 0, 0, 0));
    EXPECT_FALSE(netmsg_unit_hero_stats(nullptr, 1, herolevels{}));
    EXPECT_TRUE(log.contains("netmsg_new_unit - Error: p_nmsg is NULL.  Can't fill it out\n"));
    EXPECT_TRUE(log.contains("netmsg_unit_hero_stats - Error: p_nmsg is NULL.  Can't fill it out\n"));
}

} // namespace
