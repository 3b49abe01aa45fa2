// The server program as its operator and its players meet it: started in a game folder,
// commands typed at its standard input, its answers read from its standard output, and
// players on 127.0.0.1.

#include "robot.h"
#include "sclient.h"
#include "servergame.h"
#include "support/serverprocess.h"

#include "foundation/globals.h"
#include "netmsg/netmsgids.h"
#include "support/temp_dir.h"
#include "support/working_dir.h"
#include "world/missiongenerator.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <regex>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The messages a player reads, without the pings that come every second.
wire_bytes next_without_pings(robot& player) {
    wire_bytes message = player.next();
    while (!message.empty() && message[0] == NM_PING)
        message = player.next();
    return message;
}

// The next message with that id, skipping the others; empty when none comes within the time.
wire_bytes next_with_id(robot& player, std::uint8_t id, int timeout_ms = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        wire_bytes message = player.next(100);
        if (!message.empty() && message[0] == id)
            return message;
    }
    return {};
}

std::size_t count_of(const std::string& text, const std::string& fragment) {
    std::size_t count = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

class server_program : public ::testing::Test {
protected:
    // A two-player mission, made once for all tests.
    static void SetUpTestSuite() {
        scoped_working_dir scratch;
        std::filesystem::create_directories("client");
        ASSERT_TRUE(theGlobals.create_all(buildmode::client));
        EXPECT_TRUE(install_generated_world());
        EXPECT_TRUE(generate_mission(sample_plan(2), "duel.crp"));
        EXPECT_TRUE(generate_mission(sample_plan(4), "quad.crp"));
        theGlobals.destroy_all();
        mission_bytes = read_text("duel.crp");
        ASSERT_FALSE(mission_bytes.empty());
        quad_bytes = read_text("quad.crp");
        ASSERT_FALSE(quad_bytes.empty());
    }

    server_program() : port(free_port()) {
        write_settings("[network]\ngame port = " + std::to_string(port) + "\n");
        game.write("missions/duel.crp", mission_bytes);
    }

    void write_settings(const std::string& text) { game.write("server/settings/settings.ini", text); }

    // The server, up and listening: its console answers.
    serverprocess& start(serverprocess::display shown = serverprocess::display::none) {
        server = std::make_unique<serverprocess>(game.path().string(), shown);
        server->type("status");
        EXPECT_TRUE(server->wait_for("No players connected\n")) << server->output() << server->errors();
        return *server;
    }

    // Types the command and waits for its whole answer.
    void expect_answer(const std::string& command, const std::string& answer) {
        server->type(command);
        EXPECT_TRUE(server->wait_for(answer)) << command << " printed:\n" << server->output().substr(0, 4000);
    }

    // A player that has joined and named itself; the server has printed its arrival.
    std::unique_ptr<robot> join(const std::string& name, int receive_buffer = 0) {
        auto player = std::make_unique<robot>(port, receive_buffer);
        EXPECT_TRUE(player->is_connected());
        EXPECT_EQ(next_without_pings(*player).at(0), NM_CONNECTED);
        EXPECT_EQ(next_without_pings(*player), wire_bytes{NM_GET_NAME});
        player->send(text_message(NM_MY_NAME, name));
        EXPECT_TRUE(server->wait_for("Player '" + name + "' connected.\n"));
        return player;
    }

    // Players that have joined and said they are ready; the server has printed it.
    std::vector<std::unique_ptr<robot>> join_ready(const std::vector<std::string>& names) {
        std::vector<std::unique_ptr<robot>> players;
        for (const std::string& name : names) {
            players.push_back(join(name));
            players.back()->send({NM_READY});
            EXPECT_TRUE(server->wait_for("Player '" + name + "' ready.\n"));
        }
        return players;
    }

    // The status lines of the players, once there are count of them with names.
    std::vector<std::string> named_players(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const std::regex player_line("\nPlayer:\t([^\t]*)\tPing: -?[0-9]+");
        while (std::chrono::steady_clock::now() < deadline) {
            // The console answers in turn, so once the help line is out the status answer is
            // whole: its own blank lines can come before all its players are written.
            server->type("status");
            server->type("help -status");
            if (!server->wait_for("Current map: "))
                break;
            EXPECT_TRUE(server->wait_for("Displays connected users."));
            std::string answer = server->output();
            answer = answer.substr(answer.rfind("Current map: "));
            answer = answer.substr(0, answer.find("Usage:\tstatus"));
            std::vector<std::string> names;
            for (std::sregex_iterator at(answer.begin(), answer.end(), player_line), end; at != end; ++at)
                if ((*at)[1] != "(unnamed)")
                    names.push_back((*at)[1]);
            if (names.size() == count)
                return names;
        }
        ADD_FAILURE() << "no " << count << " named players in:\n" << server->output();
        return {};
    }

    // A game of the generated game data's three-player map, begun: alice, who has loaded it,
    // and a computer player; null when it did not begin.
    std::unique_ptr<robot> play_trio(serverprocess::display shown = serverprocess::display::dummy) {
        link_game_data(game.path());
        start(shown);
        auto alice = join("alice");
        server->type("join_ai");
        EXPECT_EQ(named_players(2).size(), 2u);
        expect_answer("map trio.crp", "\nCurrent set map: missions/trio.crp\n");
        alice->send({NM_READY});
        server->type("start");
        EXPECT_TRUE(server->wait_for("Server and clients ready, starting game..."));
        EXPECT_FALSE(next_with_id(*alice, NM_MAP_FILENAME).empty());
        alice->send({NM_READY});
        if (next_with_id(*alice, NM_START_GAME, 60000).empty()) {
            ADD_FAILURE() << "the game did not begin:\n" << server->output();
            return nullptr;
        }
        return alice;
    }

    static std::string mission_bytes;
    // A four-player mission, for the tests that want one.
    static std::string quad_bytes;
    temp_dir game;
    std::uint16_t port;
    std::unique_ptr<serverprocess> server;
};

std::string server_program::mission_bytes;
std::string server_program::quad_bytes;

TEST_F(server_program, start_up_failures_end_the_program_with_their_reason) {
    // A port taken by someone else: the server cannot serve and says so.
    const int busy = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(busy, 1), 0);

    struct startcase {
        const char* settings;  // null: no settings file
        const char* shown;
        const char* logged;
    };
    const std::string busy_port = "[network]\ngame port = " + std::to_string(port) + "\n";
    const startcase cases[] = {
        {nullptr, "Error: Failed to load main settings (settings.ini)",
         "Error: Failed to load main settings file (server/settings/settings.ini)."},
        {"[network]\nusername = x\n", "Error: Necessary settings not specified.",
         "Error: All necessary settings were not specified in main settings file (server/settings/settings.ini)."},
        {"[network]\ngame port = 70000\n", "Error: The game port is not a port number (1 to 65535).",
         "is not a port number (70000)"},
        {"[network]\ngame port = 0\n", "Error: The game port is not a port number (1 to 65535).",
         "is not a port number (0)"},
        {busy_port.c_str(), "Error: Failed to listen on game port", "Error: Failed to listen on game port"},
    };
    for (const startcase& tried : cases) {
        SCOPED_TRACE(tried.shown);
        std::filesystem::remove(game.file("server/settings/settings.ini"));
        if (tried.settings != nullptr)
            write_settings(tried.settings);
        serverprocess failing(game.path().string());
        EXPECT_EQ(failing.wait_exit(), 1);
        EXPECT_NE(failing.errors().find(std::string("Drosk.NET: ") + tried.shown), std::string::npos)
            << failing.errors();
        EXPECT_NE(read_text(game.file("server/mainlog.txt")).find(tried.logged), std::string::npos);
        // Nothing of the console started.
        EXPECT_EQ(failing.output(), "");
    }
    ::close(busy);
}

