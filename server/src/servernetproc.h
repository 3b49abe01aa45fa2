#pragma once
// The server's dispatcher of client messages: what each message does depends on the game
// state (lobby, loading, in game). Messages in the wrong state, from unknown connections or
// with ids a client has no business sending are logged and dropped; the connection stays.
// Runs on the host thread.

#include "foundation/nodeptr.h"

class netmsg;
class netsock;
class sclient;

void server_netmsg_proc(const netmsg& message, netsock& from);
// Puts the position on the record that owns the socket; false when none does.
bool find_client_by_socket(nodeptr<sclient>& position, const netsock* socket);
