#pragma once
// The display: a 32-bit back buffer that every frame is drawn into and that flip shows in
// the program's window, either as a window or covering the desktop. Bitmaps get their
// off-screen surfaces here too. The program's one display is `ddraw`.

#include "platform/surface.h"

#include <atomic>

namespace platform {
class window;
}
class bitmap;

class ddrawwrapper {
public:
    ddrawwrapper() = default;
    ddrawwrapper(const ddrawwrapper&) = delete;
    ddrawwrapper& operator=(const ddrawwrapper&) = delete;

    // Releases what is held, puts the window into full screen or back into a window, and
    // makes a black back buffer of width x height. Frames are always 32 bits per pixel,
    // whatever bits asks for. Without a window, or with a hidden one (the server's host
    // window, tests), there is no screen: frames stay in the back buffer. Logs and returns
    // false, holding nothing, when a step fails.
    bool init(platform::window* target, int width, int height, int bits, bool fullscreen);
    void release();

    // Replaces out with a new black off-screen surface of width x height; on failure out is
    // left empty.
    bool create_surface(int width, int height, platform::surface_ptr& out);

    // Shows the back buffer in the window; any thread may flip (the loading screen does
    // while the main thread loads).
    bool flip(platform::window* target);

    // Hands the back buffer to target: drawing into that bitmap draws the frame. Call it
    // again after every init.
    void get_back_buffer(bitmap& target) const;

    // Null until init succeeds and after release.
    platform::surface_ptr back_buffer() const { return m_backBuffer; }
    bool is_fullscreen() const { return m_fullscreen; }

private:
    bool switch_mode(platform::window& target, int width, int height, int bits, bool fullscreen);

    platform::surface_ptr m_backBuffer;
    bool m_fullscreen = false;
    // Since the last frame shown; the loading screen's thread flips too.
    std::atomic<bool> m_flipFailing{false};
};

extern ddrawwrapper ddraw;