TEST_F(server_program, quit_exit_the_end_of_the_input_and_a_termination_signal_shut_the_server_down) {
    struct endcase {
        const char* typed;  // null: the input ends, or the signal comes
        int signal;
        serverprocess::display shown;
    };
    const endcase cases[] = {
        {"quit", 0, serverprocess::display::none},
        {"exit", 0, serverprocess::display::dummy},
        {nullptr, 0, serverprocess::display::none},
        {nullptr, SIGTERM, serverprocess::display::dummy},
        {nullptr, SIGINT, serverprocess::display::none},
    };
    for (const endcase& ending : cases) {
        SCOPED_TRACE(ending.typed != nullptr ? ending.typed : ending.signal != 0 ? strsignal(ending.signal) : "end of input");
        serverprocess& running = start(ending.shown);
        // A player is still connected when the server goes.
        robot player(port);
        ASSERT_TRUE(player.is_connected());
        if (ending.typed != nullptr)
            running.type(ending.typed);
        else if (ending.signal != 0)
            running.send_signal(ending.signal);
        else
            running.close_input();
        EXPECT_EQ(running.wait_exit(), 0) << running.output() << running.errors();
        EXPECT_TRUE(player.sees_end());
        const std::string log = read_text(game.file("server/mainlog.txt"));
        EXPECT_NE(log.find("Out of main message loop."), std::string::npos);
        EXPECT_NE(log.find("----End of Log----"), std::string::npos);
    }
}

TEST_F(server_program, informational_commands_print_their_texts) {
    start();
    expect_answer("STATUS", "\nCurrent map: (none)\nNo players connected\n\n");
    expect_answer("help", "\nUsage:\thelp -<command> to get a description of how to use a command."
                          "\nType list for a complete list of available commands.\n");
    // Every command has its help, whatever the case it is asked in.
    const std::pair<const char*, const char*> helps[] = {
        {"help -map", "\nUsage:\tmap <filename>\nSelects the current map for multiplayer.\n"},
        {"help -start", "\nUsage:\tstart\nStarts the game once a map is set and every player is ready.\n"},
        {"HELP -Kill_Game", "\nUsage:\tkill_game\nEnds the current game; the players stay connected.\n"},
        {"help -join_ai", "\nUsage:\tjoin_ai\nAdds a computer player to the next game.\n"},
        {"help -hide_window", "\nUsage:\thide_window\nHides the window of the current game.\n"},
        {"help -show_window", "\nUsage:\tshow_window\nShows the window of the current game.\n"},
        {"help -fly", "Invalid parameter: fly\n"},
        {"help start", "\nInvalid parameter specified.\n"},
    };
    for (const auto& [asked, answer] : helps)
        expect_answer(asked, answer);
    expect_answer("list", "\nCommand List:\nstatus\nquit\nexit\nhelp\nlist\nkick\nsay\nlog\nstart\nkill_game\njoin_ai"
                          "\nhide_window\nshow_window\nmap\nlistmaps\n\n");
    expect_answer("fly away", "\nUnrecognized command: fly\n");
    expect_answer("kill_game", "\nGame is not currently running.\n\n");
    expect_answer("hide_window", "\nGame is not currently running.\n\n");
    expect_answer("start", "\nYou must select a map before game can start, type \"help -map\" for help\n");
}

