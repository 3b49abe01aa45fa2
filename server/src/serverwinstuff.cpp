#include "serverwinstuff.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "platform/window.h"
#include "server.h"
#include "servernetfuncs.h"
#include "servernetproc.h"

namespace {

void drop_client(std::uint8_t net_number) {
    server* host = theGlobals.theServer;
    if (host == nullptr)
        return;
    global_lock_guard guard;
    sclient* record = host->get_client_by_id(net_number);
    nodeptr<sclient> at;
    if (record != nullptr && find_client_by_socket(at, &record->get_socket()))
        host->remove_client(at);
}

} // namespace

std::intptr_t host_window_procedure(platform::window& window, const platform::window_message& message) {
    switch (message.id) {
    case platform::MSG_SOCKET_EVENT:
        return server_net_proc(&window.queue(), message.wparam, message.lparam);
    case platform::MSG_DESTROY:
    case MSG_SERVER_QUIT:
        window.post_quit(0);
        return 0;
    case MSG_DROP_CLIENT:
        drop_client(static_cast<std::uint8_t>(message.wparam));
        return 0;
    default:
        return platform::window::default_procedure(window, message);
    }
}
