// A network game of the bundled game: the real server program, run by its operator at the
// console, and the client played through its window by keyboard and mouse. The client joins
// through the menus, the operator picks the map, adds a computer player and starts; in the
// game an order and a chat line go to the server and come back; the operator ends the game,
// the player leaves through the in-game menu and both programs end cleanly.
//
// A network game runs on the wall clock, as the server decides: the in-game part is kept to
// what it takes for a message to go round.

#include "bundledgame.h"
#include "clientprogram.h"
#include "datagen/campaign.h"
#include "datagen/terrainart.h"
#include "foundation/globals.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "interface/gameinterface.h"
#include "menus/playersettings.h"
#include "scriptedplayer.h"
#include "support/serverprocess.h"
#include "support/temp_dir.h"
#include "viewpoints.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/missiongenerator.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Frames are cheap in the menus (a pass waits 20 ms) and cheaper in the game; the limits
// only end a test that would otherwise hang.
constexpr int menu_frame_limit = 1500;
constexpr int game_frame_limit = 20000;

const char* const login_layout = "client/settings/screens/login.ini";
const char* const main_layout = "client/settings/screens/main.ini";
const char* const multiplayer_layout = "client/settings/screens/multiplayer.ini";
const char* const lobby_layout = "client/settings/screens/lobby.ini";
const char* const ingame_layout = "client/settings/screens/ingame.ini";

// Whether the game shows the received chat line.
bool shows_chat_line(const std::string& text) { return std::ranges::count(chat_lines(), text) > 0; }

class network_game : public ::testing::Test {
protected:
    network_game() : m_previous(fs::current_path()), m_port(free_port()) {
        fs::current_path(bundled_game());
        EXPECT_TRUE(add_server_settings(m_port));
    }
    ~network_game() override { fs::current_path(m_previous); }

    // Client frames until the server has printed the fragment; its output is read between
    // frames, since what the server says may wait on what the client answers.
    static bool frames_until_server_says(scripted_player& you, serverprocess& server, const std::string& fragment,
                                         int limit = menu_frame_limit) {
        const bool seen = you.frames_until([&] { return server.wait_for(fragment, 0); }, limit);
        EXPECT_TRUE(seen) << "the server did not print \"" << fragment << "\"; after the last match it printed:\n"
                          << server.unmatched() << server.errors();
        return seen;
    }

    // Empties a field of a menu screen by a click and types into it. The screen acts on a
    // click in the frame after the button is released: typing before then would go to the
    // field that had the keyboard.
    static void fill_field(scripted_player& you, const char* layout, const char* field, const std::string& text) {
        you.click(button_centre(layout, field));
        you.frames(2);
        you.type(text);
    }

    // The server answers at its console and the client has started.
    static testing::AssertionResult both_up(serverprocess& server, clientprogram& program) {
        server.type("status");
        if (!server.wait_for("No players connected\n", 20000))
            return testing::AssertionFailure() << server.output() << server.errors();
        if (!program.start_up())
            return testing::AssertionFailure() << "the client did not start";
        return testing::AssertionSuccess();
    }

    // From the login screen into the server's lobby.
    void join(scripted_player& you, serverprocess& server) {
        ASSERT_TRUE(you.frames(5));
        // The login screen takes the name; the main menu leads to the multiplayer screen, where
        // the server's address and its port are typed, then JOIN. The name field has the name
        // given at login.
        fill_field(you, login_layout, "namefield", "Tester");
        you.click(button_centre(login_layout, "enter"));
        you.frames(3);
        you.click(button_centre(main_layout, "multiplayer"));
        you.frames(3);
        fill_field(you, multiplayer_layout, "octet1", "127");
        fill_field(you, multiplayer_layout, "octet2", "0");
        fill_field(you, multiplayer_layout, "octet3", "0");
        fill_field(you, multiplayer_layout, "octet4", "1");
        fill_field(you, multiplayer_layout, "port", std::to_string(m_port));
        you.click(button_centre(multiplayer_layout, "join"));
        you.frames(2);
        const char* const file = player_settings_file();
        EXPECT_EQ(theGlobals.theSettings->get_string(file, "network", "server ip"), "127.0.0.1");
        EXPECT_EQ(theGlobals.theSettings->get_int(file, "network", "game port"), m_port);
        EXPECT_EQ(theGlobals.theSettings->get_string(file, "network", "username"), "Tester");
        ASSERT_TRUE(frames_until_server_says(you, server, "Player 'Tester' connected.\n"));
    }

