/*
 * Checks when the wrapper counts sound as on, how it opens and closes its device, and how it keeps
 * the track list. Tests either use audio_setup or build a wrapper over their own recording_audio,
 * which the wrapper then owns. Only tests that play a sound or music need the wrapper in
 * theGlobals; the track list works without that and without an open device. A test that installs a
 * wrapper must take it out again, since the pointer is shared by the whole test program.
 */
#include "audio/music.h"
#include "audio/musicwrapper.h"
#include "audio/sound.h"
#include "foundation/globals.h"
#include "foundation/settings.h"
#include "recording_audio.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// With sound off, success is reported before arguments are looked at: even the null file name
// given to effect.initialize passes, though it is refused when sound is on.
TEST(musicwrapper, sound_off_touches_no_device_and_every_operation_reports_success) {
    log_capture log;
    audio_setup audio(false);
    EXPECT_TRUE(audio.wrapper.initialize(44100, 32));

    music track;
    EXPECT_TRUE(track.initialize("music/theme.ogg"));
    EXPECT_TRUE(track.play());
    EXPECT_TRUE(track.pause());
    EXPECT_TRUE(track.set_volume(200));
    EXPECT_TRUE(track.is_playing());
    track.set_continuous(true);
    // The setting is dropped rather than stored, so it reads back as false.
    EXPECT_FALSE(track.get_continuous());

    sound effect;
    EXPECT_TRUE(effect.load("sfx/hit.wav"));
    EXPECT_TRUE(effect.initialize(nullptr, 3));
    EXPECT_TRUE(effect.play());
    EXPECT_TRUE(effect.play(sound_origin{10.0f, 0, 800}));
    EXPECT_TRUE(effect.is_playing());

    EXPECT_TRUE(audio.device.calls.empty());
    EXPECT_EQ(log.text(), "");
}

TEST(musicwrapper, without_a_wrapper_audio_is_off) {
    // A precondition as much as a check: a wrapper left behind by an earlier test would make the
    // rest of this test meaningless.
    ASSERT_EQ(theGlobals.theMusicWrapper, nullptr);
    sound effect;
    EXPECT_TRUE(effect.load("sfx/hit.wav"));
    EXPECT_TRUE(effect.play());
    music track;
    // A .mid file is refused as unsupported when sound is on; here the name is not examined.
    EXPECT_TRUE(track.initialize("theme.mid"));
}

// The accepted rates run from 4000 to 65535 with both ends included, and zero channels is allowed.
// The rows sit on each side of those limits.
TEST(musicwrapper, refuses_sampling_rates_and_channel_counts_out_of_range) {
    struct example {
        int rate;
        int channels;
        const char* logged;  // null: accepted
    };
    const example examples[] = {
        {3999, 32, "musicwrapper::initialize() Passed in sampling rate is out of range: 3999 Hz.\n"},
        {65536, 32, "musicwrapper::initialize() Passed in sampling rate is out of range: 65536 Hz.\n"},
        {44100, -1, "musicwrapper::initialize() Passed in channels are negative\n"},
        {4000, 0, nullptr},
        {65535, 32, nullptr},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(std::to_string(e.rate) + " Hz, " + std::to_string(e.channels) + " channels");
        log_capture log;
        auto owned = std::make_unique<recording_audio>();
        // Taken before the move. The device itself stays where it is when its owner changes, so
        // the reference holds as long as the wrapper lives.
        recording_audio& device = *owned;
        musicwrapper wrapper(std::move(owned));
        // Without this, initialize would return true for the bad rows too and never reach the
        // range checks.
        wrapper.set_sound_on(true);
        EXPECT_EQ(wrapper.initialize(e.rate, e.channels), e.logged == nullptr);
        if (e.logged != nullptr) {
            EXPECT_TRUE(log.contains(e.logged));
            EXPECT_TRUE(device.calls.empty());
            EXPECT_EQ(wrapper.active_driver(), nullptr);
        } else {
            // The values go to the device unchanged: the row 4000, 0 must record "open 4000 0" and
            // nothing else.
            EXPECT_EQ(device.calls, std::vector<std::string>{"open " + std::to_string(e.rate) + " " +
                                                             std::to_string(e.channels)});
            EXPECT_EQ(wrapper.active_driver(), &device);
        }
    }
}

TEST(musicwrapper, a_device_that_fails_to_open_leaves_sound_off) {
    log_capture log;
    auto owned = std::make_unique<recording_audio>();
    recording_audio& device = *owned;
    // Must be set before initialize. This is why the test does without audio_setup, whose
    // constructor has already opened the device.
    device.fail_open = true;
    musicwrapper wrapper(std::move(owned));
    wrapper.set_sound_on(true);
    theGlobals.theMusicWrapper = &wrapper;

    EXPECT_FALSE(wrapper.initialize(44100, 32));
    EXPECT_TRUE(log.contains("music::initialize() Failed to initialize sound settings.\n"));
    // The failed open overrides the earlier set_sound_on(true); from here on audio calls succeed
    // silently, as with sound switched off.
    EXPECT_FALSE(wrapper.sound_on());
    device.calls.clear();
    sound effect;
    EXPECT_TRUE(effect.load("sfx/hit.wav"));
    EXPECT_TRUE(effect.play());
    EXPECT_TRUE(device.calls.empty());
    wrapper.close();
    EXPECT_TRUE(device.calls.empty()) << "a device that never opened is not closed";
    // The wrapper is a local, so the global must not keep its address. The checks above are all
    // EXPECT, which carry on after a failure, so this line is still reached.
    theGlobals.theMusicWrapper = nullptr;
}

