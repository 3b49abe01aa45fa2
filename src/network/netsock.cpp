/*
 * Moves whole messages over one TCP socket and keeps the socket's entry in the global list in step
 * with its handle. Connecting is only started here; set_connected, called once the connection
 * stands, opens the way for sending and reading. A send turns the message into bytes and hands
 * them over in one call. A read adds at most one chunk to a buffer, then takes at most one message
 * from it, so callers repeat while has_buffered_message is true. An invalid id makes the object
 * drop input until disconnect or a new connection.
 */
#include "network/netsock.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "netmsg/netmsg.h"
#include "network/netsocklist.h"

#include <array>
#include <cinttypes>

// Log entries start with the object's address.
#define NETSOCK "(0x%08" PRIXPTR ") netsock::"

namespace {

// Reads stop while this much is buffered; whole messages are in it, and read events for
// them keep coming (see net_proc), so the socket is read again once they have been taken.
constexpr std::size_t receive_limit = 16384;
// One recv_netmsg call adds at most this much, and only while less than receive_limit is buffered,
// so the buffer peaks at 16383 + 4096 = 20479 bytes.
constexpr std::size_t receive_chunk = 4096;

} // namespace

netsock::netsock() {
    if (int error = m_socket.open(); error != 0)
        write_net_log(NETSOCK "netsock - Failed to create socket.  Winsock error code: %i\n", address(), error);
    enter_in_list();
}

netsock::netsock(int adopted) : m_socket(adopted) { enter_in_list(); }

// The list entry goes before the handle is closed: the system may give the same number to a new
// socket, whose events must not find this object. Without an open socket there is no entry to
// remove, because enter_in_list skips closed sockets and disconnect removes the entry when it gets
// no new one.
netsock::~netsock() {
    if (!m_socket.is_open())
        return;
    if (theGlobals.theNetsockList != nullptr)
        theGlobals.theNetsockList->remove(this);
    if (is_connected()) {
        if (int error = m_socket.shutdown(); error != 0)
            write_net_log(NETSOCK "~netsock - Error while shutting down socket (0x%08X).  Winsock error: %i\n", address(),
                          static_cast<unsigned>(get_socket()), error);
    }
    m_socket.close();
}

std::uintptr_t netsock::address() const { return reinterpret_cast<std::uintptr_t>(this); }

// Does nothing without an open socket or without a list, so the constructors can call it whatever
// became of the socket.
void netsock::enter_in_list() {
    if (m_socket.is_open() && theGlobals.theNetsockList != nullptr)
        theGlobals.theNetsockList->add(get_socket(), this);
}

bool netsock::async_select(platform::message_queue* window, std::uint32_t events) {
    return m_socket.async_select(window, events) == 0;
}

// A refused attempt stops at may_connect and never reaches connect_result, so the error stored by
// the last real attempt stays as it was.
bool netsock::connect_to(const char* dotted_address, std::uint16_t port) {
    return may_connect() && connect_result(m_socket.connect(dotted_address, port));
}

bool netsock::connect_to(std::uint32_t address_network_order, std::uint16_t port) {
    return may_connect() && connect_result(m_socket.connect(address_network_order, port));
}

bool netsock::may_connect() const {
    if (is_connected())
        write_net_log(NETSOCK "connect_to - Error: Socket (0x%08X) is already connected.\n", address(),
                      static_cast<unsigned>(get_socket()));
    return !is_connected();
}

bool netsock::connect_result(int error) {
    // Would-block means the attempt is still under way, so it is stored as 0 and counts as a
    // successful start. If the attempt fails later, the code arrives through set_connect_error
    // instead.
    m_connectError = platform::tcpsocket::is_would_block(error) ? 0 : error;
    if (platform::tcpsocket::is_would_block(error)) {
        write_net_log(NETSOCK "connect_to - Socket (0x%08X) would block.  (don't worry about this)\n", address(),
                      static_cast<unsigned>(get_socket()));
    } else if (error != 0) {
        write_net_log(NETSOCK "connect_to - Failed to connect.  Winsock error code: %i\n", address(), error);
        return false;
    }
    return true;
}

// Succeeds whenever a fresh socket could be had, even if nothing was connected. Callers must
// register for events again, since the registration belonged to the old handle.
bool netsock::disconnect() {
    bool was_connected = is_connected();
    if (was_connected)
        m_socket.shutdown();
    else
        write_net_log(NETSOCK "disconnect - Socket (0x%08X) is not connected.\n", address(),
                      static_cast<unsigned>(get_socket()));
    // A fresh socket either way: an attempt under way is abandoned, and a socket the peer
    // has closed could not connect again.
    bool had_socket = m_socket.is_open();
    // The connection's state is reset before the new socket is opened, so a failed open also
    // leaves the object unconnected, with no old bytes and no old error.
    m_connected = false;
    m_connectError = 0;
    m_received.clear();
    m_dropping = false;
    if (int error = m_socket.open(); error != 0) {
        write_net_log(NETSOCK "netsock - Failed to create socket.  Winsock error code: %i\n", address(), error);
        // There is no handle left to look up, so the entry must not keep pointing the old number
        // at this object.
        if (theGlobals.theNetsockList != nullptr)
            theGlobals.theNetsockList->remove(this);
        return false;
    }
    // The existing entry is moved to the new handle. When there is none, as after an earlier
    // failed open, one is added; that is worth a log line only if a socket was held before,
    // because then an entry was expected.
    if (theGlobals.theNetsockList != nullptr && !theGlobals.theNetsockList->change_entry(this, get_socket())) {
        if (had_socket)
            write_net_log(NETSOCK "disconnect - Failed to change entry in netsock list.\n", address());
        theGlobals.theNetsockList->add(get_socket(), this);
    }
    return true;
}

