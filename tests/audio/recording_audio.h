#pragma once
// A sound device that plays nothing and writes down every call made to it, so tests can see
// exactly what the audio classes ask of the device. Installs itself as the device of a
// musicwrapper in theGlobals for the life of an audio_setup.

#include "audio/musicwrapper.h"
#include "platform/audio.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class recording_audio final : public platform::audio_driver {
public:
    // Every call in order, e.g. "open 44100 32", "play_sample -1", "set_pan 0 128".
    std::vector<std::string> calls;
    // Loads of a path with "missing" in it fail.
    bool fail_open = false;
    bool fail_music_volume = false;
    std::set<int> playing;             // channels that report playing
    bool music_is_playing = false;
    int next_free_channel = 0;
    // Decoded samples and opened tracks still alive anywhere.
    std::shared_ptr<int> live_samples = std::make_shared<int>(0);
    std::shared_ptr<int> live_tracks = std::make_shared<int>(0);

    bool open(int samplingRate, int channels) override;
    void close() override;
    std::shared_ptr<platform::audio_sample> load_sample(const std::string& path, platform::audio_format format) override;
    int play_sample(int channel, const platform::audio_sample& sample) override;
    bool set_pan(int channel, int pan) override;
    bool set_volume(int channel, int volume) override;
    bool is_playing(int channel) override;
    std::unique_ptr<platform::audio_music> open_stream(const std::string& path, platform::audio_format format) override;
    std::unique_ptr<platform::audio_music> load_song(const std::string& path) override;
    // "play_music", or "play_music forever" for a looping track.
    bool play_music(platform::audio_music& music, bool forever) override;
    bool pause_music(bool paused) override;
    bool set_music_volume(int volume) override;
    bool music_playing() override;
    float cpu_usage() override;

    // How many recorded calls start with prefix.
    int count(const std::string& prefix) const;
};

// One file an audio class is asked to open: the call the device should see for it (null:
// none) and the line logged when it is refused (null: it is accepted).
struct open_example {
    const char* path;
    const char* call;
    const char* logged;
};

// Runs each example through open with a fresh recording device and checks both.
void check_opens(const std::vector<open_example>& examples, const std::function<bool(const char*)>& open);

// Puts a musicwrapper over a recording_audio into theGlobals (sound on and opened unless
// asked otherwise) and takes it out again at the end of the test.
class audio_setup {
public:
    explicit audio_setup(bool soundOn = true);
    ~audio_setup();
    audio_setup(const audio_setup&) = delete;
    audio_setup& operator=(const audio_setup&) = delete;

    recording_audio& device;
    musicwrapper wrapper;

private:
    audio_setup(std::unique_ptr<recording_audio> owned, bool soundOn);
};
