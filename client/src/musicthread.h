#pragma once
// The music thread: loads the track list, starts the music on TM_PLAY and, once a track has
// ended, plays the next one after five seconds of silence, after the last the first again.
// It alone touches theGlobals.theMusic once the game runs.

#include <cstdint>

inline constexpr std::uint32_t MUSIC_PAUSE_MS = 5000;

void music_thread(void* queue);
