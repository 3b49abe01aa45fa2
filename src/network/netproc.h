#pragma once
// The window's handler of socket events (platform::socket_message): reads one message per
// read event and hands it to the program's message handler, and keeps each netsock's
// connected flag in step with its CONNECT and CLOSE events.

#include <cstdint>
#include <functional>

class netmsg;
class netsock;

namespace platform {
class message_queue;
}

using netmsg_handler = std::function<void(const netmsg& message, netsock& socket)>;

// socket is the event's wparam, event its lparam (event | error << 16). window is the
// queue the event came from: a further read event is posted there while whole messages
// are still buffered. Returns 0.
std::intptr_t net_proc(platform::message_queue* window, std::uintptr_t socket, std::intptr_t event,
                       const netmsg_handler& handler);
