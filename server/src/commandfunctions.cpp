/*
 * Carries out the commands an operator types at the server's console. The table at the end pairs
 * each command word with a handler, which gets the console to answer on and the text typed after
 * the word. Handlers that act on the game fetch the server through host() and test it before use;
 * word_end and take_name cut the parameters into names and options. Kicking is the one command
 * that takes the global lock here, and it leaves the removal of the client to the host thread.
 */
#include "commandfunctions.h"

#include "console.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/settings.h"
#include "netcomputerplayer.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/window.h"
#include "server.h"
#include "serverwinstuff.h"
#include "startup.h"
#include "world/missionfile.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <vector>

namespace {

const char* const game_not_running = "Game is not currently running.\n";
const char* const invalid_parameter = "\nInvalid parameter specified.";
// Told to the players of a game the operator ends; End Game leads a player to the main menu.
const char* const operator_ended_game = "The operator has ended the game.";
const char* const way_back_to_lobby = "To return to the lobby: F10, End Game, then Multiplayer and Join.";

// Line ends never reach the handlers; the check stays for parameters that carry one anyway.
bool is_empty(const std::string& parameter) {
    return parameter.empty() || parameter[0] == '\r' || parameter[0] == '\n';
}

std::size_t word_end(const std::string& text, std::size_t from) {
    // With no blank or line end left the text's size is given instead of npos, so callers can
    // subtract from the result to get a length.
    const std::size_t end = text.find_first_of(" \r\n", from);
    return end == std::string::npos ? text.size() : end;
}

// A name in double quotes at from (up to the closing one) or a word; false for an open quote.
// next is where the text after the name starts.
bool take_name(const std::string& text, std::size_t from, std::string& name, std::size_t& next) {
    // For "Big Bob" in quotes followed by a reason, the closing quote is at 8, so the name is the
    // 7 characters between and next is 9. from may equal the text's size, which gives an empty
    // name, but must not be beyond it, as substr would throw.
    if (from < text.size() && text[from] == '"') {
        const std::size_t close = text.find('"', from + 1);
        if (close == std::string::npos)
            return false;
        name = text.substr(from + 1, close - from - 1);
        next = close + 1;
        return true;
    }
    next = word_end(text, from);
    name = text.substr(from, next - from);
    return true;
}

// Null while there is no server, so a handler has to test the result before it uses it.
server* host() { return theGlobals.theServer; }

// Command words and options are known in any case.
std::string lower_case(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void status(console& out, const std::string&) {
    server* game = host();
    if (game == nullptr)
        return;
    out.write("\n");
    const std::string map = game->get_map();
    out.printf("Current map: %s\n", map.empty() ? "(none)" : map.c_str());
    // Counted inside the callback, since the visits are what shows here whether there is a player
    // at all.
    int players = 0;
    game->for_each_client([&](sclient& record) {
        out.printf("\nPlayer:\t%s\tPing: %i", record.get_shown_name().c_str(), record.get_ping());
        ++players;
    });
    if (players == 0)
        out.write("No players connected");
    out.write("\n");
}

void quit(console& out, const std::string&) { out.close(); }

struct helptext {
    const char* command;
    std::vector<const char*> lines;
};

// print_help compares these words exactly, so they have to be in lower case. A command added to
// the command table needs an entry here as well, or help answers that its name is an invalid
// parameter.
const helptext help_texts[] = {
    {"status", {"\nUsage:\tstatus", "\nDisplays connected users."}},
    {"help", {"\nUsage:\thelp -<command> to get a description of how to use a command."}},
    {"list", {"\nUsage:\tlist", "\nDisplays a list of avaiable commands."}},
    {"quit", {"\nUsage:\tquit", "\nExits drosk.NET"}},
    {"exit", {"\nUsage:\texit", "\nExits drosk.NET"}},
    {"kick",
     {"\nUsage:\tkick (<playername> | \"<playername\") or <playerid> and/or <message>",
      "\nDisconnects a player from the server."}},
    {"say", {"\nUsage:\tsay <message>", "\nSends a message to the current game."}},
    {"log",
     {"\nUsage:\tlog [-y/-n] <filename> [-a] [-d] [-t]", "\n\t<filename>:\tName of the log file to create.",
      "\n\tUse double quotes (\"\") to enter filenames with spacing.",
      "\n\t-y/-n:\tSpecifying -y will log messages, -n will not log messages.",
      "\n\t-a:\tAppend to a previous logfile if it exists.", "\n\t-d:\tLog date of messages.",
      "\n\t-t:\tLog time of messages.", "\n\nExample: log -y log.txt -a -d -t"}},
    {"start", {"\nUsage:\tstart", "\nStarts the game once a map is set and every player is ready."}},
    {"kill_game", {"\nUsage:\tkill_game", "\nEnds the current game; the players stay connected."}},
    {"join_ai", {"\nUsage:\tjoin_ai", "\nAdds a computer player to the next game."}},
    {"hide_window", {"\nUsage:\thide_window", "\nHides the window of the current game."}},
    {"show_window", {"\nUsage:\tshow_window", "\nShows the window of the current game."}},
    {"map", {"\nUsage:\tmap <filename>", "\nSelects the current map for multiplayer."}},
    {"listmaps", {"\nUsage:\tlistmaps", "\nDisplays a list of the maps you can select for multiplayer."}},
};

// False when the command has no help.
bool print_help(console& out, const std::string& command) {
    for (const helptext& text : help_texts) {
        if (command == text.command) {
            for (const char* line : text.lines)
                out.write(line);
            return true;
        }
    }
    return false;
}

void help(console& out, const std::string& parameter) {
    if (is_empty(parameter)) {
        out.write("\nUsage:\thelp -<command> to get a description of how to use a command.");
        out.write("\nType list for a complete list of available commands.");
        return;
    }
    const std::size_t dash = parameter.find_first_not_of(' ');
    if (dash == std::string::npos || parameter[dash] != '-') {
        out.write(invalid_parameter);
        return;
    }
    // The word runs from behind the dash to the next blank: for " -KICK now" the dash is at 1 and
    // the word ends at 6, which leaves 6 - 1 - 1 = 4 characters, "kick" once lowered.
    const std::string word = lower_case(parameter.substr(dash + 1, word_end(parameter, dash + 1) - dash - 1));
    if (!print_help(out, word))
        out.printf("Invalid parameter: %s", word.c_str());
}

// Only blanks or nothing: a command that needs its parameter then says how it is used.
bool is_blank(const std::string& parameter) { return parameter.find_first_not_of(" \t\r\n") == std::string::npos; }

void list(console& out, const std::string&) {
    out.write("\nCommand List:");
    // Read from the table itself, so a new command shows up here without a change.
    for (const consolecommand& command : command_table())
        out.printf("\n%s", command.name);
    out.write("\n");
}

// The record a kick names: by name when it starts with a letter or a quote, else by net number.
sclient* kicked_record(console& out, server& game, const std::string& parameter, const std::string& player,
                       bool quoted) {
    // Quotes force a search by name: "7" in quotes is a player called 7, a bare 7 is a net number.
    // An empty name is treated as a blank, which is no letter, and goes on to the number branch.
    if (quoted || std::isalpha(static_cast<unsigned char>(player.empty() ? ' ' : player[0]))) {
        sclient* record = game.get_client(player.c_str());
        if (record == nullptr)
            out.printf("Invalid player name specified: %s\n", parameter.c_str());
        return record;
    }
    int number = 0;
    // Leading digits are enough, so "12abc" gives 12. Without digits, or with a number too large
    // for an int, number keeps its 0 and the range test below turns it down. That test also has to
    // come before the cast to a byte, where 257 would become 1.
    std::from_chars(player.data(), player.data() + player.size(), number);
    // 0 is a client's own player and 255 the server: no connection has either.
    sclient* record = number >= 1 && number <= 254 ? game.get_client_by_id(static_cast<std::uint8_t>(number)) : nullptr;
    if (record == nullptr)
        out.printf("Invalid player id specified: %i.\n", number);
    return record;
}

void kick(console& out, const std::string& parameter) {
    server* game = host();
    if (game == nullptr)
        return;
    // Past this point the parameter has at least one character, which the look at parameter[0]
    // further down relies on.
    if (is_blank(parameter)) {
        print_help(out, "kick");
        return;
    }
    std::string player;
    std::size_t next = 0;
    if (!take_name(parameter, 0, player, next)) {
        out.write("Quotation marks not closed on player name\n");
        return;
    }
    // For "Bob stop it" next is 3 and the reason starts at 4, giving "stop it". With nothing but
    // blanks after the name the reason stays empty, and the message is then built with a null
    // pointer in its place.
    const std::size_t reason_at = parameter.find_first_not_of(' ', next);
    const std::string reason = reason_at == std::string::npos ? std::string() : parameter.substr(reason_at);
    // The host thread deletes records; holding the global lock keeps this one until it is told.
    global_lock_guard guard;
    sclient* record = kicked_record(out, *game, parameter, player, parameter[0] == '"');
    if (record == nullptr)
        return;
    netmsg message;
    netmsg_kick_player(&message, reason.empty() ? nullptr : reason.c_str());
    record->get_socket().send_netmessage(message);
    // The record goes on the host thread, which handles its socket, as for any closed connection.
    if (platform::window* window = out.get_host_window())
        window->post(MSG_DROP_CLIENT, record->get_serial());
}

void say(console& out, const std::string& parameter) {
    server* game = host();
    if (game == nullptr)
        return;
    // An empty line would reach every player as the server's bare name.
    if (is_blank(parameter)) {
        print_help(out, "say");
        return;
    }
    game->say_to_all(parameter);
    out.printf("\nServer: %s", parameter.c_str());
}

struct logrequest {
    std::string file;
    bool append = false;
    bool date = false;
    bool time = false;
};

// "-y <file> [-a] [-d] [-t]"; false, with the console told why, for anything else.
bool read_log_request(console& out, const std::string& parameter, logrequest& request) {
    // The name starts behind "-y" and one blank. In "-y log.txt -a" it covers 3 to 9, next becomes
    // 10, and the loop below finds the option at 11. A parameter of three characters or fewer has
    // no room for a name.
    constexpr std::size_t file_at = 3;
    if (parameter.size() <= file_at) {
        out.write(invalid_parameter);
        return false;
    }
    std::size_t next = 0;
    if (!take_name(parameter, file_at, request.file, next)) {
        out.write("\nError: You need to close the quotes around your filename argument.");
        return false;
    }
    // Reached with a pair of quotes that holds nothing, or with a second blank where the name
    // should start.
    if (request.file.empty()) {
        out.write(invalid_parameter);
        return false;
    }
    // Each round moves next to the end of the option just read, and options may come in any order
    // or be repeated. A line end gives an empty option, which is refused like an unknown one, so
    // the loop can't stay on the same spot.
    for (std::size_t at = parameter.find_first_not_of(' ', next); at != std::string::npos;
         at = parameter.find_first_not_of(' ', next)) {
        next = word_end(parameter, at);
        const std::string option = lower_case(parameter.substr(at, next - at));
        if (option == "-a")
            request.append = true;
        else if (option == "-d")
            request.date = true;
        else if (option == "-t")
            request.time = true;
        else {
            out.write(invalid_parameter);
            return false;
        }
    }
    return true;
}

void turn_logging_on(console& out, const std::string& parameter) {
    logrequest request;
    if (!read_log_request(out, parameter, request))
        return;
    // Appending keeps a log file that is open already; otherwise the named file is the log.
    if (!(request.append && out.is_log_open()) &&
        !out.open_log_file(request.file.c_str(), request.append ? "a" : "w")) {
        out.printf("\nError: Failed to open %s.", request.file.c_str());
        return;
    }
    // Both stamps are set from this request alone: leaving out -d or -t switches off a stamp that
    // an earlier log command had turned on. A refused request or a file that fails to open returns
    // before this and leaves them as they were.
    out.set_date_stamp(request.date);
    out.set_time_stamp(request.time);
    out.write("\nLogging turned on.");
    out.set_logging(true);
}

void logging(console& out, const std::string& parameter) {
    if (is_empty(parameter)) {
        out.write(out.is_logging() ? "\nLogging is currently on." : "\nLogging is currently off.");
        return;
    }
    if (parameter[0] != '-' || parameter.size() < 2) {
        out.write(invalid_parameter);
        return;
    }
    // Only the letter after the dash chooses the branch, in either case. Turning logging on hands
    // over the whole parameter, because read_log_request counts its positions from the dash.
    const char option = static_cast<char>(std::tolower(static_cast<unsigned char>(parameter[1])));
    if (option == 'n') {
        out.set_logging(false);
        out.close_log_file();
        out.write("Logging turned off");
    } else if (option == 'y') {
        turn_logging_on(out, parameter);
    } else {
        out.write(invalid_parameter);
    }
}

void start(console& out, const std::string&) {
    server* game = host();
    if (game == nullptr)
        return;
    // The map is asked for first, so a missing one is reported whatever state the game is in.
    if (game->get_map().empty()) {
        out.write("\nYou must select a map before game can start, type \"help -map\" for help");
    } else if (game->is_game_running()) {
        out.write("\n");
        out.write("The game thread has already been started.");
    } else {
        // Set before the server is asked to start, so the flag is already on when the answer is
        // that clients are still awaited.
        game->set_waiting(true);
        // A refusal has said why; waiting for clients would mislead.
        if (game->start_if_ready() == server::startcheck::waiting)
            out.write("\nServer is ready, waiting for clients...");
    }
}

void kill_game(console& out, const std::string&) {
    server* game = host();
    // No server and no running game get the same answer, and the test for null has to stand first.
    if (game == nullptr || !game->is_game_running()) {
        out.write("\nGame is not currently running.\n");
        return;
    }
    game->kill();
    // Nothing else tells the players: their game would stand still without a word.
    game->say_to_all(operator_ended_game);
    game->say_to_all(way_back_to_lobby);
}

void join_ai(console& out, const std::string&) {
    server* game = host();
    if (game == nullptr)
        return;
    // Both conditions are needed: a computer player is added only while no game runs and the
    // server is in its lobby state.
    if (game->is_game_running() || game->get_game_state() != SERVERSTATE_LOBBY) {
        out.write("\nThe game is already in progress.\n");
        return;
    }
    // The optional stays empty when there are no settings or they hold no game port, and then no
    // computer player is added.
    const std::optional<std::int32_t> port =
        theGlobals.theSettings != nullptr ? theGlobals.theSettings->get_int(SERVER_SETTINGS_FILE, "network", "game port")
                                          : std::nullopt;
    if (port)
        add_computer_player(*game, static_cast<std::uint16_t>(*port));
}

void show_game_window(console& out, bool visible) {
    server* game = host();
    out.write("\n");
    if (game == nullptr || !game->is_game_running()) {
        out.write(game_not_running);
        return;
    }
    // The server is told even when there is no game window at the moment; a window that exists is
    // shown or hidden directly as well.
    game->set_window_visible(visible);
    if (platform::window* window = game->get_game_window())
        window->show(visible);
}

void hide_window(console& out, const std::string&) { show_game_window(out, false); }
void show_window(console& out, const std::string&) { show_game_window(out, true); }

// A mission file of the missions folder as it is spelled there (names are typed in small
// letters); false when there is none that the server can read.
bool find_mission(const std::string& name, std::string& path) {
    // A name with a separator is refused before a path is built, so "sub/a.crp" is not looked for
    // in a subfolder of missions.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos)
        return false;
    // path is overwritten even if the file turns out not to exist, so callers may use it only
    // after a true result.
    path = platform::resolve_path(std::string("missions/") + name);
    std::error_code ignored;
    // With the error code passed in, a path that can't be examined counts as no file instead of
    // throwing.
    return std::filesystem::is_regular_file(path, ignored);
}

void map(console& out, const std::string& parameter) {
    server* game = host();
    if (game == nullptr)
        return;
    // A parameter that is missing or starts with a blank asks for the current map instead of
    // setting one. This stands before the test for a running game, so the question is answered
    // during a game too.
    if (is_empty(parameter) || parameter[0] == ' ') {
        const std::string current = game->get_map();
        if (current.empty())
            out.write("\nThere is no map currently set.");
        else
            out.printf("\nCurrent set map: %s", current.c_str());
        return;
    }
    // The game being played keeps its map, and status shows that one.
    if (game->is_game_running() || game->get_game_state() != SERVERSTATE_LOBBY) {
        out.write("\nThe game is already in progress.\n");
        return;
    }
    const bool quoted = parameter[0] == '"';
    std::string name;
    std::size_t next = 0;
    if (quoted) {
        // Unlike take_name, this accepts an open quote and takes the rest of the line as the name:
        // a quote followed by "my map.crp" has 11 characters, and 11 - 1 leaves the 10 of the
        // name. In both cases the 1 is the opening quote.
        const std::size_t close = parameter.find('"', 1);
        name = parameter.substr(1, (close == std::string::npos ? parameter.size() : close) - 1);
    } else {
        take_name(parameter, 0, name, next);
    }
    std::string path;
    // Filled only to find out whether the file can be read as a mission; its contents are not used
    // here.
    missionheader header;
    if (!find_mission(name, path))
        out.printf("\n%s was not found in the missions folder", name.c_str());
    else if (!load_mission_header(path.c_str(), header))
        out.printf("\n%s is not a map the server can read", name.c_str());
    else {
        // The server gets the resolved path, not the name as typed. After either failure above,
        // the map set before stays in force.
        game->set_map(path.c_str());
        out.printf("\nCurrent set map: %s", path.c_str());
    }
    if (!quoted)
        out.write("\n");
}

void listmaps(console& out, const std::string&) {
    out.write("\nAvailable maps:");
    // Lists only names that match *.crp, while the map command judges a file by whether its header
    // loads.
    for (const std::string& name : platform::list_directory("missions", "*.crp"))
        out.printf("\n%s", name.c_str());
    out.write("\n");
}

} // namespace

const commandtable& command_table() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. Two words can share a handler, as quit and exit do, and list prints the commands
    // in the order of these rows.
    static const commandtable table{{
        {"status", status},
        {"quit", quit},
        {"exit", quit},
        {"help", help},
        {"list", list},
        {"kick", kick},
        {"say", say},
        {"log", logging},
        {"start", start},
        {"kill_game", kill_game},
        {"join_ai", join_ai},
        {"hide_window", hide_window},
        {"show_window", show_window},
        {"map", map},
        {"listmaps", listmaps},
    }};
    return table;
}