TEST_F(server_program, map_takes_only_a_mission_of_the_missions_folder) {
    game.write("missions/notes.crp", "not a mission");
    game.write("missions/readme.txt", "");
    std::filesystem::create_directories(game.path() / "missions" / "folder.crp");
    game.write("elsewhere.crp", mission_bytes);
    start();
    expect_answer("listmaps", "\nAvailable maps:\nduel.crp\nfolder.crp\nnotes.crp\n\n");
    expect_answer("map", "\nThere is no map currently set.\n");
    expect_answer("map missing.crp", "\nmissing.crp was not found in the missions folder\n");
    expect_answer("map folder.crp", "\nfolder.crp was not found in the missions folder\n");
    expect_answer("map ../elsewhere.crp", "\n../elsewhere.crp was not found in the missions folder\n");
    expect_answer("map notes.crp", "\nnotes.crp is not a map the server can read\n");
    expect_answer("map", "\nThere is no map currently set.\n");
    expect_answer("map DUEL.crp", "\nCurrent set map: missions/duel.crp\n\n");
    expect_answer("map", "\nCurrent set map: missions/duel.crp\n");
    expect_answer("map missing.crp", "was not found");
    expect_answer("status", "\nCurrent map: missions/duel.crp\n");
    expect_answer("start", "\nServer is ready, waiting for clients...\n");
}

TEST_F(server_program, say_reaches_every_player_as_the_server) {
    start();
    auto alice = join("alice");
    auto bob = join("bob");
    // Without a text it says how it is used, and the players hear nothing.
    for (const char* alone : {"say", "say  "})
        expect_answer(alone, "\nUsage:\tsay <message>\nSends a message to the current game.\n");
    expect_answer("SAY Meet at the Bridge", "\nServer: Meet at the Bridge\n");
    // Only the command word is known in any case: the text goes out as typed, without a line end.
    const wire_bytes said = numbered_text(NM_CHAT, 255, "Meet at the Bridge");
    for (robot* player : {alice.get(), bob.get()}) {
        wire_bytes message = next_without_pings(*player);
        while (!message.empty() && message[0] == NM_PLAYER_JOINED)
            message = next_without_pings(*player);
        EXPECT_EQ(message, said);
    }
}

TEST_F(server_program, kick_by_number_and_by_quoted_name_closes_and_forgets_the_player) {
    start();
    auto alice = join("alice");
    auto bob = join("Bob Smith");
    auto carol = join("carol");
    for (const char* alone : {"kick", "kick  "})
        expect_answer(alone, "\nUsage:\tkick (<playername> | \"<playername\") or <playerid> and/or <message>"
                             "\nDisconnects a player from the server.\n");
    expect_answer("kick 99", "Invalid player id specified: 99.\n");
    expect_answer("kick nobody here", "Invalid player name specified: nobody here\n");
    expect_answer("kick \"bob smith", "Quotation marks not closed on player name\n");

    server->type("kick \"bob smith\" spamming the chat");
    EXPECT_TRUE(server->wait_for("Client 'Bob Smith' disconnected.\n"));
    server->type("kick 1");
    EXPECT_TRUE(server->wait_for("Client 'alice' disconnected.\n"));

    const auto kicked_with = [](robot& player) {
        wire_bytes message = next_without_pings(player);
        // The lobby's news before it: who joined, who was kicked first.
        while (!message.empty() && (message[0] == NM_PLAYER_JOINED || message[0] == NM_PLAYER_DISCONNECTED))
            message = next_without_pings(player);
        EXPECT_TRUE(player.sees_end());
        return message;
    };
    EXPECT_EQ(kicked_with(*bob), text_message(NM_KICK_PLAYER, "spamming the chat"));
    EXPECT_EQ(kicked_with(*alice), text_message(NM_KICK_PLAYER, "You have been kicked from the server"));
    // The one left is told of both, and the lobby holds only it.
    std::vector<std::uint8_t> gone;
    while (gone.size() < 2) {
        const wire_bytes message = next_without_pings(*carol);
        ASSERT_FALSE(message.empty());
        if (message[0] == NM_PLAYER_DISCONNECTED)
            gone.push_back(message.at(1));
    }
    EXPECT_EQ(gone, (std::vector<std::uint8_t>{2, 1}));
    EXPECT_EQ(named_players(1), std::vector<std::string>{"carol"});
}

