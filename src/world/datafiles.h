#pragma once
// The world's data files (units, animations, tables, projectiles, ...): which settings store
// the world reads them into and what they are called. The game settings name them under
// [settings files]; their lists are sections of keys "0", "1", ... up to the first gap.

#include <string>
#include <vector>

class settings;

inline constexpr const char* GAME_SETTINGS_FILE = "settings/gamesettings.ini";

// The server's game thread keeps the game's settings in a store of its own; every other
// program reads them from its one store. Null before the globals exist.
settings* world_settings();
// The file name under key in [settings files] of the game settings; empty when missing.
std::string data_file_name(const char* key);
// How many of the keys "0", "1", ... the section holds before the first missing one.
int count_numbered_keys(const settings& store, const char* file, const char* section);
// The values of the keys "0", "1", ... up to the first missing one, as names: a name written
// as digits alone is stored as a number and read back as those digits.
std::vector<std::string> read_name_list(const settings& store, const char* file, const char* section);
