#pragma once
// The time step of a game's frame, shared by the client's main loop and the server's game thread.

#include <cstdint>

// The time step of a pass in a game: the world clock's step (the wall clock unless a fixed
// step is set), at most 65535 ms.
std::uint16_t game_step();
