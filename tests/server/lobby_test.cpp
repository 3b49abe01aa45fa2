#include "hosting.h"
#include "robot.h"

#include "foundation/globals.h"
#include "foundation/thread.h"
#include "foundation/threadmsgids.h"
#include "netmsg/netmsgids.h"
#include "pingthread.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "sclient.h"
#include "server.h"
#include "serverwinstuff.h"
#include "support/log_capture.h"
#include "support/working_dir.h"
#include "world/missiongenerator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The server program's engine objects, theServer among them, in a scratch folder.
class server_globals {
public:
    server_globals() {
        std::filesystem::create_directories("server");
        std::filesystem::create_directories("missions");
        server::install_in_globals();
        EXPECT_TRUE(theGlobals.create_all(buildmode::server));
        EXPECT_NE(theGlobals.theServer, nullptr);
    }
    ~server_globals() {
        theGlobals.destroy_all();
        theGlobals.theServerMaker = nullptr;
        theGlobals.theServerDeleter = nullptr;
        theGlobals.theBuildMode = buildmode::client;
    }
    server_globals(const server_globals&) = delete;
    server_globals& operator=(const server_globals&) = delete;
};

class lobby : public ::testing::Test {
protected:
    // A game a test started ends while its log capture is still there to take the game
    // thread's last lines.
    ~lobby() override { net.host().kill(); }

    // A mission of that many players, under missions/.
    static std::string make_map(const char* name, int players) {
        EXPECT_TRUE(install_generated_world());
        const std::string path = std::string("missions/") + name;
        EXPECT_TRUE(generate_mission(sample_plan(players), path.c_str()));
        return path;
    }

    bool logged(const std::string& line) {
        return net.pump_until([&] { return log.contains(line); });
    }

    // The client's messages so far have all been handled once its own chat line comes back;
    // the others in the lobby read it too.
    void round_trip(robot& client, const std::string& name, std::initializer_list<robot*> others = {}) {
        client.send(text_message(NM_CHAT_ALL, "sync"));
        const wire_bytes echo = numbered_text(NM_CHAT, number_of(name), name + ": sync");
        EXPECT_EQ(net.next_for(client), echo);
        for (robot* other : others)
            EXPECT_EQ(net.next_for(*other), echo);
    }

    std::uint8_t number_of(const std::string& name) {
        sclient* record = net.host().get_client(name.c_str());
        return record != nullptr ? record->get_net_number() : 0;
    }

    scoped_working_dir dir;
    server_globals globals;
    log_capture log;
    hosting net;
};

wire_bytes two(std::uint8_t id, std::uint8_t value) { return {id, value}; }

TEST_F(lobby, connections_are_numbered_welcomed_and_named_once) {
    auto alice = net.join_named("alice");
    robot bob(net.port());
    ASSERT_TRUE(net.pump_until([&] { return net.host().get_clients().count() == 2; }));
    EXPECT_EQ(net.next_for(bob), two(NM_CONNECTED, 2));
    EXPECT_EQ(net.next_for(bob), wire_bytes{NM_GET_NAME});
    EXPECT_EQ(net.next_for(bob), numbered_text(NM_PLAYER_JOINED, 1, "alice"));

    bob.send(text_message(NM_MY_NAME, "bob"));
    EXPECT_EQ(net.next_for(*alice), numbered_text(NM_PLAYER_JOINED, 2, "bob"));
    EXPECT_EQ(net.next_for(bob), numbered_text(NM_PLAYER_JOINED, 2, "bob"));
    EXPECT_TRUE(log.contains("Client says it's name is: bob\n"));
    EXPECT_TRUE(log.contains("Player 'bob' connected.\n"));

    alice->send(text_message(NM_MY_NAME, "eve"));
    EXPECT_TRUE(logged("Clients not allowed to change names right now.\n"));
    // Nothing came in between: the next message bob gets is alice's chat, under her old name.
    alice->send(text_message(NM_CHAT_ALL, "hi"));
    EXPECT_EQ(net.next_for(bob), numbered_text(NM_CHAT, 1, "alice: hi"));
    EXPECT_NE(net.host().get_client("ALICE"), nullptr);
    EXPECT_EQ(net.host().get_client("eve"), nullptr);
}

