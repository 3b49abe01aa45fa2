/*
 * Wraps a non-blocking IPv4 stream socket whose sends do not wait for the peer: bytes the kernel
 * refuses go to m_pending, and the poller thread calls flush_when_writable to write them later.
 * async_select ties the socket to the shared poller; from then on connect, listen, accept and recv
 * re-enable their event through rearm, since the poller posts an event only once. m_sendMutex
 * keeps senders and the flush from interleaving on the queue.
 */
#include "platform/tcpsocket.h"

#include "platform/socketpoller.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

sockaddr_in ipv4_address(std::uint32_t address_network_order, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = address_network_order;
    return address;
}

} // namespace

const int tcpsocket::largest_backlog = SOMAXCONN;

tcpsocket::tcpsocket(int fd) : m_fd(fd) {}

// The callback given to the poller holds a bare this; close waits for it to finish before the
// members go away.
tcpsocket::~tcpsocket() { close(); }

int tcpsocket::open() {
    close();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    m_fd = fd;
    return 0;
}

void tcpsocket::adopt(int fd) {
    close();
    m_fd = fd;
}

void tcpsocket::close() {
    int fd = -1;
    std::shared_ptr<socketpoller> poller;
    {
        // The lock ends with this block, before unregister_socket: that call waits for a running
        // flush_when_writable, which itself needs m_sendMutex, so holding it there would deadlock.
        // A flush that gets the lock afterwards sees -1 and returns.
        std::lock_guard guard(m_sendMutex);
        fd = m_fd.exchange(-1);
        m_pending.clear();
        m_overflowed = false;
        poller = std::move(m_poller);
    }
    if (fd < 0)
        return;
    // No event may name the handle once the system hands it out again.
    if (poller)
        poller->unregister_socket(fd);
    ::close(fd);
}

int tcpsocket::async_select(message_queue* queue, std::uint32_t events) {
    std::lock_guard guard(m_sendMutex);
    int fd = m_fd.load();
    if (fd < 0)
        return EBADF;
    std::shared_ptr<socketpoller> poller = socketpoller::shared();
    if (!poller->register_socket(fd, queue, events, [this] { flush_when_writable(); }))
        return EINVAL;
    m_poller = std::move(poller);
    // A send made before there was a poller could not ask for a flush, so the request is made
    // here.
    if (!m_pending.empty())
        m_poller->want_output(fd, true);
    return 0;
}

int tcpsocket::connect(const char* dotted_address, std::uint16_t port) {
    in_addr address{};
    if (dotted_address == nullptr || ::inet_pton(AF_INET, dotted_address, &address) != 1)
        return EINVAL;
    return connect(address.s_addr, port);
}

int tcpsocket::connect(std::uint32_t address_network_order, std::uint16_t port) {
    int fd = m_fd.load();
    if (fd < 0)
        return EBADF;
    sockaddr_in address = ipv4_address(address_network_order, port);
    // A non-blocking connect usually gives EINPROGRESS, which is returned unchanged;
    // is_would_block recognises it as under way.
    int error = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    // Watched only once under way: an idle socket looks writable to poll.
    if (error == 0 || error == EINPROGRESS)
        rearm(SOCKET_EVENT_CONNECT);
    return error;
}

int tcpsocket::bind(const char* dotted_address, std::uint16_t port) {
    int fd = m_fd.load();
    if (fd < 0)
        return EBADF;
    in_addr address{htonl(INADDR_ANY)};
    if (dotted_address != nullptr && ::inet_pton(AF_INET, dotted_address, &address) != 1)
        return EINVAL;
    // A restarted server gets its port back while old connections linger.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local = ipv4_address(address.s_addr, port);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 ? 0 : errno;
}

int tcpsocket::listen(int backlog) {
    int fd = m_fd.load();
    if (fd < 0)
        return EBADF;
    if (::listen(fd, backlog) != 0)
        return errno;
    rearm(SOCKET_EVENT_ACCEPT);
    return 0;
}

