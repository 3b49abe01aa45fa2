#pragma once
// The game settings file: the screen, the rules of play, the network defaults, the interface
// layout and the names of every data file. It is loaded into the world's settings store
// (world_settings: the client's one store, the server game thread's own) and stays there; the
// rest of the program reads its keys by (file, section, key).

#include "world/datafiles.h"

// Loads and checks the game settings file and copies its rule values into the globals.
// Every incomplete section is logged; one message box then reports the failure.
bool load_main_settings();
