#pragma once
// How music and sound files are told apart: by the extension of the file name, compared
// exactly as written (lower case).

#include "platform/audio.h"

#include <optional>
#include <string>

// The text after the last '.' of the path's last component ('/' or '\' separated); nullopt
// when that component has no '.', so a dot in a folder name is never taken for one.
std::optional<std::string> file_extension(const char* path);

// The format named by a lower-case extension (wav, ogg, raw, mp2, wma); nullopt for any other.
std::optional<platform::audio_format> audio_format_of(const std::string& extension);
