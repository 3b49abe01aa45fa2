#include "network/unitnetmsgproc.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thingptrlist.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgformat.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <bit>
#include <optional>
#include <type_traits>

namespace {

// The player byte of NM_NEW_UNIT that the server sends for a player it has not set up.
constexpr std::uint8_t uninitialized_player = 204;

// A second unit named by the message (target, building); logged when the client has none.
unit* other_unit(std::uint16_t other, std::uint16_t id) {
    unit* found = find_unit_by_id(other);
    if (found == nullptr)
        write_log("unit_netmsg_proc - Invalid Target ID in Message: %i\n", id);
    return found;
}

void new_unit(const netmsgs::new_unit& message) {
    mission* current = theGlobals.theMission;
    if (current == nullptr) {
        write_log("unit_netmsg_proc - theMission uninitialize for NM_NEW_UNIT.\n");
        return;
    }
    const std::uint32_t unit_id = message.unit.id;
    // Player 0 stands for the local player in a lookup; the server never sends it.
    player* owner = message.player != 0 ? current->get_player(message.player) : nullptr;
    if (owner == nullptr) {
        write_log(message.player == uninitialized_player
                      ? "unit_netmsg_proc - Player Number Uninitialized in NM_NEW_UNIT.\n"
                      : "unit_netmsg_proc - Invalid Player Number Data found in NM_NEW_UNIT.\n");
        return;
    }
    const unit* unit_template = message.template_index < theGlobals.theUnitTemplateCount
                                    ? owner->get_unit_template(message.template_index)
                                    : nullptr;
    if (unit_template == nullptr) {
        write_log("unit_netmsg_proc - Unit Type Uninitialized in NM_NEW_UNIT.\n");
        return;
    }
    // A second unit under one id would hide the first from every later message.
    if (find_unit_by_id(unit_id) != nullptr) {
        write_log("unit_netmsg_proc - Unit ID %u already in use in NM_NEW_UNIT.\n", unit_id);
        return;
    }
    unit fresh(unit_id);
    fresh = *unit_template;
    fresh.set_owner(owner->get_number());
    fresh.place_at(message.x, message.y);
    fresh.clamp_to_map();
    spawn_unit(fresh, false);
}

void file_hero(unit& hero) {
    player* owner = theGlobals.theMission != nullptr && hero.get_owner() > 0
                        ? theGlobals.theMission->get_player(hero.get_owner())
                        : nullptr;
    if (owner == nullptr)
        return;
    thingptrlist<unit>& heroes = owner->get_heroes();
    nodeptr<unit> at;
    heroes.get_first(at);
    for (unit* filed = heroes.get(at); filed != nullptr; heroes.increment(at), filed = heroes.get(at)) {
        if (filed == &hero)
            return;
    }
    heroes.add(at, &hero);
}

// The building's tech names the type the unit becomes, among the unit owner's templates.
void apply(unit& upgraded, const netmsgs::uupgrade& message) {
    unit* building = find_unit_by_id(message.other);
    mission* current = theGlobals.theMission;
    player* owner = current != nullptr && upgraded.get_owner() > 0 ? current->get_player(upgraded.get_owner()) : nullptr;
    const std::uint32_t tech = building != nullptr ? building->get_tech() : 0;
    const unit* new_type = owner != nullptr && tech != 0 ? owner->get_unit_template(std::countr_zero(tech)) : nullptr;
    if (building == nullptr || new_type == nullptr) {
        write_log("unit_netmsg_proc - Invalid Data found in NM_NEW_UNIT.\n");
        return;
    }
    upgraded.set_position(static_cast<std::int32_t>(building->get_x()), static_cast<std::int32_t>(building->get_y()));
    // On a client the upgrade's target is the new type itself: the server has chosen it. The
    // unit's next update makes it the new type, hidden, with no progress; an unfinished unit
    // would not be updated, so its progress is left alone until then.
    upgraded.order_target(netmsgs::uupgrade::command, const_cast<unit*>(new_type), false);
    building->order_target(CMD_DO_UPGRADE, &upgraded, false);
}

void apply(unit& hero, const netmsgs::uhero_stats& message) {
    herolevels levels{};
    unpack_hero_levels(levels, message.levels.data());
    hero.set_hero_levels(levels);
    hero.promote();
    file_hero(hero);
}

void apply(unit& changed, const netmsgs::uhealth& message) {
    // A dying unit's health is the server's no more: a late message must not bring it back.
    if (changed.get_state() == US_DYING || changed.get_state() == US_DEAD)
        return;
    changed.set_health(message.health);
}

// The orders give the unit the command kind their description names, from where the server
// has it.
void apply(unit& target, const netmsgs::umove& message) {
    target.set_position(message.x0, message.y0);
    target.order_point(netmsgs::umove::command, message.x1, message.y1, false);
}

// Each message is one harvest action on the server: the food moves here as it is told, not
// by the client's clock, so that the field and the basket agree with the server's.
void apply(unit& target, const netmsgs::uharvest& message) {
    target.set_position(message.x, message.y);
    target.take_harvest();
    target.order_point(netmsgs::uharvest::command, message.x, message.y, false);
}

template <netmsgid Id, std::int32_t Command>
void apply(unit& target, const netmsgs::unitonly<Id, Command>&) {
    if constexpr (Id == NM_UDONE_UPGRADING)
        target.set_progress(-1);
    else if constexpr (Command != netmsgs::no_command)
        target.order(Command, false);
}

// An attack or a build step on the second unit; the storehouse of a deposit is the server's
// business.
template <netmsgid Id, std::int32_t Command>
void apply(unit& target, const netmsgs::unitpair<Id, Command>& message) {
    if constexpr (Id == NM_UDEPOSIT) {
        // Emptied now: the server's next order (a walk back to the field) comes at once and
        // would replace the deposit before it ran.
        target.empty_basket();
        target.order(Command, false);
    } else if (unit* other = other_unit(message.other, Id)) {
        target.order_target(Command, other, false);
    }
}

void apply(unit& target, const netmsgs::ucompletion& message) { target.set_progress_percent(message.percent); }

template <class Message>
void take(const netmsg& netmessage) {
    const std::optional<Message> message = netmsgs::decode<Message>(netmessage);
    if (!message) {
        write_log("unit_netmsg_proc - Message %i cut short.\n", Message::id);
        return;
    }
    // The frame's update runs on this thread, but the program's other threads read the world
    // too, and the rules change it only under this lock.
    global_lock_guard guard;
    if constexpr (std::is_same_v<Message, netmsgs::new_unit>) {
        new_unit(*message);
    } else {
        unit* target = find_unit_by_id(message->unit.id);
        if (target == nullptr) {
            write_log("unit_netmsg_proc - Invalid Unit ID in Message: %i\n", Message::id);
            return;
        }
        // Acts on the new order in this very frame, whatever cool-down it was in.
        target->set_timer(0);
        apply(*target, *message);
    }
}

} // namespace

