/*
 * Joins a network game from the typed address, port and name. Every frame the stored name is taken
 * over if it changed, the base class updates, the captions are drawn and then one click is
 * handled. A join writes the fields to the settings and the connection reads its target back from
 * there, so storing has to come first. The screen moves on once the attempt has started; a failed
 * start leaves its reason in the text that later frames draw.
 */
#include "menus/menuscreenmultiplayer.h"

#include "foundation/buildmode.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "menus/menutext.h"
#include "menus/playersettings.h"
#include "network/netsock.h"
#include "platform/socketpoller.h"
#include "platform/tcpsocket.h"
#include "platform/window.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

const screenlayout multiplayer_layout{
    "multiplayer",
    "multiplayerbutton",
    screenlayout::fieldrule::checked,
    "multiplayermenu screen failed to load the number of buttons\n",
    "multiplayer screen failed to load the number of fields\n",
    "Button max exceeded in multiplayer menu\n",
    "Field max exceeded in multiplayer menu\n",
    "Failed to load multiplayermenu button %d name\n",
    "Failed to load login textfield %d name\n",
};

constexpr int port_field = 0;
constexpr int first_address_field = 1;
constexpr int name_field = 5;
const rgb frame_colour = make_rgb(194, 138, 54);
constexpr std::uint32_t socket_events = platform::SOCKET_EVENT_READ | platform::SOCKET_EVENT_ACCEPT |
                                        platform::SOCKET_EVENT_CONNECT | platform::SOCKET_EVENT_CLOSE;

} // namespace

bool menuscreenmultiplayer::init() {
    screenplan plan;
    if (!read_layout(multiplayer_layout, plan))
        return false;
    // Fields 1 to 4 are the parts of the address; the port in field 0 and the name in field 5 are
    // not marked.
    for (int i = first_address_field; i < first_address_field + 4; ++i)
        get_field(i).set_octet(true);
    return load_controls(plan);
}

void menuscreenmultiplayer::draw_captions(bitmap& surface) {
    draw_menu_text(surface, 20, 0, "To connect to a multiplayer game, enter an IP Address and Port, then press JOIN.");
    draw_menu_text(surface, 20, 35, "To host a multiplayer game, you must run Drosk.NET.");
    draw_menu_text(surface, 248, 120, "IP Address:");
    draw_menu_text(surface, 438, 120, "Port:");
    draw_menu_text(surface, 248, 220, "Name:");
    // Each box is two outlines, the second one pixel further in: 118 x 19 at (247, 149) holds 116
    // x 17 at (248, 150), which makes a border two pixels thick.
    draw_menu_frame(surface, 247, 149, 118, 19, frame_colour);
    draw_menu_frame(surface, 248, 150, 116, 17, frame_colour);
    draw_menu_frame(surface, 437, 149, 111, 19, frame_colour);
    draw_menu_frame(surface, 438, 150, 109, 17, frame_colour);
    draw_menu_frame(surface, 247, 249, 297, 19, frame_colour);
    draw_menu_frame(surface, 248, 250, 295, 17, frame_colour);
    if (!m_failure.empty())
        draw_menu_text(surface, 248, 290, m_failure);
}

void menuscreenmultiplayer::take_login_name() {
    const std::optional<std::string> stored =
        theGlobals.theSettings->get_string(player_settings_file(), "network", "username");
    // The stored name is compared with the one last shown, not with the field's text. If "abc" was
    // shown and the player types "xyz", the store still says "abc" and the typing stays.
    if (!stored || *stored == m_shownName || get_field_count() <= name_field)
        return;
    get_field(name_field).set_text(stored->c_str());
    m_shownName = *stored;
}

menuresult menuscreenmultiplayer::update(int elapsed_ms, bitmap& surface) {
    // The name given at login is the one to join with, unless the player types another here.
    take_login_name();
    menuscreen::update(elapsed_ms, surface);
    draw_captions(surface);
    if (!clicked())
        return MENU_RESULT_NONE;
    if (on_button(0)) {
        join();
    } else if (on_button(1)) {
        go_to_next(1);
    } else if (!on_button(3)) {
        // A click on button 3 gets no action here and does not reach the fields; otherwise the
        // first field hit is activated.
        for (int i = 0; i < get_field_count(); ++i) {
            if (on_field(i)) {
                get_field(i).activate();
                break;
            }
        }
    }
    return MENU_RESULT_NONE;
}

void menuscreenmultiplayer::join() {
    if (get_field_count() <= name_field)
        return;
    std::string address = get_field(first_address_field).get_text();
    // Fields holding 10, 0, 0 and 7 give 10.0.0.7.
    for (int i = first_address_field + 1; i < first_address_field + 4; ++i)
        address += std::string(".") + get_field(i).get_text();
    store_player_setting("server ip", address.c_str());
    // Text that is no number becomes 0, which connect refuses as a port.
    store_player_setting("game port", std::atoi(get_field(port_field).get_text()));
    store_player_setting("username", get_field(name_field).get_text());
    // The server only keeps the settings; its games come to it.
    m_shownName = get_field(name_field).get_text();
    if (theGlobals.theBuildMode == buildmode::server || connect()) {
        m_failure.clear();
        go_to_next(0);
    }
}

// The checks run left to right and stop at the first failure, so the socket is touched only with a
// port in range and an address. Events are asked for before connecting so that the outcome is not
// missed. True means the attempt began, not that the server answered.
bool menuscreenmultiplayer::connect() {
    const char* file = player_settings_file();
    const std::optional<int> port = theGlobals.theSettings->get_int(file, "network", "game port");
    const std::optional<std::string> address = theGlobals.theSettings->get_string(file, "network", "server ip");
    netsock* socket = theGlobals.theClientSocket;
    // A port outside 1 to 65535 would be cut to some other port.
    const bool valid = port && *port >= 1 && *port <= 65535 && address && socket != nullptr;
    // A fresh socket for every attempt: one that was refused or closed cannot connect again.
    if (!valid || !socket->disconnect() || !socket->async_select(&m_window.queue(), socket_events) ||
        !socket->connect_to(address->c_str(), static_cast<std::uint16_t>(*port))) {
        write_log("could not connect to server in multiplayer menu\n");
        const int error = socket != nullptr ? socket->get_connect_error() : 0;
        // The socket's error counts only if the values were valid; otherwise an error left from an
        // earlier attempt could be shown for a mistyped port.
        m_failure = valid && error != 0 ? "Could not connect: " + platform::tcpsocket::describe_error(error) + "."
                                        : "Could not connect: check the address and the port.";
        return false;
    }
    return true;
}
