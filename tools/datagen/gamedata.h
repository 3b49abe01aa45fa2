#pragma once
// The generator of the game's own data: every picture and sound the game, the server and the
// editor read, drawn and synthesised here, the same bytes on every run. The settings files
// that name these files are written by hand and kept with the sources.

#include "datagen/datafile.h"

#include <filesystem>

namespace datagen {

// Every generated file, in the order they are written.
dataplan plan_game_data();

// Writes every file under root (the game's root folder), then the stamp that records a
// complete run. False, with the failures named on the error stream, when any file failed.
bool write_game_data(const std::filesystem::path& root);

// Whether root lacks a generated file, or its stamp is missing or older than generatorTime.
bool game_data_stale(const std::filesystem::path& root, std::filesystem::file_time_type generatorTime);

// The stamp, relative to the root.
inline constexpr const char* stamp_path = "gfx/datagen.stamp";

} // namespace datagen
