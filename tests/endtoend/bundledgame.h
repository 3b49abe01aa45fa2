#pragma once
// The bundled game in a folder of its own: the settings kept with the sources and the
// generated pictures, sounds and campaign, made once for the test program.

#include "scriptedplayer.h"

#include <cstdint>
#include <filesystem>
#include <memory>

// Unit types of the bundled units file.
inline constexpr std::int32_t SOLDIER = 0;
inline constexpr std::int32_t ARCHER = 1;
inline constexpr std::int32_t HARVESTER = 3;
inline constexpr std::int32_t PEASANT = 4;
inline constexpr std::int32_t KEEP = 5;
inline constexpr std::int32_t HOUSE = 6;
inline constexpr std::int32_t BARRACKS = 7;
inline constexpr std::int32_t CHAMPION = 12;

// The game clock's step for scripted play: the game runs as fast as the machine allows.
inline constexpr std::uint32_t game_step_ms = 50;

const std::filesystem::path& bundled_game();
// The server's settings kept with the sources, in the bundled game folder, with the game
// port changed to the given one.
bool add_server_settings(std::uint16_t port);
// The middle of a button of a menu screen's layout file.
point button_centre(const char* layout, const char* section);
// From the login screen through the campaign screen into the first mission, as a player
// goes: a name typed, the mission's line picked, Play. False when the game did not start.
bool start_first_mission(scripted_player& you, clientprogram& program);
// The client started, on the game's fixed clock, into the first mission as above; the player
// at its window, or null when the game did not start.
std::unique_ptr<scripted_player> play_first_mission(clientprogram& program);
