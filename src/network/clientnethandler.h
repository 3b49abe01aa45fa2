#pragma once
// The client's answer to every message the server sends: the protocol replies (pong, name),
// the lobby's events for the interface, the records of the lobby's players
// (theGlobals.theNetPlayerAssocList), the players' resources and outcomes, and the unit
// messages, which go on to client_unit_netmsg_proc. net_proc calls it once per received message, on
// the main thread.
//
// The server's bytes are not trusted: a net number outside 1-254, a text with NUL or control
// bytes, a mission path that is absolute, climbs out with "..", or names no mission file, and
// a player message without a mission to apply it to are refused with a log line and change
// nothing.

class netmsg;
class netsock;

void client_netmsg_proc(const netmsg& message, netsock& socket);
