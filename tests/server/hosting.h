#pragma once
// The server's side of the socket tests: the server object (theServer, made here when the
// globals have none), a listener on an ephemeral port of 127.0.0.1 and the host window's
// queue, whose socket events the test hands to server_net_proc as the host thread does.

#include "network/netsock.h"
#include "platform/messagequeue.h"
#include "robot.h"

#include <functional>
#include <memory>
#include <string>

class server;

class hosting {
public:
    hosting();
    ~hosting();
    hosting(const hosting&) = delete;
    hosting& operator=(const hosting&) = delete;

    server& host();
    std::uint16_t port() const { return m_listener.get_local_port(); }
    // Hands socket events to the server until done holds; false when it does not in time.
    bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000);
    // Hands socket events on until the robot has a message, and returns it.
    wire_bytes next_for(robot& client);
    // A robot the server has taken in, with its CONNECTED, GET_NAME and the JOINED of the
    // named records read off.
    std::unique_ptr<robot> join();
    // As join, then named; every robot in others reads the name's JOINED, as does the new one.
    std::unique_ptr<robot> join_named(const std::string& name, const std::vector<robot*>& others = {});

private:
    platform::message_queue m_window;
    std::unique_ptr<server> m_owned;
    netsock m_listener;
};
