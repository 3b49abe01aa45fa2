/*
 * Opens the game thread's window and answers its messages. start_game_window takes the size from
 * the game settings and registers game_window_procedure, which passes socket events to the network
 * code and typed characters and keys to the interface. The server's visible flag ties the two
 * together: closing the window clears it, and opening one reads it.
 */
#include "gamewindow.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "game/clientstartup.h"
#include "interface/gameinterface.h"
#include "server.h"
#include "servernetfuncs.h"
#include "world/datafiles.h"

#include <cstdint>

namespace {

constexpr const char* window_title = "Drosk.NET";

// Gives 0 when there are no world settings or the value is absent, so a missing width or height
// still reaches create as a number.
std::int32_t graphics_int(const char* name) {
    const settings* store = world_settings();
    return store != nullptr ? store->get_int(GAME_SETTINGS_FILE, "graphics", name).value_or(0) : 0;
}

} // namespace

namespace host {

std::intptr_t game_window_procedure(platform::window& target, const platform::window_message& message) {
    switch (message.id) {
    case platform::MSG_SOCKET_EVENT:
        return server_net_proc(&target.queue(), message.wparam, message.lparam);
    case platform::MSG_CLOSE:
        // Closing only hides: the game goes on, unseen, until the operator shows it again.
        if (theGlobals.theServer != nullptr)
            theGlobals.theServer->set_window_visible(false);
        target.show(false);
        return 0;
    case platform::MSG_CHAR:
        // The chat line reads the typed characters.
        if (theGlobals.theInterface != nullptr)
            theGlobals.theInterface->add_char(static_cast<char>(message.wparam));
        return 0;
    case platform::MSG_KEY_DOWN:
        // Arrows, Home, End and Delete edit the chat line.
        if (theGlobals.theInterface != nullptr)
            theGlobals.theInterface->add_key(message.wparam);
        return 0;
    // The close box does not come here: it leaves the message loop running, while destruction and
    // a quit request end it.
    case platform::MSG_DESTROY:
    case MSG_GAME_QUIT:
        target.post_quit(0);
        return 0;
    default:
        return platform::window::default_procedure(target, message);
    }
}

bool start_game_window(platform::window& target) {
    if (target.create(window_title, PICTURE_WIDTH, PICTURE_HEIGHT, graphics_int("width"), graphics_int("height"), false,
                      game_window_procedure)) {
        target.show(theGlobals.theServer == nullptr || theGlobals.theServer->is_window_visible());
        return true;
    }
    write_log("game_thread - No display for the game window; the game runs unseen.\n");
    // The same procedure serves the hidden window, so socket events and MSG_GAME_QUIT are handled
    // there too.
    return target.create_hidden(window_title, game_window_procedure);
}

} // namespace host
