/*
 * Keeps one audio driver behind two flags, sound switched on and device opened, together with the
 * list of music track paths. Other audio code reaches the driver through active_audio, which gives
 * null unless both flags hold. The switch has to be set before initialize, because initialize
 * opens nothing while it is off.
 */
#include "audio/musicwrapper.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"

#include <string>

musicwrapper::musicwrapper()
    : musicwrapper(platform::make_mixer_audio([](const std::string& line) { write_log("%s", line.c_str()); })) {}

musicwrapper::musicwrapper(std::unique_ptr<platform::audio_driver> driver) : m_driver(std::move(driver)) {}

musicwrapper::~musicwrapper() { close(); }

bool musicwrapper::initialize(int samplingRate, int softwareChannels) {
    if (!m_soundOn)
        return true;
    if (samplingRate < 4000 || samplingRate >= 65536) {
        write_log("musicwrapper::initialize() Passed in sampling rate is out of range: %i Hz.\n", samplingRate);
        return false;
    }
    if (softwareChannels < 0) {
        write_log("musicwrapper::initialize() Passed in channels are negative\n");
        return false;
    }
    if (!m_driver->open(samplingRate, softwareChannels)) {
        write_log("music::initialize() Failed to initialize sound settings.\n");
        // With the switch off, a later initialize returns true at once and does not try the device
        // again.
        m_soundOn = false;
        return false;
    }
    m_open = true;
    return true;
}

void musicwrapper::close() {
    // The destructor calls this too, so the flag keeps the driver from being closed twice.
    if (m_open)
        m_driver->close();
    m_open = false;
    m_tracks.clear();
}

void musicwrapper::set_num_tracks(int n) {
    // assign drops the old paths even when the list grows: going from 3 tracks to 5 leaves five
    // empty ones.
    if (n > 0)
        m_tracks.assign(static_cast<std::size_t>(n), std::string());
}

void musicwrapper::set_track(int index, const std::string& path) {
    if (index >= 0 && index < get_num_tracks())
        m_tracks[static_cast<std::size_t>(index)] = path;
}

const char* musicwrapper::get_track(int index) const {
    if (index < 0 || index >= get_num_tracks() || m_tracks[static_cast<std::size_t>(index)].empty())
        return nullptr;
    return m_tracks[static_cast<std::size_t>(index)].c_str();
}

bool musicwrapper::load_tracks(const settings& store, const char* audioFile) {
    std::optional<std::string> directory = store.get_string(audioFile, "music", "directory");
    if (!directory) {
        write_log("music_thread - Error: All necessary settings were not specified in main settings file (%s).\n",
                  audioFile);
        return false;
    }
    // A missing "on" counts as 0 and leaves the present list untouched. The directory is checked
    // first, so a file without one fails even with music off.
    if (store.get_int(audioFile, "music", "on").value_or(0) == 0)
        return true;
    set_num_tracks(store.get_int(audioFile, "music", "numTracks").value_or(0));
    for (int i = 0; i < get_num_tracks(); ++i) {
        // A track without a name stays empty, and opening it is refused as a null file name.
        if (std::optional<std::string> name = store.get_string(audioFile, "music", std::to_string(i).c_str()))
            set_track(i, *directory + "\\" + *name);
    }
    return true;
}

int musicwrapper::next_track() {
    ++m_currentTrack;
    // With 3 tracks the calls give 1, 2, 0, 1. An empty list gives 0, for which get_track returns
    // null.
    if (m_currentTrack >= get_num_tracks())
        m_currentTrack = 0;
    return m_currentTrack;
}

float musicwrapper::get_cpu_usage() { return m_open ? m_driver->cpu_usage() : 0.0f; }

platform::audio_driver* musicwrapper::active_driver() { return m_soundOn && m_open ? m_driver.get() : nullptr; }

platform::audio_driver* active_audio() {
    musicwrapper* wrapper = theGlobals.theMusicWrapper;
    return wrapper == nullptr ? nullptr : wrapper->active_driver();
}
