#pragma once
// The start-up loading thread: fills the unit graphics, portrait, doodad and sound effect bins
// while the player is in the menus. The first game waits for it to end.

// Loads the three bitmap bins named in the game settings, keying every graphics and doodad
// bitmap by its own top-left pixel. False, logged, at the first bin that fails.
bool load_bitmap_bins();
// Loads the sound effect bin. False, logged, when it or the audio settings are missing.
bool load_sfx_bin();

// The thread procedure; the argument is the thread's queue.
void startup_loading_thread(void* queue);
