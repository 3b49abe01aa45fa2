#pragma once
// A computer player's answer to the messages the server sends its connection: the protocol
// replies (pong, its name), its own net number, and its own records of the lobby's players.
// The world messages are left alone: the computer player runs inside the server, whose world
// produced them. The lobby's and the game's events (in progress, mission path, start) have
// nothing to drive here either.

#include "foundation/thingptrlist.h"
#include "network/cclient.h"

#include <cstdint>
#include <string>

class netmsg;
class netsock;

struct aiconnection {
    std::int32_t net_number = -1;
    // The name it answers NM_GET_NAME with.
    std::string name;
    // The lobby's players, newest first.
    thingptrlist<cclient> records;
};

void ai_client_netmsg_proc(const netmsg& message, netsock& socket, aiconnection& connection);
