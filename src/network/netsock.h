#pragma once
// One TCP connection that carries whole network messages. The connected flag follows the
// socket events (CONNECT sets it, CLOSE clears it); sends are refused until then. Received
// bytes wait in a buffer until a whole message is there, so a message is never handed on
// with bytes missing and never takes bytes of the next one.
//
// Every netsock that holds a socket is entered in theGlobals.theNetsockList (when there is
// one) for as long as it holds it. Failures go to the net log.

#include "network/netmsgdecoder.h"
#include "platform/tcpsocket.h"

#include <atomic>
#include <cstdint>

class netmsg;

namespace platform {
class message_queue;
}

class netsock {
public:
    enum class received {
        message,  // a whole message was read
        none,     // nothing whole has arrived yet
        failed,   // refused or broken; logged
    };

    // With a new socket.
    netsock();
    // Around an accepted connection's handle; -1 means no socket.
    explicit netsock(int adopted);
    ~netsock();
    // Not copyable: two objects on one handle would each close it.
    netsock(const netsock&) = delete;
    netsock& operator=(const netsock&) = delete;

    // Has the socket's events posted into the window's queue (SOCKET_EVENT_ bits).
    bool async_select(platform::message_queue* window, std::uint32_t events);
    // Starts connecting; the connection is there when the CONNECT event arrives.
    bool connect_to(const char* dotted_address, std::uint16_t port);
    bool connect_to(std::uint32_t address_network_order, std::uint16_t port);
    // Ends the connection (or the attempt) and takes a fresh socket under the same list
    // entry, with an empty receive buffer. The new socket has no event registration yet.
    bool disconnect();

    // The server's side: binds every local address at the port and listens.
    bool start_listening(std::uint16_t port);
    // The handle of one pending connection on this listening socket, -1 when none.
    int accept();
    // Takes over an accepted connection's handle; refused while this object holds one.
    bool set_sock(int handle, bool connected);
    // Whether a message (or the data of one) waits to be read, without waiting. For a reader
    // that polls instead of taking socket events.
    bool check();

    bool send_netmsg(std::uint16_t id, const std::uint8_t* contents);
    // Sends the whole message; messages sent from several threads never interleave. A peer
    // that stops reading loses its connection rather than some of its messages (the close
    // then arrives as a socket event).
    bool send_netmessage(const netmsg& message);
    // Reads at most one message. An invalid id ends the connection: nothing after it can
    // be told apart, so the rest of the stream is dropped and the socket shut down.
    received recv_netmsg(netmsg* message);
    // A whole message (or an invalid id) is still buffered: it needs another read event,
    // as no new data will announce it.
    bool has_buffered_message() const;

    void set_connected(bool connected);
    bool is_connected() const { return m_connected.load(); }
    // Why the last connection attempt failed (a socket error code), 0 while none has; a new
    // attempt or disconnect forgets it. net_proc sets it when the attempt fails later.
    void set_connect_error(int error) { m_connectError = error; }
    int get_connect_error() const { return m_connectError.load(); }
    int get_socket() const { return m_socket.handle(); }
    // The port the socket is bound to (a listener on port 0 learns its port), 0 when none.
    std::uint16_t get_local_port() const { return m_socket.local_port(); }
    // The local port (host order) and IPv4 address (network order) the socket is bound to;
    // 0, with a net log line, when they cannot be had.
    std::uint16_t get_port() const;
    std::uint32_t get_address() const;

private:
    std::uintptr_t address() const;
    bool may_connect() const;
    bool connect_result(int error);
    void enter_in_list();
    void log_lost_message(int error, bool ended) const;
    // getsockname of the socket; false (logged) on failure.
    bool local_name(std::uint32_t& address_network_order, std::uint16_t& port) const;

    platform::tcpsocket m_socket;
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_connectError{0};
    // The receive side belongs to the thread that handles the socket's events.
    netmsgdecoder m_received;
    bool m_dropping = false;
    // Set by a failed send, cleared by one that goes out: one log line per failing stretch.
    std::atomic<bool> m_sendFailing{false};
};
