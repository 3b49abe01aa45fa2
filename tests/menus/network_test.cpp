#include "menuworld.h"
#include "scriptedserver.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "interface/gameinterface.h"
#include "menus/menunode.h"
#include "menus/menuscreenlobby.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgids.h"
#include "network/netproc.h"
#include "network/netsock.h"
#include "platform/tcpsocket.h"
#include "support/log_capture.h"
#include "world/datafiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

class network_test : public ::testing::Test {
protected:
    network_test() {
        env.frame(front());
        env.click(front(), layout::login_ok);
        env.click(front(), layout::main_multiplayer);
    }

    menu& front() { return env.front(); }

    // Hands the window's socket events to net_proc as the client's message loop does, the
    // messages going where the client's network handler puts them (the interface's last net
    // event), until done() holds; false when it does not in time.
    bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        platform::message_queue& queue = env.window().queue();
        const netmsg_handler handler = [this](const netmsg& message, netsock&) {
            env.hud().set_net_event(message.get_id());
        };
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !queue.wait(static_cast<std::uint32_t>(left.count())))
                return false;
            platform::window_message message;
            if (queue.peek(message, true) && message.id == platform::MSG_SOCKET_EVENT)
                net_proc(&queue, message.wparam, message.lparam, handler);
        }
        return true;
    }

    // The server's message, received and seen by the lobby in the next frame.
    menuresult server_says(std::uint16_t id) {
        EXPECT_TRUE(server.send(id));
        EXPECT_TRUE(pump_until([&] { return env.hud().get_net_event() == static_cast<std::int16_t>(id); }));
        return env.frame(front());
    }

    // The port field emptied by its click and typed anew; JOIN.
    void join(const std::string& port) {
        env.click(front(), layout::port_field);
        env.type(front(), port + "\r");
        env.click(front(), layout::join);
    }

    // JOIN, the connection taken by the server, and NM_CONNECTED seen by the lobby.
    void enter_lobby() {
        join(std::to_string(server.port()));
        ASSERT_EQ(env.current_id(front()), layout::lobby);
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(pump_until([] { return theGlobals.theClientSocket->is_connected(); }));
        server_says(NM_CONNECTED);
        ASSERT_TRUE(lobby().is_connected());
    }

    menuscreenlobby& lobby() { return env.current<menuscreenlobby>(front()); }
    const char* status() { return lobby().get_field(0).get_text(); }

    menuworld env;
    scriptedserver server;
    log_capture log;
};

TEST_F(network_test, join_stores_the_address_and_the_lobby_follows_the_server) {
    env.frame(front());
    env.shot("multiplayer");
    enter_lobby();
    settings& store = *theGlobals.theSettings;
    EXPECT_EQ(store.get_string(GAME_SETTINGS_FILE, "network", "server ip"), "127.0.0.1");
    EXPECT_EQ(store.get_int(GAME_SETTINGS_FILE, "network", "game port"), server.port());
    EXPECT_EQ(store.get_string(GAME_SETTINGS_FILE, "network", "username"), "player");
    EXPECT_STREQ(status(), "Connected.  Press READY to continue.");
    // The server's operator picks the mission played: the list is only there to look at.
    env.frame(front());
    EXPECT_TRUE(env.shows_text(10, 20, "Missions here, only to look at:"));
    EXPECT_TRUE(env.shows_text(450, 294, "The server's operator picks"));
    EXPECT_TRUE(env.shows_text(450, 314, "the mission. Press Ready."));

    // NOT READY means nothing before READY; READY is sent and takes NOT READY's place.
    env.click(front(), layout::not_ready);
    EXPECT_EQ(env.click(front(), layout::ready), MENU_RESULT_NONE);
    EXPECT_EQ(server.receive(), NM_READY);
    EXPECT_TRUE(lobby().is_ready());
    EXPECT_STREQ(status(), "Ready sent to server.  Waiting for other players...");
    EXPECT_EQ(lobby().get_button(1).get_x(), layout::ready.x);
    EXPECT_EQ(lobby().get_button(0).get_x(), 1000);
    env.frame(front());
    env.shot("lobby_ready");

    env.click(front(), layout::ready);  // NOT READY lies there now
    EXPECT_EQ(server.receive(), NM_NOT_READY);
    EXPECT_FALSE(lobby().is_ready());
    EXPECT_STREQ(status(), "Not Ready sent to server.  Press READY to begin!");
    env.click(front(), layout::ready);
    EXPECT_EQ(server.receive(), NM_READY);

    // The server names the mission: the game loads, and the lobby waits again next time.
    const menuresult result = server_says(NM_MAP_FILENAME);
    EXPECT_EQ(result, MENU_RESULT_PLAY);
    EXPECT_TRUE(theGlobals.theNetworkGame);
    EXPECT_EQ(env.current_id(front()), layout::main) << "NOT READY's next";
    menuscreenlobby& ended = dynamic_cast<menuscreenlobby&>(*front().find_screen(layout::lobby)->screen);
    EXPECT_FALSE(ended.is_connected());
    EXPECT_FALSE(ended.is_ready());
    EXPECT_EQ(ended.get_button(0).get_x(), layout::ready.x) << "READY is back for the next game";
    EXPECT_EQ(ended.get_button(1).get_x(), layout::not_ready.x);
    theGlobals.theNetworkGame = false;
}

