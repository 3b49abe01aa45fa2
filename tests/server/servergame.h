#pragma once
// What the game-thread tests play in: a game folder with the game's own pictures, settings and
// menus, the small generated world and a three-player mission over it, made once per test
// program; each test works in a folder of its own that links to it, with a real server/
// folder for the logs. The server program's engine objects live there for the test's life.
//
// The robots do not know the sizes of the in-game messages; a streamreader cuts what a robot
// receives into whole messages by the message table.

#include "robot.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <filesystem>
#include <functional>

class hosting;

// A mission of the folder for three players, 64 x 64, relative to the game root.
inline constexpr const char* TRIO_MISSION = "missions/trio.crp";

// Fills the folder with links to the shared game folder's files that it does not have: a
// server program run there finds the game's pictures, settings and missions, and keeps the
// settings and logs of its own.
void link_game_data(const std::filesystem::path& game);

// A test's own game folder, the working folder for the object's life, with the server
// program's globals made in it (and destroyed before the folder goes).
class servergame {
public:
    servergame();
    ~servergame();
    servergame(const servergame&) = delete;
    servergame& operator=(const servergame&) = delete;

    std::filesystem::path folder() const { return m_dir.path() / "game"; }

private:
    temp_dir m_dir;
    std::filesystem::path m_previous;
};

class streamreader {
public:
    explicit streamreader(robot& client) : m_client(client) {}

    // The next whole message, handing socket events to the server meanwhile; empty when none
    // comes in time.
    wire_bytes next(hosting& net, int timeout_ms = 5000);
    // Skips messages until one that wanted accepts; empty when none comes in time.
    wire_bytes next_that(hosting& net, const std::function<bool(const wire_bytes&)>& wanted, int timeout_ms = 5000);

private:
    // The size of the message at the front of the buffer; 0 while it is incomplete.
    std::size_t whole_size() const;

    robot& m_client;
    wire_bytes m_buffer;
};

// Reads the whole file; empty when it cannot be read.
std::string file_text(const std::filesystem::path& path);
// Waits for the file to hold fragment (another thread writes it); false when it does not in time.
bool file_gets(const std::filesystem::path& path, const std::string& fragment, int timeout_ms = 5000);
