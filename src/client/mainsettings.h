#pragma once
// The game settings file: the screen, the rules of play, the network defaults, the interface
// layout and the names of every data file. It is loaded once into theGlobals.theSettings and
// stays there for the whole run; the rest of the program reads its keys by (file, section, key).

inline constexpr const char* GAME_SETTINGS_FILE = "settings/gamesettings.ini";

// Loads and checks the game settings file and copies its rule values into the globals.
// Every incomplete section is logged; one message box then reports the failure.
bool load_main_settings();
