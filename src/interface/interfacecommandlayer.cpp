#include "interface/interfacecommandlayer.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thingptrlist.h"
#include "interface/serverlink.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgformat.h"
#include "world/command.h"
#include "world/unit.h"

#include <tuple>
#include <type_traits>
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

// The unit orders each kind of entry sends, one per unit; each is picked by the command kind
// its description names. A patrol is not among them: a network game does not send it.
using position_orders = std::tuple<netmsgs::umove, netmsgs::uattack_area, netmsgs::uharvest>;
using target_orders =
    std::tuple<netmsgs::uattack_unit, netmsgs::ufollow, netmsgs::uguard, netmsgs::uupgrade, netmsgs::ubuild>;
// A deposit names storehouse 0: the server chooses it.
using plain_orders = std::tuple<netmsgs::ustop, netmsgs::uhold, netmsgs::udeposit>;

// Calls make(Order{}) for the order of the list that carries the command kind; false when none
// does.
template <class Orders, class Make>
bool for_order(std::int32_t order, Make make) {
    auto carried = [&](auto candidate) {
        if (decltype(candidate)::command != order)
            return false;
        make(candidate);
        return true;
    };
    return std::apply([&](auto... candidates) { return (carried(candidates) || ...); }, Orders{});
}

template <class Orders>
bool carries(std::int32_t order) {
    return for_order<Orders>(order, [](auto) {});
}

bool carries_position(std::int32_t order) { return carries<position_orders>(order); }

// A move names where the unit stands now as well as its goal.
void send_position(const unit& u, std::int32_t order, std::int32_t x, std::int32_t y) {
    for_order<position_orders>(order, [&](auto candidate) {
        using Order = decltype(candidate);
        if constexpr (std::is_same_v<Order, netmsgs::umove>)
            send(Order{head_of(u), netmsgs::pixel(u.get_x()), netmsgs::pixel(u.get_y()), netmsgs::pixel(x),
                       netmsgs::pixel(y)});
        else
            send(Order{head_of(u), netmsgs::pixel(x), netmsgs::pixel(y)});
    });
}

bool carries_target(std::int32_t order) { return order == CMD_DO_UPGRADE || carries<target_orders>(order); }

// A target order without a target has nothing to name on the wire. An upgrade names the unit
// to upgrade first, whichever of the two got the order.
void send_target(const unit& u, std::int32_t order, const unit* target) {
    if (target == nullptr)
        return;
    if (order == CMD_DO_UPGRADE)
        send(netmsgs::uupgrade{head_of(*target), id_of(u)});
    else
        for_order<target_orders>(order, [&](auto candidate) { send(decltype(candidate){head_of(u), id_of(*target)}); });
}

bool carries_plain(std::int32_t order) { return carries<plain_orders>(order); }

void send_plain(const unit& u, std::int32_t order) {
    for_order<plain_orders>(order, [&](auto candidate) { send(decltype(candidate){head_of(u)}); });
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
    else if (order == netmsgs::urecruit::command)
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
    if (order == netmsgs::urecruit_hero::command)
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
    if (order == netmsgs::uconstruct::command && building != nullptr)
        send(netmsgs::uconstruct{head_of(builder), static_cast<std::uint16_t>(building->get_type()), netmsgs::pixel(x),
                                 netmsgs::pixel(y)});
    else
        log_unknown(order);
}
