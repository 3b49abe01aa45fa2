/*
 * Tells the clients what happens to units on the server. Each broadcast function hands a builder
 * to the broadcast template, which checks the mode and the unit id, lets the builder fill a
 * message and sends it to all. The builders defined here start from unit_contents, write their
 * fields after the unit id and finish in fill. Values wider than their field are limited first
 * where the game could exceed it.
 */
#include "network/unitbroadcasts.h"

#include "foundation/log.h"
#include "network/netfields.h"
#include "network/netmsg.h"
#include "network/netmsgbuilders.h"
#include "world/simulation.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Unit ids travel in 16 bits. Without this limit, unit 65537 would be announced as unit 1 and
// clients would change the wrong unit.
constexpr std::uint32_t max_wire_id = 0xFFFFu;

// A unit message's contents: three reserved bytes and the unit id, then the rest.
using unitcontents = std::array<std::uint8_t, netmsg::max_size>;

unitcontents unit_contents(std::uint16_t unitId) {
    // The braces zero the whole array, so the reserved bytes and whatever a builder leaves unset
    // are 0, not stray memory.
    unitcontents contents{};
    netfields::put_u16(&contents[netfields::unit_id_offset], unitId);
    return contents;
}

using netfields::after_id;

// The builder's name serves only the log line. The result of set is passed up, and broadcast sends
// nothing when it is false.
bool fill(netmsg* p_nmsg, const char* builder, std::uint8_t id, const unitcontents& contents) {
    if (p_nmsg == nullptr) {
        write_log("%s - Error: p_nmsg is NULL.  Can't fill it out\n", builder);
        return false;
    }
    return p_nmsg->set(id, contents.data());
}

std::optional<std::uint16_t> wire_id(const unit& member) {
    if (member.get_id() > max_wire_id) {
        write_log("unit broadcast - Error: unit id %u does not fit a message; not announced.\n", member.get_id());
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(member.get_id());
}

// Whole pixels within what 16 bits carry.
std::uint16_t wire_coordinate(double pixels) {
    // Written as a negated comparison because any comparison with NaN is false: NaN ends up here
    // with the negative values, before the cast, which would be undefined for it.
    if (!(pixels > 0))  // also NaN
        return 0;
    // The fraction is cut off and the top is capped: 12.9 becomes 12 and 70000.0 becomes 65535.
    return static_cast<std::uint16_t>(std::min(pixels, 65535.0));
}

// Builds and sends only on the server: clients and local games decide nothing to tell.
template <class Build>
void broadcast(const unit& about, Build build) {
    if (simulation_mode() != simmode::server)
        return;
    // The id is checked before the builder runs, so a unit whose id does not fit is logged and
    // nothing is built or sent.
    const std::optional<std::uint16_t> id = wire_id(about);
    netmsg message;
    if (id && build(&message, *id))
        send_to_all(message);
}

// A message about two units: the first one's id, then the other's.
template <class Build>
void broadcast(const unit& about, const unit& other, Build build) {
    // Tested here as well as in the inner broadcast, so that clients do not log an oversized id
    // for a message they would never send.
    if (simulation_mode() != simmode::server)
        return;
    const std::optional<std::uint16_t> other_id = wire_id(other);
    // The lambda turns a builder taking two ids into the one-id form the first broadcast expects.
    // Capturing by reference is fine, as it is called before this function returns.
    if (other_id)
        broadcast(about, [&](netmsg* message, std::uint16_t id) { return build(message, id, *other_id); });
}

} // namespace

bool netmsg_new_unit(netmsg* p_nmsg, std::uint16_t unitId, std::uint8_t playerNumber, std::uint8_t templateIndex,
                     std::uint16_t x, std::uint16_t y) {
    // Six bytes follow the unit id: the player at 0, the template at 1, x at 2 and 3, y at 4 and
    // 5.
    unitcontents contents = unit_contents(unitId);
    contents[after_id] = playerNumber;
    contents[after_id + 1] = templateIndex;
    netfields::put_u16(&contents[after_id + 2], x);
    netfields::put_u16(&contents[after_id + 4], y);
    return fill(p_nmsg, "netmsg_new_unit", NM_NEW_UNIT, contents);
}

bool netmsg_unit_done_upgrading(netmsg* p_nmsg, std::uint16_t unitId) {
    return fill(p_nmsg, "netmsg_unit_done_upgrading", NM_UDONE_UPGRADING, unit_contents(unitId));
}

