#pragma once
// The bundled game in a folder of its own: the settings kept with the sources and the
// generated pictures, sounds and campaign, made once for the test program.

#include "scriptedplayer.h"

#include <filesystem>

const std::filesystem::path& bundled_game();
// The middle of a button of a menu screen's layout file.
point button_centre(const char* layout, const char* section);
