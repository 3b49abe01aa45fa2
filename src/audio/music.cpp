/*
 * Plays one music track at a time on the active audio device. The usual path is initialize, which
 * opens the file, then play, which starts it and sends the stored volume. The started and paused
 * flags tell play whether to resume, leave the track alone or start it from the beginning. With
 * sound off there is no device, and requests that would need one report success without doing
 * anything.
 */
#include "audio/music.h"

#include "audio/audioformat.h"
#include "audio/musicwrapper.h"
#include "foundation/globals.h"
#include "foundation/log.h"

#include <algorithm>

namespace {

// The editor's music controls start at full volume.
std::uint8_t default_volume() { return theGlobals.theBuildMode == buildmode::editor ? 255 : 128; }

} // namespace

music::music() : m_volume(default_volume()) {}

bool music::initialize(const char* path) {
    platform::audio_driver* audio = active_audio();
    if (audio == nullptr)
        return true;
    std::optional<std::string> extension = checked_extension(path, "music");
    if (!extension)
        return false;
    // Refused before the current track is let go, so a bad name leaves the old music in place.
    if (*extension == "mid") {
        write_log("music::initialize() Unsupported file format for %s.\n", path);
        return false;
    }
    // The old track goes before the new one is opened: if loading fails, no track is left and play
    // has nothing to start. Volume, looping and continuous carry over to the new track.
    m_track.reset();
    m_started = false;
    m_paused = false;
    std::optional<platform::audio_format> format = audio_format_of(*extension);
    // An extension without a stream format is tried as a module song.
    m_track = format ? audio->open_stream(path, *format) : audio->load_song(path);
    if (m_track == nullptr) {
        write_log("music::initialize() Error loading file %s\n", path);
        return false;
    }
    return true;
}

bool music::play() {
    platform::audio_driver* audio = active_audio();
    if (audio == nullptr || m_track == nullptr)
        return true;
    if (m_paused) {
        if (!audio->pause_music(false)) {
            write_log("music::play() Failed to unpause streaming sound.\n");
            return false;
        }
        m_paused = false;
        return true;
    }
    // The music thread asks again every few frames; restarting would cut the track short.
    if (m_started && audio->music_playing())
        return true;
    if (!audio->play_music(*m_track, m_looping))
        return false;
    m_started = true;
    // The track is already running here, so a false from play can also mean that only the volume
    // was refused.
    return set_volume(m_volume);
}

bool music::pause() {
    platform::audio_driver* audio = active_audio();
    if (audio == nullptr || m_paused || !m_started)
        return true;
    if (!audio->pause_music(true)) {
        write_log("music::pause() Failed to pause music playback.\n");
        return false;
    }
    m_paused = true;
    return true;
}

bool music::stop() {
    platform::audio_driver* audio = active_audio();
    if (audio == nullptr || !m_started)
        return true;
    if (!audio->pause_music(true)) {
        write_log("music::stop() Error stopping streaming sound.\n");
        return false;
    }
    // With both flags cleared, the next play passes over its resume and already-playing branches
    // and starts the track anew.
    m_started = false;
    m_paused = false;
    return true;
}

// The sum is made as an int, so 250 plus 20 is 270 and is held at 255 instead of wrapping to 14.
bool music::inc_volume(std::uint8_t n) { return set_volume(static_cast<std::uint8_t>(std::min(255, m_volume + n))); }

bool music::dec_volume(std::uint8_t n) { return set_volume(static_cast<std::uint8_t>(std::max(0, m_volume - n))); }

bool music::set_volume(std::uint8_t volume) {
    platform::audio_driver* audio = active_audio();
    if (audio == nullptr)
        return true;
    // Kept even if the device refuses it, since play sends it again at the next start. With sound
    // off it is not stored at all.
    m_volume = volume;
    if (!audio->set_music_volume(volume)) {
        write_log("music::set_volume() Failed to set playback volume.\n");
        return false;
    }
    return true;
}

void music::set_continuous(bool continuous) {
    if (active_audio() != nullptr)
        m_continuous = continuous;
}

void music::set_looping(bool looping) {
    if (active_audio() != nullptr)
        m_looping = looping;
}

bool music::is_playing() const {
    platform::audio_driver* audio = active_audio();
    if (audio == nullptr)
        return true;
    return m_started && audio->music_playing();
}

void music::close() {
    m_track.reset();
    m_started = false;
    // The device is not told; it gets this volume when the next track starts.
    m_volume = default_volume();
    m_paused = false;
    m_continuous = false;
    m_looping = false;
}
