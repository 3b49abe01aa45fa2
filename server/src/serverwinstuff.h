#pragma once
// The procedure of the server's host window: a hidden window whose queue takes the socket
// events of the listening socket and of every connection, the quit request of the console
// thread and the console's request to drop a kicked connection.

#include "platform/messagequeue.h"
#include "platform/windowmessages.h"

#include <cstdint>

namespace platform {
class window;
}

// The console has closed: the server shuts down.
inline constexpr std::uint32_t MSG_SERVER_QUIT = platform::MSG_USER + 2;
// wparam = the serial of a connection to close and forget (after a kick or a name time-out).
// Records are deleted on the host thread only, which also reads their sockets.
inline constexpr std::uint32_t MSG_DROP_CLIENT = platform::MSG_USER + 3;

// wparam = the number of a game whose mission failed to load: the game ends, and the server
// is back in its lobby. The game thread cannot stop itself.
inline constexpr std::uint32_t MSG_GAME_FAILED = platform::MSG_USER + 4;

// wparam = the number of a game whose last player has left: the game ends, and the server
// is back in its lobby.
inline constexpr std::uint32_t MSG_GAME_DESERTED = platform::MSG_USER + 5;

std::intptr_t host_window_procedure(platform::window& window, const platform::window_message& message);