TEST_F(network_test, the_lobby_waits_for_the_connection_and_ignores_what_is_not_its_turn) {
    join(std::to_string(server.port()));
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(pump_until([] { return theGlobals.theClientSocket->is_connected(); }));
    env.frame(front());
    EXPECT_STREQ(status(), "Connecting...");
    env.click(front(), layout::ready);
    EXPECT_FALSE(lobby().is_ready()) << "READY waits for NM_CONNECTED";

    // The mission list previews a mission meanwhile.
    const int line = lobby().get_files().get_line_height();
    ASSERT_GT(line, 0);
    env.click(front(), layout::list.x + 40, layout::list.y + line / 2);
    EXPECT_TRUE(lobby().get_pick().is_picked());
    EXPECT_STREQ(env.hud().get_mission_file(), "missions/alpha.crp");
    env.frame(front());
    EXPECT_EQ(env.pixel(layout::preview.x + 10, layout::preview.y + 10), 0x3366CCu) << "the preview on button 5";
    env.shot("lobby_waiting");

    server_says(NM_CONNECTED);
    // The mission named before READY is left alone.
    EXPECT_EQ(server_says(NM_MAP_FILENAME), MENU_RESULT_NONE);
    EXPECT_EQ(env.current_id(front()), layout::lobby);
    EXPECT_EQ(env.hud().get_net_event(), NM_MAP_FILENAME);
}

// A join that fails leaves the player where the join can be tried again, told why, and
// never in a lobby with nobody behind it.
TEST_F(network_test, a_game_in_progress_sends_the_player_back_and_says_so) {
    join(std::to_string(server.port()));
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(server_says(NM_GAME_IN_PROGRESS), MENU_RESULT_NONE);
    EXPECT_EQ(env.current_id(front()), layout::multiplayer);
    EXPECT_EQ(env.hud().get_net_event(), 0);
    env.frame(front());
    EXPECT_TRUE(env.shows_text(248, 290, "A game is already in progress.")) << "under the fields";
    env.shot("game_in_progress");
    // The failure is forgotten once a join gets through.
    enter_lobby();
    env.click(front(), layout::leave);
    env.frame(front());
    EXPECT_FALSE(env.shows_text(248, 290, "A game is already in progress."));
}

TEST_F(network_test, leave_disconnects_and_a_new_join_connects_again) {
    enter_lobby();
    env.click(front(), layout::ready);
    ASSERT_EQ(server.receive(), NM_READY);
    env.click(front(), layout::leave);
    EXPECT_EQ(server.receive(), NM_DISCONNECT);
    EXPECT_TRUE(server.sees_end());
    EXPECT_EQ(env.current_id(front()), layout::multiplayer);
    EXPECT_FALSE(theGlobals.theClientSocket->is_connected());

    enter_lobby();
    EXPECT_EQ(lobby().get_button(0).get_x(), layout::ready.x);
    env.click(front(), layout::ready);
    EXPECT_EQ(server.receive(), NM_READY) << "READY can be pressed again";
}

