/*
 * Hosts a server inside the test process and joins robots to it over real sockets. Socket events
 * arrive as messages in one window's queue, and pump_until passes them to server_net_proc until a
 * condition holds. The other waits are built on it, so a test should wait through them: blocking
 * in another way would leave the server's events unhandled. The server is reached through
 * theGlobals, which the code under test shares.
 */
#include "hosting.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "netmsg/netmsgids.h"
#include "platform/socketpoller.h"
#include "server.h"
#include "servernetfuncs.h"

#include <gtest/gtest.h>

#include <chrono>

hosting::hosting() {
    // A server that already exists is borrowed: m_owned stays null, and the destructor then leaves
    // the global pointer in place.
    if (theGlobals.theServer == nullptr) {
        m_owned = std::make_unique<server>();
        theGlobals.theServer = m_owned.get();
    }
    // Registered first, as the server program does: listening arms the accept event.
    EXPECT_TRUE(m_listener.async_select(&m_window, platform::SOCKET_EVENT_ACCEPT | platform::SOCKET_EVENT_CLOSE));
    // Port 0 lets the system choose a free port, which robots get from port().
    EXPECT_TRUE(m_listener.start_listening(0));
}

hosting::~hosting() {
    {
        // The connections post their events into this window's queue: they go first.
        global_lock_guard guard;
        host().get_clients().clear();
    }
    if (m_owned != nullptr)
        theGlobals.theServer = nullptr;
}

server& hosting::host() { return *theGlobals.theServer; }

bool hosting::pump_until(const std::function<bool()>& done, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Short waits: some conditions change on other threads, without a socket event.
        platform::window_message message;
        // One message is handled per pass, so pumping stops as soon as the condition holds and
        // later messages stay queued.
        if (m_window.wait(10) && m_window.peek(message, true))
            server_net_proc(&m_window, message.wparam, message.lparam);
    }
    return true;
}

wire_bytes hosting::next_for(robot& client) {
    EXPECT_TRUE(pump_until([&] { return client.has_message(); }));
    return client.next(0);
}

std::unique_ptr<robot> hosting::join() {
    // Counted before connecting, so the wait is for one more client than there was, whoever else
    // has joined.
    const int before = host().get_clients().count();
    auto client = std::make_unique<robot>(port());
    EXPECT_TRUE(client->is_connected());
    EXPECT_TRUE(pump_until([&] { return host().get_clients().count() > before; }));
    const wire_bytes connected = next_for(*client);
    EXPECT_EQ(connected.size(), 2u);
    EXPECT_EQ(connected.at(0), NM_CONNECTED);
    EXPECT_EQ(next_for(*client), wire_bytes{NM_GET_NAME});
    int named = 0;
    // The newcomer has no name yet and is not counted. With two named players before it, two
    // NM_PLAYER_JOINED are read here, leaving its stream empty for the caller.
    host().for_each_client([&](sclient& record) { named += record.has_name() ? 1 : 0; });
    for (int i = 0; i < named; ++i)
        EXPECT_EQ(next_for(*client).at(0), NM_PLAYER_JOINED);
    return client;
}

std::unique_ptr<robot> hosting::join_named(const std::string& name, const std::vector<robot*>& others) {
    std::unique_ptr<robot> client = join();
    client->send(text_message(NM_MY_NAME, name));
    // Every named client that is left out of others keeps this message unread, and its next read
    // would return it.
    for (robot* told : others)
        EXPECT_EQ(next_for(*told).at(0), NM_PLAYER_JOINED);
    const wire_bytes joined = next_for(*client);
    EXPECT_EQ(std::string(joined.begin() + 3, joined.end()), name);
    return client;
}
