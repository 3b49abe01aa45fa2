/*
 * Drives a music track against the recording device and compares the device calls it makes, the
 * lines it logs and the number of tracks left alive. An audio_setup puts an opened wrapper into
 * theGlobals before the track is created, so the track finds its device there and is destroyed
 * before it. Opening a track already records a call, so tests that compare a whole call list clear
 * it after initialize. The recording device never ends a track by itself: a test does that by
 * setting music_is_playing to false.
 */
#include "audio/music.h"
#include "foundation/globals.h"
#include "recording_audio.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using calls = std::vector<std::string>;

// A row with no call is refused from its name alone, before the device is touched. A row with both
// a call and a log line reached the device and failed there. Each row opens on a new temporary
// music, so nothing carries over from the row before.
TEST(music, opens_streams_and_songs_by_the_extension_of_the_file_name) {
    check_opens({
        {"music/theme.ogg", "open_stream music/theme.ogg ogg", nullptr},
        {"music/theme.wav", "open_stream music/theme.wav wav", nullptr},
        {"music/theme.raw", "open_stream music/theme.raw raw", nullptr},
        {"music/theme.mp2", "open_stream music/theme.mp2 mp2", nullptr},
        {"music/theme.wma", "open_stream music/theme.wma wma", nullptr},
        {"music/song.xm", "load_song music/song.xm", nullptr},
        {"music/song.it", "load_song music/song.it", nullptr},
        // Extensions compare exactly as written.
        {"music/theme.OGG", "load_song music/theme.OGG", nullptr},
        // A dot in a folder name is not an extension.
        {"..\\music\\theme.ogg", "open_stream ..\\music\\theme.ogg ogg", nullptr},
        {"../music.old/theme.s3m", "load_song ../music.old/theme.s3m", nullptr},
        {"../music.old/theme", nullptr, "music::initialize() Invalid filename passed in: ../music.old/theme\n"},
        {"theme", nullptr, "music::initialize() Invalid filename passed in: theme\n"},
        {"music/theme.mid", nullptr, "music::initialize() Unsupported file format for music/theme.mid.\n"},
        {nullptr, nullptr, "music::initialize() NULL filename passed in.\n"},
        {"music/missing.ogg", "open_stream music/missing.ogg ogg", "music::initialize() Error loading file music/missing.ogg\n"},
        // Songs are checked like streams.
        {"music/missing.xm", "load_song music/missing.xm", "music::initialize() Error loading file music/missing.xm\n"},
    }, [](const char* path) { return music().initialize(path); });
}

// play reports success even though the failed open left nothing to start, so only the missing
// play_music call tells the two cases apart.
TEST(music, with_no_track_open_play_has_nothing_to_start) {
    audio_setup audio;
    music track;
    EXPECT_FALSE(track.initialize("music/missing.ogg"));
    EXPECT_TRUE(track.play());
    EXPECT_EQ(audio.device.count("play_music"), 0);
}

TEST(music, play_starts_the_track_at_its_volume_and_leaves_a_playing_track_alone) {
    audio_setup audio;
    music track;
    ASSERT_TRUE(track.initialize("music/theme.ogg"));
    EXPECT_FALSE(track.is_playing());
    audio.device.calls.clear();

    EXPECT_TRUE(track.play());
    // The whole list is compared, so a first start must not ask music_playing either: that query
    // would be recorded as well.
    EXPECT_EQ(audio.device.calls, (calls{"play_music", "set_music_volume 128"}));
    EXPECT_TRUE(track.is_playing());

    // Asked again while it plays (the music thread asks every few frames): no restart.
    EXPECT_TRUE(track.play());
    EXPECT_TRUE(track.play());
    EXPECT_EQ(audio.device.count("play_music"), 1);

    // Once it has ended, play starts it again.
    audio.device.music_is_playing = false;
    // The track has no end of its own to report; it follows what the device answers.
    EXPECT_FALSE(track.is_playing());
    EXPECT_TRUE(track.play());
    EXPECT_EQ(audio.device.count("play_music"), 2);
}