TEST(musicwrapper, close_shuts_the_device_once_and_forgets_the_tracks) {
    audio_setup audio;
    audio.wrapper.set_num_tracks(2);
    audio.wrapper.close();
    audio.wrapper.close();
    // Two closes leave one entry: after the first there is no active driver left to shut.
    EXPECT_EQ(audio.device.calls, std::vector<std::string>{"close"});
    EXPECT_EQ(audio.wrapper.get_num_tracks(), 0);
    EXPECT_EQ(audio.wrapper.active_driver(), nullptr);
}

TEST(musicwrapper, next_track_runs_through_the_list_and_wraps) {
    musicwrapper wrapper(std::make_unique<recording_audio>());
    wrapper.set_num_tracks(3);
    std::vector<int> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(wrapper.next_track());
    // The position starts at 0 and moves before it is returned, so the first call gives 1 and
    // track 0 comes up only after the wrap.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1}));

    // A shorter list never yields an index past its end.
    wrapper.set_num_tracks(1);
    // The position stood at 1, which a list of one track does not have.
    EXPECT_EQ(wrapper.next_track(), 0);
    wrapper.set_num_tracks(0);
    // Zero and negative counts are ignored, so the count stays at 1.
    wrapper.set_num_tracks(-4);
    EXPECT_EQ(wrapper.get_num_tracks(), 1);
}

TEST(musicwrapper, track_paths_are_empty_until_set_and_null_outside_the_list) {
    musicwrapper wrapper(std::make_unique<recording_audio>());
    wrapper.set_num_tracks(2);
    EXPECT_EQ(wrapper.get_track(0), nullptr);
    wrapper.set_track(1, "music\\b.ogg");
    // With two tracks the valid indexes are 0 and 1. Setting 2 or -1 is ignored without an error,
    // and reading them gives null.
    wrapper.set_track(2, "music\\c.ogg");
    wrapper.set_track(-1, "music\\d.ogg");
    EXPECT_STREQ(wrapper.get_track(1), "music\\b.ogg");
    EXPECT_EQ(wrapper.get_track(2), nullptr);
    EXPECT_EQ(wrapper.get_track(-1), nullptr);
}

TEST(musicwrapper, reads_the_track_list_from_the_audio_settings) {
    struct example {
        const char* file;
        bool ok;
        std::vector<const char*> tracks;
    };
    // Tracks are read from the keys 0 to numTracks - 1 and joined to the directory with a
    // backslash. A missing key leaves a null slot and does not shorten the list. Music switched
    // off is a success with no tracks, while a missing directory is a failure.
    const example examples[] = {
        {"[music]\non = 1\ndirectory = \"music\"\nnumTracks = 3\n0 = \"a.ogg\"\n1 = b.xm\n2 = c.ogg\n", true,
         {"music\\a.ogg", "music\\b.xm", "music\\c.ogg"}},
        {"[music]\non = 1\ndirectory = music\nnumTracks = 2\n0 = a.ogg\n", true, {"music\\a.ogg", nullptr}},
        {"[music]\non = 0\ndirectory = music\nnumTracks = 2\n0 = a.ogg\n1 = b.ogg\n", true, {}},
        {"[music]\non = 1\nnumTracks = 1\n0 = a.ogg\n", false, {}},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.file);
        log_capture log;
        settings store;
        ASSERT_TRUE(store.load_from_memory("settings\\audio.ini", e.file, std::strlen(e.file)));
        musicwrapper wrapper(std::make_unique<recording_audio>());
        EXPECT_EQ(wrapper.load_tracks(store, "settings\\audio.ini"), e.ok);
        ASSERT_EQ(wrapper.get_num_tracks(), static_cast<int>(e.tracks.size()));
        for (int i = 0; i < wrapper.get_num_tracks(); ++i) {
            if (e.tracks[i] == nullptr) {
                EXPECT_EQ(wrapper.get_track(i), nullptr);
            } else {
                EXPECT_STREQ(wrapper.get_track(i), e.tracks[i]);
            }
        }
        // Compares both ways: the line must appear when loading fails and must be absent when it
        // succeeds.
        EXPECT_EQ(log.contains("music_thread - Error: All necessary settings were not specified in main settings "
                               "file (settings\\audio.ini).\n"),
                  !e.ok);
    }
}

TEST(musicwrapper, cpu_usage_comes_from_the_open_device) {
    audio_setup audio;
    EXPECT_FLOAT_EQ(audio.wrapper.get_cpu_usage(), 12.5f);
    audio.wrapper.close();
    // 12.5 is the fixed answer of the recording device; once closed, the wrapper gives zero
    // without asking it.
    EXPECT_FLOAT_EQ(audio.wrapper.get_cpu_usage(), 0.0f);
}

} // namespace
