#pragma once
// The server's handler of socket events (platform::socket_message) for its host and game
// windows: accepts connections into the lobby (or turns them away while a game is on),
// reads each message for server_netmsg_proc and removes a record when its connection closes.

#include <cstdint>

namespace platform {
class message_queue;
}

// socket is the event's wparam, event its lparam (event | error << 16); window is the queue
// the event came from, where accepted connections post their events too. Reads go through
// the network layer's net_proc straight to server_netmsg_proc. Returns 0.
std::intptr_t server_net_proc(platform::message_queue* window, std::uintptr_t socket, std::intptr_t event);
