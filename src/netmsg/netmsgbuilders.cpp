/*
 * Turns plain arguments into network messages: each builder fills a description from
 * netmsgformat.h and hands it to fill, which encodes it and replaces the caller's message.
 * Builders that take a text first check the message and then the text, because the text is
 * measured before fill gets to make its own check. When a check fails, the builder returns false
 * and the caller's message stays as it was.
 */
#include "netmsg/netmsgbuilders.h"

#include "foundation/log.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgformat.h"

#include <cstring>

bool netmsgs::has_message(const netmsg* p_nmsg, const char* builder) {
    if (p_nmsg == nullptr)
        write_log("%s - Error: p_nmsg is NULL.  Can't fill it out\n", builder);
    return p_nmsg != nullptr;
}

namespace {

using netmsgs::fill;
using netmsgs::has_message;

constexpr std::size_t max_text = 255;

bool has_text(const char* text, const char* builder, const char* argument) {
    if (text == nullptr)
        write_log("%s - Error: %s is NULL.\n", builder, argument);
    return text != nullptr;
}

// At most length bytes of the text, and none past its end.
netmsgs::text text_of(const char* text, std::size_t length) { return netmsgs::text(text, strnlen(text, length)); }

// A unit order that names a point.
template <class Order>
bool unit_order_at(netmsg* p_nmsg, const char* builder, std::uint16_t unitId, double x, double y) {
    // The inner braces fill the unithead, and the rest follow in field order, so Order must
    // declare unit, x and y in that sequence. A point of (12.9, -3) is sent as (12, 0).
    return fill(p_nmsg, builder, Order{{unitId}, netmsgs::pixel(x), netmsgs::pixel(y)});
}

template <netmsgid Id>
bool player_amount(netmsg* p_nmsg, const char* builder, std::int32_t amount, std::uint8_t playerNumber) {
    // The arguments change places here because the description puts the player before the amount.
    // Swapping them would not compile, since braces refuse to narrow a 32-bit amount to the
    // player's byte.
    return fill(p_nmsg, builder, netmsgs::playeramount<Id>{playerNumber, amount});
}

} // namespace

bool netmsg_chat_all(netmsg* p_nmsg, std::uint8_t length, const char* p_chatMsg) {
    // The message is tested first and the test stops there, so a call with both pointers null logs
    // just the missing message.
    if (!has_message(p_nmsg, "netmsg_chat_all") || !has_text(p_chatMsg, "netmsg_chat_all", "p_chatMsg"))
        return false;
    // The given length is trusted only as far as the text reaches.
    return fill(p_nmsg, "netmsg_chat_all", netmsgs::chat_all{text_of(p_chatMsg, length)});
}

bool netmsg_my_name(netmsg* p_nmsg, const char* p_playerName) {
    if (!has_message(p_nmsg, "netmsg_my_name") || !has_text(p_playerName, "netmsg_my_name", "p_playerName"))
        return false;
    // An empty name passes the checks and gives a message whose length byte is 0.
    return fill(p_nmsg, "netmsg_my_name", netmsgs::my_name{text_of(p_playerName, max_text)});
}

bool netmsg_unit_move(netmsg* p_nmsg, std::uint16_t unitId, double x0, double y0, double x1, double y1) {
    // The start point goes before the end point. With the id byte, the five bytes of the unit head
    // and four coordinates of two bytes, the message takes 1 + 5 + 8 = 14 bytes.
    return fill(p_nmsg, "netmsg_unit_move",
                netmsgs::umove{{unitId}, netmsgs::pixel(x0), netmsgs::pixel(y0), netmsgs::pixel(x1), netmsgs::pixel(y1)});
}

bool netmsg_unit_stop(netmsg* p_nmsg, std::uint16_t unitId) {
    return fill(p_nmsg, "netmsg_unit_stop", netmsgs::ustop{{unitId}});
}

bool netmsg_unit_attack_unit(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t targetId) {
    return fill(p_nmsg, "netmsg_unit_attack_unit", netmsgs::uattack_unit{{unitId}, targetId});
}

bool netmsg_unit_attack_area(netmsg* p_nmsg, std::uint16_t unitId, double x, double y) {
    // The order type has to be spelled out, because no argument of unit_order_at lets the compiler
    // deduce it.
    return unit_order_at<netmsgs::uattack_area>(p_nmsg, "netmsg_unit_attack_area", unitId, x, y);
}

bool netmsg_unit_follow(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t targetId) {
    return fill(p_nmsg, "netmsg_unit_follow", netmsgs::ufollow{{unitId}, targetId});
}

bool netmsg_unit_guard(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t targetId) {
    return fill(p_nmsg, "netmsg_unit_guard", netmsgs::uguard{{unitId}, targetId});
}

