/*
 * Routes one socket event to the netsock that owns the socket. net_proc splits the event, finds
 * the owner in the global list, and then reads a message, records the connection's result or
 * closes it down. The handler runs inside these calls and may remove the owner, so the list is
 * searched again before the owner is used after a dispatch.
 */
#include "network/netproc.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "netmsg/netmsg.h"
#include "network/netsock.h"
#include "network/netsocklist.h"
#include "platform/socketpoller.h"
#include "platform/tcpsocket.h"

#include <array>

namespace {

netsock* find_owner(int socket) {
    return theGlobals.theNetsockList != nullptr ? theGlobals.theNetsockList->find(socket) : nullptr;
}

void dispatch_one(netsock& owner, const netmsg_handler& handler) {
    netmsg message;
    netsock::received result = owner.recv_netmsg(&message);
    if (result == netsock::received::failed)
        write_net_log("    Some problem occoured while recieving the data.\n");
    if (result == netsock::received::message && handler)
        handler(message, owner);
}

// The handler may let go of the socket (disconnect it, or delete its object) at any time.
bool still_connected(int socket, const netsock& owner) {
    // The list is searched first, so an owner already removed from it is not dereferenced by
    // is_connected.
    return find_owner(socket) == &owner && owner.is_connected();
}

void on_read(platform::message_queue* window, int socket, netsock& owner, const netmsg_handler& handler) {
    // A read that was under way when the connection ended finds nothing of it left.
    if (!owner.is_connected())
        return;
    dispatch_one(owner, handler);
    // No new data announces messages already buffered.
    if (window != nullptr && still_connected(socket, owner) && owner.has_buffered_message())
        window->post(platform::window_message{platform::socket_message, static_cast<std::uintptr_t>(socket),
                                              platform::SOCKET_EVENT_READ});
}

void on_close(int socket, netsock& owner, const netmsg_handler& handler) {
    // What arrived before the close is handed on first, as the peer sent it.
    while (still_connected(socket, owner) && owner.has_buffered_message())
        dispatch_one(owner, handler);
    // Checked once more because the last handler call may have removed the owner.
    if (find_owner(socket) == &owner)
        owner.set_connected(false);
}

} // namespace

std::intptr_t net_proc(platform::message_queue* window, std::uintptr_t socket, std::intptr_t event,
                       const netmsg_handler& handler) {
    auto handle = static_cast<int>(socket);
    auto what = static_cast<std::uint32_t>(event) & 0xFFFFu;
    // The high half is the error: 0x274D0010 splits into event 16 and error 10061. The unsigned
    // cast keeps the shift from extending a sign.
    auto error = static_cast<int>((static_cast<std::uint32_t>(event) >> 16) & 0xFFFFu);
    if (error != 0)
        write_net_log("net_proc - Socket (0x%08X) event %u: error code %i\n", static_cast<unsigned>(handle), what, error);
    netsock* owner = find_owner(handle);
    switch (what) {
    case platform::SOCKET_EVENT_READ:
        if (owner != nullptr) {
            on_read(window, handle, *owner, handler);
        } else {
            std::array<std::uint8_t, 1024> dropped;
            // No netsock owns this socket, so its data goes to a scratch buffer and reaches no
            // handler.
            platform::tcpsocket::discard(handle, dropped.data(), dropped.size());
        }
        break;
    case platform::SOCKET_EVENT_CONNECT:
        if (error != 0) {
            write_net_log("    FD_CONNECT: Connection failed (see above error code).\n");
            // The connected flag is left as it was; only the error is recorded.
            if (owner != nullptr)
                owner->set_connect_error(error);
        } else if (owner != nullptr)
            owner->set_connected(true);
        break;
    case platform::SOCKET_EVENT_CLOSE:
        if (owner != nullptr)
            on_close(handle, *owner, handler);
        break;
    default:
        write_net_log("net_proc - Socket (0x%08X) event %u not handled.\n", static_cast<unsigned>(handle), what);
        break;
    }
    return 0;
}
