/*
 * Fills a caller's netmsg with one message: chat and lobby texts, player amounts or unit orders.
 * Each builder checks its pointers, lays the fields out in a contents_writer and gives the bytes
 * to netmsg::set with the message id, returning what set returns. set is told no length, so the
 * fields written must match the layout of that id in order and width. The helpers hold the layouts
 * that recur, so a change in one reaches each builder that calls it.
 */
#include "network/netmsgbuilders.h"

#include "foundation/log.h"
#include "network/netfields.h"
#include "network/netmsg.h"

#include <array>
#include <cstring>

namespace {

// The longest text whose length still fits the single byte that contents_writer::text puts before
// it.
constexpr std::size_t max_text = 255;

// Collects a message's contents field by field.
class contents_writer {
public:
    // Each put writes at m_size, moves it on and returns the writer for chaining. None checks for
    // room, so the fields a builder chains must fit in netmsg::max_size bytes together.
    contents_writer& u8(std::uint8_t value) {
        m_bytes[m_size++] = value;
        return *this;
    }
    contents_writer& u16(std::uint16_t value) {
        netfields::put_u16(&m_bytes[m_size], value);
        m_size += 2;
        return *this;
    }
    contents_writer& i32(std::int32_t value) {
        netfields::put_i32(&m_bytes[m_size], value);
        m_size += 4;
        return *this;
    }
    // Writes the length byte and then the characters, with no terminating NUL: "Hi" becomes 2,
    // 'H', 'i'. The length must not exceed 255, or the byte would disagree with the characters
    // copied.
    contents_writer& text(const char* text, std::size_t length) {
        u8(static_cast<std::uint8_t>(length));
        std::memcpy(&m_bytes[m_size], text, length);
        m_size += length;
        return *this;
    }
    // Points into the writer itself, so it is valid only while the writer lives. A temporary
    // writer in a call to set lasts until that call has returned.
    const std::uint8_t* data() const { return m_bytes.data(); }

private:
    std::array<std::uint8_t, netmsg::max_size> m_bytes{};
    std::size_t m_size = 0;
};

// Callers test this first and stop on false, so a null message is logged under the builder's name
// and never dereferenced.
bool has_message(const netmsg* p_nmsg, const char* builder) {
    if (p_nmsg == nullptr)
        write_log("%s - Error: p_nmsg is NULL.  Can't fill it out\n", builder);
    return p_nmsg != nullptr;
}

bool has_text(const char* text, const char* builder, const char* argument) {
    if (text == nullptr)
        write_log("%s - Error: %s is NULL.\n", builder, argument);
    return text != nullptr;
}

// Five bytes of contents: the player number, then the amount as a signed 32-bit value. The
// parameters come in the opposite order.
bool player_amount(netmsg* p_nmsg, const char* builder, std::uint8_t id, std::int32_t amount, std::uint8_t playerNumber) {
    return has_message(p_nmsg, builder) && p_nmsg->set(id, contents_writer().u8(playerNumber).i32(amount).data());
}

// Three reserved bytes, then the unit id.
contents_writer unit_contents(std::uint16_t unitId) {
    // The head takes five bytes, with the id at offsets 3 and 4, so whatever a builder adds starts
    // at offset 5.
    contents_writer writer;
    writer.u8(0).u8(0).u8(0).u16(unitId);
    return writer;
}

// Clamps a position to what a 16-bit field holds and drops the fraction: -5 gives 0, 12.7 gives 12
// and 70000 gives 65535.
std::uint16_t coordinate(double pixels) {
    // The negated test catches NaN because every comparison with NaN is false; "pixels <= 0" would
    // let it through to the cast, where the conversion is undefined.
    if (!(pixels > 0))  // also NaN
        return 0;
    if (pixels >= 65535)
        return 65535;
    return static_cast<std::uint16_t>(pixels);
}

bool unit_order(netmsg* p_nmsg, const char* builder, std::uint8_t id, std::uint16_t unitId) {
    return has_message(p_nmsg, builder) && p_nmsg->set(id, unit_contents(unitId).data());
}

// The second id follows the head directly, making seven bytes. What it refers to, such as a
// target, a storehouse or a building, depends on the message id.
bool unit_order(netmsg* p_nmsg, const char* builder, std::uint8_t id, std::uint16_t unitId, std::uint16_t other) {
    return has_message(p_nmsg, builder) && p_nmsg->set(id, unit_contents(unitId).u16(other).data());
}

// Both coordinates pass through the clamp, so a point left of or above the origin is sent as lying
// on the edge.
bool unit_order_at(netmsg* p_nmsg, const char* builder, std::uint8_t id, std::uint16_t unitId, double x, double y) {
    return has_message(p_nmsg, builder) &&
           p_nmsg->set(id, unit_contents(unitId).u16(coordinate(x)).u16(coordinate(y)).data());
}

} // namespace

