#pragma once
// A game folder that every test of a program shares, made once per build of the program: the game's own
// pictures, sounds, settings and menus, with the small generated world (units, tileset, tables)
// in place of the full one and missions made over it. The game settings are the game's own but
// for the unit sounds, which are the small world's.

#include "world/missiongenerator.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct shared_game_plan {
    // Folders copied from the sources, relative to the game root ("settings" among them).
    std::vector<std::string> settings_folders;
    // Missions made in the folder: the path relative to the game root, and the plan.
    std::vector<std::pair<std::string, missionplan>> missions;
};

// The program's shared folder, made from plan unless this build of the program made it already.
// It is shared by every process: read it, never write into it.
const std::filesystem::path& shared_game_folder(const std::function<shared_game_plan()>& plan);

// Makes game a view of the shared folder: real folders for the shared one's folders, and a link
// to each of its files that game does not have already. A file a test adds, anywhere in game,
// stays in game; to replace a linked file, remove the link first, as writing through it would
// change the shared file.
void link_shared_game(const std::filesystem::path& shared, const std::filesystem::path& game);

// text with the first line that starts with line_start replaced by replacement (the line must
// be there).
std::string with_line(const std::string& text, const std::string& line_start, const std::string& replacement);
// text with the first line that starts with line_start taken out (the line must be there).
std::string without_line(const std::string& text, const std::string& line_start);