bool netmsg_unit_upgrade(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t upgraderId) {
    // Both ids have the same type, so exchanging them would compile and silently send the upgrader
    // as the unit.
    return fill(p_nmsg, "netmsg_unit_upgrade", netmsgs::uupgrade{{unitId}, upgraderId});
}

bool netmsg_unit_hold(netmsg* p_nmsg, std::uint16_t unitId) {
    return fill(p_nmsg, "netmsg_unit_hold", netmsgs::uhold{{unitId}});
}

bool netmsg_unit_harvest(netmsg* p_nmsg, std::uint16_t unitId, double x, double y) {
    return unit_order_at<netmsgs::uharvest>(p_nmsg, "netmsg_unit_harvest", unitId, x, y);
}

bool netmsg_unit_deposit(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t storehouseId) {
    return fill(p_nmsg, "netmsg_unit_deposit", netmsgs::udeposit{{unitId}, storehouseId});
}

bool netmsg_unit_construct(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t templateIndex, double x, double y) {
    // The template index sits between the unit and the point, so this order cannot go through
    // unit_order_at.
    return fill(p_nmsg, "netmsg_unit_construct", netmsgs::uconstruct{{unitId}, templateIndex, netmsgs::pixel(x), netmsgs::pixel(y)});
}

bool netmsg_unit_build(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t buildingId) {
    return fill(p_nmsg, "netmsg_unit_build", netmsgs::ubuild{{unitId}, buildingId});
}

bool netmsg_unit_recruit(netmsg* p_nmsg, std::uint16_t unitId) {
    return fill(p_nmsg, "netmsg_unit_recruit", netmsgs::urecruit{{unitId}});
}

bool netmsg_recruit_hero(netmsg* p_nmsg, std::uint16_t unitId, std::uint8_t heroTemplateIndex) {
    // The hero index takes one byte, unlike the two-byte template index of netmsg_unit_construct.
    return fill(p_nmsg, "netmsg_recruit_hero", netmsgs::urecruit_hero{{unitId}, heroTemplateIndex});
}

bool netmsg_player_joined(netmsg* p_nmsg, std::uint8_t netNumber, const char* p_playerName) {
    if (!has_message(p_nmsg, "netmsg_player_joined") || !has_text(p_playerName, "netmsg_player_joined", "p_playerName"))
        return false;
    return fill(p_nmsg, "netmsg_player_joined", netmsgs::player_joined{netNumber, text_of(p_playerName, max_text)});
}

bool netmsg_chat(netmsg* p_nmsg, std::uint8_t sender, std::uint8_t length, const char* p_chatMsg) {
    if (!has_message(p_nmsg, "netmsg_chat") || !has_text(p_chatMsg, "netmsg_chat", "p_chatMsg"))
        return false;
    // The text ends at the given length or at its NUL, whichever comes first: length 10 with
    // "hello" sends 5 bytes. A buffer without a NUL must therefore hold at least length bytes.
    return fill(p_nmsg, "netmsg_chat", netmsgs::chat{sender, text_of(p_chatMsg, length)});
}

bool netmsg_map_filename(netmsg* p_nmsg, const char* p_mapFilename) {
    if (!has_message(p_nmsg, "netmsg_map_filename") || !has_text(p_mapFilename, "netmsg_map_filename", "p_mapFilename"))
        return false;
    return fill(p_nmsg, "netmsg_map_filename", netmsgs::map_filename{text_of(p_mapFilename, max_text)});
}

bool netmsg_kick_player(netmsg* p_nmsg, const char* p_reason) {
    if (!has_message(p_nmsg, "netmsg_kick_player"))
        return false;
    // A null reason is valid input here, so only the message is checked beforehand, and the
    // default text takes its place before text_of measures it.
    const char* reason = p_reason != nullptr ? p_reason : "You have been kicked from the server";
    return fill(p_nmsg, "netmsg_kick_player", netmsgs::kick_player{text_of(reason, max_text)});
}

bool netmsg_player_gold(netmsg* p_nmsg, std::int32_t gold, std::uint8_t playerNumber) {
    // The id given as template argument is all that sets the gold, food and fame messages apart;
    // their fields are the same.
    return player_amount<NM_PGOLD>(p_nmsg, "netmsg_player_gold", gold, playerNumber);
}

bool netmsg_player_food(netmsg* p_nmsg, std::int32_t food, std::uint8_t playerNumber) {
    return player_amount<NM_PFOOD>(p_nmsg, "netmsg_player_food", food, playerNumber);
}

bool netmsg_player_fame(netmsg* p_nmsg, std::int32_t fame, std::uint8_t playerNumber) {
    return player_amount<NM_PFAME>(p_nmsg, "netmsg_player_fame", fame, playerNumber);
}