TEST_F(network_test, a_server_that_goes_away_ends_the_lobby_and_the_player_is_told) {
    enter_lobby();
    server.drop();
    ASSERT_TRUE(pump_until([] { return !theGlobals.theClientSocket->is_connected(); }));
    testing::internal::CaptureStderr();
    env.frame(front());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "DROSK: The connection to the server was lost.\n");
    EXPECT_EQ(env.current_id(front()), layout::multiplayer) << "left as by LEAVE";
    enter_lobby();
    EXPECT_TRUE(lobby().is_connected());

    // A kick does the same, and says so.
    env.hud().set_kick_reason("too many rabbits");
    testing::internal::CaptureStderr();
    server_says(NM_KICK_PLAYER);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "DROSK: You have been kicked from the server.\ntoo many rabbits\n");
    EXPECT_EQ(env.current_id(front()), layout::multiplayer);
    EXPECT_EQ(env.hud().get_net_event(), 0);
}

// A port of 127.0.0.1 that nothing listens on: one the system just gave and took back.
std::uint16_t closed_port() {
    platform::tcpsocket probe;
    probe.open();
    probe.bind("127.0.0.1", 0);
    return probe.local_port();
}

TEST_F(network_test, a_refused_join_says_so_and_the_player_can_join_again) {
    join(std::to_string(closed_port()));
    // The refusal comes at once or as the attempt's event: either way it is named on screen.
    if (env.current_id(front()) == layout::multiplayer) {
        env.frame(front());
        EXPECT_TRUE(env.shows_text(248, 290, "Could not connect: Connection refused.")) << "under the fields";
    } else {
        ASSERT_EQ(env.current_id(front()), layout::lobby);
        ASSERT_TRUE(pump_until([] { return theGlobals.theClientSocket->get_connect_error() != 0; }));
        env.frame(front());
        EXPECT_EQ(env.current_id(front()), layout::multiplayer) << "back where JOIN is";
        env.frame(front());
        EXPECT_TRUE(env.shows_text(248, 290, "Could not connect to the server: Connection refused."));
    }
    // Trying again at the server's port connects, and the old failure is forgotten.
    enter_lobby();
    EXPECT_STREQ(status(), "Connected.  Press READY to continue.");
}

TEST_F(network_test, a_server_that_never_answers_is_given_up_on) {
    join(std::to_string(server.port()));
    ASSERT_EQ(env.current_id(front()), layout::lobby);
    // The listener never accepts and no socket event is handed on: to the lobby the attempt
    // hangs as at an address where no machine answers, while its frames add up.
    for (int frame = 0; frame < 2000 && env.current_id(front()) == layout::lobby; ++frame)
        env.frame(front());
    EXPECT_EQ(env.current_id(front()), layout::multiplayer) << "back where JOIN is";
    env.frame(front());
    EXPECT_TRUE(env.shows_text(248, 290, "No answer from the server."));
    EXPECT_FALSE(theGlobals.theClientSocket->is_connected());
    // The attempt was really abandoned: the server, looking at last, finds it closed.
    ASSERT_TRUE(server.accept());
    EXPECT_TRUE(server.sees_end());
    enter_lobby();
}

TEST_F(network_test, a_name_typed_here_is_joined_with_and_kept) {
    env.click(front(), layout::player_field);
    env.type(front(), "Rook");
    enter_lobby();
    EXPECT_EQ(theGlobals.theSettings->get_string(GAME_SETTINGS_FILE, "network", "username"), "Rook");
    env.click(front(), layout::leave);
    env.frame(front());
    EXPECT_STREQ(env.current<menuscreen>(front()).get_field(5).get_text(), "Rook");
}

TEST_F(network_test, bad_addresses_stay_on_the_multiplayer_screen) {
    join("70000");
    EXPECT_EQ(env.current_id(front()), layout::multiplayer);
    EXPECT_TRUE(log.contains("could not connect to server in multiplayer menu\n"));

    // Each part of the address stops at 255: the third digit of 300 is refused.
    env.click(front(), layout::address_field);
    env.type(front(), "3");
    env.type(front(), "0");
    env.type(front(), "0");
    menuscreen& screen = *front().get_current_screen();
    EXPECT_STREQ(screen.get_field(1).get_text(), "30");
}

} // namespace