TEST_F(lobby, chat_reaches_everyone_under_the_senders_name_and_whispers_reach_one) {
    auto alice = net.join_named("alice");
    auto bob = net.join_named("bob", {alice.get()});

    alice->send(text_message(NM_CHAT_ALL, "hello %s%n"));
    for (robot* told : {alice.get(), bob.get()})
        EXPECT_EQ(net.next_for(*told), numbered_text(NM_CHAT, 1, "alice: hello %s%n"));
    EXPECT_TRUE(log.contains("alice: hello %s%n\n"));

    bob->send(numbered_text(NM_CHAT_USER, 1, "psst"));
    EXPECT_EQ(net.next_for(*alice), numbered_text(NM_CHAT, 2, "psst"));
    EXPECT_TRUE(log.contains("bob > alice: psst\n"));
    bob->send(numbered_text(NM_CHAT_USER, 99, "anyone?"));
    EXPECT_TRUE(logged("server_netmsg_proc - NM_CHAT_USER: Couldn't find client number 99.\n"));
    round_trip(*bob, "bob", {alice.get()});  // the whisper did not come back to its sender

    // A long name and a long line: the relay is cut at what its length byte can say.
    const std::string long_name(200, 'n');
    auto carol = net.join_named(long_name, {alice.get(), bob.get()});
    carol->send(text_message(NM_CHAT_ALL, std::string(100, 'x')));
    const wire_bytes relayed = net.next_for(*alice);
    ASSERT_EQ(relayed.size(), 3u + 255u);
    EXPECT_EQ(relayed[2], 255);
    EXPECT_EQ(std::string(relayed.begin() + 3, relayed.end()), (long_name + ": " + std::string(100, 'x')).substr(0, 255));
}

TEST_F(lobby, a_ready_lobby_starts_with_every_connection_numbered_newest_first) {
    const std::string map = make_map("trio.crp", 3);
    auto first = net.join_named("first");
    auto second = net.join_named("second", {first.get()});
    auto third = net.join_named("third", {first.get(), second.get()});
    robot* everyone[] = {first.get(), second.get(), third.get()};
    net.host().set_map(map.c_str());
    net.host().set_waiting(true);  // the operator's start

    first->send({NM_READY});
    second->send({NM_READY});
    round_trip(*second, "second", {first.get(), third.get()});
    EXPECT_EQ(net.host().get_game_state(), SERVERSTATE_LOBBY);
    third->send({NM_READY});
    for (robot* told : everyone) {
        EXPECT_EQ(net.next_for(*told), (wire_bytes{NM_PLAYER_IS, 3, 0}));
        EXPECT_EQ(net.next_for(*told), (wire_bytes{NM_PLAYER_IS, 2, 1}));
        EXPECT_EQ(net.next_for(*told), (wire_bytes{NM_PLAYER_IS, 1, 2}));
        EXPECT_EQ(net.next_for(*told), text_message(NM_MAP_FILENAME, map));
    }
    EXPECT_EQ(net.host().get_game_state(), SERVERSTATE_LOADING);
    EXPECT_TRUE(net.host().is_game_running());
    EXPECT_TRUE(log.contains("Server and clients ready, starting game..."));

    // Turned away while loading, with no record and no net number used up.
    robot late(net.port());
    EXPECT_EQ(net.next_for(late), two(NM_GAME_IN_PROGRESS, 1));
    EXPECT_TRUE(late.sees_end());
    EXPECT_EQ(net.host().get_clients().count(), 3);

    // The clients load; the game thread has loaded too once it sets the waiting flag.
    for (robot* loaded : everyone)
        loaded->send({NM_READY});
    // Each has said it twice now, in the lobby and after loading; sockets are read in any order.
    EXPECT_TRUE(net.pump_until([&] {
        return log.count("Player 'first' ready.\n") == 2 && log.count("Player 'second' ready.\n") == 2 &&
               log.count("Player 'third' ready.\n") == 2;
    }));
    net.host().set_waiting(true);
    EXPECT_TRUE(net.host().start_if_loaded());
    // In the game at once, not when the game thread gets round to it: the clients may give
    // orders as soon as they hear of the start.
    EXPECT_EQ(net.host().get_game_state(), SERVERSTATE_IN_GAME);
    for (robot* told : everyone)
        EXPECT_EQ(net.next_for(*told), wire_bytes{NM_START_GAME});

    first->send({NM_READY});
    EXPECT_TRUE(logged("server_netmsg_proc - NM_READY: Message recieved in wrong state.  Ignored.\n"));

    net.host().kill();
    EXPECT_EQ(net.host().get_game_state(), SERVERSTATE_LOBBY);
    EXPECT_FALSE(net.host().is_game_running());
    EXPECT_TRUE(log.contains("game thread down.\n"));
    robot fourth(net.port());
    EXPECT_EQ(net.next_for(fourth), two(NM_CONNECTED, 4));
}