TEST(music, pause_and_play_resume_without_restarting) {
    audio_setup audio;
    music track;
    ASSERT_TRUE(track.initialize("music/theme.ogg"));
    EXPECT_TRUE(track.pause()) << "not started: nothing to pause";
    EXPECT_EQ(audio.device.count("pause_music"), 0);
    ASSERT_TRUE(track.play());
    audio.device.calls.clear();

    EXPECT_TRUE(track.pause());
    EXPECT_TRUE(track.pause());
    EXPECT_TRUE(track.play());
    // The second pause adds no entry, and play after a pause only lifts it: no play_music, which
    // would start the track from its beginning, and no new volume.
    EXPECT_EQ(audio.device.calls, (calls{"pause_music 1", "pause_music 0"}));
}

TEST(music, set_volume_keeps_the_volume_for_the_next_start_and_reports_a_device_failure) {
    log_capture log;
    audio_setup audio;
    music track;
    ASSERT_TRUE(track.initialize("music/theme.ogg"));
    EXPECT_TRUE(track.set_volume(40));
    ASSERT_TRUE(track.play());
    // One call comes from set_volume itself, the other from play, which applies the kept volume
    // again after starting.
    EXPECT_EQ(audio.device.count("set_music_volume 40"), 2);

    audio.device.fail_music_volume = true;
    EXPECT_FALSE(track.set_volume(50));
    EXPECT_TRUE(log.contains("music::set_volume() Failed to set playback volume.\n"));
}

TEST(music, songs_and_streams_are_freed_when_closed_or_replaced) {
    audio_setup audio;
    {
        music track;
        ASSERT_TRUE(track.initialize("music/song.xm"));
        ASSERT_TRUE(track.initialize("music/theme.ogg"));
        // The song was counted too, so 1 rather than 2 means that opening the stream released it.
        EXPECT_EQ(*audio.device.live_tracks, 1);
        track.set_continuous(true);
        // A volume other than the starting 128 is needed here, or the check after close could not
        // tell a reset from a kept value.
        ASSERT_TRUE(track.set_volume(10));
        ASSERT_TRUE(track.play());

        track.close();
        EXPECT_EQ(*audio.device.live_tracks, 0);
        EXPECT_FALSE(track.get_continuous());
        EXPECT_FALSE(track.is_playing());
        ASSERT_TRUE(track.initialize("music/song.xm"));
        // The device flag is still true from the play above, because closing a track does not
        // clear it in the recording device.
        audio.device.music_is_playing = false;
        ASSERT_TRUE(track.play());
        EXPECT_EQ(audio.device.count("set_music_volume 128"), 1) << "close returns to the starting volume";
    }
    // The track was open again when its scope ended, so this covers the destructor rather than
    // close.
    EXPECT_EQ(*audio.device.live_tracks, 0);
}

TEST(music, the_editor_starts_at_full_volume) {
    audio_setup audio;
    // The mode is editor only while the track is constructed and is back to client before it opens
    // or plays, so the 255 must have been chosen in the constructor. The mode is global and would
    // otherwise carry over into later tests.
    theGlobals.theBuildMode = buildmode::editor;
    music track;
    theGlobals.theBuildMode = buildmode::client;
    ASSERT_TRUE(track.initialize("music/theme.ogg"));
    ASSERT_TRUE(track.play());
    EXPECT_EQ(audio.device.count("set_music_volume 255"), 1);
}

TEST(music, a_looping_track_asks_the_device_to_play_it_for_ever_until_closed) {
    audio_setup audio;
    music track;
    ASSERT_TRUE(track.initialize("music/theme.ogg"));
    audio.device.calls.clear();
    track.set_looping(true);
    EXPECT_TRUE(track.get_looping());
    ASSERT_TRUE(track.play());
    ASSERT_TRUE(track.stop());
    track.set_looping(false);
    ASSERT_TRUE(track.play());
    // stop reaches the device as a pause, yet the next play sends play_music instead of
    // pause_music 0: a stopped track starts over, a paused one resumes. Looping is handed over at
    // each start, so switching it off shows in the second play_music.
    EXPECT_EQ(audio.device.calls, (calls{"play_music forever", "set_music_volume 128", "pause_music 1", "play_music",
                                         "set_music_volume 128"}));

    track.set_looping(true);
    track.close();
    EXPECT_FALSE(track.get_looping());
}

TEST(music, with_sound_off_looping_is_ignored) {
    audio_setup audio(false);
    music track;
    track.set_looping(true);
    EXPECT_FALSE(track.get_looping());
}

} // namespace