TEST_F(server_program, log_writes_the_console_to_a_file_while_it_is_on) {
    start();
    expect_answer("log", "\nLogging is currently off.\n");
    expect_answer("log -y console.txt", "\nLogging turned on.\n");
    expect_answer("say first", "\nServer: first\n");
    expect_answer("log", "\nLogging is currently on.\n");
    expect_answer("log -n", "Logging turned off\n");
    expect_answer("say unlogged", "\nServer: unlogged\n");
    // From the line break that ends the log command on.
    const std::string first = "\n\nServer: first\n\nLogging is currently on.\n";
    EXPECT_EQ(read_text(game.file("console.txt")), first);

    // Appending keeps what is there; -t puts the time before each entry.
    expect_answer("log -y console.txt -a -t", "\nLogging turned on.\n");
    expect_answer("say second", "\nServer: second\n");
    expect_answer("log -n", "Logging turned off\n");
    const std::string appended = read_text(game.file("console.txt"));
    EXPECT_EQ(appended.rfind(first, 0), 0u) << appended;
    EXPECT_TRUE(std::regex_search(appended, std::regex("\n[0-9]{2}:[0-9]{2}:[0-9]{2} Server: second\n"))) << appended;

    // Without -a the named file starts again, options or not.
    expect_answer("log -y \"new log.txt\" -d", "\nLogging turned on.\n");
    expect_answer("say third", "\nServer: third\n");
    expect_answer("log -n", "Logging turned off\n");
    EXPECT_TRUE(std::regex_search(read_text(game.file("new log.txt")),
                                  std::regex("^\n\n[0-9]{4}-[0-9]{2}-[0-9]{2} Server: third\n$")));
}

TEST_F(server_program, computer_players_join_with_generated_names) {
    start();
    auto watcher = join("watcher");
    server->type("join_ai");
    server->type("join_ai");
    const std::vector<std::string> names = named_players(3);
    const std::regex generated("(Odd |Happy |Cheesy |Super |Lame |Lord of the |#1 )"
                               "(AI|Player|Stunner|Cheez-its|Dragon|Stuff|Dude)");
    int computers = 0;
    for (const std::string& name : names)
        computers += std::regex_match(name, generated) ? 1 : 0;
    EXPECT_EQ(computers, 2) << ::testing::PrintToString(names);
    // A player in the lobby hears of both, by those names.
    int joined = 0;
    while (joined < 2) {
        const wire_bytes message = next_without_pings(*watcher);
        ASSERT_FALSE(message.empty());
        if (message[0] == NM_PLAYER_JOINED && message.at(1) != 1) {
            EXPECT_TRUE(std::regex_match(std::string(message.begin() + 3, message.end()), generated));
            ++joined;
        }
    }
    server->type("quit");
    EXPECT_EQ(server->wait_exit(), 0);
    // Each is ready at once, its ready mark sent before its name: the operator hears of it once
    // the name has come, never of an unnamed player.
    const std::string printed = server->output();
    EXPECT_EQ(count_of(printed, "' ready.\n"), 2u) << printed;
    for (const std::string& name : names) {
        if (name != "watcher") {
            EXPECT_NE(printed.find("Player '" + name + "' ready.\n"), std::string::npos) << printed;
        }
    }
    EXPECT_EQ(printed.find("Player '(unnamed)'"), std::string::npos) << printed;
}

// The players are ready and waiting: each way the start fails, they hear why from the server, as
// the operator does.
TEST_F(server_program, start_says_why_a_game_cannot_start_and_nothing_more) {
    start();
    std::vector<std::unique_ptr<robot>> players = join_ready({"alice", "bob", "carol"});
    const auto everyone_hears = [&](const std::string& why) {
        for (const std::unique_ptr<robot>& player : players)
            EXPECT_EQ(next_with_id(*player, NM_CHAT), numbered_text(NM_CHAT, 255, why));
    };
    expect_answer("map duel.crp", "\nCurrent set map: missions/duel.crp\n");
    const std::string crowded = "The map has room for 2 players, but 3 are connected; the game cannot start.";
    expect_answer("start", "\n" + crowded + "\n");
    everyone_hears(crowded);
    expect_answer("status", "\nCurrent map: missions/duel.crp\n");
    EXPECT_EQ(server->output().find("Server is ready"), std::string::npos) << server->output();

    // Carol leaves and the map is spoilt meanwhile: the operator's next start cannot read it.
    game.write("missions/duel.crp", "not a mission");
    players.back()->close();
    players.pop_back();
    EXPECT_TRUE(server->wait_for("Client 'carol' disconnected.\n"));
    const std::string unreadable = "The map missions/duel.crp cannot be read; the game cannot start.";
    expect_answer("start", "\n" + unreadable + "\n");
    everyone_hears(unreadable);

    // The map mended, the game's log cannot be opened (a folder has its name): the players have
    // been sent the map, and hear that the game will not come.
    game.write("missions/duel.crp", mission_bytes);
    std::filesystem::create_directory(game.file("gamelog.txt"));
    server->type("start");
    EXPECT_TRUE(server->wait_for("\nError starting game in server_netmsg_proc()!\n"));
    everyone_hears("The game could not start.");
    // Back in the lobby, where a computer player may join.
    server->type("join_ai");
    EXPECT_EQ(named_players(3).size(), 3u);
}

