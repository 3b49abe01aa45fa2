#include "gamefolder.h"

#include "datagen/gamedata.h"
#include "foundation/globals.h"
#include "support/temp_dir.h"
#include "world/missiongenerator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_all(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The small world's unit sound file in place of the full game's.
std::string make_settings_text(const fs::path& source) {
    return with_line(read_all(source / "settings" / "gamesettings.ini"), "sound effects =",
                     "sound effects = settings/unitsfx.ini");
}

void make_missions() {
    ASSERT_TRUE(theGlobals.create_all(buildmode::client));
    ASSERT_TRUE(install_generated_world());
    ASSERT_TRUE(generate_mission(sample_plan(2, 64, 64), SMALL_MISSION));
    ASSERT_TRUE(generate_mission(sample_plan(2, 256, 256), LARGE_MISSION));
    ASSERT_TRUE(generate_mission(sample_plan(1, 64, 64), SOLO_MISSION));
    theGlobals.destroy_all();
}

void make_game_folder(const fs::path& root) {
    const fs::path source = DROSK_SOURCE_DIR;
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(source / "settings", root / "settings", options);
    fs::create_directories(root / "client");
    fs::copy(source / "client" / "settings", root / "client" / "settings", options);
    // The game's own missions are written over the settings kept with the sources.
    ASSERT_TRUE(datagen::write_game_data(root));
    const fs::path previous = fs::current_path();
    fs::create_directories(root / "missions");
    fs::current_path(root);
    make_missions();
    fs::current_path(previous);
    // The generated world wrote a settings file of its own; the client reads the game's.
    write_all(root / "settings" / "gamesettings.ini", make_settings_text(source));
}

} // namespace

const fs::path& game_root() {
    static temp_dir folder;
    static const bool made = [] {
        make_game_folder(folder.path());
        return true;
    }();
    (void)made;
    return folder.path();
}

std::string game_settings_text() { return read_all(game_root() / "settings" / "gamesettings.ini"); }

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

gamecopy::gamecopy(const std::string& settings_text) : m_previous(fs::current_path()) {
    const fs::path& root = game_root();
    const fs::path game = folder();
    fs::create_directories(game / "settings");
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        if (entry.path().filename() != "settings")
            fs::create_directory_symlink(entry.path(), game / entry.path().filename());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "settings")) {
        const fs::path link = game / "settings" / entry.path().filename();
        if (entry.is_directory())
            fs::create_directory_symlink(entry.path(), link);
        else
            fs::create_symlink(entry.path(), link);
    }
    write("settings/gamesettings.ini", settings_text);
    fs::current_path(game);
}

gamecopy::~gamecopy() { fs::current_path(m_previous); }

void gamecopy::write(const std::string& name, const std::string& content) const {
    remove(name);
    write_all(folder() / name, content);
}

void gamecopy::remove(const std::string& name) const { fs::remove(folder() / name); }
