#pragma once
// What the server's unit code tells every client: one message per event a client must show
// (a unit appears, stops, starts a straight segment, strikes, upgrades, harvests, builds,
// recruits, finishes an upgrade, changes health or progress, becomes a hero). The broadcasts
// go out through theGlobals.theSendToAll and only from the server; elsewhere they do nothing.
//
// Unit ids travel as 16 bits: a unit whose id does not fit is not announced (logged), since
// a cut id would name some other unit on every client.

#include "world/unitdata.h"

#include <cstdint>

class netmsg;
class unit;

// Builders of the messages only the server sends; a null message is logged and refused.
bool netmsg_new_unit(netmsg* p_nmsg, std::uint16_t unitId, std::uint8_t playerNumber, std::uint8_t templateIndex,
                     std::uint16_t x, std::uint16_t y);
bool netmsg_unit_done_upgrading(netmsg* p_nmsg, std::uint16_t unitId);
bool netmsg_unit_health(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t health);
bool netmsg_unit_completion(netmsg* p_nmsg, std::uint16_t unitId, std::uint8_t percent);
// The levels go out in the order the message carries them (pack_hero_levels).
bool netmsg_unit_hero_stats(netmsg* p_nmsg, std::uint16_t unitId, const herolevels& levels);

// A unit made during play: its owner, type and truncated position.
void broadcast_new_unit(const unit& spawned);
void broadcast_unit_stop(const unit& stopped);
// A straight segment from where the unit stands to the (already clamped) goal.
void broadcast_unit_move(const unit& mover, std::int32_t to_x, std::int32_t to_y);
// An attack or a heal.
void broadcast_unit_attack(const unit& attacker, const unit& target);
void broadcast_unit_upgrade(const unit& upgraded, const unit& building);
// A harvest action where the harvester stands.
void broadcast_unit_harvest(const unit& harvester);
// The harvester's load delivered where it stands: the client stops it there too.
void broadcast_unit_deposit(const unit& harvester, const unit& storehouse);
void broadcast_unit_build(const unit& builder, const unit& building);
void broadcast_unit_recruit(const unit& building);
void broadcast_unit_done_upgrading(const unit& upgraded);
// The truncated health, 0 .. 65535.
void broadcast_unit_health(const unit& changed);
// The building's percentage built, 0 .. 100.
void broadcast_unit_completion(const unit& building);
void broadcast_unit_hero_stats(const unit& hero);