// The length sent is the smaller of the given length and the text's own: "hello" with length 3
// sends "hel", while "hi" with length 10 sends two characters.
bool netmsg_chat_all(netmsg* p_nmsg, std::uint8_t length, const char* p_chatMsg) {
    if (!has_message(p_nmsg, "netmsg_chat_all") || !has_text(p_chatMsg, "netmsg_chat_all", "p_chatMsg"))
        return false;
    // The given length is trusted only as far as the text reaches.
    std::size_t sent = strnlen(p_chatMsg, length);
    return p_nmsg->set(NM_CHAT_ALL, contents_writer().text(p_chatMsg, sent).data());
}

bool netmsg_my_name(netmsg* p_nmsg, const char* p_playerName) {
    if (!has_message(p_nmsg, "netmsg_my_name") || !has_text(p_playerName, "netmsg_my_name", "p_playerName"))
        return false;
    // A longer name is cut to its first 255 bytes, and strnlen reads no further than that.
    std::size_t sent = strnlen(p_playerName, max_text);
    return p_nmsg->set(NM_MY_NAME, contents_writer().text(p_playerName, sent).data());
}

bool netmsg_unit_move(netmsg* p_nmsg, std::uint16_t unitId, double x0, double y0, double x1, double y1) {
    if (!has_message(p_nmsg, "netmsg_unit_move"))
        return false;
    contents_writer writer = unit_contents(unitId);
    // The start point goes before the end point, which brings the contents to 13 bytes.
    writer.u16(coordinate(x0)).u16(coordinate(y0)).u16(coordinate(x1)).u16(coordinate(y1));
    return p_nmsg->set(NM_UMOVE, writer.data());
}

bool netmsg_unit_stop(netmsg* p_nmsg, std::uint16_t unitId) {
    return unit_order(p_nmsg, "netmsg_unit_stop", NM_USTOP, unitId);
}

bool netmsg_unit_attack_unit(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t targetId) {
    return unit_order(p_nmsg, "netmsg_unit_attack_unit", NM_UATTACK_UNIT, unitId, targetId);
}

bool netmsg_unit_attack_area(netmsg* p_nmsg, std::uint16_t unitId, double x, double y) {
    return unit_order_at(p_nmsg, "netmsg_unit_attack_area", NM_UATTACK_AREA, unitId, x, y);
}

bool netmsg_unit_follow(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t targetId) {
    return unit_order(p_nmsg, "netmsg_unit_follow", NM_UFOLLOW, unitId, targetId);
}

bool netmsg_unit_guard(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t targetId) {
    return unit_order(p_nmsg, "netmsg_unit_guard", NM_UGUARD, unitId, targetId);
}

bool netmsg_unit_upgrade(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t upgraderId) {
    return unit_order(p_nmsg, "netmsg_unit_upgrade", NM_UUPGRADE, unitId, upgraderId);
}

bool netmsg_unit_hold(netmsg* p_nmsg, std::uint16_t unitId) {
    return unit_order(p_nmsg, "netmsg_unit_hold", NM_UHOLD, unitId);
}

bool netmsg_unit_harvest(netmsg* p_nmsg, std::uint16_t unitId, double x, double y) {
    return unit_order_at(p_nmsg, "netmsg_unit_harvest", NM_UHARVEST, unitId, x, y);
}

bool netmsg_unit_deposit(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t storehouseId) {
    return unit_order(p_nmsg, "netmsg_unit_deposit", NM_UDEPOSIT, unitId, storehouseId);
}

