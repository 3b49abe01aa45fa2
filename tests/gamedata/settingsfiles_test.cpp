// The hand-written settings files: every one parses cleanly, and the game, server and editor
// settings hold every key their readers look up, each of the kind the reader takes.

#include "gamedata_root.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

TEST(settings_files, every_file_parses_without_a_log_line_and_ends_with_a_line_break) {
    const std::vector<std::string> files = settings_files();
    // A floor on the count keeps the test honest: with an empty listing the loop below would run
    // zero times and pass.
    ASSERT_GE(files.size(), 30u);
    in_gamedata_root here;
    for (const std::string& file : files) {
        // Both objects are made anew for each file, so a line logged for one file is not charged
        // to the next and no keys carry over between files.
        log_capture log;
        settings store;
        EXPECT_TRUE(store.load(file.c_str())) << file;
        // Checked apart from the result of load, because a parser can complain about a line and
        // still report success.
        EXPECT_EQ(log.text(), "") << file;
        const std::string content = read_text(file);
        // Has to stop the test rather than just record a failure, since back() on an empty string
        // is undefined.
        ASSERT_FALSE(content.empty()) << file;
        EXPECT_EQ(content.back(), '\n') << file;
        // One carriage return is enough to fail, so the files must use bare line feeds throughout.
        EXPECT_EQ(content.find('\r'), std::string::npos) << file;
    }
}

enum class kind { number, text };

// One row of the table below: where the key lives, and which of the two readers, number or text,
// is to look it up.
struct required {
    const char* section;
    const char* key;
    kind expected;
};

TEST(settings_files, game_settings_hold_every_key_of_its_readers_in_its_kind) {
    const datafile_store game("settings/gamesettings.ini");
    const std::vector<required> keys = {
        {"graphics", "width", kind::number},
        {"graphics", "height", kind::number},
        {"graphics", "bits per pixel", kind::number},
        {"graphics", "fullscreen", kind::number},
        {"game", "circular sight", kind::number},
        {"game", "food per buy", kind::number},
        {"game", "food per sell", kind::number},
        {"game", "gold per buy", kind::number},
        {"game", "gold per sell", kind::number},
        {"game", "food regen rate", kind::number},
        {"game", "food intake rate", kind::number},
        {"game", "hunger damage rate", kind::number},
        {"game", "damage percent bonus", kind::number},
        {"game", "speed percent bonus", kind::number},
        {"game", "food capacity percent bonus", kind::number},
        {"game", "health percent bonus", kind::number},
        {"game", "regen percent bonus", kind::number},
        {"game", "attack speed percent bonus", kind::number},
        {"game", "maximum number of heroes", kind::number},
        {"game", "hero inflation rate", kind::number},
        {"sounds", "duplicate effects", kind::number},
        {"sounds", "sound effect volume", kind::number},
        {"sounds", "music volume", kind::number},
        {"network", "game port", kind::number},
        {"network", "server ip", kind::text},
        {"network", "username", kind::text},
        {"interface", "exclusive", kind::number},
        {"interface", "button size", kind::number},
        {"interface", "button background size", kind::number},
        {"interface", "button padding", kind::number},
        {"interface", "scroll rate", kind::number},
        {"interface", "minimap size", kind::number},
        {"loading screen", "background image", kind::text},
        {"loading screen", "loading animation", kind::text},
        {"loading screen", "LA num frames", kind::number},
        {"loading screen", "LA fps", kind::number},
        {"loading screen", "LA location X", kind::number},
        {"loading screen", "LA location Y", kind::number},
    };
    // The values are thrown away on purpose. The lookup itself is the test, and the expected kind
    // only decides which reader makes it.
    for (const required& r : keys) {
        if (r.expected == kind::number)
            game.number(r.section, r.key);
        else
            game.text(r.section, r.key);
    }
    EXPECT_EQ(game.number("graphics", "bits per pixel"), 32);
    EXPECT_GT(game.number("game", "food regen rate"), 0) << "computer players divide by it";
    EXPECT_GT(game.number("interface", "minimap size"), 0);

    // Every file named under [settings files], [interface] and [keymap] is one we keep.
    std::vector<std::pair<std::string, std::string>> named;
    // Only keys are gathered here. The file names behind them are looked up in the last loop, so a
    // key that is missing shows up there.
    for (const char* key : {"units", "projectiles", "unit animations", "portraits", "button icons", "audio",
                            "sound effects", "graphics bin", "portrait bin", "sfx bin", "doodad bin", "armor table",
                            "hero fame table", "doodads"})
        named.emplace_back("settings files", key);
    for (const char* key : {"gamemenu", "ingamemenu", "winmenu", "losemenu"})
        named.emplace_back("interface", key);
    named.emplace_back("keymap", "name");
    const std::vector<std::string> files = settings_files();
    // The names are compared as exact text, so a path that differs from the listing in case or
    // separator counts 0 and fails, and a file listed twice counts 2 and fails too.
    for (const auto& [section, key] : named)
        EXPECT_TRUE(std::ranges::count(files, game.text(section, key)) == 1) << "[" << section << "] " << key;
}

