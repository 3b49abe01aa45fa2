/*
 * Routes each window message to the part of the program it concerns and returns 0 for those it
 * deals with itself. Socket events return what the network layer answers, and unlisted messages
 * what the window's default procedure answers.
 */
#include "clientwindowproc.h"

#include "foundation/globals.h"
#include "interface/gameinterface.h"
#include "network/clientnethandler.h"
#include "network/netproc.h"

std::intptr_t client_window_procedure(platform::window& target, const platform::window_message& message) {
    switch (message.id) {
    case platform::MSG_CHAR:
        // The window can receive keys while there is no interface; they are dropped but still
        // count as handled.
        if (theGlobals.theInterface != nullptr)
            theGlobals.theInterface->add_char(static_cast<char>(message.wparam));
        return 0;
    case platform::MSG_KEY_DOWN:
        // Arrows, Home, End and Delete edit the text field that takes the typing.
        if (theGlobals.theInterface != nullptr)
            theGlobals.theInterface->add_key(message.wparam);
        return 0;
    case platform::MSG_DESTROY:
        target.post_quit(0);
        return 0;
    case platform::MSG_MINIMIZE:
        theGlobals.theMinimized = true;
        return 0;
    case platform::MSG_RESTORE:
        theGlobals.theMinimized = false;
        return 0;
    case platform::MSG_SOCKET_EVENT:
        // The window's own queue goes along with the event, and client_netmsg_proc is the handler
        // given for the messages.
        return net_proc(&target.queue(), message.wparam, message.lparam, client_netmsg_proc);
    default:
        return platform::window::default_procedure(target, message);
    }
}
