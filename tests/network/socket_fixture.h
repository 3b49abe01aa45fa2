#pragma once
// A window's side of the socket tests: a message queue, the socket list in the globals, a
// listener to connect to, and a loop that hands socket events to net_proc the way the
// window's message loop does, recording every message the handler gets.

#include "loopback_peer.h"
#include "network/netsocklist.h"
#include "platform/messagequeue.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class netsock;

class socket_test : public ::testing::Test {
protected:
    socket_test();
    ~socket_test() override;

    // Hands events to net_proc until done() holds; false when it does not in time.
    bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000);
    // Hands on the events that arrive within the period: for showing that none come.
    void pump_for(int milliseconds);
    // Registers, connects to the listener, and waits for the CONNECT event.
    bool connect(netsock& socket, loopback_peer& peer);
    int handled(std::uint32_t event) const;

    platform::message_queue window;
    netsocklist list;
    loopback_listener listener;
    log_capture netlog{log_capture::which::net};
    std::vector<bytes> received;  // the wire image of each message handed on, in order

private:
    void handle_one();

    netsocklist* m_previousList;
    std::map<std::uint32_t, int> m_handled;
};