// The socket must be bound before it can listen. Neither failure closes the socket or takes it off
// the list.
bool netsock::start_listening(std::uint16_t port) {
    auto handle = static_cast<unsigned>(get_socket());
    if (int error = m_socket.bind(nullptr, port); error != 0) {
        write_net_log(NETSOCK "start_listening - Error while binding socket (0x%08X) to port %i.  Winsock error code: %i\n",
                      address(), handle, port, error);
        return false;
    }
    if (int error = m_socket.listen(platform::tcpsocket::largest_backlog); error != 0) {
        write_net_log(NETSOCK "start_listening - Error while starting to listen to socket (0x%08X) on port %i.  Winsock "
                              "error code: %i\n",
                      address(), handle, port, error);
        return false;
    }
    write_net_log(NETSOCK "start_listening - Socket (0x%08X) listening on port %i\n", address(), handle, port);
    return true;
}

int netsock::accept() {
    int error = 0;
    return m_socket.accept(error);
}

// An adopted handle is entered in the list before the flag is set. Passing true as the flag also
// clears the receive state through set_connected.
bool netsock::set_sock(int handle, bool connected) {
    if (m_socket.is_open()) {
        write_net_log(NETSOCK "set_sock - Cannot set non-null socket (0x%08X).\n", address(),
                      static_cast<unsigned>(get_socket()));
        return false;
    }
    m_socket.adopt(handle);
    enter_in_list();
    set_connected(connected);
    return true;
}

bool netsock::local_name(std::uint32_t& address_network_order, std::uint16_t& port) const {
    if (int error = m_socket.local_name(address_network_order, port); error != 0) {
        write_net_log(NETSOCK "get_port - Error while getting address info for socket (0x%08X).  Winsock error code: %i\n",
                      address(), static_cast<unsigned>(get_socket()), error);
        return false;
    }
    return true;
}

// A port of 0 covers both a failed lookup and a socket that has no port yet; only the failure is
// logged.
std::uint16_t netsock::get_port() const {
    std::uint32_t local_address = 0;
    std::uint16_t port = 0;
    return local_name(local_address, port) ? port : 0;
}

std::uint32_t netsock::get_address() const {
    std::uint32_t local_address = 0;
    std::uint16_t port = 0;
    return local_name(local_address, port) ? local_address : 0;
}

bool netsock::check() {
    // Bytes already taken into the buffer no longer make the socket readable, so the buffer has to
    // be asked first or a complete message could sit there unnoticed.
    if (has_buffered_message())
        return true;
    bool waiting = false;
    if (int error = m_socket.readable(waiting); error != 0) {
        write_net_log(NETSOCK "check - Select failed.  Winsock error code: %i\n", address(), error);
        return false;
    }
    return waiting;
}

// Nothing is sent when the message cannot be built from the id and contents; false then comes from
// set, without a log line here.
bool netsock::send_netmsg(std::uint16_t id, const std::uint8_t* contents) {
    netmsg message;
    return message.set(id, contents) && send_netmessage(message);
}

bool netsock::send_netmessage(const netmsg& message) {
    // A failing connection is reported once, not once for every message that follows.
    if (!is_connected()) {
        // The exchange sets the flag and returns its old value in one step, so of several threads
        // failing together just one logs. Three failed sends in a row give one line; after a
        // successful send the next failure logs again.
        if (!m_sendFailing.exchange(true))
            write_net_log(NETSOCK "send_netmsg - Error: Attempting to send over unconnected socket (0x%08X).\n",
                          address(), static_cast<unsigned>(get_socket()));
        return false;
    }
    // The buffer is sized for the largest message, but only get_size() bytes of it go out.
    std::array<std::uint8_t, netmsg::max_size> wire;
    message.serialize(wire.data());
    if (int error = m_socket.send(wire.data(), static_cast<std::size_t>(message.get_size())); error != 0) {
        if (m_sendFailing.exchange(true))
            return false;
        if (platform::tcpsocket::is_overflow(error))
            write_net_log(NETSOCK "send_netmessage - Error: the peer has stopped reading; socket (0x%08X) is closed.\n",
                          address(), static_cast<unsigned>(get_socket()));
        else
            write_net_log(NETSOCK "send_netmessage - Error while sending message.  Winsock error code: %i\n", address(),
                          error);
        return false;
    }
    m_sendFailing = false;
    return true;
}

