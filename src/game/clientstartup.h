#pragma once
// The client's start-up steps after the game settings are in: the main window, the display,
// the interface with its input devices, the sound, and before each game the mission. Each
// reports failure by returning false; those that fail visibly show the "DROSK" error box.

#include "platform/window.h"

// The size of the game's picture. The layout files, menu screens and art are drawn for it, so
// the picture keeps it and the window's size from the settings only scales how it is shown.
inline constexpr int PICTURE_WIDTH = 800;
inline constexpr int PICTURE_HEIGHT = 600;

// Opens the window at the size of the game settings, showing the picture scaled into it.
bool start_main_window(platform::window& target, platform::window::procedure handler);
bool start_directdraw(platform::window& target);
bool init_game_interface(platform::window& target);
bool start_sound();
// Replaces theGlobals.theMission with the mission at path; with no path, the two built-in
// missions take turns. In a network game the lobby's records say which slot each player
// plays. The new mission stays in place also after a failed load.
bool load_game_mission(const char* path);
