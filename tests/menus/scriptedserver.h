#pragma once
// The server end of the lobby tests: listens on an ephemeral port of 127.0.0.1, takes one
// client, sends it the messages a test scripts and reports what the client sends. Every
// wait waits on socket events with a time limit, so a fault fails the test, never hangs it.

#include "network/netsock.h"
#include "platform/messagequeue.h"
#include "platform/tcpsocket.h"

#include <cstdint>
#include <memory>

class scriptedserver {
public:
    scriptedserver();

    std::uint16_t port() const { return m_listener.local_port(); }
    // Takes the next connection; false when none arrives in time.
    bool accept(int timeout_ms = 5000);
    // A message without contents (texts empty).
    bool send(std::uint16_t id);
    // The id of the next message from the client; -1 when none comes in time or the
    // connection ends first.
    int receive(int timeout_ms = 5000);
    // True once the client has closed the connection.
    bool sees_end(int timeout_ms = 5000);
    // Drops the client, as a server that goes away does.
    void drop();

private:
    // Waits for the next socket event; 0 when none comes in time.
    std::uint32_t next_event(int timeout_ms);

    platform::message_queue m_events;
    platform::tcpsocket m_listener;
    std::unique_ptr<netsock> m_client;
    bool m_ended = false;
};