bool is_unit_netmsg(std::uint16_t id) {
    switch (id) {
    case NM_NEW_UNIT:
    case NM_USTOP:
    case NM_UMOVE:
    case NM_UATTACK_UNIT:
    case NM_UUPGRADE:
    case NM_UHARVEST:
    case NM_UDEPOSIT:
    case NM_UBUILD:
    case NM_UREPAIR:
    case NM_URECRUIT:
    case NM_UDONE_UPGRADING:
    case NM_UHEALTH:
    case NM_UCOMPLETION:
    case NM_UHERO_STATS:
        return true;
    default:
        return false;
    }
}

void client_unit_netmsg_proc(const netmsg& message) {
    switch (message.get_id()) {
    case NM_NEW_UNIT: take<netmsgs::new_unit>(message); break;
    case NM_USTOP: take<netmsgs::ustop>(message); break;
    case NM_UMOVE: take<netmsgs::umove>(message); break;
    case NM_UATTACK_UNIT: take<netmsgs::uattack_unit>(message); break;
    case NM_UUPGRADE: take<netmsgs::uupgrade>(message); break;
    case NM_UHARVEST: take<netmsgs::uharvest>(message); break;
    case NM_UDEPOSIT: take<netmsgs::udeposit>(message); break;
    case NM_UBUILD: take<netmsgs::ubuild>(message); break;
    case NM_URECRUIT: take<netmsgs::urecruit>(message); break;
    case NM_UDONE_UPGRADING: take<netmsgs::udone_upgrading>(message); break;
    case NM_UHEALTH: take<netmsgs::uhealth>(message); break;
    case NM_UCOMPLETION: take<netmsgs::ucompletion>(message); break;
    case NM_UHERO_STATS: take<netmsgs::uhero_stats>(message); break;
    // A site being built reaches the client as a new unit; the order itself tells it nothing.
    case NM_UCONSTRUCT: break;
    default: write_log("unit_netmsg_proc - Unhandled message: %i\n", message.get_id()); break;
    }
}
