#include "network/unitnetmsgproc.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thingptrlist.h"
#include "network/netfields.h"
#include "network/netmsg.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <bit>

namespace {

using netfields::after_id;

// The player byte of NM_NEW_UNIT that the server sends for a player it has not set up.
constexpr std::uint8_t uninitialized_player = 204;

std::uint16_t u16_after_id(const std::uint8_t* contents, int field) {
    return netfields::get_u16(contents + after_id + 2 * field);
}

// A second unit named by the message (target, building); logged when the client has none.
unit* other_unit(const std::uint8_t* contents, std::uint16_t id) {
    unit* found = find_unit_by_id(u16_after_id(contents, 0));
    if (found == nullptr)
        write_log("unit_netmsg_proc - Invalid Target ID in Message: %i\n", id);
    return found;
}

void new_unit(const std::uint8_t* contents) {
    mission* current = theGlobals.theMission;
    if (current == nullptr) {
        write_log("unit_netmsg_proc - theMission uninitialize for NM_NEW_UNIT.\n");
        return;
    }
    const std::uint32_t unit_id = netfields::get_unit_id(contents);
    const std::uint8_t player_number = contents[after_id];
    const std::uint8_t template_index = contents[after_id + 1];
    // Player 0 stands for the local player in a lookup; the server never sends it.
    player* owner = player_number != 0 ? current->get_player(player_number) : nullptr;
    if (owner == nullptr) {
        write_log(player_number == uninitialized_player
                      ? "unit_netmsg_proc - Player Number Uninitialized in NM_NEW_UNIT.\n"
                      : "unit_netmsg_proc - Invalid Player Number Data found in NM_NEW_UNIT.\n");
        return;
    }
    const unit* unit_template = template_index < theGlobals.theUnitTemplateCount
                                    ? owner->get_unit_template(template_index)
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
    fresh.place_at(u16_after_id(contents, 1), u16_after_id(contents, 2));
    fresh.clamp_to_map();
    spawn_unit(fresh, false);
}

// The building's tech names the type the unit becomes, among the unit owner's templates.
void upgrade(unit& upgraded, const std::uint8_t* contents) {
    unit* building = find_unit_by_id(u16_after_id(contents, 0));
    mission* current = theGlobals.theMission;
    player* owner = current != nullptr && upgraded.get_owner() > 0 ? current->get_player(upgraded.get_owner()) : nullptr;
    const std::uint32_t tech = building != nullptr ? building->get_tech() : 0;
    const unit* new_type = owner != nullptr && tech != 0 ? owner->get_unit_template(std::countr_zero(tech)) : nullptr;
    if (building == nullptr || new_type == nullptr) {
        write_log("unit_netmsg_proc - Invalid Data found in NM_NEW_UNIT.\n");
        return;
    }
    upgraded.set_position(static_cast<std::int32_t>(building->get_x()), static_cast<std::int32_t>(building->get_y()));
    // On a client the upgrade's target is the new type itself: the server has chosen it.
    upgraded.order_target(CMD_UPGRADE, const_cast<unit*>(new_type), false);
    upgraded.set_progress(0);
    building->order_target(CMD_DO_UPGRADE, &upgraded, false);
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

void hero_stats(unit& hero, const std::uint8_t* contents) {
    herolevels levels{};
    unpack_hero_levels(levels, contents + after_id);
    hero.set_hero_levels(levels);
    hero.promote();
    file_hero(hero);
}

void health(unit& changed, std::uint16_t value) {
    // A dying unit's health is the server's no more: a late message must not bring it back.
    if (changed.get_state() == US_DYING || changed.get_state() == US_DEAD)
        return;
    changed.set_health(value);
}

void apply(unit& target, std::uint16_t id, const std::uint8_t* contents) {
    switch (id) {
    case NM_USTOP:
        target.order(CMD_STOP, false);
        break;
    case NM_UMOVE:
        target.set_position(u16_after_id(contents, 0), u16_after_id(contents, 1));
        target.order_point(CMD_MOVE, u16_after_id(contents, 2), u16_after_id(contents, 3), false);
        break;
    case NM_UATTACK_UNIT:
        if (unit* victim = other_unit(contents, id))
            target.order_target(CMD_ATTACK, victim, false);
        break;
    case NM_UUPGRADE:
        upgrade(target, contents);
        break;
    case NM_UHARVEST:
        target.set_position(u16_after_id(contents, 0), u16_after_id(contents, 1));
        target.order_point(CMD_HARVEST, u16_after_id(contents, 0), u16_after_id(contents, 1), false);
        break;
    case NM_UDEPOSIT:
        target.order(CMD_DEPOSIT, false);
        break;
    case NM_UBUILD:
        if (unit* building = other_unit(contents, id))
            target.order_target(CMD_BUILD, building, false);
        break;
    case NM_URECRUIT:
        target.order(CMD_RECRUIT, false);
        break;
    case NM_UDONE_UPGRADING:
        target.set_progress(-1);
        break;
    case NM_UHEALTH:
        health(target, u16_after_id(contents, 0));
        break;
    case NM_UCOMPLETION:
        target.set_progress_percent(contents[after_id]);
        break;
    case NM_UHERO_STATS:
        hero_stats(target, contents);
        break;
    default:
        break;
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

void unit_netmsg_proc(const netmsg& message) {
    const std::uint16_t id = message.get_id();
    // A site being built reaches the client as a new unit; the order itself tells it nothing.
    if (id == NM_UCONSTRUCT)
        return;
    if (!is_unit_netmsg(id) || id == NM_UREPAIR) {
        write_log("unit_netmsg_proc - Unhandled message: %i\n", id);
        return;
    }
    const std::uint8_t* contents = message.get_contents();
    if (contents == nullptr || message.get_size() < netmsg::table_size(id)) {
        write_log("unit_netmsg_proc - Message %i cut short.\n", id);
        return;
    }
    // The frame's update runs on this thread, but the program's other threads read the world
    // too, and the rules change it only under this lock.
    global_lock_guard guard;
    if (id == NM_NEW_UNIT) {
        new_unit(contents);
        return;
    }
    unit* target = find_unit_by_id(netfields::get_unit_id(contents));
    if (target == nullptr) {
        write_log("unit_netmsg_proc - Invalid Unit ID in Message: %i\n", id);
        return;
    }
    // Acts on the new order in this very frame, whatever cool-down it was in.
    target->set_timer(0);
    apply(*target, id, contents);
}
