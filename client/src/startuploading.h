#pragma once
// The start-up loading thread: fills the unit graphics, portrait, doodad and sound effect bins
// while the player is in the menus. The first game waits for it to end.

#include <functional>

// Loads the three bitmap bins named in the game settings, keying every graphics and doodad
// bitmap by its own top-left pixel. False, logged, at the first bin that fails. stopped, when
// given, is asked between files; once it says yes the bin being filled is emptied and no later
// bin is loaded.
bool load_bitmap_bins(const std::function<bool()>& stopped = {});
// Loads the sound effect bin. False, logged, when it or the audio settings are missing, or when
// stopped said yes between two files.
bool load_sfx_bin(const std::function<bool()>& stopped = {});

// The thread procedure; the argument is the thread's queue.
void startup_loading_thread(void* queue);
