/*
 * Loads a sample from a file and plays it through the driver that active_audio returns. Loading,
 * playing and volume changes ask for that driver afresh and report success when there is none. A
 * sample must be loaded before either play can start anything. The positioned play, is_playing and
 * the volume changes share m_channel, while m_volume is applied at each play.
 */
#include "audio/sound.h"

#include "audio/audioformat.h"
#include "audio/musicwrapper.h"
#include "foundation/log.h"

#include <algorithm>

// Scales the distance from the left edge by a whole-number divisor. For a view from 0 to 800 the
// divisor is 400 / 128 = 3, so x = 400 gives 133, and the right edge gives 266, cut to 255.
int sound::pan_of(const sound_origin& origin) {
    const int width = std::max(origin.viewRight - origin.viewLeft, 0);
    int offset = 0;
    if (origin.x >= static_cast<float>(origin.viewRight))
        offset = width;
    else if (origin.x >= static_cast<float>(origin.viewLeft))
        offset = std::clamp(static_cast<int>(origin.x) - origin.viewLeft, 0, width);
    // A view narrower than 256 pixels would divide by zero; wide views would pass 255.
    const int divisor = std::max(width / 2 / 128, 1);
    return std::min(offset / divisor, 255);
}

bool sound::initialize(const char* path, int index) {
    platform::audio_driver* audio = active_audio();
    if (audio == nullptr)
        return true;
    std::optional<std::string> extension = checked_extension(path, "sound");
    if (!extension)
        return false;
    std::optional<platform::audio_format> format = audio_format_of(*extension);
    if (!format) {
        write_log("sound::initialize() Unsupported file format for %s.\n", path);
        return false;
    }
    // A failed load also replaces an earlier sample with null, so both plays then return false.
    m_sample = audio->load_sample(path, *format);
    if (m_sample == nullptr) {
        write_log("sound::initialize() Failed to load sfx file %s\n", path);
        return false;
    }
    if (index != platform::any_channel)
        m_channel = index;
    return true;
}

bool sound::play() {
    platform::audio_driver* audio = active_audio();
    if (audio == nullptr)
        return true;
    if (m_sample == nullptr)
        return false;
    // The channel stays local, so later volume changes do not reach this playback through it.
    int channel = audio->play_sample(platform::any_channel, *m_sample);
    return channel >= 0 && audio->set_volume(channel, m_volume);
}

bool sound::play(const sound_origin& origin) {
    platform::audio_driver* audio = active_audio();
    if (audio == nullptr)
        return true;
    if (m_sample == nullptr)
        return false;
    // A negative result is stored as well; is_playing and volume changes then leave the driver
    // alone.
    m_channel = audio->play_sample(m_channel == never_played ? platform::any_channel : m_channel, *m_sample);
    return m_channel >= 0 && audio->set_volume(m_channel, m_volume) && audio->set_pan(m_channel, pan_of(origin));
}

bool sound::is_playing() const {
    platform::audio_driver* audio = active_audio();
    if (audio == nullptr)
        return true;
    return m_sample != nullptr && m_channel >= 0 && audio->is_playing(m_channel);
}

bool sound::inc_volume(int n) {
    if (n < 0) {
        write_log("sound::inc_volume. Negative value passed in.\n");
        return false;
    }
    // Capping n first keeps the sum from overflowing: 200 plus a huge n becomes 455, which
    // store_volume clamps to 255.
    return store_volume(m_volume + std::min(n, 255), "sound::dec_volume() Failed to set playback volume.\n");
}

bool sound::dec_volume(int n) {
    if (n < 0) {
        write_log("sound::dec_volume. Negative value passed in.\n");
        return false;
    }
    return store_volume(m_volume - std::min(n, 255), "sound::dec_volume() Failed to set playback volume.\n");
}

bool sound::set_volume(int volume) {
    return store_volume(volume, "sound::set_volume() Failed to set playback volume.\n");
}

bool sound::store_volume(int volume, const char* failure) {
    platform::audio_driver* audio = active_audio();
    if (audio == nullptr)
        return true;
    // The new volume is kept even if the driver refuses it, and the next play applies it.
    m_volume = std::clamp(volume, 0, 255);
    if (m_channel < 0 || audio->set_volume(m_channel, m_volume))
        return true;
    write_log("%s", failure);
    return false;
}