// A refused start is forgotten: a new map and a new player start nothing, the operator's
// next start does.
TEST_F(server_program, a_refused_start_is_forgotten_until_the_operator_starts_again) {
    game.write("missions/quad.crp", quad_bytes);
    start();
    std::vector<std::unique_ptr<robot>> players = join_ready({"alice", "bob", "carol"});
    expect_answer("map duel.crp", "\nCurrent set map: missions/duel.crp\n");
    expect_answer("start", "\nThe map has room for 2 players, but 3 are connected; the game cannot start.\n");
    expect_answer("map quad.crp", "\nCurrent set map: missions/quad.crp\n");
    // A computer player is ready as soon as it has named itself: everyone is.
    server->type("join_ai");
    EXPECT_TRUE(server->wait_for("' ready.\n"));
    EXPECT_EQ(named_players(4).size(), 4u);
    expect_answer("start", "\nServer and clients ready, starting game...\n");
    EXPECT_EQ(count_of(server->output(), "starting game"), 1u) << server->output();
    for (const std::unique_ptr<robot>& player : players)
        EXPECT_EQ(next_with_id(*player, NM_MAP_FILENAME), text_message(NM_MAP_FILENAME, "missions/quad.crp"));
    server->type("quit");
    EXPECT_EQ(server->wait_exit(20000), 0) << server->errors();
}

TEST_F(server_program, console_lines_end_with_a_line_break_and_a_leaving_player_is_announced_once) {
    start();
    auto alice = join("alice");
    auto bob = join("bob");
    // As the game's client leaves: it says so, then closes.
    bob->send({NM_DISCONNECT});
    bob->close();
    EXPECT_TRUE(server->wait_for("Client 'bob' disconnected.\n"));
    expect_answer("map duel.crp", "\nCurrent set map: missions/duel.crp\n");
    expect_answer("start", "\nServer is ready, waiting for clients...\n");
    // This folder holds no game data: the game cannot start, and says so on a line of its own.
    alice->send({NM_READY});
    EXPECT_TRUE(server->wait_for("starting game..."));
    EXPECT_TRUE(server->wait_for("Error", 30000));
    const std::string printed = server->output();
    EXPECT_EQ(count_of(printed, "disconnected."), 1u) << printed;
    EXPECT_EQ(count_of(printed, "starting game..."), count_of(printed, "starting game...\n")) << printed;
}

TEST_F(server_program, the_net_log_tells_of_connections_not_of_every_read) {
    start();
    auto alice = join("alice");
    server->type("join_ai");
    EXPECT_EQ(named_players(2).size(), 2u);
    for (int i = 0; i < 50; ++i)
        alice->send({NM_NOP});
    alice->send(text_message(NM_CHAT_ALL, "last"));
    EXPECT_TRUE(server->wait_for("alice: last\n"));
    server->type("quit");
    EXPECT_EQ(server->wait_exit(), 0);
    const std::string net_log = read_text(game.file("server/netlog.txt"));
    EXPECT_EQ(count_of(net_log, "FD_ACCEPT: Connection made"), 2u) << net_log;
    // Each entry is a line of its own: the next one does not run on after it.
    EXPECT_EQ(count_of(net_log, "FD_ACCEPT: Connection made, ready to accept...\n"), 2u) << net_log;
    EXPECT_EQ(count_of(net_log, "Recieving incomming data"), 0u) << net_log;
    EXPECT_LT(count_of(net_log, "\n"), 40u) << net_log;
}

TEST_F(server_program, chat_reaches_the_console_without_its_control_characters) {
    start();
    auto alice = join("alice");
    auto bob = join("bob");
    const std::string forged = "hi\nPlayer 'admin' connected.\r\x1b[2J\a\b\x7f";
    struct chatcase {
        wire_bytes sent;
        const char* printed;
    };
    const chatcase cases[] = {
        {text_message(NM_CHAT_ALL, forged), "alice: hi?Player 'admin' connected.??[2J???\n"},
        {text_message(NM_CHAT_ALLY, forged), "alice > ALLY: hi?Player 'admin' connected.??[2J???\n"},
        {numbered_text(NM_CHAT_USER, 2, forged), "alice > bob: hi?Player 'admin' connected.??[2J???\n"},
    };
    for (const chatcase& chat : cases) {
        SCOPED_TRACE(chat.printed);
        alice->send(chat.sent);
        EXPECT_TRUE(server->wait_for(chat.printed));
    }
    const std::string printed = server->output();
    EXPECT_EQ(printed.find("\nPlayer 'admin'"), std::string::npos);
    EXPECT_EQ(printed.find_first_of("\r\x1b\a\b\x7f"), std::string::npos);
    EXPECT_EQ(read_text(game.file("server/mainlog.txt")).find("\nPlayer 'admin'"), std::string::npos);
    // The players are sent the text as it was written.
    EXPECT_EQ(next_with_id(*bob, NM_CHAT), numbered_text(NM_CHAT, 1, "alice: " + forged));
    EXPECT_EQ(next_with_id(*bob, NM_CHAT), numbered_text(NM_CHAT, 1, forged));
}

