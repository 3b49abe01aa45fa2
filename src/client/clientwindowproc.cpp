#include "client/clientwindowproc.h"

#include "foundation/globals.h"
#include "interface/gameinterface.h"
#include "network/netmsg.h"
#include "network/netproc.h"

namespace {

// GAP: the client's network handler (client_netmsg_proc) is not on main yet; until it is,
// a message only becomes the interface's last net event, which is what the lobby and the
// waiting state read.
void handle_server_message(const netmsg& message, netsock&) {
    if (theGlobals.theInterface != nullptr)
        theGlobals.theInterface->set_net_event(message.get_id());
}

} // namespace

std::intptr_t client_window_procedure(platform::window& target, const platform::window_message& message) {
    switch (message.id) {
    case platform::MSG_CHAR:
        if (theGlobals.theInterface != nullptr)
            theGlobals.theInterface->add_char(static_cast<char>(message.wparam));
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
        return net_proc(&target.queue(), message.wparam, message.lparam, handle_server_message);
    default:
        return platform::window::default_procedure(target, message);
    }
}
