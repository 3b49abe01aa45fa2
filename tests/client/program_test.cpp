// The client program run in-process over the test's game folder: start-up, the menus, a game
// loaded, played and left, quitting, and the states of a network game.

#include "clientprogram.h"
#include "clientwindowproc.h"
#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "game/clientstartup.h"
#include "gamefolder.h"
#include "graphics/bitmap.h"
#include "interface/gameinterface.h"
#include "interface/serverlink.h"
#include "interface/textfield.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "network/netsock.h"
#include "platform/socketpoller.h"
#include "platform/windowmessages.h"
#include "support/log_capture.h"
#include "world/mission.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

gameinterface& hud() { return *theGlobals.theInterface; }

// Runs passes until the state is reached; false when the loop ends or it takes too many.
bool run_until(clientprogram& program, gamestate wanted, int passes = 50) {
    for (int i = 0; i < passes && program.get_state() != wanted; ++i) {
        if (!program.run_pass())
            return false;
    }
    return program.get_state() == wanted;
}

// Until the start-up loader has filled the bins (its last line, whatever it says): the program's
// own load waits for it, so a test that loads a mission itself must wait too.
bool startup_loading_ended(const log_capture& log) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!log.contains("startup_loading_thread - no problems loading sound effects.") &&
           !log.contains("startup_loading_thread - problems occoured when loading")) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Passes until the loop ends on the quit message; false when it does not.
bool run_to_end(clientprogram& program, int passes = 50) {
    for (int i = 0; i < passes; ++i) {
        if (!program.run_pass())
            return true;
    }
    return false;
}

class clientprogramtest : public ::testing::Test {
protected:
    gamecopy folder;
    log_capture log;
    clientprogram program;
};

TEST_F(clientprogramtest, RunsMenuGameAndBackThenQuits) {
    ASSERT_TRUE(program.start_up());
    EXPECT_TRUE(log.contains("Entering main message loop...\n\n"));
    EXPECT_TRUE(log.contains("Main settings (settings/gamesettings.ini) loaded without any problems."));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(program.run_pass());
    EXPECT_EQ(program.get_state(), GAMESTATE_MENU);
    EXPECT_EQ(program.get_frame_count(), 3u);

    hud().set_mission_file(SMALL_MISSION);
    hud().set_state(GAMESTATE_LOAD_GAME);
    ASSERT_TRUE(run_until(program, GAMESTATE_LOAD_GAME));
    ASSERT_TRUE(run_until(program, GAMESTATE_IN_GAME));
    ASSERT_NE(theGlobals.theMission, nullptr);
    EXPECT_EQ(theGlobals.theMission->get_map().get_width(), 64);
    EXPECT_GT(theGlobals.theUnitList->count(), 0);
    EXPECT_NE(theGlobals.theProjectileTemplates, nullptr);
    EXPECT_TRUE(program.game_threads_exist());
    EXPECT_EQ(theGlobals.theLoadingProgress.load(), 90);
    EXPECT_TRUE(log.contains("startup_loading_thread - no problems loading unit graphics."));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(program.run_pass());
    EXPECT_EQ(program.get_state(), GAMESTATE_IN_GAME);

    // Leaving the game clears the world and the tables; the mission stays until the next load.
    hud().set_state(GAMESTATE_END_GAME);
    ASSERT_TRUE(run_until(program, GAMESTATE_END_GAME));
    ASSERT_TRUE(run_until(program, GAMESTATE_MENU));
    EXPECT_FALSE(program.game_threads_exist());
    EXPECT_EQ(theGlobals.theUnitList->count(), 0);
    EXPECT_EQ(theGlobals.theDoodadList->count(), 0);
    EXPECT_EQ(theGlobals.theArmorTable, nullptr);
    EXPECT_EQ(theGlobals.theHeroFameTable, nullptr);
    EXPECT_EQ(theGlobals.theProjectileTemplates, nullptr);
    EXPECT_NE(theGlobals.theMission, nullptr);
    EXPECT_EQ(hud().get_requested_state(), GAMESTATE_MENU);

    // A second game over the first one's mission.
    hud().set_mission_file(SOLO_MISSION);
    hud().set_state(GAMESTATE_LOAD_GAME);
    ASSERT_TRUE(run_until(program, GAMESTATE_IN_GAME));
    EXPECT_EQ(theGlobals.theMission->get_player_count(), 1);

    // Quitting from the in-game menu stops the game's threads, deletes the mission and ends
    // the loop.
    hud().set_mode(IFMODE_INGAME_MENU);
    hud().set_state(GAMESTATE_QUIT);
    ASSERT_TRUE(run_until(program, GAMESTATE_QUIT));
    ASSERT_TRUE(run_to_end(program));
    EXPECT_FALSE(program.game_threads_exist());
    EXPECT_EQ(theGlobals.theMission, nullptr);
    program.shut_down();
    EXPECT_EQ(theGlobals.theInterface, nullptr);
}

