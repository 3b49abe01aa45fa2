#include "interface/interfacecommandlayer.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thingptrlist.h"
#include "interface/serverlink.h"
#include "network/netmsg.h"
#include "network/netmsgbuilders.h"
#include "world/command.h"
#include "world/unit.h"

#include <cmath>

namespace {

std::uint16_t id_of(const unit& u) { return static_cast<std::uint16_t>(u.get_id()); }

bool network_game() { return theGlobals.theNetworkGame.load(); }

// The server's own interface has no server to send to: in a network game its orders go
// nowhere, outside one they reach its units as in the client.
bool server_in_network_game() { return theGlobals.theBuildMode == buildmode::server && network_game(); }

void log_unknown(std::int32_t order) { write_log("Error, unknown command %d\n", order); }

// The one message of a trade: the server trades for the sender's player, whatever units
// the order named.
bool send_trade(std::int32_t order) {
    if (order != CMD_BUY && order != CMD_SELL)
        return false;
    netmsg message;
    message.set(order == CMD_BUY ? NM_PBUY : NM_PSELL, nullptr);
    send_to_server(message);
    return true;
}

bool fill_position(netmsg& message, const unit& u, std::int32_t order, std::int32_t x, std::int32_t y) {
    switch (order) {
    case CMD_MOVE:
        return netmsg_unit_move(&message, id_of(u), std::trunc(u.get_x()), std::trunc(u.get_y()), x, y);
    case CMD_ATTACK: return netmsg_unit_attack_area(&message, id_of(u), x, y);
    case CMD_HARVEST: return netmsg_unit_harvest(&message, id_of(u), x, y);
    default: return false;
    }
}

bool carries_position(std::int32_t order) {
    return order == CMD_MOVE || order == CMD_ATTACK || order == CMD_HARVEST;
}

// A target order without a target has nothing to name on the wire.
bool fill_target(netmsg& message, const unit& u, std::int32_t order, const unit& target) {
    switch (order) {
    case CMD_ATTACK: return netmsg_unit_attack_unit(&message, id_of(u), id_of(target));
    case CMD_FOLLOW: return netmsg_unit_follow(&message, id_of(u), id_of(target));
    case CMD_GUARD: return netmsg_unit_guard(&message, id_of(u), id_of(target));
    case CMD_UPGRADE: return netmsg_unit_upgrade(&message, id_of(u), id_of(target));
    case CMD_DO_UPGRADE: return netmsg_unit_upgrade(&message, id_of(target), id_of(u));
    case CMD_BUILD: return netmsg_unit_build(&message, id_of(u), id_of(target));
    default: return false;
    }
}

bool carries_target(std::int32_t order) {
    return order == CMD_ATTACK || order == CMD_FOLLOW || order == CMD_GUARD || order == CMD_UPGRADE ||
           order == CMD_DO_UPGRADE || order == CMD_BUILD;
}

bool fill_plain(netmsg& message, const unit& u, std::int32_t order) {
    switch (order) {
    case CMD_STOP: return netmsg_unit_stop(&message, id_of(u));
    case CMD_HOLD: return netmsg_unit_hold(&message, id_of(u));
    case CMD_DEPOSIT: return netmsg_unit_deposit(&message, id_of(u), 0);
    default: return false;
    }
}

bool carries_plain(std::int32_t order) { return order == CMD_STOP || order == CMD_HOLD || order == CMD_DEPOSIT; }

void send_position(unit& u, std::int32_t order, std::int32_t x, std::int32_t y) {
    netmsg message;
    if (fill_position(message, u, order, x, y))
        send_to_server(message);
}

void send_target(unit& u, std::int32_t order, unit* target) {
    netmsg message;
    if (target != nullptr && fill_target(message, u, order, *target))
        send_to_server(message);
}

void send_plain(unit& u, std::int32_t order) {
    netmsg message;
    if (fill_plain(message, u, order))
        send_to_server(message);
}

} // namespace

void order_group_position(thingptrlist<unit>& units, std::int32_t order, std::int32_t x, std::int32_t y, bool queued) {
    if (server_in_network_game())
        return;
    if (!network_game()) {
        units.for_each([&](unit& u) { u.order_point(order, x, y, queued); });
        return;
    }
    if (carries_position(order))
        units.for_each([&](unit& u) { send_position(u, order, x, y); });
    else if (order != CMD_PATROL)
        log_unknown(order);
}

void order_unit_position(unit& target_unit, std::int32_t order, std::int32_t x, std::int32_t y, bool queued) {
    if (server_in_network_game())
        return;
    if (!network_game())
        target_unit.order_point(order, x, y, queued);
    else if (carries_position(order))
        send_position(target_unit, order, x, y);
    else if (order != CMD_PATROL)
        log_unknown(order);
}

void order_group_target(thingptrlist<unit>& units, std::int32_t order, unit* target, bool queued) {
    if (server_in_network_game())
        return;
    if (!network_game()) {
        units.for_each([&](unit& u) { u.order_target(order, target, queued); });
        return;
    }
    if (carries_target(order))
        units.for_each([&](unit& u) { send_target(u, order, target); });
    else if (!send_trade(order))
        log_unknown(order);
}

void order_unit_target(unit& target_unit, std::int32_t order, unit* target, bool queued) {
    if (server_in_network_game())
        return;
    if (!network_game())
        target_unit.order_target(order, target, queued);
    else if (carries_target(order))
        send_target(target_unit, order, target);
    else
        log_unknown(order);
}

void order_group(thingptrlist<unit>& units, std::int32_t order, bool queued) {
    if (server_in_network_game())
        return;
    if (!network_game()) {
        units.for_each([&](unit& u) { u.order(order, queued); });
        return;
    }
    if (carries_plain(order))
        units.for_each([&](unit& u) { send_plain(u, order); });
    else if (!send_trade(order))
        log_unknown(order);
}

void order_unit(unit& target_unit, std::int32_t order, bool queued) {
    if (server_in_network_game())
        return;
    if (!network_game()) {
        target_unit.order(order, queued);
        return;
    }
    netmsg message;
    if (carries_plain(order))
        send_plain(target_unit, order);
    else if (order == CMD_RECRUIT && netmsg_unit_recruit(&message, id_of(target_unit)))
        send_to_server(message);
    else if (!send_trade(order))
        log_unknown(order);
}

void order_unit_value(unit& target_unit, std::int32_t order, std::int32_t value, bool queued) {
    if (server_in_network_game())
        return;
    if (!network_game()) {
        target_unit.order_recruit(order, value, queued);
        return;
    }
    netmsg message;
    if (order == CMD_RECRUIT_HERO && netmsg_recruit_hero(&message, id_of(target_unit), static_cast<std::uint8_t>(value)))
        send_to_server(message);
    else
        log_unknown(order);
}

void order_unit_build(unit& builder, std::int32_t order, unit* building, std::int32_t x, std::int32_t y, bool queued) {
    if (server_in_network_game())
        return;
    if (!network_game()) {
        builder.order_build(order, building, x, y, queued);
        return;
    }
    netmsg message;
    if (order == CMD_CONSTRUCT && building != nullptr &&
        netmsg_unit_construct(&message, id_of(builder), static_cast<std::uint16_t>(building->get_type()), x, y))
        send_to_server(message);
    else
        log_unknown(order);
}
