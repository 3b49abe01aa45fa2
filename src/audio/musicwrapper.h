#pragma once
// Owns the sound device, the switch that turns all audio on or off, and the list of music
// tracks. While sound is off (or the device did not open) every audio operation of the
// engine does nothing and reports success, so a machine without sound runs the game silently.

#include "platform/audio.h"

#include <memory>
#include <string>
#include <vector>

class settings;

class musicwrapper {
public:
    // Plays through the real mixer.
    musicwrapper();
    explicit musicwrapper(std::unique_ptr<platform::audio_driver> driver);
    ~musicwrapper();
    musicwrapper(const musicwrapper&) = delete;
    musicwrapper& operator=(const musicwrapper&) = delete;

    // Set from the audio settings before initialize; off by default.
    void set_sound_on(bool on) { m_soundOn = on; }
    bool sound_on() const { return m_soundOn; }

    // Opens the device when sound is on (true at once when it is off). The rate must lie in
    // 4000..65535 Hz and the channel count must not be negative. A device that fails to open
    // leaves sound off for the rest of the run.
    bool initialize(int samplingRate, int softwareChannels);
    // Closes the device and forgets the track list.
    void close();

    // Makes a list of n empty track paths (n = 0, or a negative n, keeps the current list).
    void set_num_tracks(int n);
    int get_num_tracks() const { return static_cast<int>(m_tracks.size()); }
    // Ignored outside the list.
    void set_track(int index, const std::string& path);
    // Null outside the list or for a track not yet set.
    const char* get_track(int index) const;
    // Fills the track list from the audio settings file (already in store): unless [music]
    // "on" is 0, [music] "numTracks" tracks, track i being [music] "directory", a backslash and
    // the name under [music] key i. False (logged) when the file names no music directory.
    bool load_tracks(const settings& store, const char* audioFile);
    // Moves to the following track, wrapping to 0 after the last, and returns its index.
    int next_track();

    float get_cpu_usage();

    // The device, or null while nothing may be played.
    platform::audio_driver* active_driver();

private:
    std::unique_ptr<platform::audio_driver> m_driver;
    std::vector<std::string> m_tracks;
    int m_currentTrack = 0;
    bool m_soundOn = false;
    bool m_open = false;
};

// The device of theGlobals.theMusicWrapper, or null when there is none or sound is off.
platform::audio_driver* active_audio();
