#pragma once
// A non-blocking TCP socket. Several threads may send on one socket: each send goes out
// whole and in one piece relative to the others, and what the kernel cannot take yet is
// queued and written, in order, as soon as it can. Socket events reach a window's message
// queue through the socket poller (async_select).
//
// Operations that can fail return an error code: 0 for success, otherwise the system's
// error number.

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class message_queue;
class socketpoller;

class tcpsocket {
public:
    // Adopts a handle (an accepted connection); -1 means no socket.
    explicit tcpsocket(int fd = -1);
    ~tcpsocket();
    tcpsocket(const tcpsocket&) = delete;
    tcpsocket& operator=(const tcpsocket&) = delete;

    // Closes any socket held, then creates a fresh stream socket.
    int open();
    // Closes any socket held and takes over the handle (-1 for none).
    void adopt(int fd);
    void close();
    int handle() const { return m_fd.load(); }
    bool is_open() const { return handle() >= 0; }

    // Has socket_message posted into queue for the given SOCKET_EVENT_ bits, until close.
    int async_select(message_queue* queue, std::uint32_t events);

    // Starts connecting; the CONNECT event tells how it ended. 0 or a would-block code
    // (see is_would_block) mean the connection is under way.
    int connect(const char* dotted_address, std::uint16_t port);
    int connect(std::uint32_t address_network_order, std::uint16_t port);

    // A null address binds every local address.
    int bind(const char* dotted_address, std::uint16_t port);
    int listen(int backlog);
    // The longest queue of pending connections the system allows.
    static const int largest_backlog;
    // The accepted connection's handle (non-blocking), or -1 with error set.
    int accept(int& error);
    // Whether data (or the end of the stream) waits to be read, without waiting; 0 or the
    // error of the check.
    int readable(bool& waiting) const;
    // The local port, 0 when unknown.
    std::uint16_t local_port() const;
    // The local IPv4 address (network byte order) and port (host order); 0 or the error.
    int local_name(std::uint32_t& address_network_order, std::uint16_t& port) const;

    // Sends all size bytes or queues what the kernel does not take. When more than
    // max_pending would wait, the peer has stopped reading: the connection is shut down, what
    // waited is dropped, and this send and every later one fail with ENOBUFS (until the
    // socket is opened or adopted again). So the peer never gets a later send without an
    // earlier one.
    int send(const void* data, std::size_t size);
    // Bytes received (> 0), 0 when the peer has closed, -1 with error set (a would-block
    // code when nothing is there yet).
    std::ptrdiff_t recv(void* buffer, std::size_t size, int& error);
    // Ends both directions; the peer sees the end of the stream.
    int shutdown();

    static bool is_would_block(int error);
    // The system's words for a socket error code ("Connection refused"), for the player.
    static std::string describe_error(int error);
    // The error of a send that found the peer no longer reading (see send).
    static bool is_overflow(int error);
    // Reads and drops up to size bytes from a socket that no object here owns, so that its
    // data does not keep it readable.
    static void discard(int fd, void* buffer, std::size_t size);

    // Bytes accepted by send that wait for the kernel.
    static constexpr std::size_t max_pending = 1u << 20;

private:
    void rearm(std::uint32_t event);
    // Writes queued bytes; called with m_sendMutex held.
    int flush_pending();
    void flush_when_writable();

    std::atomic<int> m_fd;
    // Serialises senders; also guards m_pending and m_poller.
    std::mutex m_sendMutex;
    std::vector<std::uint8_t> m_pending;
    bool m_overflowed = false;
    std::shared_ptr<socketpoller> m_poller;
};

} // namespace platform
