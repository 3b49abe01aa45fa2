#pragma once
// The program's message boxes as the X display shows them, reached from outside the thread
// that waits on them. A box that belongs to a window is that window's transient
// (WM_TRANSIENT_FOR); a box that belongs to none is a dialog window named with its caption
// (_NET_WM_NAME) and owned by no window.

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

struct shownbox {
    std::string caption;
    std::uint32_t owner = 0;  // the X window it belongs to, 0 for none
};

// The X window of an SDL window on the X display; 0 for none or another video driver. Call
// with the video lock held.
std::uint32_t x_window_of(SDL_Window* shown);

// Asks every window of the display that is one of the boxes to close, as its close box does
// (WM_DELETE_WINDOW); false when the display cannot be reached.
bool ask_boxes_to_close(const std::vector<shownbox>& boxes);

} // namespace platform