int tcpsocket::accept(int& error) {
    // On Linux the accepted handle does not inherit the listener's non-blocking mode, so it is
    // requested again.
    int accepted = ::accept4(m_fd.load(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    error = accepted < 0 ? errno : 0;
    // Re-enabled after a failure too, or no later connection would be announced.
    rearm(SOCKET_EVENT_ACCEPT);
    return accepted;
}

int tcpsocket::readable(bool& waiting) const {
    pollfd watched{m_fd.load(), POLLIN, 0};
    int ready = ::poll(&watched, 1, 0);
    // A hang-up or error counts as waiting because a recv would return at once and report it.
    waiting = ready == 1 && (watched.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return ready < 0 ? errno : 0;
}

std::uint16_t tcpsocket::local_port() const {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    return local_name(address, port) == 0 ? port : 0;
}

int tcpsocket::local_name(std::uint32_t& address_network_order, std::uint16_t& port) const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(m_fd.load(), reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return errno;
    address_network_order = local.sin_addr.s_addr;
    port = ntohs(local.sin_port);
    return 0;
}

int tcpsocket::send(const void* data, std::size_t size) {
    std::lock_guard guard(m_sendMutex);
    int fd = m_fd.load();
    if (fd < 0)
        return EBADF;
    if (m_overflowed)
        return ENOBUFS;
    if (!m_pending.empty()) {
        if (int error = flush_pending(); error != 0)
            return error;
        // What the flush left and the whole new send count together: with 1,000,000 bytes left,
        // 48,576 more still fit (exactly 1,048,576), and one byte beyond that overflows.
        if (m_pending.size() + size > max_pending) {
            // The peer has stopped reading. Leaving this send out and going on with later ones
            // would hand it a stream with a hole; the stream ends here instead.
            m_overflowed = true;
            m_pending.clear();
            ::shutdown(fd, SHUT_RDWR);
            return ENOBUFS;
        }
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t sent = 0;
    // Skipped while older bytes wait, so new ones join the queue behind them instead of
    // overtaking. If the kernel takes 3000 of 5000 bytes and then would block, the last 2000 are
    // queued and the send still returns 0.
    while (m_pending.empty() && sent < size) {
        ssize_t written = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written >= 0) {
            sent += static_cast<std::size_t>(written);
        } else if (is_would_block(errno)) {
            break;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    if (sent < size) {
        m_pending.insert(m_pending.end(), bytes + sent, bytes + size);
        if (m_poller)
            m_poller->want_output(fd, true);
    }
    return 0;
}

// Writes from the front until the queue is empty or the kernel is full; the latter returns 0 with
// the rest kept. A broken connection also empties the queue, so callers must check the result and
// not just m_pending.
int tcpsocket::flush_pending() {
    std::size_t sent = 0;
    int error = 0;
    while (sent < m_pending.size()) {
        ssize_t written = ::send(m_fd.load(), m_pending.data() + sent, m_pending.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written >= 0) {
            sent += static_cast<std::size_t>(written);
        } else if (is_would_block(errno)) {
            break;
        } else if (errno != EINTR) {
            // The connection is broken; what waited for it is lost with it.
            error = errno;
            sent = m_pending.size();
        }
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(sent));
    return error;
}

void tcpsocket::flush_when_writable() {
    std::lock_guard guard(m_sendMutex);
    int fd = m_fd.load();
    if (fd < 0 || !m_poller)
        return;
    // A later send may have written the queue out already.
    bool waited = !m_pending.empty();
    int error = flush_pending();
    // A socket with room stays writable, so the request is withdrawn once nothing waits; otherwise
    // the poller would keep calling. WRITE is announced only when bytes had waited and left
    // without error.
    if (m_pending.empty()) {
        m_poller->want_output(fd, false);
        if (waited && error == 0)
            m_poller->rearm(fd, SOCKET_EVENT_WRITE);
    }
}

std::ptrdiff_t tcpsocket::recv(void* buffer, std::size_t size, int& error) {
    ssize_t received = ::recv(m_fd.load(), buffer, size, MSG_DONTWAIT);
    error = received < 0 ? errno : 0;
    // Re-enabled whatever the result, so a read that found nothing does not silence READ.
    rearm(SOCKET_EVENT_READ);
    return received;
}

int tcpsocket::shutdown() {
    return ::shutdown(m_fd.load(), SHUT_RDWR) == 0 ? 0 : errno;
}

bool tcpsocket::is_would_block(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS;
}

std::string tcpsocket::describe_error(int error) { return std::strerror(error); }

bool tcpsocket::is_overflow(int error) { return error == ENOBUFS; }

void tcpsocket::discard(int fd, void* buffer, std::size_t size) {
    [[maybe_unused]] ssize_t dropped = ::recv(fd, buffer, size, MSG_DONTWAIT);
    // Unlike shared, current starts no poller; without one there is no event to re-enable.
    if (std::shared_ptr<socketpoller> poller = socketpoller::current())
        poller->rearm(fd, SOCKET_EVENT_READ);
}

void tcpsocket::rearm(std::uint32_t event) {
    if (m_poller)
        m_poller->rearm(m_fd.load(), event);
}

} // namespace platform