TEST(settings_files, the_keymap_binds_all_36_commands_to_separate_keys_and_chat_not_to_return) {
    // Two steps: the game settings are opened just long enough to learn the keymap's file name,
    // then that file becomes the store the test reads.
    const datafile_store keymap(datafile_store("settings/gamesettings.ini").text("keymap", "name"));
    const std::vector<std::string> commands = {
        "select",        "action",           "attack",      "guard",     "hold",      "move",
        "stop",          "build",            "patrol",      "follow",    "multiple select1",
        "multiple select2", "waypoint1",     "waypoint2",   "next hero", "previous hero",
        "select hero",   "cancel",           "jump",        "upgrade",   "harvest",   "buy",
        "sell",          "menu",             "chat",        "group",     "group1",    "group2",
        "group3",        "group4",           "group5",      "group6",    "group7",    "group8",
        "group9",        "group0"};
    // Guards the list above rather than the keymap: a command dropped from it by accident would
    // otherwise go unchecked.
    ASSERT_EQ(commands.size(), 36u);
    std::set<int> codes;
    for (const std::string& command : commands) {
        const int code = keymap.number("keymap", command);
        // Both ends are allowed. Codes above 255 are valid, as the 256 and 257 expected below for
        // select and action show.
        EXPECT_TRUE(code >= 0 && code <= 276) << command << " = " << code;
        // insert reports false when the code is already in the set. If select and action were both
        // 256, the second of them would be named as the one sharing the key.
        EXPECT_TRUE(codes.insert(code).second) << command << " shares key " << code;
    }
    EXPECT_NE(keymap.number("keymap", "chat"), 28) << "a held Return would open the chat again as it closes";
    EXPECT_EQ(keymap.number("keymap", "select"), 256);
    EXPECT_EQ(keymap.number("keymap", "action"), 257);
}

TEST(settings_files, audio_server_and_editor_settings_hold_their_required_keys) {
    const datafile_store audio(datafile_store("settings/gamesettings.ini").text("settings files", "audio"));
    const int rate = audio.number("general", "sampling rate");
    // The upper limit is exclusive, so the rate fits in 16 bits: 44100 passes, 65535 is the last
    // that does, and 65536 fails.
    EXPECT_TRUE(rate >= 4000 && rate < 65536);
    EXPECT_GE(audio.number("general", "software channels"), 1);
    audio.number("music", "on");
    audio.text("music", "directory");
    audio.text("sfx", "directory");
    // The declared count and the listed entries are kept by hand in two places, so adding a track
    // means changing both: four entries with numTracks left at 3 fail here.
    EXPECT_EQ(static_cast<int>(audio.list("music").size()), audio.number("music", "numTracks"));

    const datafile_store server("server/settings/settings.ini");
    const int port = server.number("network", "game port");
    // TCP and UDP ports are 16-bit, which makes 65535 the highest; 0 is refused because it does
    // not name a fixed port.
    EXPECT_TRUE(port > 0 && port < 65536);

    const datafile_store editor("morvik/settings/morvik.ini");
    // The comparison is strict, so a window exactly 128 wide or high is already too small.
    EXPECT_GT(editor.number("graphics", "width"), 128);
    EXPECT_GT(editor.number("graphics", "height"), 128);
    EXPECT_GT(editor.number("graphics", "scroll speed"), 0);
    EXPECT_EQ(editor.text("default", "tileset"), "meadow");
    EXPECT_EQ(editor.text("settings", "doodads"), "settings/doodads.ini");
}

} // namespace
