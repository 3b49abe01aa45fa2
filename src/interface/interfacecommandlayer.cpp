#include "interface/interfacecommandlayer.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thingptrlist.h"
#include "interface/serverlink.h"
#include "network/netmsg.h"
#include "network/netmsgformat.h"
#include "world/command.h"
#include "world/unit.h"

#include <utility>

namespace {

// Where the messages leave: the program's connection, or nothing.
netmsg_sink& server_sink() {
    static netmsg_sink sink;
    return sink;
}

std::uint16_t id_of(const unit& u) { return static_cast<std::uint16_t>(u.get_id()); }

// The start of every unit order: the unit it is given to.
netmsgs::unithead head_of(const unit& u) { return {id_of(u)}; }

bool network_game() { return theGlobals.theNetworkGame.load(); }

// The server's own interface has no server to send to: in a network game its orders go
// nowhere, outside one they reach its units as in the client.
bool server_in_network_game() { return theGlobals.theBuildMode == buildmode::server && network_game(); }

void log_unknown(std::int32_t order) { write_log("Error, unknown command %d\n", order); }

template <class Message>
void send(const Message& message) {
    send_to_server(netmsgs::encode(message));
}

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

bool carries_position(std::int32_t order) {
    return order == CMD_MOVE || order == CMD_ATTACK || order == CMD_HARVEST;
}

// A move names where the unit stands now as well as its goal.
void send_position(const unit& u, std::int32_t order, std::int32_t x, std::int32_t y) {
    switch (order) {
    case CMD_MOVE:
        send(netmsgs::umove{head_of(u), netmsgs::pixel(u.get_x()), netmsgs::pixel(u.get_y()), netmsgs::pixel(x),
                            netmsgs::pixel(y)});
        break;
    case CMD_ATTACK: send(netmsgs::uattack_area{head_of(u), netmsgs::pixel(x), netmsgs::pixel(y)}); break;
    case CMD_HARVEST: send(netmsgs::uharvest{head_of(u), netmsgs::pixel(x), netmsgs::pixel(y)}); break;
    default: break;
    }
}

bool carries_target(std::int32_t order) {
    return order == CMD_ATTACK || order == CMD_FOLLOW || order == CMD_GUARD || order == CMD_UPGRADE ||
           order == CMD_DO_UPGRADE || order == CMD_BUILD;
}

// A target order without a target has nothing to name on the wire. An upgrade names the unit
// to upgrade first, whichever of the two got the order.
void send_target(const unit& u, std::int32_t order, const unit* target) {
    if (target == nullptr)
        return;
    switch (order) {
    case CMD_ATTACK: send(netmsgs::uattack_unit{head_of(u), id_of(*target)}); break;
    case CMD_FOLLOW: send(netmsgs::ufollow{head_of(u), id_of(*target)}); break;
    case CMD_GUARD: send(netmsgs::uguard{head_of(u), id_of(*target)}); break;
    case CMD_UPGRADE: send(netmsgs::uupgrade{head_of(u), id_of(*target)}); break;
    case CMD_DO_UPGRADE: send(netmsgs::uupgrade{head_of(*target), id_of(u)}); break;
    case CMD_BUILD: send(netmsgs::ubuild{head_of(u), id_of(*target)}); break;
    default: break;
    }
}

bool carries_plain(std::int32_t order) { return order == CMD_STOP || order == CMD_HOLD || order == CMD_DEPOSIT; }

// A deposit names storehouse 0: the server chooses it.
void send_plain(const unit& u, std::int32_t order) {
    switch (order) {
    case CMD_STOP: send(netmsgs::ustop{head_of(u)}); break;
    case CMD_HOLD: send(netmsgs::uhold{head_of(u)}); break;
    case CMD_DEPOSIT: send(netmsgs::udeposit{head_of(u), 0}); break;
    default: break;
    }
}

} // namespace

void set_server_sink(netmsg_sink sink) { server_sink() = std::move(sink); }

bool send_to_server(const netmsg& message) {
    const netmsg_sink& sink = server_sink();
    return sink ? sink(message) : false;
}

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
    if (carries_plain(order))
        send_plain(target_unit, order);
    else if (order == CMD_RECRUIT)
        send(netmsgs::urecruit{head_of(target_unit)});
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
    if (order == CMD_RECRUIT_HERO)
        send(netmsgs::urecruit_hero{head_of(target_unit), static_cast<std::uint8_t>(value)});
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
    if (order == CMD_CONSTRUCT && building != nullptr)
        send(netmsgs::uconstruct{head_of(builder), static_cast<std::uint16_t>(building->get_type()), netmsgs::pixel(x),
                                 netmsgs::pixel(y)});
    else
        log_unknown(order);
}