TEST_F(server_program, a_player_that_stops_reading_is_closed_while_the_others_get_every_message) {
    start();
    // Its window fills at once; from then on the server's queue for it grows.
    auto stalled = join("stalled", 4096);
    auto talker = join("talker");
    const auto chat = [](int number) {
        char text[8];
        std::snprintf(text, sizeof text, "%06d", number);
        return text_message(NM_CHAT_ALL, text + std::string(240, '.'));
    };
    std::vector<int> heard;
    const auto note = [](const wire_bytes& message, std::vector<int>& into) {
        if (message.size() > 17 && message[0] == NM_CHAT)
            into.push_back(std::stoi(std::string(message.begin() + 11, message.begin() + 17)));
    };
    const auto listen = [&] {
        while (talker->has_message())
            note(talker->next(0), heard);
        // Every chat is printed on the console too.
        server->drain();
    };
    // Until the server gives up on it: past what the kernel buffers of the connection take (a
    // few megabytes on the loopback) and the server's own queue of a megabyte.
    constexpr int most = 60000;
    int sent = 0;
    bool closed = false;
    for (; sent < most && !closed; ++sent) {
        talker->send(chat(sent));
        listen();
        closed = server->wait_for("Client 'stalled' disconnected.\n", 0);
    }
    ASSERT_TRUE(closed);
    // The other goes on hearing every message.
    for (const int last = sent + 100; sent < last; ++sent) {
        talker->send(chat(sent));
        listen();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (heard.size() < static_cast<std::size_t>(sent) && std::chrono::steady_clock::now() < deadline) {
        note(talker->next(100), heard);
        server->drain();
    }
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(sent));
    for (int i = 0; i < sent; ++i)
        ASSERT_EQ(heard[static_cast<std::size_t>(i)], i);

    // The one that stopped finds the messages it was sent without a gap, then the end.
    std::vector<int> got;
    for (wire_bytes message = stalled->next(); !message.empty(); message = stalled->next())
        note(message, got);
    EXPECT_TRUE(stalled->sees_end());
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), static_cast<std::size_t>(sent));
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], static_cast<int>(i));
    // One line for the overflow, none for the messages after it.
    const std::string net_log = read_text(game.file("server/netlog.txt"));
    EXPECT_EQ(count_of(net_log, "the peer has stopped reading"), 1u);
    EXPECT_EQ(count_of(net_log, "Error while sending message"), 0u);
    RecordProperty("messages_sent", sent);
}

TEST_F(server_program, silent_connections_are_closed_after_the_name_time_out_and_named_players_stay) {
    write_settings("[network]\ngame port = " + std::to_string(port) + "\nname timeout = 2\n");
    start();
    // Named with its first bytes, so that even a busy machine has its name in before the limit.
    robot alice(port);
    alice.send(text_message(NM_MY_NAME, "alice"));
    EXPECT_TRUE(server->wait_for("Player 'alice' connected.\n"));
    std::vector<std::unique_ptr<robot>> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(std::make_unique<robot>(port));
        ASSERT_EQ(next_without_pings(*silent.back()).at(0), NM_CONNECTED) << i;
    }
    for (const std::unique_ptr<robot>& connection : silent) {
        EXPECT_EQ(next_with_id(*connection, NM_KICK_PLAYER, 30000), text_message(NM_KICK_PLAYER, sclient::no_name_in_time));
        EXPECT_TRUE(connection->sees_end());
    }
    // Well past its own time-out, the named player is still there.
    EXPECT_EQ(named_players(1), std::vector<std::string>{"alice"});
    EXPECT_FALSE(alice.has_ended());
    // The ping thread walked the records as they went, without stepping on a removed one.
    EXPECT_EQ(read_text(game.file("server/mainlog.txt")).find("invalid node problem"), std::string::npos);
}

