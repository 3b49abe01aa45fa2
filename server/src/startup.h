#pragma once
// The server program's start-up steps that can fail: its settings and its host window. Each
// failure is logged and shown to the operator (standard error, and a box where there is a
// display).

#include <cstdint>

namespace platform {
class window;
}

inline constexpr const char* SERVER_SETTINGS_FILE = "server/settings/settings.ini";
inline constexpr const char* SERVER_CAPTION = "Drosk.NET";

// Loads the server settings into theSettings and checks "game port" of [network]: it must be
// a TCP port (1 to 65535). On success port holds it.
bool load_server_settings(std::uint16_t& port);
// How long a connection may stay in the lobby without naming itself: "name timeout" of
// [network] in seconds, 30 when it is not given (or not above 0).
std::uint32_t naming_limit_ms();
// Opens the hidden host window with its procedure; no display is needed.
bool start_host_window(platform::window& host);
