#pragma once
// How music and sound files are told apart: by the extension of the file name, compared
// exactly as written (lower case).

#include "platform/audio.h"

#include <optional>
#include <string>

// The text after the last '.' of the path's last component ('/' or '\' separated), for the
// file a music or sound is initialised from. A dot in a folder name is never taken for an
// extension. A null path or one without extension gives nullopt, logged as owner's refusal
// ("<owner>::initialize() ...").
std::optional<std::string> checked_extension(const char* path, const char* owner);

// The format named by a lower-case extension (wav, ogg, raw, mp2, wma); nullopt for any other.
std::optional<platform::audio_format> audio_format_of(const std::string& extension);
