#pragma once
// Ids of the messages worker threads exchange. Pointers carried in a payload stay owned
// by the sender.

#include <cstdint>

inline constexpr std::uint32_t TM_STOP = 1;             // leave the loop; queued ahead of everything
inline constexpr std::uint32_t TM_START = 2;            // platform::event* the procedure signals when it ends
inline constexpr std::uint32_t TM_STUFF = 3;            // receiver-specific payload
inline constexpr std::uint32_t TM_PLAY = 4;             // start the background music
inline constexpr std::uint32_t TM_ALL_LOADED = 8;       // every client has loaded: start playing
inline constexpr std::uint32_t TM_CONNECT = 11;         // std::int32_t game port
inline constexpr std::uint32_t TM_POSSESS = 20;         // the player (client) or thread (server) to take over
inline constexpr std::uint32_t TM_NEW_UNIT = 30;        // unit*
inline constexpr std::uint32_t TM_UNIT_COMPLETED = 40;  // unit*
