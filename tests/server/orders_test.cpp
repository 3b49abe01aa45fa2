/*
 * Feeds unit order messages to the server's order handling and reads the outcome from the units'
 * command queues, the captured log and the refusal notices. Three of the tests build a netmsg and
 * pass it straight to server_unit_netmsg_proc with the sender's player number, so no socket is
 * involved. The last sends the same kind of message as raw bytes over a connection, to cover the
 * game state check that stands in front of that procedure. Player numbers in messages count from
 * 1, while the simulated world indexes its players from 0.
 */
#include "hosting.h"
#include "robot.h"

#include "foundation/globals.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "server.h"
#include "serverunitorders.h"
#include "support/log_capture.h"
#include "support/simworld.h"
#include "world/command.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Player 1 (array index 0) is the sender's; player 2 is someone else.
constexpr std::int32_t sender = 1;

class orders : public ::testing::Test {
protected:
    // Units are placed before the world starts. Player 0 gets one unit of each type used here, so
    // a lookup by type names exactly one unit.
    orders() {
        world.place(0, TYPE_SOLDIER, 200, 200);
        world.place(0, TYPE_HARVESTER, 260, 200);
        world.place(0, TYPE_PEASANT, 320, 200);
        world.place(0, TYPE_KEEP, 400, 400);
        world.place(1, TYPE_SOLDIER, 1200, 1200);
        EXPECT_TRUE(world.start());
        // The server judges orders; a client would take them as given.
        theGlobals.theBuildMode = buildmode::server;
    }

    // The result of find is dereferenced unchecked: ask only for types the constructor placed for
    // player 0.
    unit& mine(std::int32_t type) { return *world.find(0, type); }
    unit& enemy() { return *world.find(1, TYPE_SOLDIER); }
    // Order messages carry unit ids in 16 bits, hence the narrowing.
    std::uint16_t id_of(unit& member) { return static_cast<std::uint16_t>(member.get_id()); }

    simworld world{2};
    log_capture log;
};

// Where the head order points, for orders with a point.
std::pair<std::int32_t, std::int32_t> head_point(unit& member) {
    // An empty queue gives (-1, -1), a point no case expects, so a missing order fails the
    // comparison instead of crashing the test.
    const command* head = member.get_queue().get_head();
    if (head == nullptr)
        return {-1, -1};
    // A construct order keeps its point in a different type from the other point orders, so the
    // kind must be looked at before the cast.
    if (head->kind == CMD_CONSTRUCT) {
        const auto* site = static_cast<const buildcommand*>(head);
        return {site->x, site->y};
    }
    // This cast is unchecked: call only when the head is a point order, not one with a target or
    // with neither.
    const auto* point = static_cast<const pointcommand*>(head);
    return {point->x, point->y};
}

