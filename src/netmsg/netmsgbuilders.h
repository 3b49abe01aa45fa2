#pragma once
// Builders for the messages a player's client sends (its name, its chat line, the unit
// orders) and for the lobby and player messages only the server sends. Each fills the
// caller's message; a null message or text is logged and nothing is filled (false).

#include "netmsg/netmsg.h"
#include "netmsg/netmsgformat.h"

#include <cstdint>

namespace netmsgs {

// False, logged with the builder's name, when there is no message to fill.
bool has_message(const netmsg* p_nmsg, const char* builder);

// What every builder does, here and in the server's unit broadcasts: encodes the description
// into the caller's message.
template <class Message>
bool fill(netmsg* p_nmsg, const char* builder, const Message& message) {
    if (!has_message(p_nmsg, builder))
        return false;
    *p_nmsg = encode(message);
    return true;
}

} // namespace netmsgs

// Texts longer than a length byte can say are cut to 255 bytes.
bool netmsg_chat_all(netmsg* p_nmsg, std::uint8_t length, const char* p_chatMsg);
bool netmsg_my_name(netmsg* p_nmsg, const char* p_playerName);

// Coordinates are map pixels; the fraction is dropped and values outside 0..65535 are
// pinned to the nearest end, so a position off the map never wraps to the far side.
bool netmsg_unit_move(netmsg* p_nmsg, std::uint16_t unitId, double x0, double y0, double x1, double y1);
bool netmsg_unit_stop(netmsg* p_nmsg, std::uint16_t unitId);
bool netmsg_unit_attack_unit(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t targetId);
bool netmsg_unit_attack_area(netmsg* p_nmsg, std::uint16_t unitId, double x, double y);
bool netmsg_unit_follow(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t targetId);
bool netmsg_unit_guard(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t targetId);
// The unit to upgrade and the building that upgrades it, whichever of them got the order.
bool netmsg_unit_upgrade(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t upgraderId);
bool netmsg_unit_hold(netmsg* p_nmsg, std::uint16_t unitId);
bool netmsg_unit_harvest(netmsg* p_nmsg, std::uint16_t unitId, double x, double y);
// Storehouse 0 lets the server choose the storehouse.
bool netmsg_unit_deposit(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t storehouseId);
bool netmsg_unit_construct(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t templateIndex, double x, double y);
bool netmsg_unit_build(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t buildingId);
bool netmsg_unit_recruit(netmsg* p_nmsg, std::uint16_t unitId);
bool netmsg_recruit_hero(netmsg* p_nmsg, std::uint16_t unitId, std::uint8_t heroTemplateIndex);

// The server's messages. Texts longer than a length byte can say are cut to 255 bytes.
bool netmsg_player_joined(netmsg* p_nmsg, std::uint8_t netNumber, const char* p_playerName);
// sender 255 stands for the server itself.
bool netmsg_chat(netmsg* p_nmsg, std::uint8_t sender, std::uint8_t length, const char* p_chatMsg);
bool netmsg_map_filename(netmsg* p_nmsg, const char* p_mapFilename);
// A null reason sends the standard one.
bool netmsg_kick_player(netmsg* p_nmsg, const char* p_reason);
bool netmsg_player_gold(netmsg* p_nmsg, std::int32_t gold, std::uint8_t playerNumber);
bool netmsg_player_food(netmsg* p_nmsg, std::int32_t food, std::uint8_t playerNumber);
bool netmsg_player_fame(netmsg* p_nmsg, std::int32_t fame, std::uint8_t playerNumber);
