#pragma once
// The sound device: sound effects mixed on numbered channels and one music track at a time.
// The game talks to it only through audio_driver, so tests can put a recording driver in
// place of the real mixer.

#include <functional>
#include <memory>
#include <string>

namespace platform {

// What a file holds, as its extension names it. Anything not listed here is opened as a
// module song (mod, s3m, xm, it).
enum class audio_format { wav, ogg, raw, mp2, wma };

// A decoded sound effect; every sound that plays it holds a reference.
class audio_sample {
public:
    audio_sample() = default;
    audio_sample(const audio_sample&) = delete;
    audio_sample& operator=(const audio_sample&) = delete;
    virtual ~audio_sample() = default;
};

// An opened music stream or module song. Destroying it stops it when it is the one playing.
class audio_music {
public:
    audio_music() = default;
    audio_music(const audio_music&) = delete;
    audio_music& operator=(const audio_music&) = delete;
    virtual ~audio_music() = default;
};

// Channel argument meaning "whichever channel is free".
inline constexpr int any_channel = -1;

class audio_driver {
public:
    virtual ~audio_driver() = default;

    // Opens the device with the given number of effect channels; false (logged) when there is
    // no device. Opening an open device does nothing.
    virtual bool open(int samplingRate, int channels) = 0;
    virtual void close() = 0;

    // Null (logged) when the file cannot be decoded.
    virtual std::shared_ptr<audio_sample> load_sample(const std::string& path, audio_format format) = 0;
    // Starts the sample on the channel, cutting off whatever played there; returns the channel
    // used, or -1 when none was free or the channel does not exist.
    virtual int play_sample(int channel, const audio_sample& sample) = 0;
    // 0 is full left, 128 the middle, 255 full right.
    virtual bool set_pan(int channel, int pan) = 0;
    // 0 (silent) to 255 (full).
    virtual bool set_volume(int channel, int volume) = 0;
    virtual bool is_playing(int channel) = 0;

    virtual std::unique_ptr<audio_music> open_stream(const std::string& path, audio_format format) = 0;
    virtual std::unique_ptr<audio_music> load_song(const std::string& path) = 0;
    // Starts the track from its beginning, replacing any other: once, or over and over until
    // it is stopped.
    virtual bool play_music(audio_music& music, bool forever) = 0;
    virtual bool pause_music(bool paused) = 0;
    // 0 (silent) to 255 (full).
    virtual bool set_music_volume(int volume) = 0;
    // True while a track plays (also while it is paused); false once it has ended.
    virtual bool music_playing() = 0;
    // Share of the processor spent mixing, in percent.
    virtual float cpu_usage() = 0;
};

// Where the device's failures are told, one finished line at a time; the engine's log lives in a
// higher layer, which passes its writer in. Empty: not told.
using audio_log = std::function<void(const std::string& line)>;

// The real device, through SDL_mixer. SDL's dummy audio driver gives a silent one.
std::unique_ptr<audio_driver> make_mixer_audio(audio_log log);

// Sets how a CD drive plays its tracks (0 = continuous). There is no CD audio here: the call
// reports false and changes nothing.
bool cd_set_play_mode(char drive, int mode);
// The other CD controls, the same way: each reports failure (false, or 0 for the counts)
// and changes nothing.
bool cd_play(char drive, int track);
bool cd_set_paused(char drive, bool paused);
bool cd_stop(char drive);
bool cd_eject(char drive);
bool cd_set_volume(char drive, int volume);
int cd_track_count(char drive);
int cd_current_track(char drive);

} // namespace platform