bool netmsg_unit_construct(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t templateIndex, double x, double y) {
    if (!has_message(p_nmsg, "netmsg_unit_construct"))
        return false;
    contents_writer writer = unit_contents(unitId);
    // The template index comes before the site's coordinates, so unit_order_at, which puts x right
    // after the head, cannot serve here.
    writer.u16(templateIndex).u16(coordinate(x)).u16(coordinate(y));
    return p_nmsg->set(NM_UCONSTRUCT, writer.data());
}

bool netmsg_unit_build(netmsg* p_nmsg, std::uint16_t unitId, std::uint16_t buildingId) {
    return unit_order(p_nmsg, "netmsg_unit_build", NM_UBUILD, unitId, buildingId);
}

bool netmsg_unit_recruit(netmsg* p_nmsg, std::uint16_t unitId) {
    return unit_order(p_nmsg, "netmsg_unit_recruit", NM_URECRUIT, unitId);
}

bool netmsg_recruit_hero(netmsg* p_nmsg, std::uint16_t unitId, std::uint8_t heroTemplateIndex) {
    if (!has_message(p_nmsg, "netmsg_recruit_hero"))
        return false;
    // The hero index is a single byte, unlike the 16-bit ids of the other orders, so the contents
    // are six bytes long.
    return p_nmsg->set(NM_URECRUIT_HERO, unit_contents(unitId).u8(heroTemplateIndex).data());
}

bool netmsg_player_joined(netmsg* p_nmsg, std::uint8_t netNumber, const char* p_playerName) {
    if (!has_message(p_nmsg, "netmsg_player_joined") || !has_text(p_playerName, "netmsg_player_joined", "p_playerName"))
        return false;
    std::size_t sent = strnlen(p_playerName, max_text);
    // The net number precedes the length byte, so the text's length is at offset 1 here and not at
    // 0.
    return p_nmsg->set(NM_PLAYER_JOINED, contents_writer().u8(netNumber).text(p_playerName, sent).data());
}

bool netmsg_chat(netmsg* p_nmsg, std::uint8_t sender, std::uint8_t length, const char* p_chatMsg) {
    if (!has_message(p_nmsg, "netmsg_chat") || !has_text(p_chatMsg, "netmsg_chat", "p_chatMsg"))
        return false;
    // The text is limited as in netmsg_chat_all; the sender's byte in front is the only difference
    // in layout.
    std::size_t sent = strnlen(p_chatMsg, length);
    return p_nmsg->set(NM_CHAT, contents_writer().u8(sender).text(p_chatMsg, sent).data());
}

bool netmsg_map_filename(netmsg* p_nmsg, const char* p_mapFilename) {
    if (!has_message(p_nmsg, "netmsg_map_filename") || !has_text(p_mapFilename, "netmsg_map_filename", "p_mapFilename"))
        return false;
    std::size_t sent = strnlen(p_mapFilename, max_text);
    return p_nmsg->set(NM_MAP_FILENAME, contents_writer().text(p_mapFilename, sent).data());
}

bool netmsg_kick_player(netmsg* p_nmsg, const char* p_reason) {
    if (!has_message(p_nmsg, "netmsg_kick_player"))
        return false;
    // A missing reason is replaced and not refused, so a kick can be sent without one.
    const char* reason = p_reason != nullptr ? p_reason : "You have been kicked from the server";
    std::size_t sent = strnlen(reason, max_text);
    return p_nmsg->set(NM_KICK_PLAYER, contents_writer().text(reason, sent).data());
}

bool netmsg_player_gold(netmsg* p_nmsg, std::int32_t gold, std::uint8_t playerNumber) {
    return player_amount(p_nmsg, "netmsg_player_gold", NM_PGOLD, gold, playerNumber);
}

bool netmsg_player_food(netmsg* p_nmsg, std::int32_t food, std::uint8_t playerNumber) {
    return player_amount(p_nmsg, "netmsg_player_food", NM_PFOOD, food, playerNumber);
}

bool netmsg_player_fame(netmsg* p_nmsg, std::int32_t fame, std::uint8_t playerNumber) {
    return player_amount(p_nmsg, "netmsg_player_fame", NM_PFAME, fame, playerNumber);
}