TEST_F(clientprogramtest, FrameLimitQuitsLikeThePlayer) {
    ASSERT_TRUE(program.start_up());
    program.run(4);
    // Four frames, the quit pass, then the pass that takes the quit message.
    EXPECT_EQ(program.get_frame_count(), 5u);
    program.shut_down();
    EXPECT_TRUE(log.contains("Out of main message loop.\n\n"));
}

TEST_F(clientprogramtest, AMissionThatFailsToLoadIsNamedAndTheMenusComeBack) {
    ASSERT_TRUE(program.start_up());
    folder.write("broken.crp", "not a mission at all");
    for (const char* path : {"missions/none.crp", "broken.crp"}) {
        SCOPED_TRACE(path);
        hud().set_mission_file(path);
        hud().set_state(GAMESTATE_LOAD_GAME);
        ASSERT_TRUE(run_until(program, GAMESTATE_LOAD_GAME));
        testing::internal::CaptureStderr();
        ASSERT_TRUE(run_until(program, GAMESTATE_MENU)) << "the program ended instead";
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(std::string("DROSK: Error: Failed to load mission file: ") + path + "\n"), std::string::npos)
            << told;
        EXPECT_TRUE(log.contains(std::string("Error: Failed to load mission file: ") + path + "\n"));
        EXPECT_FALSE(program.game_threads_exist());
    }
    // The menus run, and a good mission still plays.
    ASSERT_TRUE(program.run_pass());
    hud().set_mission_file(SMALL_MISSION);
    hud().set_state(GAMESTATE_LOAD_GAME);
    EXPECT_TRUE(run_until(program, GAMESTATE_IN_GAME));
}

// The chat area's lines, oldest first.
std::vector<std::string> chat_lines() {
    std::vector<std::string> lines;
    thingptrlist<chatfield>& all = hud().get_chat_lines();
    std::lock_guard guard(all);
    nodeptr<chatfield> at;
    for (all.get_first(at); all.get(at) != nullptr; all.increment(at))
        lines.push_back(all.get(at)->get_text());
    return lines;
}

TEST_F(clientprogramtest, ARefusedPaymentIsSaidInTheChatArea) {
    ASSERT_TRUE(program.start_up());
    hud().set_mission_file(SMALL_MISSION);
    hud().set_state(GAMESTATE_LOAD_GAME);
    ASSERT_TRUE(run_until(program, GAMESTATE_IN_GAME));
    player* you = theGlobals.theMission->get_player(0);
    ASSERT_NE(you, nullptr);
    const std::int32_t gold = you->get_gold();
    EXPECT_FALSE(you->add_gold(-gold - 1));
    // A second refusal at once, as a repeated order makes, is not said again.
    EXPECT_FALSE(you->add_gold(-gold - 1));
    ASSERT_TRUE(program.run_pass());
    EXPECT_EQ(chat_lines(), std::vector<std::string>{"Not enough gold."});
    // Another player's refusal is not the local player's business.
    player* other = theGlobals.theMission->get_player(2);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, you);
    EXPECT_FALSE(other->add_gold(-other->get_gold() - 1));
    EXPECT_EQ(chat_lines().size(), 1u);
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A damaged picture used to leave a hole in the screen and a line in the log only.
TEST(clientprogrambadfiles, DamagedPicturesAreNamedToThePlayer) {
    gamecopy folder;
    const std::string panel = file_text(game_root() / "gfx/interface/panel.bmp");
    ASSERT_GT(panel.size(), 200u);
    folder.write("panel.bmp", panel.substr(0, 200));
    folder.write("settings/buttons.ini", with_line(file_text(game_root() / "settings/buttons.ini"),
                                                   "name = gfx/interface/panel.bmp", "name = panel.bmp"));
    clientprogram program;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(program.start_up());
    ASSERT_TRUE(program.run_pass());
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("DROSK: Some of the game's files are missing or damaged"), std::string::npos) << told;
    EXPECT_NE(told.find("\npanel.bmp (cut short)"), std::string::npos) << told;
    // Told once: the next pass says nothing more.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(program.run_pass());
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("panel.bmp"), std::string::npos);
}

TEST_F(clientprogramtest, ClosingTheWindowEndsTheLoopAlsoWhenMinimised) {
    ASSERT_TRUE(program.start_up());
    program.get_window().post(platform::MSG_MINIMIZE);
    program.get_window().post(platform::MSG_CLOSE);
    EXPECT_FALSE(program.run_pass());
    EXPECT_TRUE(theGlobals.theMinimized);
    EXPECT_EQ(program.get_frame_count(), 0u);
}

