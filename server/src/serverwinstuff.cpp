/*
 * Handles the host window's messages on the thread that runs its queue: socket events go on to the
 * network code, requests from other threads become calls on the server, and the rest gets the
 * platform's default treatment.
 */
#include "serverwinstuff.h"

#include "foundation/globals.h"
#include "platform/window.h"
#include "server.h"
#include "servernetfuncs.h"

std::intptr_t host_window_procedure(platform::window& window, const platform::window_message& message) {
    switch (message.id) {
    case platform::MSG_SOCKET_EVENT:
        return server_net_proc(&window.queue(), message.wparam, message.lparam);
    case platform::MSG_DESTROY:
    case MSG_SERVER_QUIT:
        window.post_quit(0);
        return 0;
    case MSG_GAME_FAILED:
        // With no server object the request is dropped, yet still counts as handled.
        if (theGlobals.theServer != nullptr)
            theGlobals.theServer->end_failed_game(static_cast<std::uint32_t>(message.wparam));
        return 0;
    case MSG_GAME_DESERTED:
        if (theGlobals.theServer != nullptr)
            theGlobals.theServer->end_deserted_game(static_cast<std::uint32_t>(message.wparam));
        return 0;
    case MSG_DROP_CLIENT:
        if (theGlobals.theServer != nullptr)
            theGlobals.theServer->drop_client(message.wparam);
        return 0;
    default:
        return platform::window::default_procedure(window, message);
    }
}
