// Message boxes on a real display: a box belongs to the program's window, so the window
// manager keeps it in front of the window, and a program asked to end closes it rather than
// wait on it.

#include "platform/messagebox.h"
#include "platform/video.h"
#include "platform/window.h"
#include "support/virtualscreen.h"

#include <gtest/gtest.h>
// After the test framework: the X headers it brings define names the framework uses.
#include <SDL.h>
#include <SDL_syswm.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A box comes up in a fraction of a second; a loaded machine under a sanitizer takes longer.
constexpr auto deadline = std::chrono::seconds(30);

bool wait_until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::uint32_t x_window(const platform::window& shown) {
    std::lock_guard guard(platform::video_mutex());
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(shown.sdl_window(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<std::uint32_t>(info.info.x11.window);
}

// The mapped top-level windows of the display that say they belong to owner (WM_TRANSIENT_FOR).
// The test's display runs no window manager: top-level windows are the root's children.
int boxes_of(std::uint32_t owner) {
    xcb_connection_t* display = xcb_connect(nullptr, nullptr);
    int found = 0;
    if (xcb_connection_has_error(display) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(display)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(display, xcb_query_tree(display, root), nullptr);
        const xcb_window_t* children = tree != nullptr ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; tree != nullptr && i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_property_reply_t* hint = xcb_get_property_reply(
                display,
                xcb_get_property(display, 0, children[i], XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                display, xcb_get_window_attributes(display, children[i]), nullptr);
            std::uint32_t named = 0;
            if (hint != nullptr && xcb_get_property_value_length(hint) >= 4)
                std::memcpy(&named, xcb_get_property_value(hint), sizeof named);
            if (named == owner && attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                ++found;
            std::free(hint);
            std::free(attributes);
        }
        std::free(tree);
    }
    xcb_disconnect(display);
    return found;
}

// Whether the thread has started a process: SDL shows a box from a process of its own. Asked
// without allocating, as the test's allocations may race that fork (see below).
bool has_started_a_process(pid_t thread) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/children", static_cast<int>(thread));
    const int file = ::open(path, O_RDONLY);
    if (file < 0)
        return false;
    char children[16];
    const ssize_t read = ::read(file, children, sizeof children);
    ::close(file);
    return read > 0;
}

TEST(messagebox, a_box_belongs_to_the_open_window_and_closes_when_the_program_is_asked_to_end) {
    virtualscreen screen;
    ASSERT_TRUE(screen.is_running()) << "the test needs Xvfb (scripts/deps.sh installs it)";
    platform::window shown;
    ASSERT_TRUE(shown.create("DROSK", 320, 200, false, platform::window::default_procedure));
    const std::uint32_t owner = x_window(shown);
    ASSERT_NE(owner, 0u);

    std::atomic<bool> answered = false;
    std::atomic<pid_t> asker = 0;
    std::thread asking([&] {
        asker = static_cast<pid_t>(::syscall(SYS_gettid));
        platform::show_message_box("DROSK", "Error: Failed to load mission file: missions/cut.crp",
                                   platform::message_icon::error);
        // SDL keeps an error record for each thread that calls it and frees it by itself only
        // for its own threads.
        SDL_TLSCleanup();
        answered = true;
    });
    // The address sanitizer's allocator does not ready its locks for a fork: a lock this thread
    // held while the box's process was forked would stay held there for good. So this thread
    // allocates nothing until that process is there.
    const auto end = std::chrono::steady_clock::now() + deadline;
    while ((asker == 0 || !has_started_a_process(asker)) && !answered && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(wait_until([&] { return boxes_of(owner) == 1; })) << "the box is the window's own";
    EXPECT_FALSE(answered);

    // Asked to end, the program closes the box it waits on, and opens no other.
    platform::close_message_boxes();
    if (!wait_until([&] { return answered.load(); })) {
        asking.detach();
        FAIL() << "the box still holds the program";
    }
    asking.join();
    EXPECT_EQ(boxes_of(owner), 0);
    platform::show_message_box("DROSK", "Another question", platform::message_icon::warning);
    EXPECT_EQ(boxes_of(owner), 0);
    shown.destroy();
}

} // namespace