TEST_F(clientprogramtest, MinimisedWindowRunsNoFrameUntilRestored) {
    ASSERT_TRUE(program.start_up());
    program.get_window().post(platform::MSG_MINIMIZE);
    program.get_window().post(platform::MSG_RESTORE);
    ASSERT_TRUE(program.run_pass());
    EXPECT_FALSE(theGlobals.theMinimized);
    EXPECT_EQ(program.get_frame_count(), 1u);
}

TEST_F(clientprogramtest, TypedCharactersReachTheInterface) {
    ASSERT_TRUE(program.start_up());
    hud().set_capture(true, 7);
    for (char c : std::string("ok"))
        client_window_procedure(program.get_window(), {platform::MSG_CHAR, static_cast<std::uintptr_t>(c), 0});
    const char* typed = hud().take_text(7);
    ASSERT_NE(typed, nullptr);
    EXPECT_STREQ(typed, "ok");
}

struct fieldedit {
    const char* script;  // '<' Left, '>' Right, '^' Home, '$' End, '~' Delete, '#' Backspace,
                         // '|' the next frame; anything else is typed
    bool digits;         // the port's field
    bool octet;          // an address part's field
    const char* expected;
};

// The front end's fields (name, address parts, port, chat) edit at a caret as the editor's
// fields do, with the keys as the window reports them to the client's procedure; an edit
// that would break a field's limits is refused whole, as typing is.
TEST_F(clientprogramtest, TextFieldsEditAtTheCaretWithTheWindowsKeys) {
    ASSERT_TRUE(program.start_up());
    const std::vector<fieldedit> cases{
        {"abc<<X", false, false, "aXbc"},
        {"abc|<<|X", false, false, "aXbc"},
        {"abc^~", false, false, "bc"},
        {"abc^>#", false, false, "bc"},
        {"abc<<$d", false, false, "abcd"},
        {"abc<<<<<Z", false, false, "Zabc"},
        {"abc>>>~~#", false, false, "ab"},
        {"12<a3", true, false, "132"},
        {"25^1", true, true, "125"},
        {"25|^3", true, true, "25"},
        {"25|^3|$5", true, true, "255"},
    };
    bitmap surface;
    ASSERT_TRUE(surface.create(200, 40));
    for (const fieldedit& c : cases) {
        textfield field;
        field.set_max_length(12);
        field.set_free_text(!c.digits);
        field.set_octet(c.octet);
        field.activate();
        auto send = [&](std::uint32_t id, std::uintptr_t wparam) {
            client_window_procedure(program.get_window(), {id, wparam, 0});
        };
        for (const char* at = c.script; *at != '\0'; ++at) {
            switch (*at) {
            case '<': send(platform::MSG_KEY_DOWN, platform::KEY_LEFT); break;
            case '>': send(platform::MSG_KEY_DOWN, platform::KEY_RIGHT); break;
            case '^': send(platform::MSG_KEY_DOWN, platform::KEY_HOME); break;
            case '$': send(platform::MSG_KEY_DOWN, platform::KEY_END); break;
            case '~': send(platform::MSG_KEY_DOWN, platform::KEY_DELETE); break;
            case '#':
                send(platform::MSG_KEY_DOWN, platform::KEY_BACKSPACE);
                send(platform::MSG_CHAR, platform::KEY_BACKSPACE);
                break;
            case '|': EXPECT_TRUE(field.update(surface)) << c.script; break;
            default: send(platform::MSG_CHAR, static_cast<unsigned char>(*at)); break;
            }
        }
        EXPECT_TRUE(field.update(surface)) << c.script;
        EXPECT_STREQ(field.get_text(), c.expected) << c.script;
    }
}

// A network game as the lobby leaves it: over an open connection.
void join_network_game() {
    theGlobals.theNetworkGame = true;
    theGlobals.theClientSocket->set_connected(true);
}

TEST_F(clientprogramtest, WaitingGameStartsOnTheStartMessage) {
    ASSERT_TRUE(program.start_up());
    join_network_game();
    hud().set_state(GAMESTATE_WAITING);
    program.set_state(GAMESTATE_WAITING);
    program.run_state(20);
    EXPECT_EQ(program.get_state(), GAMESTATE_WAITING);
    EXPECT_EQ(program.get_waiting_time(), 20u);
    hud().set_net_event(27);
    program.run_state(20);
    EXPECT_EQ(program.get_state(), GAMESTATE_IN_GAME);
    EXPECT_EQ(hud().get_net_event(), 0);
    EXPECT_EQ(program.get_waiting_time(), 0u);
}