TEST_F(server_program, a_full_lobby_makes_room_by_closing_its_oldest_silent_connection) {
    // The default name time-out: no silent connection is closed by it during the test.
    start();
    // Every net number taken: two connections that never name themselves, then named players.
    std::vector<std::unique_ptr<robot>> silent;
    for (int i = 0; i < 2; ++i) {
        silent.push_back(std::make_unique<robot>(port));
        ASSERT_EQ(next_without_pings(*silent.back()).at(0), NM_CONNECTED) << i;
    }
    std::vector<std::unique_ptr<robot>> named;
    for (int i = 0; i < 252; ++i)
        named.push_back(join("player" + std::to_string(i)));
    // A connection that arrives while the silent ones are young is told the server is full.
    const auto join_full_lobby = [&](const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            auto player = std::make_unique<robot>(port);
            const wire_bytes first = next_without_pings(*player);
            if (!first.empty() && first[0] == NM_CONNECTED) {
                EXPECT_EQ(next_without_pings(*player), wire_bytes{NM_GET_NAME});
                player->send(text_message(NM_MY_NAME, name));
                EXPECT_TRUE(server->wait_for("Player '" + name + "' connected.\n"));
                return player;
            }
            EXPECT_EQ(first, text_message(NM_KICK_PLAYER, "Server is full."));
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << name << " found no room";
                return player;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    auto first = join_full_lobby("first");
    EXPECT_EQ(next_with_id(*silent[0], NM_KICK_PLAYER), text_message(NM_KICK_PLAYER, sclient::no_name_in_time));
    EXPECT_TRUE(silent[0]->sees_end());
    EXPECT_FALSE(silent[1]->has_ended()) << "only the oldest makes room";
    auto second = join_full_lobby("second");
    EXPECT_EQ(next_with_id(*silent[1], NM_KICK_PLAYER), text_message(NM_KICK_PLAYER, sclient::no_name_in_time));
    EXPECT_TRUE(silent[1]->sees_end());

    // Named players are never closed for a newcomer.
    robot refused(port);
    EXPECT_EQ(next_without_pings(refused), text_message(NM_KICK_PLAYER, "Server is full."));
    EXPECT_TRUE(refused.sees_end());
    for (const std::unique_ptr<robot>& player : named)
        EXPECT_FALSE(player->has_ended());
}

// Where a display is named, SDL's start-up reaches into the desktop-bus library: the leak check
// of a sanitizer build still finds nothing left behind.
TEST_F(server_program, a_game_ended_with_kill_game_lets_the_server_quit_cleanly) {
    auto alice = play_trio(serverprocess::display::dummy_on_desktop_without_bus);
    ASSERT_NE(alice, nullptr);

    // The game keeps the map it was started with.
    expect_answer("map duel.crp", "\nThe game is already in progress.\n");
    expect_answer("status", "\nCurrent map: missions/trio.crp\n");
    // A few seconds of play, read as a client would.
    const auto played = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < played)
        alice->next(100);
    server->type("kill_game");
    EXPECT_TRUE(server->wait_for("game thread down.\n", 10000));
    server->type("quit");
    EXPECT_EQ(server->wait_exit(10000), 0) << server->errors();
    EXPECT_EQ(server->errors().find("Sanitizer"), std::string::npos) << server->errors();
    EXPECT_EQ(server->errors().find("runtime error"), std::string::npos) << server->errors();
}

// Each game's main log, as the operator reads it: its start reads each settings file once,
// the second game's as the first's, and every time stamp starts a line of text.
TEST_F(server_program, each_games_main_log_reads_its_settings_once_and_stamps_only_lines_of_text) {
    const auto expect_clean_log = [&](const char* game_name) {
        const std::string log = read_text(game.file("server/mainlog.txt"));
        EXPECT_NE(log.find("Entering main message loop..."), std::string::npos) << game_name << ":\n" << log;
        EXPECT_EQ(count_of(log, "has been loaded before"), 0u) << game_name << ":\n" << log;
        const std::regex bare_stamp("(^|\n)[0-9]{2}:[0-9]{2}:[0-9]{2}  (\n|$)");
        EXPECT_FALSE(std::regex_search(log, bare_stamp)) << game_name << ":\n" << log;
    };
    auto alice = play_trio();
    ASSERT_NE(alice, nullptr);
    expect_clean_log("the first game");
    server->type("kill_game");
    ASSERT_TRUE(server->wait_for("game thread down.\n", 20000));

    // The next game, with alice and a new computer player: its own main log.
    server->type("join_ai");
    EXPECT_EQ(named_players(2).size(), 2u);
    alice->send({NM_READY});
    server->type("start");
    EXPECT_TRUE(server->wait_for("Server and clients ready, starting game..."));
    EXPECT_FALSE(next_with_id(*alice, NM_MAP_FILENAME).empty());
    alice->send({NM_READY});
    ASSERT_FALSE(next_with_id(*alice, NM_START_GAME, 60000).empty()) << server->output();
    expect_clean_log("the second game");
    server->type("quit");
    EXPECT_EQ(server->wait_exit(20000), 0) << server->errors();
}

TEST_F(server_program, a_termination_signal_during_a_game_ends_the_server_as_quit_does) {
    auto alice = play_trio();
    ASSERT_NE(alice, nullptr);
    server->send_signal(SIGTERM);
    EXPECT_EQ(server->wait_exit(20000), 0) << server->output() << server->errors();
    EXPECT_TRUE(alice->sees_end());
    EXPECT_NE(server->output().find("game thread down.\n"), std::string::npos) << server->output();
    const std::string log = read_text(game.file("server/mainlog.txt"));
    EXPECT_NE(log.find("Out of main message loop."), std::string::npos);
    EXPECT_NE(log.find("----End of Log----"), std::string::npos);
}

