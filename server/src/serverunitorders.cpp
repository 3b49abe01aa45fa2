#include "serverunitorders.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "network/netfields.h"
#include "network/netmsg.h"
#include "world/command.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

namespace {

using netfields::after_id;

std::int32_t field(const std::uint8_t* contents, int index) {
    return netfields::get_u16(contents + after_id + 2 * index);
}

unit* unit_in_field(const std::uint8_t* contents, int index) {
    return find_unit_by_id(static_cast<std::uint32_t>(field(contents, index)));
}

bool on_map(std::int32_t x, std::int32_t y) {
    const mission* current = theGlobals.theMission;
    return current != nullptr && x < current->get_map().get_pixel_width() && y < current->get_map().get_pixel_height();
}

// An order at a point: the point is the message's field pair from first_field on.
void order_at(unit& ordered, std::int32_t kind, const std::uint8_t* contents, int first_field, std::uint16_t id) {
    const std::int32_t x = field(contents, first_field);
    const std::int32_t y = field(contents, first_field + 1);
    if (!on_map(x, y)) {
        write_log("unit_netmsg_proc - Point (%i, %i) off the map in Message: %i\n", x, y, id);
        return;
    }
    ordered.order_point(kind, x, y, false);
}

void construct(unit& builder, const std::uint8_t* contents) {
    const std::int32_t index = field(contents, 0);
    mission* current = theGlobals.theMission;
    player* owner = current != nullptr && index < theGlobals.theUnitTemplateCount ? current->get_player(builder.get_owner())
                                                                                   : nullptr;
    unit* site_type = owner != nullptr ? owner->get_unit_template(index) : nullptr;
    if (site_type == nullptr) {
        write_log("unit_netmsg_proc - Invalid Data found in NM_UCONSTRUCT.\n");
        return;
    }
    const std::int32_t x = field(contents, 1);
    const std::int32_t y = field(contents, 2);
    if (!on_map(x, y)) {
        write_log("unit_netmsg_proc - Point (%i, %i) off the map in Message: %i\n", x, y, NM_UCONSTRUCT);
        return;
    }
    builder.order_build(CMD_CONSTRUCT, site_type, x, y, false);
}

void apply(unit& ordered, std::uint16_t id, const std::uint8_t* contents) {
    switch (id) {
    case NM_USTOP: ordered.order(CMD_STOP, false); break;
    // Only the goal: the unit goes from where the server has it.
    case NM_UMOVE: order_at(ordered, CMD_MOVE, contents, 2, id); break;
    case NM_UATTACK_UNIT: ordered.order_target(CMD_ATTACK, unit_in_field(contents, 0), false); break;
    case NM_UATTACK_AREA: order_at(ordered, CMD_ATTACK, contents, 0, id); break;
    case NM_UFOLLOW: ordered.order_target(CMD_FOLLOW, unit_in_field(contents, 0), false); break;
    case NM_UGUARD: ordered.order_target(CMD_GUARD, unit_in_field(contents, 0), false); break;
    case NM_UPATROL: order_at(ordered, CMD_PATROL, contents, 0, id); break;
    case NM_UUPGRADE: ordered.order_target(CMD_UPGRADE, unit_in_field(contents, 0), false); break;
    case NM_UHOLD: ordered.order_target(CMD_HOLD, nullptr, false); break;
    case NM_UNOP: break;
    case NM_UHARVEST: order_at(ordered, CMD_HARVEST, contents, 0, id); break;
    case NM_UDEPOSIT: ordered.order_target(CMD_DEPOSIT, unit_in_field(contents, 0), false); break;
    case NM_UCONSTRUCT: construct(ordered, contents); break;
    case NM_UBUILD: ordered.order_target(CMD_BUILD, unit_in_field(contents, 0), false); break;
    case NM_UREPAIR: ordered.order_target(CMD_REPAIR, unit_in_field(contents, 0), false); break;
    case NM_URECRUIT: ordered.order(CMD_RECRUIT, false); break;
    case NM_URECRUIT_HERO: ordered.order_recruit(CMD_RECRUIT_HERO, contents[after_id], false); break;
    default: break;
    }
}

} // namespace

namespace host {

bool is_unit_order(std::uint16_t id) {
    return id >= NM_USTOP && id <= NM_URECRUIT_HERO && id != NM_UNUSED_70;
}

void unit_netmsg_proc(const netmsg& message, std::int32_t sender) {
    const std::uint16_t id = message.get_id();
    const std::uint8_t* contents = message.get_contents();
    if (!is_unit_order(id) || contents == nullptr || message.get_size() < netmsg::table_size(id)) {
        write_log("unit_netmsg_proc - Unhandled message: %i\n", id);
        return;
    }
    // The game thread changes the world under this lock.
    global_lock_guard guard;
    unit* ordered = find_unit_by_id(netfields::get_unit_id(contents));
    if (ordered == nullptr) {
        write_log("unit_netmsg_proc - Invalid Unit ID in Message: %i\n", id);
        return;
    }
    // Each player commands its own units only.
    if (ordered->get_owner() != sender) {
        write_log("unit_netmsg_proc - Unit %u is not player %i's in Message: %i\n", netfields::get_unit_id(contents), sender,
                  id);
        return;
    }
    apply(*ordered, id, contents);
}

} // namespace host
