#include "networld.h"
#include "socket_fixture.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "interface/gameinterface.h"
#include "network/cclient.h"
#include "network/clientnethandler.h"
#include "network/netsock.h"
#include "world/datafiles.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

bytes text_message(std::uint8_t id, const std::string& text) {
    bytes out{id, static_cast<std::uint8_t>(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

bytes net_text_message(std::uint8_t id, std::uint8_t net_number, const std::string& text) {
    bytes out{id, net_number, static_cast<std::uint8_t>(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

bytes join(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::vector<std::string> chat_lines() {
    std::vector<std::string> lines;
    thingptrlist<chatfield>& list = theGlobals.theInterface->get_chat_lines();
    nodeptr<chatfield> at;
    list.get_first(at);
    for (chatfield* line = list.get(at); line != nullptr; list.increment(at), line = list.get(at))
        lines.emplace_back(line->get_text());
    return lines;
}

// Net numbers of the lobby's records, front to back.
std::vector<int> record_order() {
    std::vector<int> order;
    thingptrlist<cclient>& records = *theGlobals.theNetPlayerAssocList;
    nodeptr<cclient> at;
    records.get_first(at);
    for (cclient* record = records.get(at); record != nullptr; records.increment(at), record = records.get(at))
        order.push_back(record->get_net_number());
    return order;
}

// The client's connection to a scripted server on 127.0.0.1: what arrives goes through
// net_proc to the client's handler, answers go back on the same socket.
class client_session : public socket_test {
protected:
    client_session() {
        theGlobals.theSettings->set_string(GAME_SETTINGS_FILE, "network", "username", "mira");
        EXPECT_TRUE(connect(client, server));
    }

    // Waits until count more messages have come in, handing each to the handler.
    bool take(std::size_t count) {
        const std::size_t wanted = m_handled + count;
        const bool arrived = pump_until([&] { return received.size() >= wanted; });
        for (; m_handled < received.size(); ++m_handled)
            client_netmsg_proc(message_of(received[m_handled]), client);
        return arrived;
    }

    std::int16_t net_event() const { return theGlobals.theInterface->get_net_event(); }

    networld world;
    log_capture log;
    netsock client;
    loopback_peer server;

private:
    std::size_t m_handled = 0;
};

TEST_F(client_session, joining_the_lobby_and_starting_a_game) {
    // Accepting: the connection's number, the name asked for, the players named before.
    server.write(join({{NM_CONNECTED, 3}, {NM_GET_NAME}, net_text_message(NM_PLAYER_JOINED, 1, "ann")}));
    ASSERT_TRUE(take(3));
    EXPECT_EQ(net_event(), NM_CONNECTED);
    EXPECT_EQ(theGlobals.theLocalPlayer, 3);
    EXPECT_EQ(server.read(6), text_message(NM_MY_NAME, "mira"));
    ASSERT_NE(record_of(1), nullptr);
    EXPECT_STREQ(record_of(1)->get_name(), "ann");
    EXPECT_EQ(record_of(1)->get_local_number(), -1) << "no side before the start names one";

    // The newcomer's own joining, a ping and a chat line in one segment.
    server.write(join({net_text_message(NM_PLAYER_JOINED, 3, "mira"), {NM_PING, 0x0A, 0x0B, 0x0C},
                       net_text_message(NM_CHAT, 255, "welcome")}));
    ASSERT_TRUE(take(3));
    EXPECT_EQ(server.read(4), (bytes{NM_PONG, 0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(chat_lines(), std::vector<std::string>{"Server: welcome"});
    EXPECT_EQ(record_order(), (std::vector<int>{3, 1})) << "newest first";
    EXPECT_EQ(record_of(3)->get_local_number(), -1) << "the receiver's own record";

    // The start: slots, the mission, then the go once everyone has loaded.
    server.write(join({{NM_PLAYER_IS, 3, 0}, {NM_PLAYER_IS, 1, 1}, text_message(NM_MAP_FILENAME, "missions/duel.crp")}));
    ASSERT_TRUE(take(3));
    EXPECT_EQ(net_event(), NM_MAP_FILENAME);
    EXPECT_STREQ(theGlobals.theInterface->get_mission_file(), "missions/duel.crp");
    EXPECT_EQ(record_of(3)->get_local_number(), 0);
    EXPECT_EQ(record_of(1)->get_local_number(), 1);
    EXPECT_TRUE(log.contains("client_netmsg_proc - NM_PLAYER_IS - Set player 'ann' (net num 1) to local num 1.\n"));
    server.write({NM_START_GAME});
    ASSERT_TRUE(take(1));
    EXPECT_EQ(net_event(), NM_START_GAME);

    server.write({NM_PLAYER_DISCONNECTED, 1});
    ASSERT_TRUE(take(1));
    EXPECT_EQ(record_order(), std::vector<int>{3});
    EXPECT_TRUE(log.contains("client_netmsg_proc - NM_PLAYER_DISCONNECTED - 'ann' disconnected, net number 1\n"));

    // A new connection is a new lobby: the old one's own record goes, and nobody has a side.
    server.write(join({{NM_CONNECTED, 5}, net_text_message(NM_PLAYER_JOINED, 5, "mira")}));
    ASSERT_TRUE(take(2));
    EXPECT_EQ(theGlobals.theLocalPlayer, 5);
    EXPECT_EQ(record_order(), std::vector<int>{5});
    EXPECT_EQ(record_of(5)->get_local_number(), -1);
}

TEST_F(client_session, a_late_joiner_and_a_kicked_player_hear_of_it) {
    server.write({NM_GAME_IN_PROGRESS, 1});
    ASSERT_TRUE(take(1));
    EXPECT_EQ(net_event(), NM_GAME_IN_PROGRESS);
    server.write(text_message(NM_KICK_PLAYER, "too slow"));
    ASSERT_TRUE(take(1));
    EXPECT_EQ(net_event(), NM_KICK_PLAYER);
}

TEST_F(client_session, without_a_user_name_nothing_is_answered) {
    theGlobals.theSettings->clear();
    server.write({NM_GET_NAME});
    ASSERT_TRUE(take(1));
    EXPECT_TRUE(log.contains("netmsg_my_name - Error: p_playerName is NULL.\n"));
    EXPECT_TRUE(server.read(1, 50).empty());
}

// Messages handed to the handler directly, as net_proc would, on a socket that is not
// connected: nothing in these tests answers.
class client_messages : public ::testing::Test {
protected:
    void receive(const bytes& wire_image) { client_netmsg_proc(message_of(wire_image), socket); }

    networld world;
    log_capture log;
    netsock socket;
};

TEST_F(client_messages, records_follow_the_lobby) {
    theGlobals.theLocalPlayer = 2;
    receive(net_text_message(NM_PLAYER_JOINED, 2, "twin"));
    receive(net_text_message(NM_PLAYER_JOINED, 2, "twin"));
    EXPECT_EQ(record_count(), 2);
    EXPECT_EQ(record_of(2)->get_local_number(), -1);
    EXPECT_TRUE(log.contains("client_netmsg_proc - NM_PLAYER_JOINED - 'twin' joined, net number 2\n"));
    receive({NM_PLAYER_IS, 2, 1});
    EXPECT_EQ(record_count(), 2);
    EXPECT_EQ(record_order(), (std::vector<int>{2, 2}));
    // Only the newer one, at the front, was changed, and only it goes.
    nodeptr<cclient> front;
    theGlobals.theNetPlayerAssocList->get_first(front);
    EXPECT_EQ(theGlobals.theNetPlayerAssocList->get(front)->get_local_number(), 1);
    receive({NM_PLAYER_IS, 2, 255});
    EXPECT_EQ(theGlobals.theNetPlayerAssocList->get(front)->get_local_number(), -1) << "255: no side";
    receive({NM_PLAYER_IS, 2, 1});
    receive({NM_PLAYER_DISCONNECTED, 2});
    EXPECT_EQ(record_count(), 1);
    EXPECT_EQ(record_of(2)->get_local_number(), -1);

    receive({NM_PLAYER_DISCONNECTED, 9});
    receive({NM_PLAYER_IS, 9, 0});
    EXPECT_TRUE(log.contains("client_netmsg_proc - NM_PLAYER_DISCONNECTED - Warning: Player (net num) 9 not found in list.\n"));
    EXPECT_TRUE(log.contains("client_netmsg_proc - NM_PLAYER_IS - Warning: Player (net num) 9 not found in list.\n"));

    const std::string longest(255, 'n');
    receive(net_text_message(NM_PLAYER_JOINED, 7, longest));
    EXPECT_EQ(record_of(7)->get_name(), longest);
}

TEST_F(client_messages, players_take_resources_and_outcomes_once_a_mission_is_loaded) {
    // In the lobby there is no one to give them to.
    receive(join({{NM_PGOLD, 1}, bytes{0xE8, 0x03, 0, 0}}));
    receive({NM_PLAYER_LOST, 1});
    EXPECT_TRUE(log.contains("client_netmsg_proc - Invalid Player in message NM_PGOLD.\n"));

    mission& game = world.make_mission(2);
    receive(join({{NM_PGOLD, 1}, bytes{0xE8, 0x03, 0, 0}}));
    receive(join({{NM_PFOOD, 2}, bytes{0x28, 0, 0, 0}}));
    receive(join({{NM_PFAME, 2}, bytes{0xFF, 0xFF, 0xFF, 0xFF}}));
    receive({NM_PLAYER_LOST, 1});
    receive({NM_PLAYER_WON, 2});
    EXPECT_EQ(game.get_player(1)->get_gold(), 1000);
    EXPECT_EQ(game.get_player(2)->get_food(), 40);
    EXPECT_EQ(game.get_player(2)->get_fame(), 0) << "fame never goes below 0";
    EXPECT_TRUE(game.get_player(1)->has_lost());
    EXPECT_TRUE(game.get_player(2)->has_won());

    const int refused = log.count("Invalid Player in message NM_PGOLD");
    receive(join({{NM_PGOLD, 5}, bytes{1, 0, 0, 0}}));
    receive({NM_PLAYER_WON, 5});
    EXPECT_EQ(log.count("Invalid Player in message NM_PGOLD"), refused + 1);
    EXPECT_FALSE(game.get_player(1)->has_won());

    // Unit messages go on to the unit handler.
    receive(join({{NM_NEW_UNIT, 0, 0, 0, 9, 0, 1, types::soldier}, u16le(64), u16le(64)}));
    EXPECT_NE(find_unit_by_id(9), nullptr);
    receive(join({{NM_UREPAIR, 0, 0, 0, 9, 0, 9, 0}}));
    EXPECT_TRUE(log.contains("unit_netmsg_proc - Unhandled message: 76\n"));
}

// Shown texts come from other players through the server: their control bytes are shown as
// '?', so they can neither disappear nor move or clear what is on the screen.
TEST_F(client_messages, control_bytes_of_shown_texts_are_shown_as_question_marks) {
    receive(net_text_message(NM_CHAT, 3, "alice: hi\x1b[2J\a\x7f\r\nfake: line"));
    receive(net_text_message(NM_CHAT, 255, "plain"));
    EXPECT_EQ(chat_lines(), (std::vector<std::string>{"alice: hi?[2J????fake: line", "Server: plain"}));
    receive(text_message(NM_KICK_PLAYER, std::string("go\0away\t!", 9)));
    EXPECT_EQ(theGlobals.theInterface->get_kick_reason(), "go?away?!");
}

// The server tells a player why it turned down one of its orders in a chat line of its own,
// sent to that player alone: the client takes such a line as its own player's refusal (heard,
// and not said again at once), and every other line as chat, the server's under its name as
// the players' are under theirs.
TEST_F(client_messages, the_servers_refusal_lines_are_the_local_players_refusals) {
    mission& game = world.make_mission(2);
    const std::int32_t local = game.get_player(1)->get_number();
    theGlobals.theLocalPlayer = local;
    std::vector<std::pair<std::int32_t, std::string>> refused;
    set_refusal_notice([&](std::int32_t number, const std::string& why) { refused.emplace_back(number, why); });
    receive(net_text_message(NM_CHAT, 255, refusal::gold));
    receive(net_text_message(NM_CHAT, 255, refusal::granary));
    receive(net_text_message(NM_CHAT, 255, "Welcome to the server."));
    receive(net_text_message(NM_CHAT, 3, refusal::gold));
    set_refusal_notice(nullptr);
    EXPECT_EQ(refused, (std::vector<std::pair<std::int32_t, std::string>>{
                           {local, refusal::gold}, {local, refusal::granary}}));
    EXPECT_EQ(chat_lines(), (std::vector<std::string>{"Server: Welcome to the server.", refusal::gold}));
}

TEST_F(client_messages, hostile_bytes_are_refused_and_change_nothing) {
    theGlobals.theLocalPlayer = 4;
    theGlobals.theInterface->set_net_event(0);
    const struct {
        bytes message;
        std::string line;
    } refused[] = {
        {{NM_CONNECTED, 0}, "NM_CONNECTED - Invalid net number 0."},
        {{NM_CONNECTED, 255}, "NM_CONNECTED - Invalid net number 255."},
        {net_text_message(NM_PLAYER_JOINED, 0, "zero"), "NM_PLAYER_JOINED - Invalid net number 0."},
        {net_text_message(NM_PLAYER_JOINED, 3, std::string("a\0b", 3)), "NM_PLAYER_JOINED - Text with control bytes"},
        {net_text_message(NM_PLAYER_JOINED, 3, "tab\there"), "NM_PLAYER_JOINED - Text with control bytes"},
        {text_message(NM_MAP_FILENAME, "../secret.crp"), "Mission path '../secret.crp' refused."},
        {text_message(NM_MAP_FILENAME, "missions/../../x.crp"), "Mission path 'missions/../../x.crp' refused."},
        {text_message(NM_MAP_FILENAME, "missions\\..\\x.crp"), "refused."},
        {text_message(NM_MAP_FILENAME, "/etc/passwd.crp"), "Mission path '/etc/passwd.crp' refused."},
        {text_message(NM_MAP_FILENAME, "C:/m.crp"), "Mission path 'C:/m.crp' refused."},
        {text_message(NM_MAP_FILENAME, "missions/duel.txt"), "Mission path 'missions/duel.txt' refused."},
        {text_message(NM_MAP_FILENAME, ".crp"), "Mission path '.crp' refused."},
        {text_message(NM_MAP_FILENAME, std::string("m\nx.crp")), "NM_MAP_FILENAME - Text with control bytes"},
        {{NM_READY}, "client_netmsg_proc - Unhandled message: 14\n"},
        {text_message(NM_CHAT_ALL, "to the server"), "client_netmsg_proc - Unhandled message: 24\n"},
    };
    for (const auto& test : refused) {
        const int before = log.count(test.line);
        receive(test.message);
        EXPECT_EQ(log.count(test.line), before + 1) << test.line;
    }
    EXPECT_EQ(theGlobals.theLocalPlayer, 4);
    EXPECT_EQ(theGlobals.theInterface->get_net_event(), 0);
    EXPECT_EQ(theGlobals.theInterface->get_mission_file(), nullptr);
    EXPECT_EQ(record_count(), 0);
    EXPECT_TRUE(chat_lines().empty());
    // Bytes above the control range are a name's own.
    receive(net_text_message(NM_PLAYER_JOINED, 3, "J\xC3\xBCrgen"));
    EXPECT_EQ(record_count(), 1);
    // Nothing to do, nothing logged.
    const std::string logged = log.text();
    for (const bytes& ignored : {bytes{NM_NOP}, bytes{NM_UNUSED_21}, bytes{NM_UNUSED_55, 1, 2, 3, 4}})
        receive(ignored);
    EXPECT_EQ(log.text(), logged);
}

} // namespace