    // The operator starts; the client loads the map the server names and waits for the
    // others, then plays.
    static void start_and_play(clientprogram& program, scripted_player& you, serverprocess& server) {
        server.type("start");
        ASSERT_TRUE(frames_until_server_says(you, server, "Server and clients ready, starting game..."));
        // The waiting state runs its frames without a pause: a busy server takes many of them.
        ASSERT_TRUE(you.frames_until([&] { return program.get_state() == GAMESTATE_IN_GAME; }, game_frame_limit))
            << "the client is in state " << program.get_state() << "; the server printed:\n" << server.unmatched();
    }

    // From the login screen to a running game against one computer player. The last to join
    // plays the mission's first player: the player does when the computer player joins first.
    void join_and_start(clientprogram& program, scripted_player& you, serverprocess& server,
                        bool computer_first = false) {
        if (computer_first) {
            server.type("join_ai");
            ASSERT_TRUE(server.wait_for("' connected.\n")) << server.unmatched();
        }
        ASSERT_NO_FATAL_FAILURE(join(you, server));

        // The operator picks the map and adds a computer player; the player is ready.
        server.type("map 01-first-harvest.crp");
        server.type("map");
        ASSERT_TRUE(server.wait_for("Current set map: missions/01-first-harvest.crp")) << server.unmatched();
        if (!computer_first) {
            server.type("join_ai");
            ASSERT_TRUE(frames_until_server_says(you, server, "' connected.\n"));
        }
        ASSERT_NO_FATAL_FAILURE(ready_and_start(program, you, server));
    }

    // The player, in the lobby with the map picked, says it is ready; the operator starts; the
    // client loads the map the server names and waits for the others, then plays.
    static void ready_and_start(clientprogram& program, scripted_player& you, serverprocess& server) {
        you.click(button_centre(lobby_layout, "ready"));
        ASSERT_TRUE(frames_until_server_says(you, server, "Player 'Tester' ready.\n"));
        start_and_play(program, you, server);
    }

    // From the main menu back into the server's lobby, through the multiplayer screen, which
    // keeps what was typed there.
    static void join_again(scripted_player& you, serverprocess& server) {
        you.click(button_centre(main_layout, "multiplayer"));
        you.frames(3);
        you.click(button_centre(multiplayer_layout, "join"));
        ASSERT_TRUE(frames_until_server_says(you, server, "Player 'Tester' connected.\n"));
    }

    // The server running and the client started.
    void start_both() {
        m_server.emplace(bundled_game().string(), serverprocess::display::dummy);
        ASSERT_TRUE(both_up(*m_server, m_program));
        m_you = std::make_unique<scripted_player>(m_program);
    }

    // The server running and the client started and in a game against one computer player.
    void start_game(bool computer_first = false) {
        ASSERT_NO_FATAL_FAILURE(start_both());
        join_and_start(m_program, *m_you, *m_server, computer_first);
    }

    // The operator ends the game; the client shuts down and the server quits cleanly.
    void end_both() {
        m_server->type("kill_game");
        EXPECT_TRUE(m_server->wait_for("game thread down.\n", 20000)) << m_server->unmatched();
        m_program.shut_down();
        m_server->type("quit");
        EXPECT_EQ(m_server->wait_exit(20000), 0) << m_server->output() << m_server->errors();
    }

    fs::path m_previous;
    std::uint16_t m_port;
    std::optional<serverprocess> m_server;
    clientprogram m_program;
    std::unique_ptr<scripted_player> m_you;
};

