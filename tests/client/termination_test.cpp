// The client program asked to end by SIGTERM while a message box waits for the player: it
// closes the box and ends, whether the box came before its window opened or over it.

#include "gamefolder.h"
#include "support/serverprocess.h"
#include "support/virtualscreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// Start-up and the box take well under a second; a loaded machine under a sanitizer takes longer.
constexpr int deadline_ms = 30000;

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool wait_for_error(serverprocess& client, const std::string& fragment) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
    while (client.errors().find(fragment) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(clienttermination, SigtermEndsTheClientWhileAMessageBoxIsOpen) {
    virtualscreen screen;
    ASSERT_TRUE(screen.is_running()) << "the test needs Xvfb (scripts/deps.sh installs it)";
    struct boxcase {
        const char* name;
        const char* told;  // the box's text, which the client also writes to standard error
    };
    for (const boxcase& shown : {boxcase{"before the window opens: no game settings file",
                                         "DROSK: Error: Failed to load necessary settings"},
                                 boxcase{"over the window: a damaged picture",
                                         "DROSK: Some of the game's files are missing or damaged"}}) {
        SCOPED_TRACE(shown.name);
        gamecopy folder;
        if (std::string(shown.name).starts_with("before")) {
            folder.remove("settings/gamesettings.ini");
        } else {
            folder.write("panel.bmp", file_text(game_root() / "gfx/interface/panel.bmp").substr(0, 200));
            folder.write("settings/buttons.ini", with_line(file_text(game_root() / "settings/buttons.ini"),
                                                           "name = gfx/interface/panel.bmp", "name = panel.bmp"));
        }
        serverprocess client(folder.folder().string(), serverprocess::display::test_screen, DROSK_CLIENT_PROGRAM);
        ASSERT_TRUE(wait_for_error(client, shown.told)) << client.errors();
        client.send_signal(SIGTERM);
        EXPECT_NE(client.wait_exit(deadline_ms), -1) << "still running with its box open";
    }
}

} // namespace
