/*
 * Sorts audio files by name alone, without opening them: a path is first reduced to its extension,
 * which is then looked up in a small table. Having no extension is an error and is logged, while
 * an unknown one is silently left for the caller to judge.
 */
#include "audio/audioformat.h"

#include "foundation/log.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

std::optional<std::string> file_extension(const char* path) {
    std::string_view text(path);
    std::size_t name = text.find_last_of("/\\");
    std::size_t dot = text.find_last_of('.');
    // In "music.old/track" the last dot (5) lies before the last separator (9), so it belongs to
    // the folder.
    if (dot == std::string_view::npos || (name != std::string_view::npos && dot < name))
        return std::nullopt;
    // A path ending in a dot gives an empty extension, not nullopt.
    return std::string(text.substr(dot + 1));
}

} // namespace

std::optional<std::string> checked_extension(const char* path, const char* owner) {
    if (path == nullptr) {
        write_log("%s::initialize() NULL filename passed in.\n", owner);
        return std::nullopt;
    }
    std::optional<std::string> extension = file_extension(path);
    if (!extension)
        write_log("%s::initialize() Invalid filename passed in: %s\n", owner, path);
    return extension;
}

std::optional<platform::audio_format> audio_format_of(const std::string& extension) {
    using platform::audio_format;
    static constexpr std::array<std::pair<std::string_view, audio_format>, 5> formats{{
        {"wav", audio_format::wav},
        {"ogg", audio_format::ogg},
        {"raw", audio_format::raw},
        {"mp2", audio_format::mp2},
        {"wma", audio_format::wma},
    }};
    for (const auto& [name, format] : formats)
        if (extension == name)
            return format;
    return std::nullopt;
}
