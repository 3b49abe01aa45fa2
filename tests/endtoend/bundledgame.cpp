/*
 * Builds a playable game folder and scripts a player from the login screen into the first mission.
 * The layout and settings paths used while playing are relative, so the tests make bundled_game()
 * the current directory before starting the client. Clicks and typing take effect as frames run,
 * which is why frames are run between the steps.
 */
#include "bundledgame.h"

#include "datagen/gamedata.h"
#include "foundation/globals.h"
#include "foundation/settings.h"
#include "interface/gameinterface.h"
#include "menus/playersettings.h"
#include "support/temp_dir.h"
#include "world/simulation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

const fs::path& bundled_game() {
    static temp_dir folder;
    // The static initialiser runs once, on the first call; the check below runs on each call, so a
    // failed build is reported by every test that uses the folder.
    static const bool made = [] {
        const fs::path source = DROSK_SOURCE_DIR;
        const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(source / "settings", folder.path() / "settings", options);
        // A recursive copy creates only the last directory of its target, so the parent must exist
        // already.
        fs::create_directories(folder.path() / "client");
        fs::copy(source / "client" / "settings", folder.path() / "client" / "settings", options);
        return datagen::write_game_data(folder.path());
    }();
    EXPECT_TRUE(made);
    return folder.path();
}

bool add_server_settings(std::uint16_t port) {
    const fs::path folder = bundled_game() / "server" / "settings";
    fs::create_directories(folder);
    fs::copy(fs::path(DROSK_SOURCE_DIR) / "server" / "settings", folder,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The text is read whole before the same file is truncated for writing. Without a port line
    // the function returns false and leaves the file as copied.
    const std::string kept = read_text((folder / "settings.ini").string());
    const std::regex port_line("game port *= *[0-9]+");
    if (!std::regex_search(kept, port_line))
        return false;
    std::ofstream changed(folder / "settings.ini", std::ios::binary | std::ios::trunc);
    changed << std::regex_replace(kept, port_line, "game port = " + std::to_string(port));
    return changed.good();
}

point button_centre(const char* layout, const char* section) {
    settings file;
    EXPECT_TRUE(file.load(layout));
    // A missing position falls back to -1000, which puts the point far off the window. Position
    // 100 with width 50 gives 125.
    const int x = file.get_int(layout, section, "positionx").value_or(-1000);
    const int y = file.get_int(layout, section, "positiony").value_or(-1000);
    const int width = file.get_int(layout, section, "width").value_or(0);
    const int height = file.get_int(layout, section, "height").value_or(0);
    return {x + width / 2, y + height / 2};
}

bool start_first_mission(scripted_player& you, clientprogram& program) {
    gameinterface& hud = *theGlobals.theInterface;
    you.click(button_centre("client/settings/screens/login.ini", "namefield"));
    you.frames(2);
    you.type("Tester");
    you.click(button_centre("client/settings/screens/login.ini", "enter"));
    you.frames(3);
    EXPECT_EQ(theGlobals.theSettings->get_string(player_settings_file(), "network", "username"), "Tester");
    you.click(button_centre("client/settings/screens/main.ini", "campaign"));
    you.frames(3);
    // The first mission's line of the list, looked for from the top as a player reads it.
    const auto picked_first = [&] {
        const char* file = hud.get_mission_file();
        return file != nullptr && std::string(file).ends_with("01-first-harvest.crp");
    };
    // Tries heights 54, 62 and so on up to 198, running a frame after each click so the picked
    // file is current when checked.
    for (int y = 54; y < 200 && !picked_first(); y += 8) {
        you.click({80, y});
        you.frames();
    }
    if (!picked_first())
        return false;
    you.click(button_centre("client/settings/screens/campaign.ini", "play"));
    return you.frames_until([&] { return program.get_state() == GAMESTATE_IN_GAME; }, 200);
}

std::unique_ptr<scripted_player> play_first_mission(clientprogram& program) {
    if (!program.start_up())
        return nullptr;
    // The clock belongs to the simulation, which is reached only once start_up() has succeeded.
    theGlobals.theSimulation->get_clock().set_fixed_step(game_step_ms);
    auto you = std::make_unique<scripted_player>(program);
    if (!you->frames(5) || !start_first_mission(*you, program) || !you->frames(10))
        return nullptr;
    return you;
}
