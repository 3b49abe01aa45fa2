// The resource bins and the music load every element they name, pictures through the bitmap
// loader and sounds through the audio layer on SDL's dummy driver; and every picture or sound
// that any settings file names is there.

#include "audio/music.h"
#include "audio/musicwrapper.h"
#include "audio/sound.h"
#include "datagen/gamedata.h"
#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "gamedata_root.h"
#include "graphics/bitmap.h"
#include "platform/files.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace {

std::string game_file(const char* key) { return datafile_store("settings/gamesettings.ini").text("settings files", key); }

class bins : public ::testing::Test {
protected:
    void SetUp() override {
        wrapper.set_sound_on(true);
        theGlobals.theMusicWrapper = &wrapper;
    }
    void TearDown() override {
        wrapper.close();
        theGlobals.theMusicWrapper = nullptr;
    }

    musicwrapper wrapper;
};

TEST_F(bins, every_bitmap_bin_loads_every_picture_it_names) {
    ASSERT_TRUE(generate({"gfx/units/", "gfx/portraits/", "gfx/doodads/"}));
    in_gamedata_root here;
    for (const std::string& file : {game_file("graphics bin"), game_file("portrait bin"), game_file("doodad bin"),
                                    std::string("morvik/settings/morvik.ini"),
                                    std::string("morvik/settings/portraitbin.ini"),
                                    std::string("morvik/settings/doodadbin.ini")}) {
        log_capture log;
        resourcebin<bitmap> bin;
        ASSERT_TRUE(bin.initialize(file.c_str())) << file;
        EXPECT_EQ(log.text(), "") << file;
        ASSERT_GT(bin.size(), 0) << file;
        for (int i = 0; i < bin.size(); ++i)
            EXPECT_TRUE(bin[i].has_surface()) << file << " " << i;
    }
}

TEST_F(bins, the_sound_bin_and_the_music_load_through_the_audio_layer) {
    ASSERT_TRUE(generate({"sfx/", "music/"}));
    in_gamedata_root here;
    const datafile_store audio(game_file("audio"));
    ASSERT_TRUE(wrapper.initialize(audio.number("general", "sampling rate"), audio.number("general", "software channels")));
    ASSERT_TRUE(wrapper.sound_on()) << "the dummy sound device did not open";

    log_capture log;
    resourcebin<sound> effects;
    ASSERT_TRUE(effects.initialize(game_file("sfx bin").c_str()));
    EXPECT_EQ(log.text(), "");
    EXPECT_GE(effects.size(), 47) << "entry 46 is the refusal sound";
    EXPECT_TRUE(effects[46].play());

    ASSERT_TRUE(wrapper.load_tracks(audio.store(), audio.file().c_str()));
    ASSERT_GE(wrapper.get_num_tracks(), 2);
    for (int i = 0; i < wrapper.get_num_tracks(); ++i) {
        music track;
        ASSERT_NE(wrapper.get_track(i), nullptr);
        EXPECT_TRUE(track.initialize(wrapper.get_track(i))) << wrapper.get_track(i);
        EXPECT_TRUE(track.play());
        EXPECT_TRUE(track.is_playing());
    }
    EXPECT_EQ(log.text(), "");
}

// A value naming a .bmp or .wav file names it from the root, or from the folder its file gives
// for such names: a bin's directory, the icons' base directory, the music directory. The
// generator writes exactly the files it plans, so a name must be one of those.
std::vector<std::string> folders_of(const datafile_store& file) {
    std::vector<std::string> folders = {""};
    if (file.has("main", "directory"))
        folders.push_back(file.text("main", "directory"));
    if (file.has("files", "base directory"))
        folders.push_back(file.text("files", "base directory"));
    if (file.has("music", "directory"))
        folders.push_back(file.text("music", "directory") + "\\");
    return folders;
}

TEST_F(bins, every_picture_and_sound_a_settings_file_names_is_generated) {
    std::set<std::string> generated;
    for (const datagen::datafile& file : datagen::plan_game_data())
        generated.insert(file.path);
    int named = 0;
    for (const std::string& path : settings_files()) {
        const datafile_store file(path);
        const std::vector<std::string> folders = folders_of(file);
        for (const std::string& section : file.sections())
            for (const std::string& key : file.keys(section)) {
                const std::optional<std::string> value =
                    file.store().get_string(path.c_str(), section.c_str(), key.c_str());
                if (!value || !(value->ends_with(".bmp") || value->ends_with(".wav")))
                    continue;
                ++named;
                EXPECT_TRUE(std::ranges::any_of(folders, [&](const std::string& folder) {
                    return generated.contains(platform::resolve_path(folder + *value));
                })) << path << " [" << section << "] " << key << " = " << *value;
            }
    }
    EXPECT_GT(named, 250);
}

} // namespace