TEST_F(network_game, client_joins_plays_against_the_server_and_both_programs_end) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    serverprocess& server = *m_server;
    clientprogram& program = m_program;
    scripted_player& you = *m_you;
    EXPECT_TRUE(theGlobals.theNetworkGame);
    ASSERT_NE(theGlobals.theMission, nullptr);
    EXPECT_EQ(std::string(theGlobals.theMission->get_name()), "1 - First Harvest");
    ASSERT_TRUE(you.frames(10));
    // The player plays the slot the server gave its connection, under its net number.
    const player* you_in_game = theGlobals.theMission->get_player(0);
    ASSERT_NE(you_in_game, nullptr);
    const std::int32_t you_number = you_in_game->get_number();
    EXPECT_EQ(you_number, theGlobals.theLocalPlayer.load());

    // The harvesters, boxed in, are sent to the nearest food: the order goes to the server,
    // and only the server's answer moves them here.
    const auto is_harvester = [](const unit& u) { return u.get_type() == HARVESTER; };
    std::vector<unit*> harvesters = units_of(you_number, is_harvester);
    ASSERT_FALSE(harvesters.empty());
    const auto [low, high] = box_around(harvesters);
    you.drag(low, high);
    ASSERT_TRUE(selected_only(is_harvester)) << "the box took more than the harvesters";
    const std::optional<point> food = nearest_food(*harvesters.front());
    ASSERT_TRUE(food.has_value());
    unit& first = *harvesters.front();
    const float start_x = first.get_x();
    const float start_y = first.get_y();
    you.click(*food, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(you.frames_until(
        [&] { return has_command(first, CMD_HARVEST) || first.get_x() != start_x || first.get_y() != start_y; },
        game_frame_limit))
        << "the harvester never heard of its order";

    // A chat line: the chat key, the text, Return; the server shows it under the name and
    // sends it back to everyone, the sender included.
    you.key(SDL_SCANCODE_T);
    you.type("bring more food");
    you.key(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(frames_until_server_says(you, server, "Tester: bring more food\n", game_frame_limit));
    EXPECT_TRUE(you.frames_until([] { return shows_chat_line("Tester: bring more food"); }, game_frame_limit));
    // The operator's line is the server's, as the player's is the player's.
    server.type("say hello");
    EXPECT_TRUE(you.frames_until([] { return shows_chat_line("Server: hello"); }, game_frame_limit));

    // The Keep recruits; a trade meanwhile is turned down by the server, which says why to
    // this player.
    unit& keep = *units_of(you_number, [](const unit& u) { return u.get_type() == KEEP; }).at(0);
    you.click(minimap_point(keep.get_x(), keep.get_y()));
    you.frames(2);
    ASSERT_TRUE(on_screen(keep).has_value());
    you.click(*on_screen(keep));
    you.click(command_button("recruitbutton"));
    ASSERT_TRUE(you.frames_until([&] { return keep.get_state() == US_WORKING; }, game_frame_limit));
    you.click(command_button("buybutton"));
    EXPECT_TRUE(you.frames_until([] { return shows_chat_line("The Keep is busy."); }, game_frame_limit));

    // The operator ends the game; the player leaves through the in-game menu.
    server.type("kill_game");
    EXPECT_TRUE(server.wait_for("game thread down.\n", 20000)) << server.unmatched();
    you.key(SDL_SCANCODE_F10);
    you.frames(3);
    you.click(button_centre(ingame_layout, "exitgame"));
    ASSERT_FALSE(you.frames(50)) << "the program did not quit";
    program.shut_down();
    EXPECT_TRUE(server.wait_for("Client 'Tester' disconnected.\n")) << server.unmatched();
    server.type("quit");
    EXPECT_EQ(server.wait_exit(20000), 0) << server.output() << server.errors();
}

// The first mission's harvesters in a network game, as the player sees them: sent to the food
// they spread over it; a right-click where one stands keeps both at work; every basket shows the
// server's load (full when emptied at the Keep, never more); and one told to follow the other,
// beside it, shows it stopped, as the server's does.
TEST_F(network_game, harvesters_show_the_servers_work_baskets_and_stops) {
    // The mission's first player, who has two harvesters.
    ASSERT_NO_FATAL_FAILURE(start_game(true));
    clientprogram& program = m_program;
    scripted_player& you = *m_you;
    ASSERT_TRUE(you.frames(10));
    const std::int32_t you_number = theGlobals.theMission->get_player(0)->get_number();
    const auto is_harvester = [](const unit& u) { return u.get_type() == HARVESTER; };
    const std::vector<unit*> harvesters = units_of(you_number, is_harvester);
    ASSERT_EQ(harvesters.size(), 2u);
    unit& first = *harvesters[0];
    unit& second = *harvesters[1];
    const int capacity = first.get_food_capacity();

    // Looked at every frame from here on.
    std::map<const unit*, int> carried;
    std::map<const unit*, int> harvests;
    std::map<const unit*, int> deposits;
    for (const unit* harvester : harvesters) {
        carried[harvester] = harvester->get_carried_food();
        harvests[harvester] = 0;
    }
    std::ostringstream wrong_baskets;
    const auto watch_baskets = [&] {
        for (const unit* harvester : harvesters) {
            const int now = harvester->get_carried_food();
            if (now > capacity)
                wrong_baskets << "a basket of " << now << "\n";
            if (now < carried[harvester]) {
                ++deposits[harvester];
                if (carried[harvester] != capacity)
                    wrong_baskets << "a load of " << carried[harvester] << " delivered\n";
            }
            harvests[harvester] += std::max(now - carried[harvester], 0);
            carried[harvester] = now;
        }
    };
    // Frames on the wall clock until done, the baskets watched.
    const auto frames_until_within = [&](const std::function<bool()>& done, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        you.frames_until(
            [&] {
                watch_baskets();
                return done() || std::chrono::steady_clock::now() > end;
            },
            std::numeric_limits<int>::max());
        return done();
    };
    const auto harvests_from_now = [&](int more) {
        const std::map<const unit*, int> before = harvests;
        return [&, before, more] {
            return harvests[&first] >= before.at(&first) + more && harvests[&second] >= before.at(&second) + more;
        };
    };

    ASSERT_TRUE(send_to_nearest_food(you, harvesters));
    ASSERT_TRUE(frames_until_within(harvests_from_now(2), 60)) << "the harvesters did not start harvesting";
    const float apart = std::hypot(first.get_x() - second.get_x(), first.get_y() - second.get_y());
    EXPECT_GE(apart, static_cast<float>(first.get_size() + second.get_size()))
        << "the harvesters stand on one another at " << first.get_x() << ", " << first.get_y();

    // The field where one stands: both harvest on, to the Keep and back.
    you.click(feet_of(first), SDL_BUTTON_RIGHT);
    EXPECT_TRUE(frames_until_within(harvests_from_now(2), 20)) << "the harvesters stopped harvesting";
    EXPECT_TRUE(frames_until_within(
        [&] { return deposits[&first] >= 1 && deposits[&second] >= 1; }, 90))
        << "deliveries: " << deposits[&first] << " and " << deposits[&second];
    ASSERT_TRUE(frames_until_within(harvests_from_now(2), 60)) << "no harvest after the delivery";
    save_shot(program, "network_harvest");
    EXPECT_TRUE(wrong_baskets.str().empty()) << wrong_baskets.str();

    // The first, told to follow the second beside it, stops there: on the server and here.
    const auto at_work = [&](unit& harvester) {
        return has_command(harvester, CMD_HARVEST) && harvester.get_state() != US_MOVE &&
               harvester.get_carried_food() < capacity - 2;
    };
    ASSERT_TRUE(frames_until_within([&] { return at_work(first) && at_work(second); }, 60));
    ASSERT_TRUE(on_screen(first).has_value() && on_screen(second).has_value());
    you.click(*on_screen(first));
    ASSERT_TRUE(you.frames(2));
    you.key(SDL_SCANCODE_M);
    you.click(*on_screen(second));
    // Told at once, not when the followed one next walks and the follower after it.
    const float stood_x = first.get_x();
    const float stood_y = first.get_y();
    EXPECT_TRUE(frames_until_within(
        [&] {
            return !has_command(first, CMD_HARVEST) && first.get_state() == US_STAND && first.get_x() == stood_x &&
                   first.get_y() == stood_y;
        },
        10))
        << "the client still shows the follower at its harvest";
    const int kept = first.get_carried_food();
    frames_until_within([] { return false; }, 3);
    EXPECT_EQ(first.get_carried_food(), kept);

    end_both();
}

// A second peasant right-clicked onto a Barracks site as soon as it shows is sent to help build
// it, not to wait there for an upgrade: the server has it walk to the site and work.
TEST_F(network_game, a_peasant_right_clicked_onto_a_new_barracks_site_goes_to_help_build_it) {
    ASSERT_NO_FATAL_FAILURE(start_game(true));
    scripted_player& you = *m_you;
    ASSERT_TRUE(you.frames(10));
    const std::int32_t you_number = theGlobals.theMission->get_player(0)->get_number();
    const auto is_peasant = [](const unit& u) { return u.get_type() == PEASANT; };
    const std::vector<unit*> peasants = units_of(you_number, is_peasant);
    ASSERT_GE(peasants.size(), 2u);
    unit& builder = *peasants.front();
    you.click(minimap_point(builder.get_x(), builder.get_y()));
    you.frames(2);
    ASSERT_TRUE(on_screen(builder).has_value());
    you.click(*on_screen(builder));
    ASSERT_TRUE(place_building(you, *theGlobals.theMission->get_player(0), builder, BARRACKS));
    unit* site = nullptr;
    ASSERT_TRUE(you.frames_until(
        [&] {
            const std::vector<unit*> barracks = units_of(you_number, [](const unit& u) { return u.get_type() == BARRACKS; });
            site = barracks.empty() ? nullptr : barracks.front();
            return site != nullptr;
        },
        game_frame_limit))
        << "the Barracks was not begun";
    ASSERT_FALSE(site->is_complete());

    unit* helper = nullptr;
    for (unit* peasant : peasants)
        if (peasant != &builder && on_screen(*peasant))
            helper = peasant;
    ASSERT_NE(helper, nullptr) << "no second peasant in view";
    you.click(*on_screen(*helper));
    ASSERT_TRUE(on_screen(*site).has_value());
    you.click(*on_screen(*site), SDL_BUTTON_RIGHT);
    // The server walks it to the site, where it stays at work, with nothing said of an upgrade.
    const auto at_site = [&] {
        return std::hypot(helper->get_x() - site->get_x(), helper->get_y() - site->get_y()) <=
               static_cast<float>(site->get_radius() + helper->get_radius());
    };
    EXPECT_TRUE(you.frames_until(at_site, game_frame_limit)) << "the peasant did not go to the site";
    EXPECT_FALSE(site->is_complete());
    EXPECT_EQ(helper->get_type(), PEASANT);
    EXPECT_FALSE(has_command(*helper, CMD_UPGRADE));
    EXPECT_EQ(std::ranges::count(chat_lines(), "The Barracks is not finished."), 0);

    end_both();
}

// The server speaks to the players waiting in the lobby: a start it refuses and the operator's
// words show there as they come, and are not shown again over the game that starts next.
TEST_F(network_game, the_lobby_shows_what_the_server_says_and_the_next_game_does_not) {
    ASSERT_NO_FATAL_FAILURE(start_both());
    serverprocess& server = *m_server;
    clientprogram& program = m_program;
    scripted_player& you = *m_you;
    ASSERT_NO_FATAL_FAILURE(join(you, server));

    // Three players for a map with room for two: the player and two computer players.
    server.type("map 01-first-harvest.crp");
    server.type("join_ai");
    ASSERT_TRUE(frames_until_server_says(you, server, "' connected.\n"));
    server.type("join_ai");
    ASSERT_TRUE(frames_until_server_says(you, server, "' connected.\n"));
    you.click(button_centre(lobby_layout, "ready"));
    ASSERT_TRUE(frames_until_server_says(you, server, "Player 'Tester' ready.\n"));
    server.type("start");
    const std::string refused =
        "Server: The map has room for 2 players, but 3 are connected; the game cannot start.";
    EXPECT_TRUE(you.frames_until([&] { return shows_chat_text(program, refused); }, menu_frame_limit))
        << "the lobby's chat lines: " << chat_lines().size();
    server.type("say is anyone there");
    EXPECT_TRUE(you.frames_until([&] { return shows_chat_text(program, "Server: is anyone there"); }, menu_frame_limit));
    save_shot(program, "lobby_server_lines");

    // A map with room for all: the game starts, without the lobby's lines.
    server.type("map 03-four-corners.crp");
    ASSERT_NO_FATAL_FAILURE(start_and_play(program, you, server));
    ASSERT_TRUE(you.frames(10));
    EXPECT_TRUE(chat_lines().empty()) << chat_lines().front();

    end_both();
}

// Two games in one session of the client, each joined from the multiplayer screen: in the
// second, as in the first, the player's units are its own. Its peasant, clicked, shows a green
// ring, and walks where its Move button and a click on the ground send it.
TEST_F(network_game, the_next_game_of_a_session_gives_the_player_its_own_side) {
    ASSERT_NO_FATAL_FAILURE(start_both());
    serverprocess& server = *m_server;
    clientprogram& program = m_program;
    scripted_player& you = *m_you;
    ASSERT_NO_FATAL_FAILURE(join(you, server));
    server.type("map 03-four-corners.crp");
    const auto play = [&](const std::string& shot) {
        for (int i = 0; i < 3; ++i) {
            server.type("join_ai");
            ASSERT_TRUE(frames_until_server_says(you, server, "' connected.\n"));
        }
        ASSERT_NO_FATAL_FAILURE(ready_and_start(program, you, server));
        ASSERT_TRUE(you.frames(10));

        const std::int32_t you_number = theGlobals.theLocalPlayer;
        std::vector<unit*> peasants = units_of(you_number, [](const unit& u) { return u.get_type() == PEASANT; });
        ASSERT_FALSE(peasants.empty()) << "no peasant of net number " << you_number;
        unit& peasant = *peasants.front();
        ASSERT_TRUE(on_screen(peasant).has_value());
        you.click(*on_screen(peasant));
        ASSERT_TRUE(you.frames(2));
        const ringpixels ring = ring_pixels(program, peasant);
        EXPECT_GT(ring.own, 0) << "no green ring";
        EXPECT_EQ(ring.foreign, 0) << "a red ring: the player's own peasant shown as an enemy's";
        save_shot(program, shot);

        const std::optional<point> ground = ground_near(peasant);
        ASSERT_TRUE(ground.has_value());
        const float start_x = peasant.get_x();
        const float start_y = peasant.get_y();
        you.click(command_button("movebutton"));
        you.click(*ground);
        EXPECT_TRUE(you.frames_until(
            [&] { return has_command(peasant, CMD_MOVE) || peasant.get_x() != start_x || peasant.get_y() != start_y; },
            game_frame_limit))
            << "the peasant did not walk where it was sent";
    };
    ASSERT_NO_FATAL_FAILURE(play("session_first_game"));

    // The player ends the game from the in-game menu, and the operator ends it on the server,
    // unless the server has ended it already when its last player left.
    you.key(SDL_SCANCODE_F10);
    you.frames(3);
    you.click(button_centre(ingame_layout, "endgame"));
    ASSERT_TRUE(you.frames_until([&] { return program.get_state() == GAMESTATE_MENU; }, game_frame_limit));
    server.type("kill_game");
    ASSERT_TRUE(you.frames_until(
        [&] {
            const std::string said = server.unmatched();
            return said.find("game thread down.\n") != std::string::npos ||
                   said.find("Game is not currently running.\n") != std::string::npos;
        },
        game_frame_limit))
        << server.unmatched();

    ASSERT_NO_FATAL_FAILURE(join_again(you, server));
    ASSERT_NO_FATAL_FAILURE(play("session_second_game"));

    end_both();
}

// A building the player places shows as a site, with the construction picture, from the
// first frames it is there: not as the finished building until its first build step.
TEST_F(network_game, a_placed_building_shows_as_a_site_from_the_start) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    clientprogram& program = m_program;
    scripted_player& you = *m_you;
    ASSERT_TRUE(you.frames(10));
    const player& you_in_game = *theGlobals.theMission->get_player(0);
    const std::int32_t you_number = you_in_game.get_number();
    const auto is_house = [](const unit& u) { return u.get_type() == HOUSE; };
    ASSERT_TRUE(units_of(you_number, is_house).empty());
    std::vector<unit*> peasants = units_of(you_number, [](const unit& u) { return u.get_type() == PEASANT; });
    ASSERT_FALSE(peasants.empty());
    ASSERT_TRUE(on_screen(*peasants.front()).has_value());
    you.click(*on_screen(*peasants.front()));
    ASSERT_TRUE(place_building(you, you_in_game, *peasants.front(), HOUSE));
    ASSERT_TRUE(you.frames_until([&] { return !units_of(you_number, is_house).empty(); }, game_frame_limit))
        << "no house came";

    // Two seconds of frames from its coming; a frame may have been drawn between the unit's
    // message and its progress when they came in apart.
    unit& site = *units_of(you_number, is_house).front();
    const auto shown_finished = [&] {
        return &site.get_animation() != &site.get_animation(unitanimation::construction) ||
               site.get_progress_percent() >= 100;
    };
    int frames = 0;
    int finished_frames = shown_finished() ? 1 : 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    you.frames_until(
        [&] {
            ++frames;
            finished_frames += shown_finished() ? 1 : 0;
            return std::chrono::steady_clock::now() > end;
        },
        std::numeric_limits<int>::max());
    save_shot(program, "network_site");
    EXPECT_LE(finished_frames, 1) << "the site showed finished in " << finished_frames << " of " << frames + 1
                                  << " frames";

    end_both();
}

