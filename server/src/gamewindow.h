#pragma once
// The game thread's window, in which the operator may watch the game. It shows only while the
// server's window-visible flag is set; its close box only hides it (show_window brings it
// back). A server without a display gets a hidden window: the game runs and nothing is drawn.

#include "platform/window.h"

#include <cstdint>

// The client program has a window procedure of its own.
namespace host {

// Asks the game window's thread to leave its message loop.
inline constexpr std::uint32_t MSG_GAME_QUIT = platform::MSG_USER + 2;

std::intptr_t game_window_procedure(platform::window& target, const platform::window_message& message);
// Opens the window at the size the game settings give, shown when the server's flag says so.
// Without a display it falls back to a hidden window; false only when neither can be had.
bool start_game_window(platform::window& target);

} // namespace host
