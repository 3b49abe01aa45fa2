/*
 * Turns events in a unit's life into network messages and hands them to the server's send-to-all
 * sink. Every broadcast passes through one template, which checks the simulation mode and the
 * sink, narrows the unit's id, runs a builder on a local message and sends the result if the
 * builder returns true. Builders are either lambdas made from a message type and its trailing
 * fields, or the public netmsg_ functions. Nothing is kept between calls: each message is built
 * from the unit's values at the moment of the call.
 */
#include "world/unitbroadcasts.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "netmsg/netmsgformat.h"
#include "world/simulation.h"
#include "world/unit.h"

#include <algorithm>
#include <optional>

namespace {

using netmsgs::fill;

constexpr std::uint32_t max_wire_id = 0xFFFFu;

// Gives the id as the message carries it, or nothing after logging. 65535 still fits; 65536 is
// refused, because the cast would turn it into 0.
std::optional<std::uint16_t> wire_id(const unit& member) {
    if (member.get_id() > max_wire_id) {
        write_log("unit broadcast - Error: unit id %u does not fit a message; not announced.\n", member.get_id());
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(member.get_id());
}

// Builds and sends only on the server: clients and local games decide nothing to tell. The
// message goes straight to the sink the server installed, which sends it on every connection.
template <class Build>
void broadcast(const unit& about, Build build) {
    // Tested before the id is narrowed, so a client or local game never logs an id it would not
    // have sent.
    if (simulation_mode() != simmode::server || !theGlobals.theSendToAll)
        return;
    const std::optional<std::uint16_t> id = wire_id(about);
    netmsg message;
    // Without an id the builder is not run at all, and a builder that returns false leaves the
    // message unsent.
    if (id && build(&message, *id))
        theGlobals.theSendToAll(message);
}

// Builds the message of that description for the unit's id, with the fields after it.
template <class Message, class... Rest>
auto described(Rest... rest) {
    // Captures by value: the returned lambda runs after this function's parameters are gone.
    return [=](netmsg* message, std::uint16_t id) {
        *message = netmsgs::encode(Message{{id}, rest...});
        return true;
    };
}

// A message about two units: the first one's id, then the other's.
template <class Message>
void broadcast_pair(const unit& about, const unit& other) {
    // Repeats the check in broadcast because the other unit's id is narrowed first, and that may
    // log. If either id does not fit, the whole message is dropped.
    if (simulation_mode() != simmode::server)
        return;
    if (const std::optional<std::uint16_t> other_id = wire_id(other))
        broadcast(about, described<Message>(*other_id));
}

} // namespace

bool netmsg_new_unit(netmsg* p_nmsg, std::uint16_t unitId, std::uint8_t playerNumber, std::uint8_t templateIndex,
                     std::uint16_t x, std::uint16_t y) {
    return fill(p_nmsg, "netmsg_new_unit", netmsgs::new_unit{{unitId}, playerNumber, templateIndex, x, y});
}

bool netmsg_unit_done_upgrading(netmsg* p_nmsg, std::uint16_t unitId) {
    return fill(p_nmsg, "netmsg_unit_done_upgrading", netmsgs::udone_upgrading{{unitId}});
}

bool netmsg_unit_health(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t health) {
    return fill(p_nmsg, "netmsg_unit_health", netmsgs::uhealth{{unitId}, health});
}

bool netmsg_unit_completion(netmsg* p_nmsg, std::uint16_t unitId, std::uint8_t percent) {
    return fill(p_nmsg, "netmsg_unit_completion", netmsgs::ucompletion{{unitId}, percent});
}

bool netmsg_unit_hero_stats(netmsg* p_nmsg, std::uint16_t unitId, const herolevels& levels) {
    // The levels start zeroed and are then packed in place, so the message is complete before it
    // reaches fill.
    netmsgs::uhero_stats message{{unitId}, {}};
    pack_hero_levels(message.levels.data(), levels);
    return fill(p_nmsg, "netmsg_unit_hero_stats", message);
}

void broadcast_new_unit(const unit& spawned) {
    // Capturing by reference is sound here because broadcast runs the builder before it returns
    // and does not keep it.
    broadcast(spawned, [&](netmsg* message, std::uint16_t id) {
        return netmsg_new_unit(message, id, static_cast<std::uint8_t>(spawned.get_owner()),
                               static_cast<std::uint8_t>(spawned.get_type()), netmsgs::pixel(spawned.get_x()),
                               netmsgs::pixel(spawned.get_y()));
    });
}

void broadcast_unit_stop(const unit& stopped) {
    broadcast(stopped, described<netmsgs::ustop>());
}

void broadcast_unit_move(const unit& mover, std::int32_t to_x, std::int32_t to_y) {
    // Field order matters: the start position first, then the goal, each as x, y.
    broadcast(mover, described<netmsgs::umove>(netmsgs::pixel(mover.get_x()), netmsgs::pixel(mover.get_y()),
                                               netmsgs::pixel(to_x), netmsgs::pixel(to_y)));
}

// unit::act_on calls this before it applies any change of health, so in melee the strike is
// announced ahead of the health it alters.
void broadcast_unit_attack(const unit& attacker, const unit& target) {
    broadcast_pair<netmsgs::uattack_unit>(attacker, target);
}

void broadcast_unit_upgrade(const unit& upgraded, const unit& building) {
    broadcast_pair<netmsgs::uupgrade>(upgraded, building);
}

void broadcast_unit_harvest(const unit& harvester) {
    broadcast(harvester,
              described<netmsgs::uharvest>(netmsgs::pixel(harvester.get_x()), netmsgs::pixel(harvester.get_y())));
}

void broadcast_unit_deposit(const unit& harvester, const unit& storehouse) {
    broadcast_pair<netmsgs::udeposit>(harvester, storehouse);
}

void broadcast_unit_build(const unit& builder, const unit& building) {
    broadcast_pair<netmsgs::ubuild>(builder, building);
}

void broadcast_unit_recruit(const unit& building) {
    broadcast(building, described<netmsgs::urecruit>());
}

// The builder already has the shape broadcast expects, a message and an id, so it is passed
// without a lambda.
void broadcast_unit_done_upgrading(const unit& upgraded) { broadcast(upgraded, netmsg_unit_done_upgrading); }

void broadcast_unit_health(const unit& changed) {
    // Clamped before the cast, which would otherwise wrap: 70000 goes out as 65535, not 4464, and
    // a negative value as 0.
    const auto health = static_cast<std::uint16_t>(std::clamp(changed.get_health(), 0, 65535));
    broadcast(changed, [&](netmsg* message, std::uint16_t id) { return netmsg_unit_health(message, id, health); });
}

void broadcast_unit_completion(const unit& building) {
    // Held to 0-100 before narrowing to a byte, so 103 is sent as 100.
    const auto percent = static_cast<std::uint8_t>(std::clamp(building.get_progress_percent(), 0, 100));
    broadcast(building,
              [&](netmsg* message, std::uint16_t id) { return netmsg_unit_completion(message, id, percent); });
}

void broadcast_unit_hero_stats(const unit& hero) {
    broadcast(hero, [&](netmsg* message, std::uint16_t id) {
        return netmsg_unit_hero_stats(message, id, hero.get_hero_levels());
    });
}
