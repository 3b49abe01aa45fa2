// The client program asked to end by SIGTERM while a message box waits for the player: it
// closes the box and ends, whether the box came before its window opened or over it, under a
// desktop's UTF-8 locale.

#include "gamefolder.h"
#include "support/scoped_env.h"
#include "support/serverprocess.h"
#include "support/virtualscreen.h"

#include <gtest/gtest.h>
// After the test framework: the X headers it brings define names the framework uses.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

// Start-up and the box take well under a second; a loaded machine under a sanitizer takes longer.
constexpr int deadline_ms = 30000;

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts of the client allowed for one box to show: each that fails ends at once.
constexpr int starts = 10;

bool wait_until(const std::function<bool()>& done, int limit_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

template <class T>
using reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* display, const char* name) {
    const reply<xcb_intern_atom_reply_t> answer(
        xcb_intern_atom_reply(display, xcb_intern_atom(display, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return answer != nullptr ? answer->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Whether a message box is on the screen: a mapped dialog window among the display's
// top-level windows (the test's screen runs no window manager).
bool box_on_screen() {
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> display(xcb_connect(nullptr, nullptr),
                                                                               &xcb_disconnect);
    if (xcb_connection_has_error(display.get()) != 0)
        return false;
    const xcb_atom_t type = atom(display.get(), "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dialog = atom(display.get(), "_NET_WM_WINDOW_TYPE_DIALOG");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(display.get())).data->root;
    const reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(display.get(), xcb_query_tree(display.get(), root), nullptr),
                                             &std::free);
    if (tree == nullptr)
        return false;
    const xcb_window_t* windows = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const reply<xcb_get_property_reply_t> kind(
            xcb_get_property_reply(display.get(), xcb_get_property(display.get(), 0, windows[i], type, XCB_ATOM_ATOM, 0, 1),
                                   nullptr),
            &std::free);
        const reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(display.get(), xcb_get_window_attributes(display.get(), windows[i]), nullptr),
            &std::free);
        xcb_atom_t first = XCB_ATOM_NONE;
        if (kind != nullptr && xcb_get_property_value_length(kind.get()) >= static_cast<int>(sizeof first))
            std::memcpy(&first, xcb_get_property_value(kind.get()), sizeof first);
        if (first == dialog && attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            return true;
    }
    return false;
}

TEST(clienttermination, SigtermEndsTheClientWhileAMessageBoxIsOpen) {
    virtualscreen screen;
    ASSERT_TRUE(screen.is_running()) << "the test needs Xvfb (scripts/deps.sh installs it)";
    // A desktop's usual locale, under which the box's name is a UTF-8 text.
    const scoped_env locale("LC_ALL", "C.UTF-8");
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
        // The box the player sees, not only its line on standard error. A loaded virtual screen
        // now and then turns a connection away, and a client it turned away ends without a box:
        // that start has nothing to show, and the client is started again. A client that runs
        // on with no box is a fault.
        std::optional<serverprocess> client;
        bool shown_box = false;
        for (int start = 0; start < starts && !shown_box; ++start) {
            client.emplace(folder.folder().string(), serverprocess::display::test_screen, DROSK_CLIENT_PROGRAM);
            ASSERT_TRUE(wait_until([&] { return client->errors().find(shown.told) != std::string::npos; }, deadline_ms))
                << client->errors();
            ASSERT_TRUE(wait_until([&] { return !client->running() || box_on_screen(); }, deadline_ms))
                << "the client runs on with no box on the screen";
            shown_box = client->running();
        }
        ASSERT_TRUE(shown_box) << "no start of the client showed its box: " << client->errors();
        client->send_signal(SIGTERM);
        EXPECT_NE(client->wait_exit(deadline_ms), -1) << "still running with its box open";
    }
}

} // namespace
