#pragma once
// The far end of a connection for the network tests: a plain blocking socket on 127.0.0.1
// that a test scripts byte by byte. Every wait has a time limit so that a fault fails the
// test instead of hanging it.

#include "wire.h"

#include <cstdint>

// A connection end: writes what it is told, reads what arrives.
class loopback_peer {
public:
    explicit loopback_peer(int fd = -1) : m_fd(fd) {}
    ~loopback_peer();
    loopback_peer(loopback_peer&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    loopback_peer& operator=(loopback_peer&& other) noexcept;

    int fd() const { return m_fd; }
    void write(const bytes& data) const;
    // Up to count bytes; fewer when the stream ends or nothing comes within the limit.
    bytes read(std::size_t count, int timeout_ms = 5000) const;
    // What has arrived, up to max bytes, once anything has; empty when nothing comes in time.
    bytes read_some(std::size_t max, int timeout_ms = 5000) const;
    // True when count bytes are waiting to be read within the limit.
    bool wait_for(std::size_t count, int timeout_ms = 5000) const;
    // True when the stream ends (the other side shut it down) within the limit; data
    // arriving first is skipped.
    bool sees_end(int timeout_ms = 5000) const;
    void close();

    // A connected plain socket, not owned by any netsock.
    static loopback_peer connect_to(std::uint16_t port);

private:
    int m_fd;
};

// Accepts connections on an ephemeral port of 127.0.0.1.
class loopback_listener {
public:
    loopback_listener();
    ~loopback_listener();
    loopback_listener(const loopback_listener&) = delete;
    loopback_listener& operator=(const loopback_listener&) = delete;

    std::uint16_t port() const { return m_port; }
    // The next connection; fd -1 when none arrives within the limit.
    loopback_peer accept(int timeout_ms = 5000) const;

private:
    int m_fd;
    std::uint16_t m_port = 0;
};

// A port on 127.0.0.1 where nobody listens.
std::uint16_t closed_port();

// Sets the send and receive buffer sizes of a socket, so that a burst of sends cannot all
// be taken at once.
void set_socket_buffers(int fd, int size);