// A computer player says it is ready before it gives its name: the game waits for the name.
TEST_F(lobby, a_connection_counts_as_ready_only_once_it_has_named_itself) {
    const std::string map = make_map("solo.crp", 1);
    net.host().set_map(map.c_str());
    net.host().set_waiting(true);  // the operator's start, with nobody there yet
    auto computer = net.join();
    computer->send({NM_READY});
    EXPECT_TRUE(logged("Client says it's ready.\n"));
    EXPECT_EQ(net.host().get_game_state(), SERVERSTATE_LOBBY);

    computer->send(text_message(NM_MY_NAME, "Odd AI"));
    EXPECT_EQ(net.next_for(*computer).at(0), NM_PLAYER_JOINED);
    EXPECT_EQ(net.next_for(*computer), (wire_bytes{NM_PLAYER_IS, 1, 0}));
    // Not a player until named: the operator hears of its readiness with its name.
    EXPECT_TRUE(log.contains("Player 'Odd AI' ready.\n"));
    EXPECT_FALSE(log.contains("Player '(unnamed)'"));
    EXPECT_EQ(net.next_for(*computer), text_message(NM_MAP_FILENAME, map));
    EXPECT_EQ(net.host().get_game_state(), SERVERSTATE_LOADING);
    EXPECT_EQ(net.host().get_client("Odd AI"), net.host().get_client_by_id(1));
}

TEST_F(lobby, a_start_refused_for_want_of_room_is_forgotten_and_the_operators_next_start_comes) {
    const std::string map = make_map("solo.crp", 1);
    auto alice = net.join_named("alice");
    auto bob = net.join_named("bob", {alice.get()});
    net.host().set_map(map.c_str());
    net.host().set_waiting(true);
    alice->send({NM_READY});
    bob->send({NM_READY});
    // Both wait for the game: they hear why it does not come.
    const wire_bytes why =
        numbered_text(NM_CHAT, 255, "The map has room for 1 players, but 2 are connected; the game cannot start.");
    EXPECT_EQ(net.next_for(*alice), why);
    EXPECT_EQ(net.next_for(*bob), why);
    EXPECT_EQ(net.host().get_game_state(), SERVERSTATE_LOBBY);

    // Room now, but the start was refused: the operator asks again.
    bob->close();
    EXPECT_EQ(net.next_for(*alice), two(NM_PLAYER_DISCONNECTED, 2));
    EXPECT_EQ(net.host().get_game_state(), SERVERSTATE_LOBBY);
    EXPECT_FALSE(net.host().is_waiting());
    net.host().set_waiting(true);
    EXPECT_EQ(net.host().start_if_ready(), server::startcheck::started);
    EXPECT_EQ(net.next_for(*alice), (wire_bytes{NM_PLAYER_IS, 1, 0}));
    EXPECT_EQ(net.next_for(*alice), text_message(NM_MAP_FILENAME, map));
    EXPECT_EQ(net.host().get_game_state(), SERVERSTATE_LOADING);
}

