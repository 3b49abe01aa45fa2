/*
 * Pins down when a platform::tcpsocket posts events to a message queue and how it treats bytes the
 * kernel does not take at once, over real loopback connections. next_event turns a queue message
 * into a socket_event, so a test compares handle, event and error in one step. connect_socket
 * brings a socket to the point just after its CONNECT event. That an event does not come is shown
 * by a 50 ms wait that ends empty.
 */
#include "loopback_peer.h"

#include "platform/messagequeue.h"
#include "platform/socketpoller.h"
#include "platform/tcpsocket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace {

using platform::SOCKET_EVENT_ACCEPT;
using platform::SOCKET_EVENT_CLOSE;
using platform::SOCKET_EVENT_CONNECT;
using platform::SOCKET_EVENT_READ;
using platform::SOCKET_EVENT_WRITE;

// The defaulted comparison lets a test hold a whole expected event against the optional that
// next_event returns; an empty optional equals no event, so a timeout fails the test too.
struct socket_event {
    int socket;
    std::uint32_t event;
    int error;
    bool operator==(const socket_event&) const = default;
};

// GoogleTest prints the events of a failed comparison through this operator.
std::ostream& operator<<(std::ostream& out, const socket_event& e) {
    return out << "{socket " << e.socket << ", event " << e.event << ", error " << e.error << "}";
}

std::optional<socket_event> next_event(platform::message_queue& window, std::uint32_t timeout_ms = 5000) {
    if (!window.wait(timeout_ms))
        return std::nullopt;
    platform::window_message message = window.get();
    EXPECT_EQ(message.id, platform::socket_message);
    auto word = static_cast<std::uint32_t>(message.lparam);
    // The event sits in the low 16 bits and the error above it: 0x6F0010 splits into event 16 and
    // error 111.
    return socket_event{static_cast<int>(message.wparam), word & 0xFFFF, static_cast<int>(word >> 16)};
}

// Connects a fresh socket to the listener and takes the CONNECT event.
void connect_socket(platform::tcpsocket& socket, platform::message_queue& window, std::uint32_t events,
                    const loopback_listener& listener, loopback_peer& peer) {
    ASSERT_EQ(socket.open(), 0);
    // The queue is registered before the connect starts, so the outcome of the connect has
    // somewhere to be reported.
    ASSERT_EQ(socket.async_select(&window, events), 0);
    int started = socket.connect("127.0.0.1", listener.port());
    // A non-blocking connect may finish at once or still be under way. Both lead to the same
    // CONNECT event, so both are accepted.
    ASSERT_TRUE(started == 0 || platform::tcpsocket::is_would_block(started)) << started;
    peer = listener.accept();
    // Taking the CONNECT event here means that the caller's first next_event sees what the test
    // itself causes. The events passed in must therefore include SOCKET_EVENT_CONNECT.
    ASSERT_EQ(next_event(window), (socket_event{socket.handle(), SOCKET_EVENT_CONNECT, 0}));
}

TEST(tcpsocket, a_refused_connect_reports_the_error_in_the_high_word) {
    platform::message_queue window;
    platform::tcpsocket socket;
    ASSERT_EQ(socket.open(), 0);
    ASSERT_EQ(socket.async_select(&window, SOCKET_EVENT_CONNECT | SOCKET_EVENT_CLOSE), 0);
    int started = socket.connect("127.0.0.1", closed_port());
    // If the refusal comes straight from connect, there is no later event to look at, so the test
    // has nothing to check.
    if (started == ECONNREFUSED)
        GTEST_SKIP() << "refused at once";
    ASSERT_TRUE(platform::tcpsocket::is_would_block(started) || started == 0) << started;
    EXPECT_EQ(next_event(window), (socket_event{socket.handle(), SOCKET_EVENT_CONNECT, ECONNREFUSED}));
    // A failed connect is not followed by a close.
    EXPECT_FALSE(next_event(window, 50));
}

