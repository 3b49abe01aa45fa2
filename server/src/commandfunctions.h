#pragma once
// The server console's fifteen commands, each a handler of the parameter text that follows
// its word on the line (already lower-cased, without the line end). Their output goes to the
// console that runs them.

#include <array>
#include <string>

class console;

using command_handler = void (*)(console& operator_console, const std::string& parameter);

struct consolecommand {
    const char* name;
    command_handler handler;
};

using commandtable = std::array<consolecommand, 15>;

// In the order list shows them: status, quit, exit, help, list, kick, say, log, start,
// kill_game, join_ai, hide_window, show_window, map, listmaps.
const commandtable& command_table();
