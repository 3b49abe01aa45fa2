/*
 * Writes each device call down as text before answering it, so a call that fails is in the list
 * too. The answers come from public fields that a test sets beforehand or changes midway. Samples
 * and tracks are empty objects that only count themselves, which lets tests see when the audio
 * classes release them. audio_setup places such a device under a wrapper in theGlobals, and
 * check_opens builds a new one for each path it tries.
 */
#include "recording_audio.h"

#include "foundation/globals.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

const char* format_name(platform::audio_format format) {
    switch (format) {
    case platform::audio_format::wav: return "wav";
    case platform::audio_format::ogg: return "ogg";
    case platform::audio_format::raw: return "raw";
    case platform::audio_format::mp2: return "mp2";
    case platform::audio_format::wma: break;
    }
    // wma leaves the switch and shares this return, so every way out of the function yields a
    // name.
    return "wma";
}

// Counts itself in a tally that outlives the device.
template <class Base>
class counted final : public Base {
public:
    // Shares ownership of the count, so a sample or track destroyed after the device still has a
    // valid number to decrease.
    explicit counted(std::shared_ptr<int> tally) : m_tally(std::move(tally)) { ++*m_tally; }
    ~counted() override { --*m_tally; }

private:
    std::shared_ptr<int> m_tally;
};

} // namespace

bool recording_audio::open(int samplingRate, int channels) {
    calls.push_back("open " + std::to_string(samplingRate) + " " + std::to_string(channels));
    return !fail_open;
}

void recording_audio::close() { calls.push_back("close"); }

std::shared_ptr<platform::audio_sample> recording_audio::load_sample(const std::string& path,
                                                                     platform::audio_format format) {
    calls.push_back("load_sample " + path + " " + format_name(format));
    // Matches anywhere in the path, folder names included. The call is already recorded by then.
    if (path.find("missing") != std::string::npos)
        return nullptr;
    return std::make_shared<counted<platform::audio_sample>>(live_samples);
}

int recording_audio::play_sample(int channel, const platform::audio_sample&) {
    calls.push_back("play_sample " + std::to_string(channel));
    // A request for any channel takes the next number and counts up, so overlapping plays get
    // different channels. A named channel is used as given and leaves the counter alone. With the
    // counter at 4, the first such request returns 4 and the next 5.
    int used = channel == platform::any_channel ? next_free_channel++ : channel;
    // Nothing here removes a channel again, so a started sample keeps playing until a test erases
    // it from the set.
    playing.insert(used);
    return used;
}

bool recording_audio::set_pan(int channel, int pan) {
    calls.push_back("set_pan " + std::to_string(channel) + " " + std::to_string(pan));
    return true;
}

bool recording_audio::set_volume(int channel, int volume) {
    calls.push_back("set_volume " + std::to_string(channel) + " " + std::to_string(volume));
    return true;
}

bool recording_audio::is_playing(int channel) {
    calls.push_back("is_playing " + std::to_string(channel));
    return playing.count(channel) != 0;
}

std::unique_ptr<platform::audio_music> recording_audio::open_stream(const std::string& path,
                                                                    platform::audio_format format) {
    calls.push_back("open_stream " + path + " " + format_name(format));
    if (path.find("missing") != std::string::npos)
        return nullptr;
    return std::make_unique<counted<platform::audio_music>>(live_tracks);
}

std::unique_ptr<platform::audio_music> recording_audio::load_song(const std::string& path) {
    calls.push_back("load_song " + path);
    if (path.find("missing") != std::string::npos)
        return nullptr;
    return std::make_unique<counted<platform::audio_music>>(live_tracks);
}

bool recording_audio::play_music(platform::audio_music&, bool forever) {
    calls.push_back(forever ? "play_music forever" : "play_music");
    music_is_playing = true;
    return true;
}

// Leaves music_is_playing alone, so the device reports a paused track as playing.
bool recording_audio::pause_music(bool paused) {
    calls.push_back(std::string("pause_music ") + (paused ? "1" : "0"));
    return true;
}

bool recording_audio::set_music_volume(int volume) {
    calls.push_back("set_music_volume " + std::to_string(volume));
    return !fail_music_volume;
}

bool recording_audio::music_playing() {
    calls.push_back("music_playing");
    return music_is_playing;
}

float recording_audio::cpu_usage() {
    calls.push_back("cpu_usage");
    return 12.5f;
}

// Searching backwards from position 0 can only match at the very start, which makes this a prefix
// test. "play_music" therefore also counts "play_music forever", and an empty prefix counts every
// call.
int recording_audio::count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& call : calls)
        n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// Hands the new device to the private constructor as a parameter, so that it can be referenced
// first and given away after.
audio_setup::audio_setup(bool soundOn) : audio_setup(std::make_unique<recording_audio>(), soundOn) {}

// The reference must be bound before the pointer is moved into the wrapper, since afterwards owned
// is null. Members are initialised in the order of their declaration, so device has to stay
// declared ahead of wrapper.
audio_setup::audio_setup(std::unique_ptr<recording_audio> owned, bool soundOn)
    : device(*owned), wrapper(std::move(owned)) {
    wrapper.set_sound_on(soundOn);
    wrapper.initialize(44100, 32);
    // Forgets the "open 44100 32" just recorded, so tests see only the calls they cause.
    device.calls.clear();
    theGlobals.theMusicWrapper = &wrapper;
}

// The wrapper member is destroyed after this body runs, so the global is cleared while it is still
// alive.
audio_setup::~audio_setup() { theGlobals.theMusicWrapper = nullptr; }

void check_opens(const std::vector<open_example>& examples, const std::function<bool(const char*)>& open) {
    for (const open_example& e : examples) {
        SCOPED_TRACE(e.path == nullptr ? "null path" : e.path);
        log_capture log;
        audio_setup audio;
        EXPECT_EQ(open(e.path), e.logged == nullptr);
        // Compares the complete list, so a second attempt or an additional query fails the row as
        // well.
        EXPECT_EQ(audio.device.calls, e.call == nullptr ? std::vector<std::string>{} : std::vector<std::string>{e.call});
        if (e.logged != nullptr) {
            EXPECT_TRUE(log.contains(e.logged)) << log.text();
        }
    }
}