TEST(tcpsocket, read_comes_once_per_recv_and_close_once_after_the_data) {
    loopback_listener listener;
    platform::message_queue window;
    platform::tcpsocket socket;
    loopback_peer peer;
    connect_socket(socket, window, SOCKET_EVENT_READ | SOCKET_EVENT_CONNECT | SOCKET_EVENT_CLOSE, listener, peer);
    int fd = socket.handle();

    peer.write({1, 2, 3});
    EXPECT_EQ(next_event(window), (socket_event{fd, SOCKET_EVENT_READ, 0}));
    // This byte arrives while the first READ is still unanswered. It must stay silent, because
    // only a recv makes the next READ possible.
    peer.write({4});
    EXPECT_FALSE(next_event(window, 50)) << "a second READ before the first was read";

    // Four bytes were sent and the buffer holds two: the first recv leaves 3 and 4 behind, the
    // second empties the stream.
    std::uint8_t buffer[2];
    int error = 0;
    EXPECT_EQ(socket.recv(buffer, sizeof buffer, error), 2);
    // Bytes remain, so the recv brings another READ; the peer's close waits behind them.
    peer.close();
    EXPECT_EQ(next_event(window), (socket_event{fd, SOCKET_EVENT_READ, 0}));
    EXPECT_EQ(socket.recv(buffer, sizeof buffer, error), 2);
    EXPECT_EQ(next_event(window), (socket_event{fd, SOCKET_EVENT_CLOSE, 0}));
    // A recv of 0 is the end of the stream. Reading it must not bring the CLOSE event back.
    EXPECT_EQ(socket.recv(buffer, sizeof buffer, error), 0);
    EXPECT_FALSE(next_event(window, 50)) << "CLOSE twice";
}

TEST(tcpsocket, accept_comes_again_only_after_an_accept) {
    platform::message_queue window;
    platform::tcpsocket listening;
    ASSERT_EQ(listening.open(), 0);
    ASSERT_EQ(listening.async_select(&window, SOCKET_EVENT_ACCEPT | SOCKET_EVENT_READ | SOCKET_EVENT_CLOSE), 0);
    // Port 0 lets the system choose a free port, which local_port then reports for the peers to
    // dial.
    ASSERT_EQ(listening.bind("127.0.0.1", 0), 0);
    ASSERT_EQ(listening.listen(4), 0);
    std::uint16_t port = listening.local_port();
    ASSERT_NE(port, 0);

    // Both connections wait in the backlog before the first accept, yet only one ACCEPT event may
    // show. The second is due once accept has taken the first connection and another remains.
    loopback_peer first = loopback_peer::connect_to(port);
    loopback_peer second = loopback_peer::connect_to(port);
    ASSERT_GE(second.fd(), 0);
    EXPECT_EQ(next_event(window), (socket_event{listening.handle(), SOCKET_EVENT_ACCEPT, 0}));
    EXPECT_FALSE(next_event(window, 50));

    int error = 0;
    platform::tcpsocket accepted(listening.accept(error));
    ASSERT_TRUE(accepted.is_open()) << error;
    EXPECT_EQ(next_event(window), (socket_event{listening.handle(), SOCKET_EVENT_ACCEPT, 0}));
    platform::tcpsocket other(listening.accept(error));
    ASSERT_TRUE(other.is_open()) << error;

    // An accepted socket reports data that came before it was registered.
    first.write({9});
    ASSERT_TRUE(first.fd() >= 0);
    ASSERT_EQ(accepted.async_select(&window, SOCKET_EVENT_READ | SOCKET_EVENT_CLOSE), 0);
    EXPECT_EQ(next_event(window), (socket_event{accepted.handle(), SOCKET_EVENT_READ, 0}));
}

