#pragma once
// The player's network settings that the login and multiplayer screens keep in memory
// (section network of the game settings; the server keeps its own file).

#include <cstdint>

const char* player_settings_file();
// False when the store holds the name with a value of the other kind.
bool store_player_setting(const char* name, const char* text);
bool store_player_setting(const char* name, std::int32_t number);
