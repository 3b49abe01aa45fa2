/*
 * Drives sockets by hand in place of a running window. connect registers a netsock with the queue
 * and dials the listener; pump_until and pump_for wait on the queue, and handle_one passes one
 * message at a time to net_proc. The results collect in the counts behind handled and in received.
 */
#include "socket_fixture.h"

#include "foundation/globals.h"
#include "netmsg/netmsg.h"
#include "network/netproc.h"
#include "network/netsock.h"
#include "platform/clock.h"
#include "platform/socketpoller.h"

socket_test::socket_test() : m_previousList(theGlobals.theNetsockList) { theGlobals.theNetsockList = &list; }

socket_test::~socket_test() { theGlobals.theNetsockList = m_previousList; }

void socket_test::handle_one() {
    platform::window_message message;
    // A wait can end with no message to take; that is not a failure.
    if (!window.peek(message, true))
        return;
    ASSERT_EQ(message.id, platform::socket_message);
    // The low word of lparam is the event and the high word its error, so a failed event counts
    // under the same key as a good one.
    ++m_handled[static_cast<std::uint32_t>(message.lparam) & 0xFFFF];
    net_proc(&window, message.wparam, message.lparam, [this](const netmsg& got, netsock&) {
        bytes wire(static_cast<std::size_t>(got.get_size()));
        got.serialize(wire.data());
        received.push_back(wire);
    });
}

bool socket_test::pump_until(const std::function<bool()>& done, int timeout_ms) {
    std::uint32_t start = platform::time_ms();
    while (!done()) {
        // Unsigned subtraction stays right when the 32-bit count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        std::uint32_t spent = platform::time_ms() - start;
        // The time is tested before the subtraction, which would otherwise wrap to a huge wait.
        // done is asked once more at the end.
        if (spent >= static_cast<std::uint32_t>(timeout_ms) || !window.wait(static_cast<std::uint32_t>(timeout_ms) - spent))
            return done();
        handle_one();
    }
    return true;
}

void socket_test::pump_for(int milliseconds) {
    std::uint32_t start = platform::time_ms();
    // Each round waits only for what is left: with 50 ms asked and an event after 20, the next
    // wait is 30.
    for (std::uint32_t spent = 0; spent < static_cast<std::uint32_t>(milliseconds); spent = platform::time_ms() - start)
        if (window.wait(static_cast<std::uint32_t>(milliseconds) - spent))
            handle_one();
}

bool socket_test::connect(netsock& socket, loopback_peer& peer) {
    constexpr std::uint32_t events = platform::SOCKET_EVENT_READ | platform::SOCKET_EVENT_ACCEPT |
                                     platform::SOCKET_EVENT_CONNECT | platform::SOCKET_EVENT_CLOSE;
    if (!socket.async_select(&window, events) || !socket.connect_to("127.0.0.1", listener.port()))
        return false;
    peer = listener.accept();
    return peer.fd() >= 0 && pump_until([&] { return socket.is_connected(); });
}

int socket_test::handled(std::uint32_t event) const {
    auto found = m_handled.find(event);
    return found == m_handled.end() ? 0 : found->second;
}