TEST(tcpsocket, what_the_kernel_cannot_take_goes_out_later_in_order) {
    loopback_listener listener;
    platform::message_queue window;
    platform::tcpsocket socket;
    loopback_peer peer;
    connect_socket(socket, window, SOCKET_EVENT_CONNECT | SOCKET_EVENT_WRITE, listener, peer);
    // A newly connected socket announces once that it can send. That event is taken here so that
    // the WRITE at the end of the test can only come from the emptied queue.
    EXPECT_EQ(next_event(window), (socket_event{socket.handle(), SOCKET_EVENT_WRITE, 0}));
    // Small kernel buffers force the queueing: 200 rounds of 1000 bytes make 200000, far more than
    // the 4096 asked for here.
    set_socket_buffers(socket.handle(), 4096);

    // The peer reads nothing yet: a queue builds up, within the limit.
    bytes block(1000);
    std::size_t accepted = 0;
    for (int round = 0; round < 200; ++round) {
        // Each byte is the low 8 bits of its offset in the stream. The second block starts with
        // 1000 mod 256 = 232, so a lost or swapped block breaks the pattern that the peer checks.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::uint8_t>(accepted + i);
        // Zero means that the whole block was taken, whether by the kernel or into the socket's
        // own queue.
        ASSERT_EQ(socket.send(block.data(), block.size()), 0);
        accepted += block.size();
    }
    bytes arrived = peer.read(accepted);
    ASSERT_EQ(arrived.size(), accepted);
    for (std::size_t i = 0; i < accepted; ++i)
        ASSERT_EQ(arrived[i], static_cast<std::uint8_t>(i)) << "byte " << i;
    // Once the queue is out the owner hears that it may send again.
    EXPECT_EQ(next_event(window), (socket_event{socket.handle(), SOCKET_EVENT_WRITE, 0}));
    // Nothing may follow the last byte: a block sent twice would show up here.
    EXPECT_TRUE(peer.read(1, 20).empty());
}

TEST(tcpsocket, a_peer_that_stops_reading_loses_the_connection_not_a_part_of_the_stream) {
    loopback_listener listener;
    platform::message_queue window;
    platform::tcpsocket socket;
    loopback_peer peer;
    connect_socket(socket, window, SOCKET_EVENT_CONNECT | SOCKET_EVENT_CLOSE, listener, peer);
    set_socket_buffers(socket.handle(), 4096);

    bytes block(1000);
    std::size_t accepted = 0;
    int refused = 0;
    // The loop ends at the first refusal; 2000 rounds, or 2000000 bytes, only keep it from running
    // on if none comes.
    for (int round = 0; round < 2000 && refused == 0; ++round) {
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::uint8_t>(accepted + i);
        refused = socket.send(block.data(), block.size());
        // A refused block is not counted, so accepted is the length of the stream the socket took
        // on.
        if (refused == 0)
            accepted += block.size();
    }
    EXPECT_TRUE(platform::tcpsocket::is_overflow(refused)) << refused;
    // The kernel's buffers hold part of what was accepted, so the total at the refusal lies above
    // the queue's own limit.
    EXPECT_GT(accepted, platform::tcpsocket::max_pending);
    // Later sends, small ones included, are refused too: none may follow the gap.
    const std::uint8_t small = 1;
    EXPECT_TRUE(platform::tcpsocket::is_overflow(socket.send(&small, 1)));

    // The peer finds a start of the stream, in order, then its end.
    bytes arrived = peer.read(accepted);
    // Bytes still queued at the overflow are given up as well, so the peer gets fewer than send
    // had accepted, though without a hole.
    EXPECT_LT(arrived.size(), accepted);
    for (std::size_t i = 0; i < arrived.size(); ++i)
        ASSERT_EQ(arrived[i], static_cast<std::uint8_t>(i)) << "byte " << i;
    EXPECT_TRUE(peer.sees_end());
    // And the owner hears of the close as of any other.
    EXPECT_EQ(next_event(window), (socket_event{socket.handle(), SOCKET_EVENT_CLOSE, 0}));
}

TEST(tcpsocket, closing_stops_the_events_of_its_handle) {
    loopback_listener listener;
    platform::message_queue window;
    platform::tcpsocket socket;
    loopback_peer peer;
    connect_socket(socket, window, SOCKET_EVENT_READ | SOCKET_EVENT_CONNECT | SOCKET_EVENT_CLOSE, listener, peer);
    socket.close();
    EXPECT_FALSE(socket.is_open());
    // Either of these would have brought an event, READ or CLOSE, had the socket still been open.
    peer.write({1});
    peer.close();
    EXPECT_FALSE(next_event(window, 50));
}

} // namespace
