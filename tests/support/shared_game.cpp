#include "support/shared_game.h"

#include "datagen/gamedata.h"
#include "foundation/globals.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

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

namespace {

// What the folder is made from: the test program (the game's data is made by its code) and the
// settings folders copied from the sources.
std::string stamp_of(const fs::path& program, const shared_game_plan& plan) {
    std::error_code ignored;
    auto newest = fs::last_write_time(program, ignored);
    for (const std::string& folder : plan.settings_folders)
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(fs::path(DROSK_SOURCE_DIR) / folder, ignored))
            newest = std::max(newest, entry.last_write_time(ignored));
    const std::string stamp = std::to_string(fs::file_size(program, ignored)) + "-" +
                              std::to_string(newest.time_since_epoch().count());
    return std::to_string(std::hash<std::string>{}(stamp));
}

// Every test runs in a process of its own, and the game's data takes seconds to make (most of
// a test's time under the sanitizers), so the folder is made once per build of the program and
// kept in the temporary folder for the program's later runs. The first process to finish
// making it publishes it with a rename; a folder of an older build goes.
fs::path make_shared_folder(const shared_game_plan& plan) {
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const std::string family = "drosk-shared-game-" + std::to_string(std::hash<std::string>{}(program.string()));
    const fs::path folder = fs::temp_directory_path() / (family + "-" + stamp_of(program, plan));
    if (fs::exists(folder))
        return folder;
    const fs::path making = folder.string() + ".making-" + std::to_string(::getpid());
    fs::remove_all(making);
    make_game_folder(making, plan);
    std::error_code taken;
    if (::testing::Test::HasFatalFailure()) {
        fs::remove_all(making, taken);
        return folder;
    }
    fs::rename(making, folder, taken);
    if (taken) {
        // Another process published it first: theirs is the same.
        fs::remove_all(making, taken);
        return folder;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path(), taken)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(family + "-", 0) == 0 && entry.path() != folder && name.find(".making-") == std::string::npos)
            fs::remove_all(entry.path(), taken);
    }
    return folder;
}

} // namespace

void link_shared_game(const fs::path& shared, const fs::path& game) {
    fs::create_directories(game);
    for (const fs::directory_entry& entry : fs::directory_iterator(shared)) {
        const fs::path target = game / entry.path().filename();
        if (entry.is_directory())
            link_shared_game(entry.path(), target);
        else if (!fs::exists(fs::symlink_status(target)))
            fs::create_symlink(entry.path(), target);
    }
}

const fs::path& shared_game_folder(const std::function<shared_game_plan()>& plan) {
    static const fs::path folder = make_shared_folder(plan());
    return folder;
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