netsock::received netsock::recv_netmsg(netmsg* message) {
    if (message == nullptr) {
        write_net_log(NETSOCK "recv_netmsg - Error: Bad parameters (netmsg pointer is NULL).\n", address());
        return received::failed;
    }
    if (!is_connected()) {
        write_net_log(NETSOCK "recv_netmsg - Error: Attempting to revieve from unconnected socket (0x%08X).\n", address(),
                      static_cast<unsigned>(get_socket()));
        return received::failed;
    }
    int error = 0;
    bool ended = false;
    // With the limit reached the read is skipped, and error and ended keep their initial values,
    // so a full buffer is never mistaken for a broken connection.
    if (m_received.buffered() < receive_limit) {
        std::array<std::uint8_t, receive_chunk> chunk;
        std::ptrdiff_t count = m_socket.recv(chunk.data(), chunk.size(), error);
        if (count > 0 && !m_dropping)
            m_received.append(chunk.data(), static_cast<std::size_t>(count));
        // A count of 0 means the peer has closed its side. While dropping, bytes are still read
        // but not kept.
        ended = count == 0;
        if (platform::tcpsocket::is_would_block(error))
            error = 0;
    }
    // After an invalid id the caller has already been told of the failure once, so later calls
    // report nothing, not even the end of the stream.
    if (m_dropping)
        return received::none;
    // Buffered messages come before any error or end seen by the read above. If the peer sends two
    // messages and closes, two calls return them and a later one reports the end.
    switch (m_received.take(*message)) {
    case netmsgdecoder::status::message:
        return received::message;
    case netmsgdecoder::status::invalid_id:
        write_net_log(NETSOCK "recv_netmsg - Warning: invalid netmsg ID (%i) revieved.  Ignoring stuff after it.  THIS MAY "
                              "CAUSE PROBLEMS!\n",
                      address(), m_received.next_id());
        // The buffer is cleared only after next_id has been logged, as the id is read from it.
        m_received.clear();
        m_dropping = true;
        m_socket.shutdown();
        return received::failed;
    case netmsgdecoder::status::incomplete:
        break;
    }
    if (error == 0 && !ended)
        return received::none;
    log_lost_message(error, ended);
    return received::failed;
}

// Picks the log line by how far the broken message got: no id yet, an id followed by a socket
// error, or an id followed by the end of the stream.
void netsock::log_lost_message(int error, bool ended) const {
    auto handle = static_cast<unsigned>(get_socket());
    int got = static_cast<int>(m_received.buffered());
    if (got == 0) {
        if (ended)
            write_net_log(NETSOCK "recv_netmsg - Error: expecting %i bytes, got %i bytes when reading the net message ID "
                                  "from socket (0x%08X).\n",
                          address(), 1, 0, handle);
        else
            write_net_log(NETSOCK "recv_netmsg - Error while receiving netmsg ID from socket (0x%08X).  Winsock error "
                                  "code: %i\n",
                          address(), handle, error);
        return;
    }
    int id = m_received.next_id();
    if (!ended) {
        write_net_log(NETSOCK "recv_netmsg - Error while receiving netmsg (%i) from socket (0x%08X).  Winsock error code: %i\n",
                      address(), id, handle, error);
        return;
    }
    // The id byte is left out of both logged numbers. For a message with a length field whose
    // fixed part is 5 bytes, 3 buffered bytes are logged as expecting 4, got 2. Once the fixed
    // part is complete, the full size from needed() is used instead.
    int fixed = netmsg::table_size(static_cast<std::uint16_t>(id));
    if (netmsg::length_index(static_cast<std::uint16_t>(id)) >= 0 && got < fixed)
        write_net_log(NETSOCK "recv_netmsg - Error: expecting %i bytes, got %i bytes when reading temp header for net "
                              "message ID %i from socket (0x%08X).\n",
                      address(), fixed - 1, got - 1, id, handle);
    else
        write_net_log(NETSOCK "recv_netmsg - Error: expecting %i bytes, got %i bytes when reading contents for net message "
                              "ID %i from socket (0x%08X).\n",
                      address(), m_received.needed() - 1, got - 1, id, handle);
}

// An invalid id counts as well, so that the reader comes back and recv_netmsg can end the
// connection.
bool netsock::has_buffered_message() const {
    return m_received.next_status() != netmsgdecoder::status::incomplete;
}

// The reset happens only on the change from unconnected to connected; a repeated true keeps the
// bytes already buffered. The flag is stored last, after the receive state is ready.
void netsock::set_connected(bool connected) {
    // A new connection starts with nothing left over from an old one.
    if (connected && !is_connected()) {
        m_received.clear();
        m_dropping = false;
        m_sendFailing = false;
    }
    m_connected = connected;
}
