#include "support/shared_game.h"

#include "datagen/gamedata.h"
#include "foundation/globals.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

void make_missions(const shared_game_plan& plan) {
    ASSERT_TRUE(theGlobals.create_all(buildmode::client));
    ASSERT_TRUE(install_generated_world());
    for (const auto& [path, mission] : plan.missions)
        ASSERT_TRUE(generate_mission(mission, path.c_str()));
    theGlobals.destroy_all();
}

void make_game_folder(const fs::path& root, const shared_game_plan& plan) {
    const fs::path source = DROSK_SOURCE_DIR;
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    for (const std::string& folder : plan.settings_folders) {
        fs::create_directories((root / folder).parent_path());
        fs::copy(source / folder, root / folder, options);
    }
    // The game's own missions are written over the settings kept with the sources.
    ASSERT_TRUE(datagen::write_game_data(root));
    const fs::path previous = fs::current_path();
    fs::create_directories(root / "missions");
    fs::current_path(root);
    make_missions(plan);
    fs::current_path(previous);
    // The generated world wrote a settings file of its own; the programs read the game's.
    const std::string settings = read_text((source / "settings" / "gamesettings.ini").string());
    std::ofstream(root / "settings" / "gamesettings.ini", std::ios::binary)
        << with_line(settings, "sound effects =", "sound effects = settings/unitsfx.ini");
}

} // namespace

const fs::path& shared_game_folder(const std::function<shared_game_plan()>& plan) {
    static temp_dir folder;
    static const bool made = [&] {
        make_game_folder(folder.path(), plan());
        return true;
    }();
    (void)made;
    return folder.path();
}

std::string with_line(const std::string& text, const std::string& line_start, const std::string& replacement) {
    std::size_t at = 0;
    if (text.rfind(line_start, 0) != 0) {
        at = text.find("\n" + line_start);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no line starts with " << line_start;
            return text;
        }
        ++at;
    }
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    return text.substr(0, at) + replacement + (replacement.empty() ? "" : "\n") + text.substr(end);
}

std::string without_line(const std::string& text, const std::string& line_start) {
    return with_line(text, line_start, "");
}
