/*
 * Plays one client connection to a server on this machine, sending raw messages and cutting the
 * incoming byte stream back into messages. read_some appends what arrives to m_buffer, whole_size
 * judges from the id at the front whether a message is complete, and next takes it off. The
 * cutting relies on the front of m_buffer being a message boundary. Once m_ended is set nothing
 * more is read, but buffered messages can still be taken.
 */
#include "robot.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The messages a server sends a client: the fixed size, and where a text's length byte is.
struct framing {
    // Counts the id and any length byte, but not the text that follows.
    std::size_t size;
    int length_at = -1;
};

framing framing_of(std::uint8_t id) {
    switch (id) {
    case 1: return {2};          // NM_CONNECTED: net number
    case 2: return {4};          // NM_PING: 24-bit stamp
    case 10: return {2};         // NM_GAME_IN_PROGRESS
    case 11: return {1};         // NM_GET_NAME
    case 13: return {2, 1};      // NM_KICK_PLAYER: length, reason
    case 16: return {2, 1};      // NM_MAP_FILENAME: length, path
    case 17: return {3, 2};      // NM_PLAYER_JOINED: net number, length, name
    case 18: return {2};         // NM_PLAYER_DISCONNECTED: net number
    case 23: return {3, 2};      // NM_CHAT: sender, length, text
    case 27: return {1};         // NM_START_GAME
    case 29: return {3};         // NM_PLAYER_IS: net number, player index
    case 19: return {2};         // NM_PLAYER_LOST
    case 20: return {2};         // NM_PLAYER_WON
    case 50: return {6};         // NM_PGOLD, NM_PFOOD, NM_PFAME: player, value
    case 51: return {6};
    case 52: return {6};
    case 60: return {12};        // NM_NEW_UNIT
    case 61: return {6};         // NM_USTOP
    case 62: return {14};        // NM_UMOVE
    case 63: return {8};         // NM_UATTACK_UNIT
    case 68: return {8};         // NM_UUPGRADE
    case 72: return {10};        // NM_UHARVEST
    case 75: return {8};         // NM_UBUILD
    case 77: return {6};         // NM_URECRUIT
    case 79: return {6};         // NM_UDONE_UPGRADING
    case 80: return {8};         // NM_UHEALTH
    case 81: return {7};         // NM_UCOMPLETION
    case 82: return {16};        // NM_UHERO_STATS
    default: return {0};
    }
}

} // namespace

robot::robot(std::uint16_t port) : robot(port, 0) {}

robot::robot(std::uint16_t port, int receive_buffer) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // Done before connecting, because TCP settles its window scaling in the handshake; 0 keeps the
    // system's default.
    if (receive_buffer > 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connection leaves m_fd at -1, which is how is_connected tells.
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        close();
}

robot::~robot() { close(); }

void robot::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Lets the destructor follow an explicit close without closing a descriptor number that may be
    // in use again.
    m_fd = -1;
}

void robot::send(const wire_bytes& message) const {
    std::size_t sent = 0;
    while (sent < message.size()) {
        // The kernel may take only part, hence the loop. MSG_NOSIGNAL makes a closed connection an
        // error return instead of a SIGPIPE that would end the test program.
        ssize_t written = ::send(m_fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return;
        sent += static_cast<std::size_t>(written);
    }
}

std::size_t robot::whole_size() const {
    if (m_buffer.empty())
        return 0;
    const framing frame = framing_of(m_buffer[0]);
    if (frame.size == 0)
        return m_buffer.size();  // unknown to the robot: handed on as it is, for the test to fail on
    if (m_buffer.size() < frame.size)
        return 0;
    // The length byte lies within the fixed size, so it has arrived by now. For NM_PLAYER_JOINED
    // with the name bob, 3 fixed bytes and a length of 3 at index 2 make 6.
    const std::size_t size = frame.size + (frame.length_at >= 0 ? m_buffer[static_cast<std::size_t>(frame.length_at)] : 0);
    return m_buffer.size() >= size ? size : 0;
}

bool robot::read_some(int timeout_ms) {
    pollfd watched{m_fd, POLLIN, 0};
    if (m_fd < 0 || m_ended || ::poll(&watched, 1, timeout_ms) != 1)
        return false;
    std::uint8_t chunk[4096];
    ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
    // 0 is the peer's orderly end; an error such as a reset counts as the end too.
    if (got <= 0) {
        m_ended = true;
        return false;
    }
    m_buffer.insert(m_buffer.end(), chunk, chunk + got);
    return true;
}

bool robot::has_message() {
    while (whole_size() == 0 && read_some(0)) {
    }
    return whole_size() != 0;
}

wire_bytes robot::next(int timeout_ms) {
    while (whole_size() == 0 && read_some(timeout_ms)) {
    }
    const std::size_t size = whole_size();
    // After a time-out size is 0: the message is empty and a partial one stays buffered for a
    // later call.
    wire_bytes message(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(size));
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(size));
    return message;
}

bool robot::has_ended() {
    while (read_some(0)) {
    }
    return m_ended;
}

bool robot::sees_end(int timeout_ms) {
    while (!m_ended && read_some(timeout_ms)) {
    }
    return m_ended;
}

wire_bytes text_message(std::uint8_t id, const std::string& text) {
    // The length is one byte, so text may hold at most 255 bytes; bye under id 13 becomes 13, 3,
    // b, y, e.
    wire_bytes message{id, static_cast<std::uint8_t>(text.size())};
    message.insert(message.end(), text.begin(), text.end());
    return message;
}

wire_bytes numbered_text(std::uint8_t id, std::uint8_t number, const std::string& text) {
    wire_bytes message{id, number, static_cast<std::uint8_t>(text.size())};
    message.insert(message.end(), text.begin(), text.end());
    return message;
}