TEST_F(lobby, leaving_is_announced_to_the_others_for_named_connections_only) {
    auto alice = net.join_named("alice");
    auto unnamed = net.join();
    unnamed->send({NM_READY});
    EXPECT_TRUE(logged("Client says it's ready.\n"));
    unnamed->close();
    EXPECT_TRUE(logged("Client '(unnamed)' disconnected.\n"));
    EXPECT_EQ(net.host().get_clients().count(), 1);
    round_trip(*alice, "alice");  // no NM_PLAYER_DISCONNECTED came first

    // The third connection gets 3, though the second has gone.
    auto bob = net.join_named("bob", {alice.get()});
    EXPECT_EQ(number_of("bob"), 3);
    alice->close();
    EXPECT_EQ(net.next_for(*bob), two(NM_PLAYER_DISCONNECTED, 1));
    EXPECT_TRUE(log.contains("Client 'alice' disconnected.\n"));
    EXPECT_EQ(net.host().get_clients().count(), 1);
}

TEST_F(lobby, messages_out_of_place_are_logged_and_dropped_and_the_connection_stays) {
    auto alice = net.join_named("alice");
    const struct {
        wire_bytes message;
        std::string line;
    } refused[] = {
        {{NM_PBUY}, "server_netmsg_proc - NM_PBUY: Message recieved in wrong state.  Ignored.\n"},
        {{NM_PSELL}, "server_netmsg_proc - NM_PSELL: Message recieved in wrong state.  Ignored.\n"},
        {{NM_SURRENDER}, "server_netmsg_proc - NM_SURRENDER: Message recieved in wrong state.  Ignored.\n"},
        {{NM_USTOP, 0, 0, 0, 1, 0}, "server_netmsg_proc - NM_U*: Message recieved in wrong state.  Ignored.\n"},
        {{NM_PING, 1, 2, 3}, "server_netmsg_proc - Unhandled message: 2\n"},
        {{NM_START_GAME}, "server_netmsg_proc - Unhandled message: 27\n"},
        {{NM_UNUSED_70, 0, 0, 0, 1, 0, 0, 0, 0, 0}, "server_netmsg_proc - Unhandled message: 70\n"},
        {{NM_DISCONNECT}, "Player 'alice' disconnected.\n"},
    };
    for (const auto& sent : refused) {
        alice->send(sent.message);
        EXPECT_TRUE(logged(sent.line)) << sent.line;
    }
    round_trip(*alice, "alice");
    EXPECT_EQ(net.host().get_clients().count(), 1);

    // A byte that is no message id leaves the rest of the stream unreadable: that
    // connection, and only that one, ends.
    auto bob = net.join_named("bob", {alice.get()});
    bob->send({5});
    EXPECT_TRUE(net.pump_until([&] { return bob->has_ended(); }));
    EXPECT_EQ(net.next_for(*alice), two(NM_PLAYER_DISCONNECTED, 2));
    round_trip(*alice, "alice");
}

// A drop is asked for on another thread and done later on the host thread: by then the
// connection may have gone and a newcomer been given its net number. The newcomer stays.
TEST_F(lobby, a_drop_for_a_connection_that_has_gone_leaves_the_newcomer_with_its_number) {
    // Never shown: the ping thread posts its drop into the queue, and the test holds it there.
    platform::window host_window;
    auto silent = net.join();
    std::uint8_t freed = 0;
    net.host().for_each_client([&](sclient& record) { freed = record.get_net_number(); });
    thread pinger;
    ASSERT_TRUE(pinger.start(ping_client_thread));
    const pingstuff stuff{&host_window, 1};
    pinger.post(TM_STUFF, sizeof stuff, &stuff);
    platform::window_message drop{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(host_window.queue().wait(10) && host_window.queue().peek(drop, true)))
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no drop was asked for";
    pinger.stop();
    ASSERT_EQ(drop.id, MSG_DROP_CLIENT);

    silent->close();
    ASSERT_TRUE(net.pump_until([&] { return net.host().get_clients().count() == 0; }));
    // Every other number taken: the newcomer is given the freed one.
    std::vector<std::unique_ptr<robot>> others;
    for (int i = 0; i < 253; ++i)
        others.push_back(net.join());
    auto newcomer = net.join_named("newcomer");
    ASSERT_EQ(number_of("newcomer"), freed);

    host_window_procedure(host_window, drop);
    EXPECT_NE(net.host().get_client("newcomer"), nullptr);
    EXPECT_EQ(net.host().get_clients().count(), 254);
    EXPECT_FALSE(newcomer->has_ended());
}

