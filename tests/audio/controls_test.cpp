// The CD, music and sound controls.

#include "audio/cdplayer.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "recording_audio.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using calls = std::vector<std::string>;

TEST(cdplayer_controls, without_cd_audio_every_request_fails_and_nothing_changes_but_the_volume) {
    log_capture log;
    cdplayer drive;
    EXPECT_FALSE(drive.play());
    EXPECT_TRUE(log.contains("cdplayer::play() Error playing CD track.\n"));
    EXPECT_FALSE(drive.pause());
    EXPECT_TRUE(log.contains("cdplayer::play() Error unpausing CD track.\n"));
    // Had the failed pause still marked the drive as paused, this call would try to resume and log
    // the unpausing error; the count of 2 shows it tried to play afresh.
    EXPECT_FALSE(drive.play()) << "a refused pause leaves nothing paused to resume";
    EXPECT_EQ(log.count("cdplayer::play() Error playing CD track.\n"), 2);
    EXPECT_FALSE(drive.stop());
    EXPECT_TRUE(log.contains("cdplayer::stop() Failed to stop CD playback.\n"));
    EXPECT_FALSE(drive.eject());
    EXPECT_TRUE(log.contains("cdplayer::eject() Failed to eject drive.\n"));
    EXPECT_EQ(drive.get_track(), 0);
    for (bool (cdplayer::*mode)() : {&cdplayer::set_looped, &cdplayer::set_once, &cdplayer::set_random})
        EXPECT_FALSE((drive.*mode)());

    // Both requests fail at reading the number of tracks, so the selection stays at 1 whatever
    // number was asked for.
    EXPECT_FALSE(drive.set_track(0));
    EXPECT_FALSE(drive.set_track(2));
    EXPECT_EQ(log.count("cdplayer::set_track() Error getting number of tracks from drive e\n"), 2);
    EXPECT_EQ(drive.get_selected_track(), 1);
}

// The stored volume follows each valid request even though the drive refuses it and the call
// returns false.
TEST(cdplayer_controls, the_volume_stays_within_0_to_255_and_negative_steps_are_refused) {
    log_capture log;
    cdplayer drive;
    struct step {
        bool (cdplayer::*change)(int);
        int value;
        int volume_after;
    };
    // The steps build on each other, starting from 255, so their order matters: 255 - 100 = 155,
    // then down to 0, then 30. Adding 2147483647 to 30 would overflow an int, so the limit has to
    // hold without forming that sum.
    const step steps[] = {
        {&cdplayer::dec_volume, 100, 155}, {&cdplayer::dec_volume, 2000000000, 0}, {&cdplayer::inc_volume, 30, 30},
        {&cdplayer::inc_volume, 2147483647, 255}, {&cdplayer::set_volume, -4, 0}, {&cdplayer::set_volume, 300, 255},
        {&cdplayer::set_volume, 77, 77},          {&cdplayer::inc_volume, -1, 77},  {&cdplayer::dec_volume, -1, 77},
    };
    for (const step& s : steps) {
        EXPECT_FALSE((drive.*s.change)(s.value)) << "the drive takes no volume";
        EXPECT_EQ(drive.get_volume(), s.volume_after) << s.value;
    }
    EXPECT_TRUE(log.contains("cdplayer::inc_volume. Negative value passed in.\n"));
    EXPECT_TRUE(log.contains("cdplayer::dec_volume. Negative value passed in.\n"));
    EXPECT_TRUE(log.contains("cdplayer::dec_volume() Failed to set playback volume.\n"));
    EXPECT_TRUE(log.contains("cdplayer::set_volume() Failed to set playback volume.\n"));
}

TEST(music_controls, stop_halts_the_track_and_play_starts_it_again_and_the_volume_saturates) {
    audio_setup audio;
    music track;
    ASSERT_TRUE(track.initialize("music/theme.ogg"));
    // Stopping an idle track counts as success, unlike the CD player's stop without a drive.
    EXPECT_TRUE(track.stop()) << "nothing started: nothing to stop";
    ASSERT_TRUE(track.play());
    // The recording device is told by hand that music is playing, so the stop below has something
    // to halt.
    audio.device.music_is_playing = true;
    // Drops the calls from loading and the first play, as the comparison below is with the exact
    // list.
    audio.device.calls.clear();

    EXPECT_TRUE(track.stop());
    EXPECT_FALSE(track.is_playing());
    EXPECT_TRUE(track.play());
    // Stop reaches the device as a pause, yet the next play starts the track anew instead of
    // unpausing it, and sends the volume again.
    EXPECT_EQ(audio.device.calls, (calls{"pause_music 1", "play_music", "set_music_volume 128"}));

    audio.device.calls.clear();
    EXPECT_TRUE(track.inc_volume(100));
    EXPECT_TRUE(track.inc_volume(100));
    EXPECT_TRUE(track.dec_volume(255));
    EXPECT_TRUE(track.dec_volume(1));
    EXPECT_TRUE(track.inc_volume(255));
    // From 128 the steps give 228, 328 held at 255, 0, -1 held at 0, and 255. A step that leaves
    // the volume unchanged still reaches the device.
    EXPECT_EQ(audio.device.calls, (calls{"set_music_volume 228", "set_music_volume 255", "set_music_volume 0",
                                         "set_music_volume 0", "set_music_volume 255"}));
}

TEST(sound_controls, volume_goes_to_the_sounds_own_channel_once_it_has_one) {
    audio_setup audio;
    log_capture log;
    sound hit;
    ASSERT_TRUE(hit.load("sfx/hit.wav"));
    audio.device.calls.clear();

    // Without a channel the new volume, 255 - 55 = 200, is only remembered by the sound.
    EXPECT_TRUE(hit.dec_volume(55));
    EXPECT_EQ(hit.get_volume(), 200);
    EXPECT_TRUE(audio.device.calls.empty()) << "no channel yet";
    // Taking a channel sends no volume by itself: the first call recorded is the 255 from the next
    // step, 200 + 1000 held at the top.
    hit.set_channel(3);
    EXPECT_TRUE(hit.inc_volume(1000));
    EXPECT_TRUE(hit.dec_volume(300));
    EXPECT_TRUE(hit.set_volume(40));
    // Negative steps are refused before they reach the device, so the list below has three entries
    // and the volume stays at 40.
    EXPECT_FALSE(hit.inc_volume(-1));
    EXPECT_FALSE(hit.dec_volume(-1));
    EXPECT_EQ(hit.get_volume(), 40);
    EXPECT_EQ(audio.device.calls, (calls{"set_volume 3 255", "set_volume 3 0", "set_volume 3 40"}));
    EXPECT_TRUE(log.contains("sound::inc_volume. Negative value passed in.\n"));
    EXPECT_TRUE(log.contains("sound::dec_volume. Negative value passed in.\n"));
    ASSERT_TRUE(hit.play(sound_origin{}));
    EXPECT_EQ(audio.device.count("play_sample 3"), 1);
}

// A request made while sound is off reports success but is dropped: the volume stays at 255
// instead of 10, and the device hears nothing. Callers therefore need no check of their own, but
// cannot take true to mean the volume changed.
TEST(sound_controls, with_sound_off_nothing_changes) {
    audio_setup audio(false);
    sound hit;
    EXPECT_TRUE(hit.set_volume(10));
    EXPECT_EQ(hit.get_volume(), 255);
    EXPECT_EQ(audio.device.count("set_volume"), 0);
}

} // namespace
