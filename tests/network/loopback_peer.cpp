#include "loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <chrono>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Port 0 lets bind pick a free port. Port and address are stored in network byte order.
sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// True means recv won't block, not that data is there: poll also reports a hangup or an error. It
// ignores a descriptor of -1, so a peer without a connection just times out.
bool readable(int fd, int timeout_ms) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, timeout_ms) == 1;
}

} // namespace

loopback_peer::~loopback_peer() { close(); }

// The source is left at -1 so that only one object closes the descriptor. The self check keeps an
// object assigned to itself from closing its own.
loopback_peer& loopback_peer::operator=(loopback_peer&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void loopback_peer::write(const bytes& data) const {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // One send may take only part of the data, hence the loop. Without MSG_NOSIGNAL, writing
        // to a closed connection would raise SIGPIPE and end the test process.
        ssize_t written = ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return;
        sent += static_cast<std::size_t>(written);
    }
}

bytes loopback_peer::read(std::size_t count, int timeout_ms) const {
    bytes data(count);
    std::size_t got = 0;
    // The timeout applies to each wait, not to the whole read: bytes arriving 40 ms apart are all
    // collected with a timeout of 50.
    while (got < count && readable(m_fd, timeout_ms)) {
        ssize_t received = ::recv(m_fd, data.data() + got, count - got, 0);
        if (received <= 0)
            break;
        got += static_cast<std::size_t>(received);
    }
    data.resize(got);
    return data;
}

bytes loopback_peer::read_some(std::size_t max, int timeout_ms) const {
    bytes data(max);
    // One recv at most; a timeout, an end and an error all give an empty result.
    ssize_t received = readable(m_fd, timeout_ms) ? ::recv(m_fd, data.data(), max, 0) : 0;
    data.resize(received > 0 ? static_cast<std::size_t>(received) : 0);
    return data;
}

bool loopback_peer::wait_for(std::size_t count, int timeout_ms) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int waiting = 0;
        // FIONREAD counts the waiting bytes without taking them, so a later read still gets them.
        // poll couldn't tell one byte from count.
        if (::ioctl(m_fd, FIONREAD, &waiting) == 0 && static_cast<std::size_t>(waiting) >= count)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Loopback data is there almost at once; this only covers a busy machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Data still waiting is read and thrown away to reach the end behind it. A failed recv, such as
// after a reset, counts as an end too.
bool loopback_peer::sees_end(int timeout_ms) const {
    std::uint8_t scratch[512];
    while (readable(m_fd, timeout_ms)) {
        ssize_t received = ::recv(m_fd, scratch, sizeof scratch, 0);
        if (received <= 0)
            return true;
    }
    return false;
}

void loopback_peer::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second close, such as the destructor's, do nothing.
    m_fd = -1;
}

loopback_peer loopback_peer::connect_to(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        fd = -1;
    }
    return loopback_peer(fd);
}

loopback_listener::loopback_listener() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // The port is known only after bind, so getsockname reads it back. Clients can connect before
    // accept is called, because the kernel queues them once listen has succeeded.
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 8) == 0 &&
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
}

loopback_listener::~loopback_listener() { ::close(m_fd); }

loopback_peer loopback_listener::accept(int timeout_ms) const {
    if (!readable(m_fd, timeout_ms))
        return loopback_peer();
    return loopback_peer(::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC));
}

std::uint16_t closed_port() {
    // Bound but never listening: connections to it are refused, and no one else gets the
    // port while it stays bound.
    static int holder = [] {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        return fd;
    }();
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    // The holder is made once and stays open, so every call returns the same port.
    return ntohs(address.sin_port);
}

// The size is a request: Linux doubles it and applies its own limits, so the real buffers differ
// from it.
void set_socket_buffers(int fd, int size) {
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}