// The ping thread reads the clock, then walks the records: a player who joins in between was
// made after that reading, and must count as just arrived, not as overdue by most of the
// clock's range (the next player after a wave of closed silent connections was closed at once).
TEST(sclient_naming, only_a_connection_older_than_the_limit_is_overdue_and_only_once) {
    const std::uint32_t read_before = platform::time_ms();
    platform::sleep_ms(5);
    const std::uint32_t made_from = platform::time_ms();
    sclient record;
    const std::uint32_t made_by = platform::time_ms();
    EXPECT_FALSE(record.naming_overdue(read_before, 1000)) << "made after the clock was read";
    EXPECT_FALSE(record.naming_overdue(made_from + 1000, 1000));
    EXPECT_TRUE(record.naming_overdue(made_by + 1001, 1000));
    EXPECT_FALSE(record.naming_overdue(made_by + 1100, 1000)) << "closed once";
}

TEST(sclient_ping, the_round_trip_is_taken_modulo_the_24_bit_stamp) {
    const struct {
        std::uint32_t sent, now;
        std::int32_t ping;
    } cases[] = {
        {5, 5, 0},
        {0x800000, 0x800064, 100},
        {0xFFFFF0, 0x000010, 0x20},  // the clock wrapped in between
        {0xFFFF80, 0xFFFFFF, 0x7F},
    };
    for (const auto& c : cases) {
        sclient record;
        record.set_ping(c.sent, c.now);
        EXPECT_EQ(record.get_ping(), c.ping) << c.sent << " " << c.now;
    }
}

// A player's chat reaches the logs in a burst, then at the refill's pace; a pause refills the
// whole burst, and never more.
TEST(sclient_chat_log, a_burst_then_one_line_per_interval_and_a_pause_refills_the_burst) {
    sclient record;
    const std::uint32_t start = platform::time_ms();
    constexpr std::uint32_t interval = sclient::chat_log_interval_ms;
    const struct {
        std::uint32_t after_ms;
        int lines;
        int logged;
    } steps[] = {
        {0, 15, sclient::chat_log_burst},
        {interval - 1, 1, 0},
        {interval, 2, 1},
        {3 * interval, 3, 2},
        {3 * interval + 60000, 40, sclient::chat_log_burst},
        {3 * interval + 60000 + 3 * interval, 5, 3},
    };
    for (const auto& step : steps) {
        int logged = 0;
        for (int line = 0; line < step.lines; ++line)
            logged += record.may_log_chat(start + step.after_ms) ? 1 : 0;
        EXPECT_EQ(logged, step.logged) << "after " << step.after_ms << " ms";
    }
}

TEST_F(lobby, pings_go_out_in_turn_and_pongs_with_high_stamp_bytes_measure_the_round_trip) {
    auto alice = net.join_named("alice");
    sclient* record = net.host().get_client("alice");
    ASSERT_NE(record, nullptr);
    const std::uint32_t stamp = 0xFFFF80;
    record->send_ping(stamp);
    EXPECT_EQ(alice->next(), (wire_bytes{NM_PING, 0xFF, 0xFF, 0x80}));

    const std::uint32_t before = platform::time_ms();
    alice->send({NM_PONG, 0xFF, 0xFF, 0x80});
    round_trip(*alice, "alice");
    const std::uint32_t after = platform::time_ms();
    const auto low = static_cast<std::int32_t>((before - stamp) & 0xFFFFFF);
    const auto high = static_cast<std::int32_t>((after - stamp) & 0xFFFFFF);
    EXPECT_GE(record->get_ping(), low);
    EXPECT_LE(record->get_ping(), high);

    // The ping thread's own round.
    thread pinger;
    ASSERT_TRUE(pinger.start(ping_client_thread));
    const wire_bytes pinged = alice->next();
    pinger.stop();
    ASSERT_EQ(pinged.size(), 4u);
    EXPECT_EQ(pinged[0], NM_PING);
}

} // namespace
