#pragma once
// The music track: a stream (wav, ogg, raw, mp2; wma is refused by the device) or a module
// song (any other extension but mid). The music thread alone uses it once the game runs.

#include "platform/audio.h"

#include <cstdint>
#include <memory>

class music {
public:
    music();
    music(const music&) = delete;
    music& operator=(const music&) = delete;

    // Opens the file in place of the current track. Sound off: true, nothing opened.
    bool initialize(const char* path);
    // Resumes a paused track; otherwise starts the track and applies the volume. A track
    // that is already playing goes on undisturbed, and with no track open there is nothing
    // to start: both report success.
    bool play();
    bool pause();
    // The device has no stop of its own: a stopped track is paused and counts as not started,
    // so the next play starts it from its beginning.
    bool stop();
    bool set_volume(std::uint8_t volume);
    // The volume moves by n, held within 0 .. 255.
    bool inc_volume(std::uint8_t n);
    bool dec_volume(std::uint8_t n);
    // Continuous music moves on to the next track when this one ends (ignored with sound off).
    void set_continuous(bool continuous);
    bool get_continuous() const { return m_continuous; }
    // A looping track starts over at its end until it is stopped (ignored with sound off). The
    // device takes the choice when the track starts: a change reaches a playing track at its
    // next start.
    void set_looping(bool looping);
    bool get_looping() const { return m_looping; }
    // False once a started track has ended; sound off: true.
    bool is_playing() const;
    // Stops and frees the track and returns to the starting volume, not paused, not continuous,
    // not looping.
    void close();

private:
    std::unique_ptr<platform::audio_music> m_track;
    bool m_started = false;
    std::uint8_t m_volume;
    bool m_paused = false;
    bool m_continuous = false;
    bool m_looping = false;
};
