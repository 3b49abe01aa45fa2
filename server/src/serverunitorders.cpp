/*
 * Turns a unit order received from a client into a command on the server's unit.
 * server_unit_netmsg_proc picks the message type by id and hands it to take, which decodes the
 * message, takes the global lock, finds the unit and compares its owner with the sender. The apply
 * overload for that type then gives the order. A message that fails one of these checks is logged
 * and dropped, and the sender gets no answer from here.
 */
#include "serverunitorders.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgformat.h"
#include "world/command.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <optional>

namespace {

unit* unit_named(std::uint16_t id) { return find_unit_by_id(id); }

// False while there is no mission, so an order with a point is then dropped. The far edges lie
// outside: on a map 640 pixels wide, x = 639 passes and x = 640 does not.
bool on_map(std::int32_t x, std::int32_t y) {
    const mission* current = theGlobals.theMission;
    return current != nullptr && x < current->get_map().get_pixel_width() && y < current->get_map().get_pixel_height();
}

// Shared by the orders whose target is just a point; id serves the log alone. The result of
// order_point is not looked at, so an order the unit refuses is not logged here.
void order_at(unit& ordered, std::int32_t kind, std::int32_t x, std::int32_t y, std::uint16_t id) {
    if (!on_map(x, y)) {
        write_log("unit_netmsg_proc - Point (%i, %i) off the map in Message: %i\n", x, y, id);
        return;
    }
    ordered.order_point(kind, x, y, false);
}

// Each order message gives its unit the command kind its description names. The message has
// been read whole.
template <netmsgid Id, std::int32_t Command>
void apply(unit& ordered, const netmsgs::unitonly<Id, Command>&) {
    // A hold is ordered without a target; the unit's rules fill it in.
    if constexpr (Command == CMD_HOLD)
        ordered.order_target(Command, nullptr, false);
    else if constexpr (Command != netmsgs::no_command)
        ordered.order(Command, false);
}

// An id that names no unit gives a null target, which is handed on as it is. The other unit may
// belong to any player, since take compares only the ordered unit's owner with the sender.
template <netmsgid Id, std::int32_t Command>
void apply(unit& ordered, const netmsgs::unitpair<Id, Command>& message) {
    ordered.order_target(Command, unit_named(message.other), false);
}

template <netmsgid Id, std::int32_t Command>
void apply(unit& ordered, const netmsgs::unitpoint<Id, Command>& message) {
    order_at(ordered, Command, message.x, message.y, Id);
}

// Only the goal: the unit goes from where the server has it.
void apply(unit& ordered, const netmsgs::umove& message) {
    order_at(ordered, netmsgs::umove::command, message.x1, message.y1, NM_UMOVE);
}

void apply(unit& builder, const netmsgs::uconstruct& message) {
    const std::int32_t index = message.template_index;
    mission* current = theGlobals.theMission;
    // No mission, an index at or past the template count, no such player and no such template all
    // end in a null site_type, so the one test below covers them. The template comes from the
    // builder's owner, whom take has already matched with the sender.
    player* owner = current != nullptr && index < theGlobals.theUnitTemplateCount ? current->get_player(builder.get_owner())
                                                                                   : nullptr;
    unit* site_type = owner != nullptr ? owner->get_unit_template(index) : nullptr;
    if (site_type == nullptr) {
        write_log("unit_netmsg_proc - Invalid Data found in NM_UCONSTRUCT.\n");
        return;
    }
    if (!on_map(message.x, message.y)) {
        write_log("unit_netmsg_proc - Point (%i, %i) off the map in Message: %i\n", message.x, message.y, NM_UCONSTRUCT);
        return;
    }
    builder.order_build(netmsgs::uconstruct::command, site_type, message.x, message.y, false);
}

void apply(unit& ordered, const netmsgs::urecruit_hero& message) {
    ordered.order_recruit(netmsgs::urecruit_hero::command, message.hero_index, false);
}

// Reads the order, finds its unit and checks that the sender owns it, then applies it.
template <class Order>
void take(const netmsg& message, std::int32_t sender) {
    // Decoding needs only the message, so it comes before the lock: one that cannot be decoded
    // never waits for the game thread.
    const std::optional<Order> order = netmsgs::decode<Order>(message);
    if (!order) {
        write_log("unit_netmsg_proc - Unhandled message: %i\n", Order::id);
        return;
    }
    // The game thread changes the world under this lock.
    global_lock_guard guard;
    // The pointer is looked up and used under the same lock, which lasts until take returns; it
    // must not be kept beyond that.
    unit* ordered = unit_named(order->unit.id);
    if (ordered == nullptr) {
        write_log("unit_netmsg_proc - Invalid Unit ID in Message: %i\n", Order::id);
        return;
    }
    // Each player commands its own units only.
    if (ordered->get_owner() != sender) {
        write_log("unit_netmsg_proc - Unit %u is not player %i's in Message: %i\n", order->unit.id, sender, Order::id);
        return;
    }
    apply(*ordered, *order);
}

} // namespace

// The order ids form one block with a gap: 61 and 78 pass, 70 and 79 do not. A new order needs its
// id in this range as well as a case in the switch below.
bool is_unit_order(std::uint16_t id) {
    return id >= NM_USTOP && id <= NM_URECRUIT_HERO && id != NM_UNUSED_70;
}

void server_unit_netmsg_proc(const netmsg& message, std::int32_t sender) {
    switch (message.get_id()) {
    case NM_USTOP: take<netmsgs::ustop>(message, sender); break;
    case NM_UMOVE: take<netmsgs::umove>(message, sender); break;
    case NM_UATTACK_UNIT: take<netmsgs::uattack_unit>(message, sender); break;
    case NM_UATTACK_AREA: take<netmsgs::uattack_area>(message, sender); break;
    case NM_UFOLLOW: take<netmsgs::ufollow>(message, sender); break;
    case NM_UGUARD: take<netmsgs::uguard>(message, sender); break;
    case NM_UPATROL: take<netmsgs::upatrol>(message, sender); break;
    case NM_UUPGRADE: take<netmsgs::uupgrade>(message, sender); break;
    case NM_UHOLD: take<netmsgs::uhold>(message, sender); break;
    case NM_UNOP: take<netmsgs::unop>(message, sender); break;
    case NM_UHARVEST: take<netmsgs::uharvest>(message, sender); break;
    case NM_UDEPOSIT: take<netmsgs::udeposit>(message, sender); break;
    case NM_UCONSTRUCT: take<netmsgs::uconstruct>(message, sender); break;
    case NM_UBUILD: take<netmsgs::ubuild>(message, sender); break;
    case NM_UREPAIR: take<netmsgs::urepair>(message, sender); break;
    case NM_URECRUIT: take<netmsgs::urecruit>(message, sender); break;
    case NM_URECRUIT_HERO: take<netmsgs::urecruit_hero>(message, sender); break;
    default: write_log("unit_netmsg_proc - Unhandled message: %i\n", message.get_id()); break;
    }
}
