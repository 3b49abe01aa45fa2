#pragma once
// The display behind our windows. The video system is open while any window needs it, and
// every call into it holds one lock, so a worker thread (the loading screen) can present
// frames while the window's own thread pumps its events.

#include "platform/surface.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class window;

std::recursive_mutex& video_mutex();

// Opens the video system for one more user; false when it cannot be opened.
bool acquire_video();
// Ends one user's claim; the last one closes the video system.
void release_video();

// Whether the machine's OpenGL renderers all draw on the processor, from their descriptions:
// each EGL device's extension list. Such a renderer presents frames at several times the cost
// of SDL's plain software framebuffer and holds far more memory, so the video system presents
// through OpenGL only where some device is not one. False for no device: nothing is known then.
bool software_rendering_only(const std::vector<std::string>& devices);

// Whether presented frames reach a screen: false before the video system is open and under
// the headless drivers (dummy, offscreen), where a frame is seen by no one.
bool frames_are_seen();

// Why the last video call on this thread failed.
std::string video_error();

// Shows a 32-bit frame in the window's client area, scaled with black bars when the window
// is larger (desktop full screen). Without a window, or with a hidden one, there is nothing
// to show and the frame stays as it is: true. False for a closed window or an empty frame.
// On a real display, frames are shown no faster than the display refreshes (60 a second
// when it does not say): the call waits out the rest of the refresh after the last frame.
// Headless drivers show nothing to anyone and never wait.
bool present(window* target, const surface& frame);

// How long to wait before the next frame, elapsed_ms after the last one was shown, on a
// display that refreshes refresh_hz times a second (0 or less: unknown, taken as 60).
std::uint32_t frame_wait_ms(std::uint32_t elapsed_ms, int refresh_hz);

// What the window shows now, as large as the window; null for a hidden or closed window.
// For checks and screenshots.
surface_ptr read_window_pixels(const window& source);

} // namespace platform
