#pragma once
// The game folder the client tests run the client in: the game's own pictures, sounds,
// settings, menus and screens, with the small generated world (units, tileset, tables) in
// place of the full one, and missions made over it. It is made once per build of the program;
// each test gets its own folder that links to it, with a game settings file of its own.

#include "support/shared_game.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <string>

// Missions of the folder, relative to the game root.
inline constexpr const char* SMALL_MISSION = "missions/small.crp";   // 2 players, 64 x 64
inline constexpr const char* LARGE_MISSION = "missions/large.crp";   // 2 players, 256 x 256
inline constexpr const char* SOLO_MISSION = "missions/solo.crp";     // 1 player, 64 x 64

// The shared folder, made by the first test that needs it.
const std::filesystem::path& game_root();
// The game settings file the shared folder starts with.
std::string game_settings_text();

// A test's own game folder (<temp>/game, so that "../" stays inside the temp folder), made
// the working folder for the object's life. Its folders are its own and its files link to the
// shared one's (see link_shared_game), so a test can add or replace any file.
class gamecopy {
public:
    explicit gamecopy(const std::string& settings_text = game_settings_text());
    ~gamecopy();
    gamecopy(const gamecopy&) = delete;
    gamecopy& operator=(const gamecopy&) = delete;

    // Replaces (or with remove, takes away) a file of the folder, relative to the folder.
    void write(const std::string& name, const std::string& content) const;
    void remove(const std::string& name) const;
    std::filesystem::path folder() const { return m_dir.path() / "game"; }
    std::filesystem::path outside() const { return m_dir.path(); }

private:
    temp_dir m_dir;
    std::filesystem::path m_previous;
};