// An order the client program has no builder for, from its wire_bytes after the unit id.
bool raw_order(netmsg& out, std::uint8_t id, std::uint16_t unit_id, std::initializer_list<std::uint16_t> fields) {
    // The unit id follows three zero bytes, low byte first, and each field is appended the same
    // way: 700 is 0x02BC and goes in as BC 02.
    std::vector<std::uint8_t> contents{0, 0, 0, static_cast<std::uint8_t>(unit_id), static_cast<std::uint8_t>(unit_id >> 8)};
    for (std::uint16_t value : fields) {
        contents.push_back(static_cast<std::uint8_t>(value));
        contents.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    // No length is passed along, so the caller must give as many fields as a message with this id
    // holds.
    return out.set(id, contents.data());
}

TEST_F(orders, each_order_message_becomes_that_order_on_the_named_unit) {
    struct order_case {
        const char* name;
        std::function<bool(netmsg&)> build;
        std::function<unit&()> ordered;
        std::int32_t kind;
        std::function<unit*()> target;  // null: a point order, checked against x, y
        std::int32_t x, y;
    };
    // Not the same as a null target: this function exists and returns null, so hold, deposit and
    // recruit are checked for having no target at all, and their x and y are not looked at.
    const auto none = [] { return static_cast<unit*>(nullptr); };
    unit& soldier = mine(TYPE_SOLDIER);
    unit& harvester = mine(TYPE_HARVESTER);
    unit& peasant = mine(TYPE_PEASANT);
    unit& keep = mine(TYPE_KEEP);
    const order_case cases[] = {
        // The sender's idea of where the unit stands does not count: it goes from where it is.
        {"move", [&](netmsg& m) { return netmsg_unit_move(&m, id_of(soldier), 999, 999, 600, 300); },
         [&]() -> unit& { return soldier; }, CMD_MOVE, nullptr, 600, 300},
        {"attack unit", [&](netmsg& m) { return netmsg_unit_attack_unit(&m, id_of(soldier), id_of(enemy())); },
         [&]() -> unit& { return soldier; }, CMD_ATTACK_UNIT, [&] { return &enemy(); }, 0, 0},
        {"attack area", [&](netmsg& m) { return netmsg_unit_attack_area(&m, id_of(soldier), 500, 520); },
         [&]() -> unit& { return soldier; }, CMD_ATTACK_AREA, nullptr, 500, 520},
        {"follow", [&](netmsg& m) { return netmsg_unit_follow(&m, id_of(soldier), id_of(peasant)); },
         [&]() -> unit& { return soldier; }, CMD_FOLLOW, [&] { return &peasant; }, 0, 0},
        {"guard", [&](netmsg& m) { return netmsg_unit_guard(&m, id_of(soldier), id_of(peasant)); },
         [&]() -> unit& { return soldier; }, CMD_GUARD, [&] { return &peasant; }, 0, 0},
        {"patrol", [&](netmsg& m) { return raw_order(m, NM_UPATROL, id_of(soldier), {700, 210}); },
         [&]() -> unit& { return soldier; }, CMD_PATROL, nullptr, 700, 210},
        {"hold", [&](netmsg& m) { return netmsg_unit_hold(&m, id_of(soldier)); }, [&]() -> unit& { return soldier; },
         CMD_HOLD, none, 0, 0},
        {"upgrade", [&](netmsg& m) { return netmsg_unit_upgrade(&m, id_of(peasant), id_of(keep)); },
         [&]() -> unit& { return peasant; }, CMD_UPGRADE, [&] { return &keep; }, 0, 0},
        {"harvest", [&](netmsg& m) { return netmsg_unit_harvest(&m, id_of(harvester), 300, 330); },
         [&]() -> unit& { return harvester; }, CMD_HARVEST, nullptr, 300, 330},
        {"deposit", [&](netmsg& m) { return netmsg_unit_deposit(&m, id_of(harvester), 0); },
         [&]() -> unit& { return harvester; }, CMD_DEPOSIT, none, 0, 0},
        {"construct", [&](netmsg& m) { return netmsg_unit_construct(&m, id_of(harvester), TYPE_KEEP, 800, 820); },
         [&]() -> unit& { return harvester; }, CMD_CONSTRUCT, nullptr, 800, 820},
        {"repair", [&](netmsg& m) { return raw_order(m, NM_UREPAIR, id_of(harvester), {id_of(keep)}); },
         [&]() -> unit& { return harvester; }, CMD_REPAIR, [&] { return &keep; }, 0, 0},
        {"recruit", [&](netmsg& m) { return netmsg_unit_recruit(&m, id_of(keep)); }, [&]() -> unit& { return keep; },
         CMD_RECRUIT, none, 0, 0},
    };
    // The cases share units and run in table order: the soldier goes from move through to hold
    // without its queue being cleared, so a case passes only if its order displaces the one
    // before.
    for (const order_case& c : cases) {
        netmsg message;
        ASSERT_TRUE(c.build(message)) << c.name;
        unit& ordered = c.ordered();
        // No frames run in this loop, so a changed x could come only from handling the message, as
        // when the 999 in the move case were taken for the unit's position.
        const float x_before = ordered.get_x();
        server_unit_netmsg_proc(message, sender);
        EXPECT_EQ(ordered.get_command_kind(), c.kind) << c.name;
        EXPECT_EQ(ordered.get_x(), x_before) << c.name;
        if (c.target != nullptr) {
            EXPECT_EQ(ordered.get_command_target(), c.target()) << c.name;
        } else {
            EXPECT_EQ(head_point(ordered), std::make_pair(c.x, c.y)) << c.name;
        }
    }
    // Each order replaces what the unit was doing.
    netmsg stop;
    // The soldier's last order from the table is hold, so CMD_STOP can only come from this
    // message.
    ASSERT_TRUE(netmsg_unit_stop(&stop, id_of(soldier)));
    server_unit_netmsg_proc(stop, sender);
    EXPECT_EQ(soldier.get_command_kind(), CMD_STOP);
}

TEST_F(orders, orders_that_name_no_unit_of_the_sender_or_carry_bad_data_change_nothing) {
    unit& soldier = mine(TYPE_SOLDIER);
    unit& harvester = mine(TYPE_HARVESTER);
    const struct {
        const char* name;
        std::function<bool(netmsg&)> build;
        std::int32_t from;
        // Matched as a part of the log, so a case may leave out the start of a line, as the one
        // about someone else's unit does.
        std::string line;
    } refused[] = {
        {"no such unit", [&](netmsg& m) { return netmsg_unit_stop(&m, 40000); }, sender,
         "unit_netmsg_proc - Invalid Unit ID in Message: 61\n"},
        {"someone else's unit", [&](netmsg& m) { return netmsg_unit_move(&m, id_of(enemy()), 0, 0, 100, 100); }, sender,
         "is not player 1's in Message: 62\n"},
        {"template past the last",
         [&](netmsg& m) { return netmsg_unit_construct(&m, id_of(harvester), GENERATED_TYPE_COUNT, 800, 800); }, sender,
         "unit_netmsg_proc - Invalid Data found in NM_UCONSTRUCT.\n"},
        {"off the map", [&](netmsg& m) { return netmsg_unit_move(&m, id_of(soldier), 0, 0, 65535, 100); }, sender,
         "unit_netmsg_proc - Point (65535, 100) off the map in Message: 62\n"},
        {"site off the map", [&](netmsg& m) { return netmsg_unit_construct(&m, id_of(harvester), TYPE_KEEP, 100, 9000); },
         sender, "unit_netmsg_proc - Point (100, 9000) off the map in Message: 74\n"},
        {"no order id", [&](netmsg& m) { return raw_order(m, NM_UNUSED_70, id_of(soldier), {1, 2}); }, sender,
         "unit_netmsg_proc - Unhandled message: 70\n"},
    };
    // The log is not emptied between cases. The expected lines all differ, so an earlier refusal
    // cannot satisfy a later case.
    for (const auto& c : refused) {
        netmsg message;
        ASSERT_TRUE(c.build(message)) << c.name;
        server_unit_netmsg_proc(message, c.from);
        EXPECT_TRUE(log.contains(c.line)) << c.name;
    }
    // The fixture gives no orders, so every queue starts empty and one look at the end, over both
    // players' units, covers all the cases.
    for (unit* member : world.units())
        EXPECT_EQ(member->get_queue().get_head(), nullptr) << member->get_id();
}

// A client may send orders as fast as it likes that a working Keep turns down: each is said
// once to its player, and none costs a file read or a log line.
TEST_F(orders, orders_a_working_keep_refuses_are_each_said_once_and_logged_never) {
    unit& keep = mine(TYPE_KEEP);
    // Plenty of gold, so that the first recruit order is not turned down for its cost.
    world.side(0).set_gold(100000);
    ASSERT_TRUE(keep.order(CMD_RECRUIT, false));
    // The order has to be acted on in a frame before the Keep counts as working; the refusals
    // below depend on that state.
    world.run_frames(1);
    ASSERT_EQ(keep.get_state(), US_WORKING);
    netmsg recruit;
    ASSERT_TRUE(netmsg_unit_recruit(&recruit, id_of(keep)));
    std::vector<std::string> told;
    // The notice refers to the local list of texts, so it must be taken out again before the test
    // returns.
    set_refusal_notice([&](std::int32_t refused, const std::string& why) {
        if (refused == sender)
            told.push_back(why);
    });
    constexpr int sent = 1000;
    // Counting newlines counts log lines; the baseline is taken after the setup, which may log
    // lines of its own.
    const int logged = log.count("\n");
    for (int i = 0; i < sent; ++i)
        server_unit_netmsg_proc(recruit, sender);
    set_refusal_notice(nullptr);
    // The whole list is compared, so a missing, doubled or differently worded notice among the
    // 1000 fails.
    EXPECT_EQ(told, std::vector<std::string>(sent, "The Keep is busy."));
    EXPECT_EQ(log.count("\n"), logged);
    EXPECT_EQ(keep.get_state(), US_WORKING);
}

TEST_F(orders, a_connection_orders_its_own_units_during_the_game_only) {
    hosting net;
    auto client = net.join();  // net number 1: player 1's connection
    unit& soldier = mine(TYPE_SOLDIER);
    netmsg move;
    ASSERT_TRUE(netmsg_unit_move(&move, id_of(soldier), 0, 0, 640, 480));
    // The buffer must have the message's full size before serialize writes into it.
    wire_bytes wire(static_cast<std::size_t>(move.get_size()));
    move.serialize(wire.data());

    // The state is set directly, without a lobby start, so no map or ready messages are needed.
    net.host().set_game_state(SERVERSTATE_LOADING);
    client->send(wire);
    // Waiting for the log line proves the message was handled, which gives the empty queue checked
    // next its meaning.
    EXPECT_TRUE(net.pump_until([&] {
        return log.contains("server_netmsg_proc - NM_U*: Message recieved in wrong state.  Ignored.\n");
    }));
    EXPECT_EQ(soldier.get_queue().get_head(), nullptr);

    // The very same bytes are sent again, so the game state alone accounts for the different
    // outcome.
    net.host().set_game_state(SERVERSTATE_IN_GAME);
    client->send(wire);
    EXPECT_TRUE(net.pump_until([&] { return soldier.get_command_kind() == CMD_MOVE; }));
    EXPECT_EQ(head_point(soldier), std::make_pair(640, 480));
}

} // namespace