TEST_F(network_game, a_kicked_player_is_told_why_and_goes_back_to_the_menus) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    serverprocess& server = *m_server;
    clientprogram& program = m_program;
    scripted_player& you = *m_you;
    ASSERT_TRUE(you.frames(10));

    // The operator kicks the player with a reason; the server closes the connection after.
    testing::internal::CaptureStderr();
    server.type("kick Tester too many rabbits");
    const bool back = you.frames_until([&] { return program.get_state() == GAMESTATE_MENU; }, game_frame_limit);
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(back) << "the client is in state " << program.get_state();
    EXPECT_NE(told.find("You have been kicked from the server.\ntoo many rabbits"), std::string::npos) << told;
    EXPECT_FALSE(theGlobals.theNetworkGame);
    EXPECT_FALSE(program.game_threads_exist()) << "the game was ended";

    // The menus run on, and the program quits from them as ever.
    ASSERT_TRUE(you.frames(5));
    you.click(button_centre(main_layout, "quit"));
    EXPECT_FALSE(you.frames(50)) << "the program did not quit";
    program.shut_down();
    server.type("quit");
    EXPECT_EQ(server.wait_exit(20000), 0) << server.output() << server.errors();
}

// Five peasants sent at once to the player's finished Barracks, with gold for all, are trained
// one after the other: those waiting their turn show where the server has them, beside the
// Barracks, and never on it, where its walls hide them; each one taken in is hidden at once;
// all five come out as soldiers, the gold paid, in the time the training takes.
TEST_F(network_game, peasants_sent_to_the_barracks_are_trained_in_turn_as_the_server_trains_them) {
    ASSERT_NO_FATAL_FAILURE(start_both());
    serverprocess& server = *m_server;
    clientprogram& program = m_program;
    scripted_player& you = *m_you;
    // The third mission with a Barracks below the first player's keep and five peasants.
    missionplan plan = datagen::campaign_missions().at(2).plan;
    const auto cell_middle = [](int cell) {
        return static_cast<float>(cell * datagen::tile_side + datagen::tile_side / 2);
    };
    plan.units.push_back({0, BARRACKS, cell_middle(28), cell_middle(36)});
    for (const int x : {29, 30})
        plan.units.push_back({0, PEASANT, cell_middle(x), cell_middle(31)});
    ASSERT_TRUE(generate_mission(plan, "missions/barracks-drill.crp"));

    ASSERT_NO_FATAL_FAILURE(join(you, server));
    server.type("map barracks-drill.crp");
    ASSERT_NO_FATAL_FAILURE(ready_and_start(program, you, server));
    ASSERT_TRUE(you.frames(10));
    const player& you_in_game = *theGlobals.theMission->get_player(0);
    const std::int32_t you_number = you_in_game.get_number();
    const std::vector<unit*> peasants = units_of(you_number, [](const unit& u) { return u.get_type() == PEASANT; });
    ASSERT_EQ(peasants.size(), 5u);
    unit& barracks = *units_of(you_number, [](const unit& u) { return u.get_type() == BARRACKS; }).at(0);
    const std::int32_t gold = you_in_game.get_gold();
    const std::int32_t price = theGlobals.theMission->get_player(0)->get_unit_template(SOLDIER)->get_cost();
    ASSERT_GE(gold, 5 * price);

    // The view with the peasants at its top and the Barracks below them, steered by the
    // minimap; the peasants boxed in, the Barracks right-clicked.
    const float view_top = peasants.front()->get_y() - 80.0f;
    float aim = view_top;
    for (int tries = 0; tries < 3 && std::abs(theGlobals.theInterface->get_view_y() - view_top) > 40.0f; ++tries) {
        aim -= static_cast<float>(theGlobals.theInterface->get_view_y()) - view_top;
        you.click(minimap_point(barracks.get_x(), aim));
        ASSERT_TRUE(you.frames(2));
    }
    const auto [low, high] = box_around(peasants);
    you.drag(low, high);
    ASSERT_TRUE(selected_only([](const unit& u) { return u.get_type() == PEASANT; }));
    ASSERT_TRUE(on_screen(barracks).has_value());
    you.click(*on_screen(barracks), SDL_BUTTON_RIGHT);

    // A peasant shown on the Barracks' middle, under its walls, for more than a moment is one
    // the client does not show as the server has it.
    std::map<const unit*, std::chrono::steady_clock::time_point> on_barracks_since;
    std::ostringstream hidden;
    const auto watch = [&] {
        const auto now = std::chrono::steady_clock::now();
        for (const unit* member : peasants) {
            const bool shown_on = member->get_type() == PEASANT && member->get_state() != US_INSIDE &&
                                  std::hypot(member->get_x() - barracks.get_x(), member->get_y() - barracks.get_y()) <
                                      static_cast<float>(barracks.get_radius());
            if (!shown_on) {
                on_barracks_since.erase(member);
                continue;
            }
            const auto since = on_barracks_since.try_emplace(member, now).first->second;
            if (now - since > std::chrono::milliseconds(500) && hidden.str().empty())
                hidden << "peasant " << member->get_id() << " shown on the Barracks at " << member->get_x() << ", "
                       << member->get_y() << ", in state " << member->get_state() << "\n";
        }
    };
    const auto trained = [&] {
        return you_in_game.get_gold() == gold - 5 * price &&
               std::ranges::all_of(peasants, [](const unit* member) {
                   return member->get_type() == SOLDIER && member->get_state() != US_INSIDE && member->is_complete();
               });
    };
    // Ten seconds of training each (the Barracks' pace), the walk there and a wide margin.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    you.frames_until(
        [&] {
            watch();
            return trained() || std::chrono::steady_clock::now() > end;
        },
        std::numeric_limits<int>::max());
    save_shot(program, "barracks_trained");
    EXPECT_TRUE(hidden.str().empty()) << hidden.str();
    EXPECT_TRUE(trained()) << "gold " << you_in_game.get_gold() << " of " << gold << "; the peasants' types: "
                           << peasants[0]->get_type() << peasants[1]->get_type() << peasants[2]->get_type()
                           << peasants[3]->get_type() << peasants[4]->get_type();

    end_both();
}

