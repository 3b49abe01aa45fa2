// The audio classes over the real mixer, on SDL's dummy sound driver.

#include "audio/music.h"
#include "audio/musicwrapper.h"
#include "audio/sound.h"
#include "foundation/globals.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

void append_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A quiet 440 Hz tone, 16-bit mono PCM at 22050 Hz: two seconds unless told how many samples.
std::string tone_pcm(int samples = 44100) {
    std::string pcm;
    for (int i = 0; i < samples; ++i) {
        double level = 3000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / 22050.0);
        append_le(pcm, static_cast<std::uint16_t>(static_cast<std::int16_t>(level)), 2);
    }
    return pcm;
}

std::string tone_wav(int samples = 44100) {
    std::string pcm = tone_pcm(samples);
    std::string wav = "RIFF";
    append_le(wav, static_cast<std::uint32_t>(36 + pcm.size()), 4);
    wav += "WAVEfmt ";
    append_le(wav, 16, 4);
    append_le(wav, 1, 2);
    append_le(wav, 1, 2);
    append_le(wav, 22050, 4);
    append_le(wav, 22050 * 2, 4);
    append_le(wav, 2, 2);
    append_le(wav, 16, 2);
    wav += "data";
    append_le(wav, static_cast<std::uint32_t>(pcm.size()), 4);
    return wav + pcm;
}

class mixer : public ::testing::Test {
protected:
    void SetUp() override {
        // Headless runs have no sound card; SDL's dummy driver stands in unless one is chosen.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        wrapper.set_sound_on(true);
        theGlobals.theMusicWrapper = &wrapper;
    }
    void TearDown() override {
        wrapper.close();
        theGlobals.theMusicWrapper = nullptr;
    }

    temp_dir dir;
    musicwrapper wrapper;
};

TEST_F(mixer, plays_a_generated_effect_on_the_dummy_device) {
    ASSERT_TRUE(wrapper.initialize(44100, 8));
    std::string path = dir.write("sfx/Tone.wav", tone_wav());

    sound effect;
    ASSERT_TRUE(effect.load(path.c_str()));
    EXPECT_FALSE(effect.is_playing());
    EXPECT_TRUE(effect.play(sound_origin{100.0f, 0, 800}));
    EXPECT_TRUE(effect.is_playing());
    EXPECT_TRUE(effect.play());

    // Data files name their files with '\' and in any case.
    sound named;
    EXPECT_TRUE(named.load((dir.path().string() + "\\SFX\\tone.wav").c_str()));

    // At exit the device may close before the sound-effect bin goes.
    wrapper.close();
    EXPECT_TRUE(effect.is_playing()) << "sound is off now";
}

TEST_F(mixer, streams_wav_and_raw_music_and_refuses_wma) {
    log_capture log;
    ASSERT_TRUE(wrapper.initialize(22050, 4));
    music track;
    ASSERT_TRUE(track.initialize(dir.write("music/tone.wav", tone_wav()).c_str()));
    EXPECT_TRUE(track.play());
    EXPECT_TRUE(track.is_playing());
    EXPECT_TRUE(track.pause());
    EXPECT_TRUE(track.play());
    EXPECT_TRUE(track.is_playing());

    EXPECT_TRUE(track.initialize(dir.write("music/tone.raw", tone_pcm()).c_str()));
    EXPECT_TRUE(track.play());
    EXPECT_TRUE(track.is_playing());
    track.close();
    EXPECT_FALSE(track.is_playing());

    std::string wma = dir.write("music/tone.wma", tone_wav());
    EXPECT_FALSE(track.initialize(wma.c_str()));
    EXPECT_TRUE(log.contains("music::initialize() Error loading file " + wma + "\n"));
    EXPECT_FALSE(track.initialize(dir.file("music/absent.xm").c_str())) << "a song that does not load fails";

    // At exit the device may close before the music goes.
    ASSERT_TRUE(track.initialize(dir.file("music/tone.wav").c_str()));
    ASSERT_TRUE(track.play());
    wrapper.close();
}

TEST_F(mixer, a_raw_effect_loads_as_16_bit_stereo) {
    ASSERT_TRUE(wrapper.initialize(44100, 8));
    sound effect;
    ASSERT_TRUE(effect.load(dir.write("sfx/tone.raw", tone_pcm()).c_str()));
    EXPECT_TRUE(effect.play(sound_origin{0.0f, 0, 800}));
    EXPECT_TRUE(effect.is_playing());
}

TEST_F(mixer, without_a_sound_device_the_game_runs_silently) {
    log_capture log;
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    std::string kept = previous == nullptr ? "" : previous;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    bool opened = wrapper.initialize(44100, 8);
    if (previous == nullptr)
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", kept.c_str(), 1);

    // The dummy device stands in for the missing one, so the game starts and plays on.
    EXPECT_TRUE(opened);
    EXPECT_TRUE(log.contains("Audio: no sound device could be opened; the game plays without sound\n"));
    EXPECT_TRUE(wrapper.sound_on());
    sound effect;
    EXPECT_TRUE(effect.load(dir.write("sfx/tone.wav", tone_wav()).c_str()));
    EXPECT_TRUE(effect.play());
}

// A 50 ms track: played once it has ended well within half a second; looping, it still
// plays then, until it is stopped.
TEST_F(mixer, a_looping_track_starts_over_until_it_is_stopped) {
    ASSERT_TRUE(wrapper.initialize(22050, 4));
    music track;
    ASSERT_TRUE(track.initialize(dir.write("music/blip.wav", tone_wav(1102)).c_str()));
    ASSERT_TRUE(track.play());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(track.is_playing());

    track.set_looping(true);
    ASSERT_TRUE(track.play());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(track.is_playing());
    ASSERT_TRUE(track.stop());
    track.close();
}

} // namespace
