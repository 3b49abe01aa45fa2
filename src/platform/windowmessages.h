#pragma once
// Ids and parameters of the messages our windows receive. The window pump turns the
// system's events into these; threads and the socket poller post their own into the same
// queue. Numbers are fixed: 1024 and up belong to the programs, 1025 to socket events.

#include <cstdint>

namespace platform {

enum window_message_id : std::uint32_t {
    MSG_CLOSE = 1,          // the user asked to close the window; the default handling destroys it
    MSG_DESTROY = 2,        // sent by window::destroy while the window still exists
    MSG_QUIT = 3,           // posted by window::post_quit, never dispatched; wparam = exit code
    MSG_MINIMIZE = 4,
    MSG_RESTORE = 5,        // back from minimised
    MSG_FOCUS_GAINED = 6,
    MSG_FOCUS_LOST = 7,

    MSG_KEY_DOWN = 16,      // wparam = key code (below); lparam = 1 for an auto-repeat
    MSG_KEY_UP = 17,        // wparam = key code
    MSG_CHAR = 18,          // wparam = character (Latin-1); Backspace, Tab, Enter and Escape too

    MSG_MOUSE_MOVE = 32,    // wparam = buttons held (MOUSE_*); lparam = point (client pixels)
    MSG_LBUTTON_DOWN = 33,  // wparam = buttons held after the change; lparam = point
    MSG_LBUTTON_UP = 34,
    MSG_RBUTTON_DOWN = 35,
    MSG_RBUTTON_UP = 36,

    MSG_USER = 1024,
    MSG_SOCKET_EVENT = 1025,  // wparam = socket, lparam = event | error << 16
};

// Buttons held, as the mouse messages carry them in wparam.
inline constexpr std::uintptr_t MOUSE_LEFT = 1;
inline constexpr std::uintptr_t MOUSE_RIGHT = 2;
inline constexpr std::uintptr_t MOUSE_MIDDLE = 4;

// Key codes of MSG_KEY_DOWN and MSG_KEY_UP. Letters are their capitals ('A' = 65), digits
// their characters ('0' = 48); the rest are numbered as the game's key tables expect.
inline constexpr std::uintptr_t KEY_BACKSPACE = 8;
inline constexpr std::uintptr_t KEY_TAB = 9;
inline constexpr std::uintptr_t KEY_ENTER = 13;
inline constexpr std::uintptr_t KEY_SHIFT = 16;
inline constexpr std::uintptr_t KEY_CONTROL = 17;
inline constexpr std::uintptr_t KEY_ALT = 18;
inline constexpr std::uintptr_t KEY_PAUSE = 19;
inline constexpr std::uintptr_t KEY_ESCAPE = 27;
inline constexpr std::uintptr_t KEY_SPACE = 32;
inline constexpr std::uintptr_t KEY_PAGE_UP = 33;
inline constexpr std::uintptr_t KEY_PAGE_DOWN = 34;
inline constexpr std::uintptr_t KEY_END = 35;
inline constexpr std::uintptr_t KEY_HOME = 36;
inline constexpr std::uintptr_t KEY_LEFT = 37;
inline constexpr std::uintptr_t KEY_UP = 38;
inline constexpr std::uintptr_t KEY_RIGHT = 39;
inline constexpr std::uintptr_t KEY_DOWN = 40;
inline constexpr std::uintptr_t KEY_INSERT = 45;
inline constexpr std::uintptr_t KEY_DELETE = 46;
inline constexpr std::uintptr_t KEY_NUMPAD_0 = 96;  // up to KEY_NUMPAD_0 + 9
inline constexpr std::uintptr_t KEY_F1 = 112;       // up to KEY_F1 + 11

// A point in a mouse message's lparam: x in the low 16 bits, y in the next 16, each signed.
inline constexpr std::intptr_t pack_point(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(x) & 0xFFFFu) |
                                      ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16));
}
inline constexpr int point_x(std::intptr_t lparam) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(lparam) & 0xFFFFu);
}
inline constexpr int point_y(std::intptr_t lparam) {
    return static_cast<std::int16_t>((static_cast<std::uint32_t>(lparam) >> 16) & 0xFFFFu);
}

} // namespace platform