bool netmsg_unit_health(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t health) {
    unitcontents contents = unit_contents(unitId);
    netfields::put_u16(&contents[after_id], health);
    return fill(p_nmsg, "netmsg_unit_health", NM_UHEALTH, contents);
}

bool netmsg_unit_completion(netmsg* p_nmsg, std::uint16_t unitId, std::uint8_t percent) {
    unitcontents contents = unit_contents(unitId);
    contents[after_id] = percent;
    return fill(p_nmsg, "netmsg_unit_completion", NM_UCOMPLETION, contents);
}

bool netmsg_unit_hero_stats(netmsg* p_nmsg, std::uint16_t unitId, const herolevels& levels) {
    unitcontents contents = unit_contents(unitId);
    pack_hero_levels(&contents[after_id], levels);
    return fill(p_nmsg, "netmsg_unit_hero_stats", NM_UHERO_STATS, contents);
}

void broadcast_new_unit(const unit& spawned) {
    broadcast(spawned, [&](netmsg* message, std::uint16_t id) {
        return netmsg_new_unit(message, id, static_cast<std::uint8_t>(spawned.get_owner()),
                               static_cast<std::uint8_t>(spawned.get_type()), wire_coordinate(spawned.get_x()),
                               wire_coordinate(spawned.get_y()));
    });
}

// The builder already has the signature broadcast calls, message and then id, so it is passed
// without a lambda.
void broadcast_unit_stop(const unit& stopped) {
    broadcast(stopped, netmsg_unit_stop);
}

// Only the starting point goes through wire_coordinate; the destination reaches the builder
// unchanged.
void broadcast_unit_move(const unit& mover, std::int32_t to_x, std::int32_t to_y) {
    broadcast(mover, [&](netmsg* message, std::uint16_t id) {
        return netmsg_unit_move(message, id, wire_coordinate(mover.get_x()), wire_coordinate(mover.get_y()), to_x, to_y);
    });
}

void broadcast_unit_attack(const unit& attacker, const unit& target) {
    broadcast(attacker, target, netmsg_unit_attack_unit);
}

// The order of the units matters: the client applies the message to the first and looks up the
// second as the building whose tech names the new type.
void broadcast_unit_upgrade(const unit& upgraded, const unit& building) {
    broadcast(upgraded, building, netmsg_unit_upgrade);
}

// The client moves the unit to this position and takes one harvest for each message, so this must
// be sent once per harvest action.
void broadcast_unit_harvest(const unit& harvester) {
    broadcast(harvester, [&](netmsg* message, std::uint16_t id) {
        return netmsg_unit_harvest(message, id, wire_coordinate(harvester.get_x()), wire_coordinate(harvester.get_y()));
    });
}

void broadcast_unit_deposit(const unit& harvester, const unit& storehouse) {
    broadcast(harvester, storehouse, netmsg_unit_deposit);
}

void broadcast_unit_build(const unit& builder, const unit& building) { broadcast(builder, building, netmsg_unit_build); }

void broadcast_unit_recruit(const unit& building) {
    broadcast(building, netmsg_unit_recruit);
}

void broadcast_unit_done_upgrading(const unit& upgraded) { broadcast(upgraded, netmsg_unit_done_upgrading); }

void broadcast_unit_health(const unit& changed) {
    // Clamped before the cast, which would wrap: a health of -5 would otherwise arrive as 65531
    // instead of 0.
    const auto health = static_cast<std::uint16_t>(std::clamp(changed.get_health(), 0, 65535));
    broadcast(changed, [&](netmsg* message, std::uint16_t id) { return netmsg_unit_health(message, id, health); });
}

void broadcast_unit_completion(const unit& building) {
    // Kept to 0 through 100 so that the cast to one byte cannot wrap; a negative progress is sent
    // as 0.
    const auto percent = static_cast<std::uint8_t>(std::clamp(building.get_progress_percent(), 0, 100));
    broadcast(building,
              [&](netmsg* message, std::uint16_t id) { return netmsg_unit_completion(message, id, percent); });
}

void broadcast_unit_hero_stats(const unit& hero) {
    // The levels are read inside the builder, so only on the server and only once the id has been
    // accepted.
    broadcast(hero, [&](netmsg* message, std::uint16_t id) {
        return netmsg_unit_hero_stats(message, id, hero.get_hero_levels());
    });
}
