/*
 * Makes the game folder the client tests share, with its settings and three generated missions,
 * and gives a test a linked copy that is its working folder until the gamecopy is destroyed.
 */
#include "gamefolder.h"

#include "support/temp_dir.h"
#include "world/missiongenerator.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

void write_all(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace

const fs::path& game_root() {
    return shared_game_folder([] {
        return shared_game_plan{{"settings", "client/settings"},
                                {{SMALL_MISSION, sample_plan(2, 64, 64)},
                                 {LARGE_MISSION, sample_plan(2, 256, 256)},
                                 {SOLO_MISSION, sample_plan(1, 64, 64)}}};
    });
}

std::string game_settings_text() { return read_text((game_root() / "settings" / "gamesettings.ini").string()); }

gamecopy::gamecopy(const std::string& settings_text) : m_previous(fs::current_path()) {
    link_shared_game(game_root(), folder());
    write("settings/gamesettings.ini", settings_text);
    fs::current_path(folder());
}

gamecopy::~gamecopy() { fs::current_path(m_previous); }

void gamecopy::write(const std::string& name, const std::string& content) const {
    // The name may be a link to the shared file, and writing through it would change that file for
    // every test. Removing the link first leaves a new file of the test's own; a missing name is
    // no error.
    remove(name);
    write_all(folder() / name, content);
}

void gamecopy::remove(const std::string& name) const { fs::remove(folder() / name); }
