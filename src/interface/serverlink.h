#pragma once
// Where the client's messages to the server go: the orders of a network game and the chat
// line. The program points it at its connection; without one a message is dropped, as a
// send on a closed connection would be. Kept with the command layer
// (interfacecommandlayer.cpp), through which every order leaves.

#include <functional>

class netmsg;

using netmsg_sink = std::function<bool(const netmsg&)>;

// Replaces the sink; an empty one drops every message.
void set_server_sink(netmsg_sink sink);
// False when the message was dropped or the send failed.
bool send_to_server(const netmsg& message);