// The operator ends the game under the player: the game tells the player so, and the way it
// gives leads back to the server's lobby, where Ready reaches the server again.
TEST_F(network_game, a_game_the_operator_ends_tells_the_player_the_way_back_to_the_lobby) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    serverprocess& server = *m_server;
    clientprogram& program = m_program;
    scripted_player& you = *m_you;
    ASSERT_TRUE(you.frames(10));

    server.type("kill_game");
    EXPECT_TRUE(server.wait_for("game thread down.\n", 20000)) << server.unmatched();
    const std::string ended = "Server: The operator has ended the game.";
    const std::string way = "Server: To return to the lobby: F10, End Game, then Multiplayer and Join.";
    EXPECT_TRUE(you.frames_until([&] { return shows_chat_text(program, ended) && shows_chat_text(program, way); },
                                 game_frame_limit))
        << ::testing::PrintToString(chat_lines());
    save_shot(program, "operator_ended_game");

    you.key(SDL_SCANCODE_F10);
    you.frames(3);
    you.click(button_centre(ingame_layout, "endgame"));
    ASSERT_TRUE(you.frames_until([&] { return program.get_state() == GAMESTATE_MENU; }, game_frame_limit));
    you.frames(3);
    ASSERT_NO_FATAL_FAILURE(join_again(you, server));
    you.frames(3);
    you.click(button_centre(lobby_layout, "ready"));
    EXPECT_TRUE(frames_until_server_says(you, server, "Player 'Tester' ready.\n"));

    program.shut_down();
    server.type("quit");
    EXPECT_EQ(server.wait_exit(20000), 0) << server.output() << server.errors();
}

