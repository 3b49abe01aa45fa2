/*
 * Checks which files a sound accepts, how a position in the view turns into a pan, and which
 * channel a play uses. A play with a sound_origin is panned and keeps its channel for the next
 * time; a play without one takes any free channel and forgets it. Copies share both the loaded
 * sample and the channel. The call lists are cleared after loading, so they start with the first
 * play.
 */
#include "audio/sound.h"
#include "recording_audio.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using calls = std::vector<std::string>;

TEST(sound, loads_only_the_sample_formats) {
    // Song formats such as xm, which music accepts, are refused here before the device is asked.
    // The extension must be in lower case.
    check_opens({
        {"sfx/hit.wav", "load_sample sfx/hit.wav wav", nullptr},
        {"sfx/hit.ogg", "load_sample sfx/hit.ogg ogg", nullptr},
        {"sfx/hit.raw", "load_sample sfx/hit.raw raw", nullptr},
        {"..\\sfx.v2\\hit.mp2", "load_sample ..\\sfx.v2\\hit.mp2 mp2", nullptr},
        {"sfx/hit.xm", nullptr, "sound::initialize() Unsupported file format for sfx/hit.xm.\n"},
        {"sfx/hit.WAV", nullptr, "sound::initialize() Unsupported file format for sfx/hit.WAV.\n"},
        {"sfx.v2/hit", nullptr, "sound::initialize() Invalid filename passed in: sfx.v2/hit\n"},
        {"sfx/missing.wav", "load_sample sfx/missing.wav wav", "sound::initialize() Failed to load sfx file sfx/missing.wav\n"},
        {nullptr, nullptr, "sound::initialize() NULL filename passed in.\n"},
    }, [](const char* path) { return sound().load(path); });
}

TEST(sound, pan_follows_the_position_in_the_view) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct example {
        float x;
        int left;
        int right;
        int pan;
    };
    // The rows fit whole-number division: the distance from the left edge over a step of width /
    // 256, the step being at least 1 and the result kept within 0 to 255. For 800 pixels the step
    // is 3, so 764 / 3 gives 254, the last value that needs no cap. For 100 pixels the step would
    // be 0 and becomes 1, so 50 stays 50. A position that is not a number gives 0.
    const example examples[] = {
        {1000.0f, 1000, 1800, 0},    // left edge
        {1400.9f, 1000, 1800, 133},  // middle of an 800-pixel view: 400 / 3
        {1764.0f, 1000, 1800, 254},
        {1799.0f, 1000, 1800, 255},  // 799 / 3 would pass the right edge's 255
        {5000.0f, 1000, 1800, 255},  // beyond the view: as at the nearer edge
        {-30.0f, 1000, 1800, 0},
        {228.0f, 100, 356, 128},     // 256 pixels: one pan step per pixel
        {50.0f, 0, 100, 50},         // a narrower view does not divide by zero
        {50.0f, 100, 0, 0},          // an empty view
        {nan, 0, 800, 0},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(std::to_string(e.x) + " in " + std::to_string(e.left) + ".." + std::to_string(e.right));
        EXPECT_EQ(sound::pan_of(sound_origin{e.x, e.left, e.right}), e.pan);
    }
}

TEST(sound, a_units_sound_restarts_on_its_own_channel_and_is_panned) {
    audio_setup audio;
    // Differs from the counter's usual start of 0, so the 4 in the calls below can only be the
    // channel the device returned.
    audio.device.next_free_channel = 4;
    sound effect;
    ASSERT_TRUE(effect.load("sfx/hit.wav"));
    audio.device.calls.clear();

    EXPECT_TRUE(effect.play(sound_origin{400.0f, 0, 800}));
    EXPECT_TRUE(effect.play(sound_origin{0.0f, 0, 800}));
    // The first play asks for any channel (-1) and is given 4; the second goes straight to 4 and
    // so replaces the first. Volume and pan are sent again at each start, the pan as 400 / 3 = 133
    // and then 0 at the left edge.
    EXPECT_EQ(audio.device.calls, (calls{"play_sample -1", "set_volume 4 255", "set_pan 4 133", "play_sample 4",
                                         "set_volume 4 255", "set_pan 4 0"}));
    EXPECT_TRUE(effect.is_playing());
}

TEST(sound, plays_without_a_unit_overlap_on_free_channels_and_are_not_remembered) {
    audio_setup audio;
    sound effect;
    ASSERT_TRUE(effect.load("sfx/hit.wav"));
    audio.device.calls.clear();

    EXPECT_TRUE(effect.play());
    EXPECT_TRUE(effect.play());
    EXPECT_EQ(audio.device.calls, (calls{"play_sample -1", "set_volume 0 255", "play_sample -1", "set_volume 1 255"}));
    // The device still has channels 0 and 1 playing, so false means that the sound kept neither of
    // them.
    EXPECT_FALSE(effect.is_playing()) << "never played with a unit: no channel of its own";
}

TEST(sound, a_sound_loaded_at_an_index_plays_on_that_channel) {
    audio_setup audio;
    sound effect;
    ASSERT_TRUE(effect.initialize("sfx/hit.wav", 6));
    audio.device.calls.clear();
    EXPECT_TRUE(effect.play(sound_origin{0.0f, 0, 800}));
    EXPECT_EQ(audio.device.calls.front(), "play_sample 6");
}

TEST(sound, copies_share_the_sample_and_channel_and_destroying_them_leaves_the_device_open) {
    audio_setup audio;
    {
        sound original;
        ASSERT_TRUE(original.initialize("sfx/hit.wav", 2));
        sound copy;
        // Covers assignment to an empty sound; the next line covers copy construction, from a
        // sound that is itself a copy.
        copy = original;
        sound second(copy);
        // Three sounds, one sample: copying does not load the file again.
        EXPECT_EQ(*audio.device.live_samples, 1);
        audio.device.calls.clear();
        EXPECT_TRUE(second.play(sound_origin{0.0f, 0, 800}));
        EXPECT_EQ(audio.device.calls.front(), "play_sample 2");
    }
    // All three owners are gone, and the last of them released the sample. The device belongs to
    // the wrapper, so it stays open.
    EXPECT_EQ(*audio.device.live_samples, 0);
    EXPECT_EQ(audio.device.count("close"), 0);
    EXPECT_NE(audio.wrapper.active_driver(), nullptr);
}

TEST(sound, the_empty_default_sound_is_silent_and_never_playing) {
    audio_setup audio;
    sound silent;
    // Unlike a sound played with audio off, which reports success, an empty one fails when sound
    // is on, and does so without a device call.
    EXPECT_FALSE(silent.play());
    EXPECT_FALSE(silent.play(sound_origin{0.0f, 0, 800}));
    EXPECT_FALSE(silent.is_playing());
    EXPECT_TRUE(audio.device.calls.empty());
}

} // namespace
