#pragma once
// A network client's side of the unit messages: each message from the server becomes an
// order or a change on the client's copy of the unit, which its own update then plays out.
// Runs on the client's main thread, between frames.
//
// The server's bytes are not trusted: a message about a unit, target, building, player or
// template the client does not have, or one too short for its id, is dropped with a log
// line and changes nothing.

#include <cstdint>

class netmsg;

// The unit messages a client's dispatcher hands on here: those the server sends, and
// NM_UREPAIR, which nothing handles.
bool is_unit_netmsg(std::uint16_t id);
void client_unit_netmsg_proc(const netmsg& message);
