/*
 * Plays the server for one client at a time, with the listener and the client socket both
 * reporting to one event queue. Accepting and receiving try the socket first and wait for an event
 * only when it has nothing, until a deadline fixed at the start. Once the connection is seen to
 * end, m_ended stays set until the next accept.
 */
#include "scriptedserver.h"

#include "netmsg/netmsg.h"
#include "platform/socketpoller.h"

#include <chrono>

namespace {

using clock_type = std::chrono::steady_clock;

// Never below 0: next_event casts to unsigned, where -5 would become a wait of about 49 days.
int remaining_ms(clock_type::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

scriptedserver::scriptedserver() {
    m_listener.open();
    m_listener.bind("127.0.0.1", 0);
    m_listener.listen(1);
    m_listener.async_select(&m_events, platform::SOCKET_EVENT_ACCEPT);
}

std::uint32_t scriptedserver::next_event(int timeout_ms) {
    platform::window_message message;
    if (!m_events.wait(static_cast<std::uint32_t>(timeout_ms)) || !m_events.peek(message, true))
        return 0;
    // The event sits in the low 16 bits; the rest is masked off so that it compares equal to the
    // constants.
    return static_cast<std::uint32_t>(message.lparam) & 0xFFFF;
}

bool scriptedserver::accept(int timeout_ms) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int error = 0;
        if (const int accepted = m_listener.accept(error); accepted >= 0) {
            m_client = std::make_unique<netsock>(accepted);
            m_client->set_connected(true);
            m_client->async_select(&m_events, platform::SOCKET_EVENT_READ | platform::SOCKET_EVENT_CLOSE);
            m_ended = false;
            return true;
        }
        if (next_event(remaining_ms(deadline)) == 0)
            return false;
    }
}

bool scriptedserver::send(std::uint16_t id) { return m_client != nullptr && m_client->send_netmsg(id, nullptr); }

int scriptedserver::receive(int timeout_ms) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    while (m_client != nullptr) {
        netmsg message;
        const netsock::received got = m_client->recv_netmsg(&message);
        if (got == netsock::received::message)
            return message.get_id();
        if (got == netsock::received::failed)
            m_ended = true;
        if (m_ended)
            return -1;
        const std::uint32_t event = next_event(remaining_ms(deadline));
        if (event == 0)
            return -1;
        // A close does not return yet: the loop reads once more, so a message sent just before it
        // is still delivered.
        m_ended = m_ended || event == platform::SOCKET_EVENT_CLOSE;
    }
    return -1;
}

bool scriptedserver::sees_end(int timeout_ms) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    while (!m_ended) {
        // Whatever the client still sends is passed over.
        if (receive(remaining_ms(deadline)) < 0)
            return m_ended;
    }
    return true;
}

void scriptedserver::drop() { m_client.reset(); }