TEST_F(clientprogramtest, WaitingGivesUpAfterHundredMinutes) {
    ASSERT_TRUE(program.start_up());
    join_network_game();
    hud().set_state(GAMESTATE_WAITING);
    program.set_state(GAMESTATE_WAITING);
    int passes = 0;
    while (program.get_state() == GAMESTATE_WAITING && passes < 200) {
        program.run_state(65535);
        ++passes;
    }
    // 92 steps of 65535 ms pass 6,000,000 ms; the next one gives up.
    EXPECT_EQ(passes, 93);
    EXPECT_EQ(program.get_state(), GAMESTATE_END_GAME);
    EXPECT_FALSE(theGlobals.theNetworkGame);
    program.run_state(20);
    EXPECT_EQ(program.get_state(), GAMESTATE_MENU);
}

TEST_F(clientprogramtest, ANetworkGameWhoseConnectionClosedSaysSoAndEnds) {
    ASSERT_TRUE(program.start_up());
    for (const gamestate shown : {GAMESTATE_WAITING, GAMESTATE_IN_GAME}) {
        SCOPED_TRACE(shown);
        join_network_game();
        if (shown == GAMESTATE_IN_GAME) {
            hud().set_mission_file(SMALL_MISSION);
            ASSERT_TRUE(startup_loading_ended(log));
            ASSERT_TRUE(load_game_mission(SMALL_MISSION));
        }
        hud().set_state(shown);
        program.set_state(shown);
        theGlobals.theClientSocket->set_connected(false);
        testing::internal::CaptureStderr();
        program.run_state(20);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("The connection to the server was lost."), std::string::npos) << told;
        EXPECT_EQ(program.get_state(), GAMESTATE_END_GAME);
        program.run_state(20);
        EXPECT_EQ(program.get_state(), GAMESTATE_MENU);
        EXPECT_FALSE(theGlobals.theNetworkGame);
    }
}

TEST_F(clientprogramtest, WaitingWithoutNetworkGameGoesBackToMenus) {
    ASSERT_TRUE(program.start_up());
    hud().set_state(GAMESTATE_WAITING);
    program.set_state(GAMESTATE_WAITING);
    program.run_state(20);
    EXPECT_EQ(program.get_state(), GAMESTATE_END_GAME);
}

// The interface's messages to the server (orders, chat) leave on the client's connection,
// from start-up on, and go nowhere once the program is down.
TEST_F(clientprogramtest, MessagesForTheServerLeaveOnTheClientConnection) {
    ASSERT_TRUE(program.start_up());
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    netsock& connection = *theGlobals.theClientSocket;
    ASSERT_TRUE(connection.async_select(&program.get_window().queue(),
                                        platform::SOCKET_EVENT_READ | platform::SOCKET_EVENT_CONNECT |
                                            platform::SOCKET_EVENT_CLOSE));
    ASSERT_TRUE(connection.connect_to("127.0.0.1", ntohs(address.sin_port)));
    const int server_end = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(server_end, 0);
    for (int i = 0; i < 200 && !connection.is_connected(); ++i)
        ASSERT_TRUE(program.run_pass());
    ASSERT_TRUE(connection.is_connected());

    netmsg chat;
    ASSERT_TRUE(netmsg_chat_all(&chat, 5, "hello"));
    // Written whole when it says so: the read below then never waits in vain.
    ASSERT_TRUE(send_to_server(chat));
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(chat.get_size()));
    chat.serialize(expected.data());
    std::vector<std::uint8_t> received(expected.size());
    std::size_t got = 0;
    while (got < received.size()) {
        const ssize_t part = ::recv(server_end, received.data() + got, received.size() - got, 0);
        ASSERT_GT(part, 0);
        got += static_cast<std::size_t>(part);
    }
    EXPECT_EQ(received, expected);

    program.shut_down();
    EXPECT_FALSE(send_to_server(chat));
    ::close(server_end);
    ::close(listener);
}

TEST(framestep, IsTheTimeSinceTheLastPassModulo65536) {
    struct stepcase {
        std::uint32_t previous;
        std::uint32_t now;
        std::uint16_t step;
    };
    const stepcase cases[] = {
        {65530, 65606, 76}, {0xFFFFFFF0u, 0x10u, 32}, {1000, 1000 + 70000, 70000 - 65536}, {5, 5, 0},
    };
    for (const stepcase& c : cases)
        EXPECT_EQ(frame_step(c.now, c.previous), c.step) << c.previous << " -> " << c.now;
}

} // namespace
