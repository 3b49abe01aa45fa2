#pragma once
// The bundled game in a folder of its own: the settings kept with the sources and the
// generated pictures, sounds and campaign, made once for the test program.

#include "scriptedplayer.h"

#include <cstdint>
#include <filesystem>

const std::filesystem::path& bundled_game();
// The server's settings kept with the sources, in the bundled game folder, with the game
// port changed to the given one.
bool add_server_settings(std::uint16_t port);
// The middle of a button of a menu screen's layout file.
point button_centre(const char* layout, const char* section);