TEST_F(server_program, a_mission_that_fails_to_load_sends_the_server_back_to_its_lobby) {
    link_game_data(game.path());
    const std::string whole = read_text(game.file("missions/trio.crp"));
    ASSERT_FALSE(whole.empty());
    // Cut short at its end: its front still reads, the whole no longer does.
    game.write("missions/broken.crp", whole.substr(0, whole.size() - 8));
    start(serverprocess::display::dummy);
    auto alice = join("alice");
    expect_answer("map broken.crp", "\nCurrent set map: missions/broken.crp\n");
    server->type("join_ai");
    EXPECT_EQ(named_players(2).size(), 2u);
    alice->send({NM_READY});
    server->type("start");
    EXPECT_TRUE(server->wait_for("Error: Failed to load mission file: missions/broken.crp\n", 30000));
    EXPECT_TRUE(server->wait_for("load_game_mission() Failed\n"));
    EXPECT_TRUE(server->wait_for("The game could not start; back in the lobby.\n", 30000));
    // The player is still there, and told.
    EXPECT_EQ(next_with_id(*alice, NM_CHAT), numbered_text(NM_CHAT, 255, "The game could not start."));
    EXPECT_EQ(named_players(1), std::vector<std::string>{"alice"});
    // Nothing waited on a box.
    EXPECT_EQ(server->errors().find("Failed to load mission file"), std::string::npos) << server->errors();

    // Another map starts as any game does: once the player says it is ready again.
    expect_answer("map trio.crp", "\nCurrent set map: missions/trio.crp\n");
    expect_answer("start", "\nServer is ready, waiting for clients...\n");
    alice->send({NM_READY});
    EXPECT_EQ(next_with_id(*alice, NM_MAP_FILENAME), text_message(NM_MAP_FILENAME, "missions/trio.crp"));
    alice->send({NM_READY});
    EXPECT_FALSE(next_with_id(*alice, NM_START_GAME, 60000).empty()) << server->output();
    server->type("quit");
    EXPECT_EQ(server->wait_exit(10000), 0);
}

// The last player leaves a game the server is loading or playing: the server ends it and is
// back in its lobby, for a computer player and a newcomer alike; a game is never started for
// nobody. Each case begins from the lobby the one before left.
TEST_F(server_program, a_game_its_last_player_leaves_ends_and_the_server_is_back_in_its_lobby) {
    link_game_data(game.path());
    start(serverprocess::display::dummy);
    expect_answer("map trio.crp", "\nCurrent set map: missions/trio.crp\n");
    struct leaving {
        const char* name;
        bool with_computer;
        bool after_loading;
    } cases[] = {
        {"alone_loading", false, false},
        {"beside_a_computer_loading", true, false},
        {"beside_a_computer_playing", true, true},
    };
    for (const leaving& left : cases) {
        SCOPED_TRACE(left.name);
        auto player = join(left.name);
        if (left.with_computer) {
            // Taken in: the server is in its lobby.
            server->type("join_ai");
            ASSERT_EQ(named_players(2).size(), 2u);
        }
        player->send({NM_READY});
        server->type("start");
        ASSERT_TRUE(server->wait_for("Server and clients ready, starting game..."));
        ASSERT_FALSE(next_with_id(*player, NM_MAP_FILENAME).empty());
        if (left.after_loading) {
            player->send({NM_READY});
            ASSERT_FALSE(next_with_id(*player, NM_START_GAME, 60000).empty()) << server->output();
        }
        player->close();
        EXPECT_TRUE(server->wait_for("Client '" + std::string(left.name) + "' disconnected.\n"));
        ASSERT_TRUE(server->wait_for("The last player has left the game; back in the lobby.\n", 30000))
            << server->unmatched();
    }
    // A newcomer is welcomed, not told of a game in progress.
    robot newcomer(port);
    EXPECT_EQ(next_without_pings(newcomer).at(0), NM_CONNECTED);
    server->type("quit");
    EXPECT_EQ(server->wait_exit(20000), 0) << server->errors();
    const std::string printed = server->output();
    EXPECT_EQ(printed.find("The game is already in progress."), std::string::npos) << printed;
}

// One player floods the chat: every line reaches the other player, while the console and the
// main log take a typist's pace of them and one line counting the rest.
TEST_F(server_program, a_chat_flood_reaches_the_players_but_not_the_disk) {
    start();
    auto flooder = join("flooder");
    auto reader = join("reader");
    constexpr int flood = 1000;
    const std::string said(240, 'x');
    const std::size_t log_before = read_text(game.file("server/mainlog.txt")).size();
    for (int line = 0; line < flood; ++line)
        flooder->send(text_message(NM_CHAT_ALL, said));
    const wire_bytes relayed = numbered_text(NM_CHAT, 1, ("flooder: " + said).substr(0, 255));
    int heard = 0;
    while (heard < flood && next_with_id(*reader, NM_CHAT) == relayed)
        ++heard;
    EXPECT_EQ(heard, flood);
    flooder->close();
    const std::regex counted("Player 'flooder' chatted too fast: ([0-9]+) lines were not logged.\n");
    ASSERT_TRUE(server->wait_for("Client 'flooder' disconnected.\n"));
    std::smatch told;
    const std::string printed = server->output();
    ASSERT_TRUE(std::regex_search(printed, told, counted)) << printed.substr(0, 4000);
    server->type("quit");
    ASSERT_EQ(server->wait_exit(), 0);

    const std::string log = read_text(game.file("server/mainlog.txt"));
    const std::size_t logged = count_of(log, "flooder: " + said);
    EXPECT_EQ(count_of(printed, "flooder: " + said), logged);
    EXPECT_EQ(logged + std::stoul(told[1]), static_cast<std::size_t>(flood));
    // The burst and what the flood's seconds refill; 1,000 lines wrote some 260 KB.
    EXPECT_LE(logged, 20u);
    EXPECT_LT(log.size() - log_before, 8u * 1024u) << log.substr(log_before, 4000);
}

} // namespace
