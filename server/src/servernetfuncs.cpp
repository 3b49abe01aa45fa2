/*
 * Turns socket events into lobby changes and message deliveries. server_net_proc splits the event
 * word, finds the netsock that owns the socket and picks a path by the kind of event. An accept
 * becomes a record in the server's list and a greeting, or a refusal with its reason; data and
 * connects go on to net_proc, which hands messages to server_netmsg_proc; a close first lets the
 * remaining messages through and then removes the record. The socket list and the server are
 * reached through theGlobals, and either may be null.
 */
#include "servernetfuncs.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "netmsg/netmsgformat.h"
#include "network/netproc.h"
#include "network/netsock.h"
#include "network/netsocklist.h"
#include "platform/socketpoller.h"
#include "server.h"
#include "servernetproc.h"

#include <string>

namespace {

// The events every connection's socket reports to the window (0x39).
constexpr std::uint32_t connection_events = platform::SOCKET_EVENT_READ | platform::SOCKET_EVENT_ACCEPT |
                                            platform::SOCKET_EVENT_CONNECT | platform::SOCKET_EVENT_CLOSE;

// Null stands for a socket that is not one of ours, and also for the time when there is no socket
// list.
netsock* find_owner(int socket) {
    return theGlobals.theNetsockList != nullptr ? theGlobals.theNetsockList->find(socket) : nullptr;
}

// The reason is sent, then the connection closed.
void turn_away(int handle, const netmsg& reason) {
    // A local netsock that no record holds: it goes at the end of this function, and the
    // connection with it, so the reason must be sent before then.
    netsock refused(handle);
    refused.set_connected(true);
    refused.send_netmessage(reason);
}

// The newcomer learns its own net number first, then is asked for its name, then hears who is
// already there.
void welcome(server& host, sclient& joined, platform::message_queue* window) {
    netsock& socket = joined.get_socket();
    socket.async_select(window, connection_events);
    socket.send_netmessage(netmsgs::encode(netmsgs::connected{joined.get_net_number()}));
    socket.send_netmsg(NM_GET_NAME, nullptr);
    host.for_each_client([&](sclient& record) {
        // Unnamed connections, the newcomer among them, are skipped here: my_name announces each
        // to everyone once it has a name.
        if (!record.has_name())
            return;
        netmsg joined_message;
        netmsg_player_joined(&joined_message, record.get_net_number(), record.get_shown_name().c_str());
        socket.send_netmessage(joined_message);
    });
}

void on_accept(platform::message_queue* window, netsock* listener) {
    write_net_log("    FD_ACCEPT: Connection made, ready to accept...\n");
    if (listener == nullptr) {
        write_net_log("    Unable to accept. No netsock associated with the listening socket.  (Strange sockets telling me "
                      "they hear voices..)\n");
        return;
    }
    // Accepted before the checks below, since a refusal needs an open connection to carry its
    // reason.
    const int handle = listener->accept();
    if (handle < 0) {
        write_net_log("    New sock is invalid.\n");
        return;
    }
    server* host = theGlobals.theServer;
    // Tested before a record is made: one added while the game loads would not be ready, and
    // start_if_loaded waits for every record.
    if (host == nullptr || host->get_game_state() != SERVERSTATE_LOBBY) {
        // A game is on: there is no lobby to join.
        turn_away(handle, netmsgs::encode(netmsgs::game_in_progress{}));
        return;
    }
    sclient* joined = host->add_client(handle);
    // Null when the numbers 1 to 254 are all taken and no silent connection could be evicted, or
    // when the list could not add a record. No record has taken the handle then, so it is still
    // ours to turn away.
    if (joined == nullptr) {
        write_net_log("    No net number is free.  Connection refused.\n");
        netmsg reason;
        netmsg_kick_player(&reason, "Server is full.");
        turn_away(handle, reason);
        return;
    }
    welcome(*host, *joined, window);
}

void on_close(platform::message_queue* window, std::uintptr_t socket, std::intptr_t event, netsock* owner) {
    write_net_log("    FD_CLOSE: Connection closed.\n");
    if (owner == nullptr) {
        write_net_log("    whatever, it's not my sock\n");
        return;
    }
    // Hands on what arrived before the close, then marks the socket closed.
    net_proc(window, socket, event, server_netmsg_proc);
    // Looked up after net_proc, because the last messages need the record too: a final chat line
    // still finds its sender's name.
    nodeptr<sclient> at;
    if (theGlobals.theServer != nullptr && find_client_by_socket(at, owner))
        theGlobals.theServer->remove_client(at);
}

} // namespace

std::intptr_t server_net_proc(platform::message_queue* window, std::uintptr_t socket, std::intptr_t event) {
    const auto handle = static_cast<int>(socket);
    // The low 16 bits are the kind and the next 16 the error: 0x00050001 gives kind 1 and error 5.
    const auto what = static_cast<std::uint32_t>(event) & 0xFFFFu;
    const auto error = static_cast<int>((static_cast<std::uint32_t>(event) >> 16) & 0xFFFFu);
    // Reads come with every message of a game: only the other events, and errors, are logged.
    if (what != platform::SOCKET_EVENT_READ || error != 0)
        write_net_log("net_proc - Socket: 0x%08X\n", static_cast<unsigned>(handle));
    if (error != 0)
        write_net_log("    Socket error: %i\n", error);
    netsock* owner = find_owner(handle);
    switch (what) {
    case platform::SOCKET_EVENT_ACCEPT:
        on_accept(window, owner);
        break;
    case platform::SOCKET_EVENT_READ:
        // A missing owner is only logged; net_proc is called either way.
        if (owner == nullptr)
            write_net_log("    Dumping data. No netsock associated with recieving socket.  (Not my stuff, don't send it to "
                          "me)\n");
        net_proc(window, socket, event, server_netmsg_proc);
        break;
    case platform::SOCKET_EVENT_CLOSE:
        on_close(window, socket, event, owner);
        break;
    case platform::SOCKET_EVENT_CONNECT:
        if (error == 0)
            write_net_log(owner != nullptr ? "    FD_CONNECT: Connection has been made.\n"
                                           : "    ... but it's not my socket.\n");
        // Reached after a failed connect too, with the error still in event.
        net_proc(window, socket, event, server_netmsg_proc);
        break;
    case platform::SOCKET_EVENT_WRITE:
        write_net_log("    FD_WRITE: Not cared for.\n");
        break;
    default:
        write_net_log("    Unknown event.\n");
        break;
    }
    return 0;
}
