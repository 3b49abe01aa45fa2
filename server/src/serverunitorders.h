#pragma once
// The server's side of the unit orders (ids 61-69, 71-78): each order a player gives on its
// client becomes the same order, not queued, on the server's unit, whose update then plays
// it out and tells the clients. Runs on the host thread while the game thread updates the
// world.
//
// Nothing in an order is trusted: the unit must exist and belong to the sender, points
// must lie on the map, and templates must be the owner's.

#include <cstdint>

class netmsg;

bool is_unit_order(std::uint16_t id);
// sender: the net number of the connection the order came from, which in a network game is
// its player's number.
void server_unit_netmsg_proc(const netmsg& message, std::int32_t sender);
