#pragma once
// One sound effect. Copies share the decoded sample; a unit's sound plays on the channel it
// played on last, so it restarts instead of piling up over itself, and is panned by where
// the unit stands in the view.

#include "platform/audio.h"

#include <memory>

// Where a sound comes from: the x of the unit that makes it and the horizontal extent of the
// view, all in map pixels.
struct sound_origin {
    float x = 0.0f;
    int viewLeft = 0;
    int viewRight = 0;
};

class sound {
public:
    // The pan of a sound at origin: 0 at the view's left edge to 255 at its right edge; a
    // source beyond the view sounds as at the nearer edge.
    static int pan_of(const sound_origin& origin);

    // Loads the sample (wav, ogg, raw, mp2 or wma). An index other than any_channel is also
    // the channel the sound will play on. Sound off: true, nothing loaded.
    bool initialize(const char* path, int index);
    // The loader a sound bin calls for each of its elements.
    bool load(const char* path) { return initialize(path, platform::any_channel); }

    // Plays on a free channel, unpanned, without remembering it; false when nothing started.
    bool play();
    // Plays on this sound's own channel (a free one the first time), panned by origin.
    bool play(const sound_origin& origin);
    // Whether the sound's channel is playing; sound off: true.
    bool is_playing() const;

    // The volume (0 .. 255) moves by n, or is set, held within its range; a sound that has a
    // channel changes its volume there at once. A negative n is refused (logged). Sound off:
    // true, nothing changes.
    bool inc_volume(int n);
    bool dec_volume(int n);
    bool set_volume(int volume);
    int get_volume() const { return m_volume; }
    // The channel the sound plays on from now on.
    void set_channel(int channel) { m_channel = channel; }

private:
    static constexpr int never_played = -2;

    bool store_volume(int volume, const char* failure);

    std::shared_ptr<platform::audio_sample> m_sample;
    int m_volume = 255;
    int m_channel = never_played;
};
