/*
 * Carries out the start-up steps that can fail, and works out the naming time limit. The steps
 * return false after logging the failure and showing it, so the caller only has to stop.
 * load_server_settings comes first, because naming_limit_ms reads the same settings store.
 */
#include "startup.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "platform/messagebox.h"
#include "platform/window.h"
#include "serverwinstuff.h"

namespace {

constexpr std::int32_t highest_port = 65535;

void show_error(const char* text) { platform::show_message_box(SERVER_CAPTION, text, platform::message_icon::error); }

} // namespace

// port is written only once the value has passed every check; on failure it keeps what the caller
// had in it.
bool load_server_settings(std::uint16_t& port) {
    settings* store = theGlobals.theSettings;
    if (store == nullptr || !store->load(SERVER_SETTINGS_FILE)) {
        write_log("Error: Failed to load main settings file (%s).\n", SERVER_SETTINGS_FILE);
        show_error("Error: Failed to load main settings (settings.ini)");
        return false;
    }
    const std::optional<std::int32_t> value = store->get_int(SERVER_SETTINGS_FILE, "network", "game port");
    if (!value) {
        write_log("Error: All necessary settings were not specified in main settings file (%s).\n", SERVER_SETTINGS_FILE);
        show_error("Error: Necessary settings not specified.");
        return false;
    }
    // A value beyond the port range would listen, silently, on some other port.
    if (*value < 1 || *value > highest_port) {
        write_log("Error: The game port in main settings file (%s) is not a port number (%i).\n", SERVER_SETTINGS_FILE,
                  *value);
        show_error("Error: The game port is not a port number (1 to 65535).");
        return false;
    }
    // The range check above makes this cast exact; 65537, for instance, would have turned into
    // port 1.
    port = static_cast<std::uint16_t>(*value);
    write_log("Main settings (%s) loaded without any problems.\n", SERVER_SETTINGS_FILE);
    return true;
}

std::uint32_t naming_limit_ms() {
    constexpr std::int32_t default_seconds = 30;
    const settings* store = theGlobals.theSettings;
    // A missing store or setting counts as 0, so it takes the same path to the default as a zero
    // or negative value: 45 gives 45000 ms, while -5 or nothing gives 30000 ms.
    std::int32_t seconds = store != nullptr ? store->get_int(SERVER_SETTINGS_FILE, "network", "name timeout").value_or(0) : 0;
    if (seconds <= 0)
        seconds = default_seconds;
    return static_cast<std::uint32_t>(seconds) * 1000u;
}

bool start_host_window(platform::window& host) {
    if (!host.create_hidden("Drosk.NET", host_window_procedure)) {
        write_log("Error: Failed to create main window.\n");
        show_error("Error: Failed to create main window.");
        return false;
    }
    write_log("Main window started without any problems.\n");
    return true;
}