// The server's game folder holds a mission the player's does not: the bundled game through
// links, with one more mission.
void make_server_folder(const fs::path& folder, const std::string& extra_mission) {
    for (const fs::directory_entry& entry : fs::directory_iterator(bundled_game())) {
        const std::string name = entry.path().filename().string();
        if (name == "missions" || name == "server") {
            // Folders of their own: the server writes its logs under server/.
            fs::create_directories(folder / name);
        } else if (entry.is_directory()) {
            fs::create_directory_symlink(entry.path(), folder / name);
        }
    }
    fs::copy(bundled_game() / "server" / "settings", folder / "server" / "settings", fs::copy_options::recursive);
    for (const fs::directory_entry& mission : fs::directory_iterator(bundled_game() / "missions"))
        fs::create_symlink(mission.path(), folder / "missions" / mission.path().filename());
    fs::copy_file(bundled_game() / "missions" / "01-first-harvest.crp", folder / "missions" / extra_mission);
}

// The player's game lacks the mission the server starts: it cannot load it and leaves, and
// the server, left with its computer player alone, ends the game and takes the player back in
// its lobby.
TEST_F(network_game, a_player_who_cannot_load_the_mission_finds_the_server_back_in_its_lobby) {
    temp_dir folder;
    make_server_folder(folder.path(), "09-far-away.crp");
    m_server.emplace(folder.path().string(), serverprocess::display::dummy);
    ASSERT_TRUE(both_up(*m_server, m_program));
    m_you = std::make_unique<scripted_player>(m_program);
    serverprocess& server = *m_server;
    clientprogram& program = m_program;
    scripted_player& you = *m_you;
    ASSERT_NO_FATAL_FAILURE(join(you, server));
    server.type("map 09-far-away.crp");
    ASSERT_TRUE(server.wait_for("Current set map: missions/09-far-away.crp")) << server.unmatched();
    server.type("join_ai");
    ASSERT_TRUE(frames_until_server_says(you, server, "' connected.\n"));
    you.click(button_centre(lobby_layout, "ready"));
    ASSERT_TRUE(frames_until_server_says(you, server, "Player 'Tester' ready.\n"));

    testing::internal::CaptureStderr();
    server.type("start");
    // The client is back in its menus, where a frame waits 20 ms, long before the server is.
    const bool back = frames_until_server_says(you, server, "The last player has left the game; back in the lobby.\n");
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(back);
    EXPECT_NE(told.find("Failed to load mission file: missions/09-far-away.crp"), std::string::npos) << told;
    ASSERT_TRUE(you.frames_until([&] { return program.get_state() == GAMESTATE_MENU; }, game_frame_limit));

    // The lobby takes a computer player and the player again.
    server.type("join_ai");
    EXPECT_TRUE(frames_until_server_says(you, server, "' connected.\n"));
    you.frames(3);
    ASSERT_NO_FATAL_FAILURE(join_again(you, server));
    server.type("status");
    EXPECT_TRUE(server.wait_for("\nPlayer:\tTester\t")) << server.unmatched();
    EXPECT_EQ(server.output().find("The game is already in progress."), std::string::npos) << server.output();

    program.shut_down();
    server.type("quit");
    EXPECT_EQ(server.wait_exit(20000), 0) << server.output() << server.errors();
}

} // namespace
