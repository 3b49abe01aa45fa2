#pragma once
// One description per network message that carries contents: its fields in wire order.
// Senders fill a description and encode it; receivers decode the same description, so
// the bytes one side writes are the bytes the other side reads. Field types are plain
// values (no world types), so the world's player messages use them as the network does.
//
// Each description names its id and lists its fields once, in wire order, in fields().
// A field is one of: u8, u16 and i32 (little-endian), stamp (24 bits, most significant byte
// first), text (a length byte, then the bytes), unithead (three reserved zero bytes, then the
// unit id as u16) and herobytes (ten bytes as they stand).
//
// A unit order also names, as command, the command kind (CMD_*) it carries: the interface picks
// the message for an order by it, and the server and the clients give the unit that kind. The
// unit-alone messages that order nothing (NM_UNOP, NM_UDONE_UPGRADING) name no_command.

#include "netmsg/commandkinds.h"
#include "netmsg/netfields.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgids.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>

namespace netmsgs {

// A millisecond time, of which the message carries the low 24 bits.
struct stamp {
    std::uint32_t milliseconds = 0;
    bool operator==(const stamp&) const = default;
};

// The start of every unit message: three reserved bytes, then the unit's id.
struct unithead {
    std::uint16_t id = 0;
    bool operator==(const unithead&) const = default;
};

inline constexpr std::int32_t no_command = -1;

// A text goes out as at most the 255 bytes its length byte can say.
using text = std::string;

// The hero levels of NM_UHERO_STATS in the order the message carries them.
using herobytes = std::array<std::uint8_t, 10>;

// A map position in whole pixels as a u16 field carries it: the fraction is dropped and values
// outside 0..65535 are pinned to the nearest end, so a position off the map never wraps.
inline std::uint16_t pixel(double pixels) {
    if (!(pixels > 0))  // also NaN
        return 0;
    if (pixels >= 65535)
        return 65535;
    return static_cast<std::uint16_t>(pixels);
}

// ---- Connection and lobby ----

struct connected {
    static constexpr netmsgid id = NM_CONNECTED;
    std::uint8_t net_number = 0;
    static auto fields(auto& m) { return std::tie(m.net_number); }
};

// NM_PING and NM_PONG: the pong echoes the ping's stamp.
template <netmsgid Id>
struct timing {
    static constexpr netmsgid id = Id;
    stamp sent;
    static auto fields(auto& m) { return std::tie(m.sent); }
};
using ping = timing<NM_PING>;
using pong = timing<NM_PONG>;

struct game_in_progress {
    static constexpr netmsgid id = NM_GAME_IN_PROGRESS;
    std::uint8_t value = 1;
    static auto fields(auto& m) { return std::tie(m.value); }
};

// NM_MY_NAME, NM_KICK_PLAYER (the reason), NM_MAP_FILENAME (the mission path), NM_CHAT_ALL
// and NM_CHAT_ALLY (the chat line): one text.
template <netmsgid Id>
struct textonly {
    static constexpr netmsgid id = Id;
    text words;
    static auto fields(auto& m) { return std::tie(m.words); }
};
using my_name = textonly<NM_MY_NAME>;
using kick_player = textonly<NM_KICK_PLAYER>;
using map_filename = textonly<NM_MAP_FILENAME>;
using chat_all = textonly<NM_CHAT_ALL>;
using chat_ally = textonly<NM_CHAT_ALLY>;

// NM_PLAYER_JOINED (the joiner's net number and name), NM_CHAT (the sender's net number, 255
// for the server, and the line), NM_CHAT_USER (the receiver's net number and the line).
template <netmsgid Id>
struct numbertext {
    static constexpr netmsgid id = Id;
    std::uint8_t number = 0;
    text words;
    static auto fields(auto& m) { return std::tie(m.number, m.words); }
};
// The sender of an NM_CHAT line that comes from the server itself.
inline constexpr std::uint8_t server_chat_sender = 255;
using player_joined = numbertext<NM_PLAYER_JOINED>;
using chat = numbertext<NM_CHAT>;
using chat_user = numbertext<NM_CHAT_USER>;

// NM_PLAYER_DISCONNECTED (a net number), NM_PLAYER_LOST and NM_PLAYER_WON (a player number).
template <netmsgid Id>
struct numberonly {
    static constexpr netmsgid id = Id;
    std::uint8_t number = 0;
    static auto fields(auto& m) { return std::tie(m.number); }
};
using player_disconnected = numberonly<NM_PLAYER_DISCONNECTED>;
using player_lost = numberonly<NM_PLAYER_LOST>;
using player_won = numberonly<NM_PLAYER_WON>;

struct player_is {
    static constexpr netmsgid id = NM_PLAYER_IS;
    std::uint8_t net_number = 0;
    std::uint8_t player_index = 0;  // 255: none
    static auto fields(auto& m) { return std::tie(m.net_number, m.player_index); }
};

// ---- Players ----

// NM_PGOLD, NM_PFOOD, NM_PFAME.
template <netmsgid Id>
struct playeramount {
    static constexpr netmsgid id = Id;
    std::uint8_t player = 0;
    std::int32_t amount = 0;
    static auto fields(auto& m) { return std::tie(m.player, m.amount); }
};
using pgold = playeramount<NM_PGOLD>;
using pfood = playeramount<NM_PFOOD>;
using pfame = playeramount<NM_PFAME>;

// ---- Units ----

struct new_unit {
    static constexpr netmsgid id = NM_NEW_UNIT;
    unithead unit;
    std::uint8_t player = 0;
    std::uint8_t template_index = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    static auto fields(auto& m) { return std::tie(m.unit, m.player, m.template_index, m.x, m.y); }
};

// The unit alone: NM_USTOP, NM_UHOLD, NM_UNOP, NM_URECRUIT, NM_UDONE_UPGRADING.
template <netmsgid Id, std::int32_t Command = no_command>
struct unitonly {
    static constexpr netmsgid id = Id;
    static constexpr std::int32_t command = Command;
    unithead unit;
    static auto fields(auto& m) { return std::tie(m.unit); }
};
using ustop = unitonly<NM_USTOP, CMD_STOP>;
using uhold = unitonly<NM_UHOLD, CMD_HOLD>;
using unop = unitonly<NM_UNOP>;
using urecruit = unitonly<NM_URECRUIT, CMD_RECRUIT>;
using udone_upgrading = unitonly<NM_UDONE_UPGRADING>;

// The unit and a second unit: the target (NM_UATTACK_UNIT, NM_UFOLLOW, NM_UGUARD,
// NM_UREPAIR), the upgrading building (NM_UUPGRADE), the storehouse (NM_UDEPOSIT, 0 for the
// server's choice) or the building to work on (NM_UBUILD).
template <netmsgid Id, std::int32_t Command>
struct unitpair {
    static constexpr netmsgid id = Id;
    static constexpr std::int32_t command = Command;
    unithead unit;
    std::uint16_t other = 0;
    static auto fields(auto& m) { return std::tie(m.unit, m.other); }
};
using uattack_unit = unitpair<NM_UATTACK_UNIT, CMD_ATTACK>;
using ufollow = unitpair<NM_UFOLLOW, CMD_FOLLOW>;
using uguard = unitpair<NM_UGUARD, CMD_GUARD>;
using uupgrade = unitpair<NM_UUPGRADE, CMD_UPGRADE>;
using udeposit = unitpair<NM_UDEPOSIT, CMD_DEPOSIT>;
using ubuild = unitpair<NM_UBUILD, CMD_BUILD>;
using urepair = unitpair<NM_UREPAIR, CMD_REPAIR>;

// The unit and a point in map pixels: NM_UATTACK_AREA, NM_UPATROL, NM_UHARVEST.
template <netmsgid Id, std::int32_t Command>
struct unitpoint {
    static constexpr netmsgid id = Id;
    static constexpr std::int32_t command = Command;
    unithead unit;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    static auto fields(auto& m) { return std::tie(m.unit, m.x, m.y); }
};
using uattack_area = unitpoint<NM_UATTACK_AREA, CMD_ATTACK>;
using upatrol = unitpoint<NM_UPATROL, CMD_PATROL>;
using uharvest = unitpoint<NM_UHARVEST, CMD_HARVEST>;

// A straight segment: from (x0, y0) to (x1, y1).
struct umove {
    static constexpr netmsgid id = NM_UMOVE;
    static constexpr std::int32_t command = CMD_MOVE;
    unithead unit;
    std::uint16_t x0 = 0;
    std::uint16_t y0 = 0;
    std::uint16_t x1 = 0;
    std::uint16_t y1 = 0;
    static auto fields(auto& m) { return std::tie(m.unit, m.x0, m.y0, m.x1, m.y1); }
};

struct uconstruct {
    static constexpr netmsgid id = NM_UCONSTRUCT;
    static constexpr std::int32_t command = CMD_CONSTRUCT;
    unithead unit;
    std::uint16_t template_index = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    static auto fields(auto& m) { return std::tie(m.unit, m.template_index, m.x, m.y); }
};

struct urecruit_hero {
    static constexpr netmsgid id = NM_URECRUIT_HERO;
    static constexpr std::int32_t command = CMD_RECRUIT_HERO;
    unithead unit;
    std::uint8_t hero_index = 0;
    static auto fields(auto& m) { return std::tie(m.unit, m.hero_index); }
};

struct uhealth {
    static constexpr netmsgid id = NM_UHEALTH;
    unithead unit;
    std::uint16_t health = 0;
    static auto fields(auto& m) { return std::tie(m.unit, m.health); }
};

struct ucompletion {
    static constexpr netmsgid id = NM_UCOMPLETION;
    unithead unit;
    std::uint8_t percent = 0;
    static auto fields(auto& m) { return std::tie(m.unit, m.percent); }
};

struct uhero_stats {
    static constexpr netmsgid id = NM_UHERO_STATS;
    unithead unit;
    herobytes levels{};
    static auto fields(auto& m) { return std::tie(m.unit, m.levels); }
};

// Every description, for whoever needs them all (the tests).
using all = std::tuple<connected, ping, pong, game_in_progress, my_name, kick_player, map_filename, player_joined,
                       player_disconnected, player_lost, player_won, chat, chat_all, chat_ally, chat_user, player_is,
                       pgold, pfood, pfame, new_unit, ustop, umove, uattack_unit, uattack_area, ufollow, uguard,
                       upatrol, uupgrade, uhold, unop, uharvest, udeposit, uconstruct, ubuild, urepair, urecruit,
                       urecruit_hero, udone_upgrading, uhealth, ucompletion, uhero_stats>;

// ---- Encoding ----

// Writes fields one after another into a message's contents.
class writer {
public:
    void put(std::uint8_t value) { m_bytes[m_size++] = value; }
    void put(std::uint16_t value) {
        netfields::put_u16(&m_bytes[m_size], value);
        m_size += 2;
    }
    void put(std::int32_t value) {
        netfields::put_i32(&m_bytes[m_size], value);
        m_size += 4;
    }
    void put(const stamp& value) {
        netfields::put_stamp(&m_bytes[m_size], value.milliseconds);
        m_size += 3;
    }
    void put(const unithead& value) {
        m_size += netfields::unit_id_offset;  // reserved, left zero
        put(value.id);
    }
    void put(const text& value) {
        const std::size_t length = std::min<std::size_t>(value.size(), 255);
        put(static_cast<std::uint8_t>(length));
        std::memcpy(&m_bytes[m_size], value.data(), length);
        m_size += length;
    }
    void put(const herobytes& value) {
        std::copy(value.begin(), value.end(), &m_bytes[m_size]);
        m_size += value.size();
    }
    const std::uint8_t* data() const { return m_bytes.data(); }

private:
    std::array<std::uint8_t, netmsg::max_size> m_bytes{};
    std::size_t m_size = 0;
};

// Reads fields one after another; once a field would run past the end, every read fails.
class reader {
public:
    reader(const std::uint8_t* contents, std::size_t size) : m_at(contents), m_left(contents != nullptr ? size : 0) {}
    void get(std::uint8_t& value) {
        if (const std::uint8_t* at = take(1))
            value = *at;
    }
    void get(std::uint16_t& value) {
        if (const std::uint8_t* at = take(2))
            value = netfields::get_u16(at);
    }
    void get(std::int32_t& value) {
        if (const std::uint8_t* at = take(4))
            value = netfields::get_i32(at);
    }
    void get(stamp& value) {
        if (const std::uint8_t* at = take(3))
            value.milliseconds = netfields::get_stamp(at);
    }
    void get(unithead& value) {
        if (take(netfields::unit_id_offset) != nullptr)
            get(value.id);
    }
    void get(text& value) {
        std::uint8_t length = 0;
        get(length);
        if (const std::uint8_t* at = take(length))
            value.assign(reinterpret_cast<const char*>(at), length);
    }
    void get(herobytes& value) {
        if (const std::uint8_t* at = take(value.size()))
            std::copy(at, at + value.size(), value.begin());
    }
    bool ok() const { return m_ok; }

private:
    // The next count bytes, or null when fewer are left.
    const std::uint8_t* take(std::size_t count) {
        if (!m_ok || count > m_left) {
            m_ok = false;
            return nullptr;
        }
        const std::uint8_t* at = m_at;
        m_at += count;
        m_left -= count;
        return at;
    }

    const std::uint8_t* m_at;
    std::size_t m_left;
    bool m_ok = true;
};

template <class Message>
netmsg encode(const Message& message) {
    writer out;
    std::apply([&](const auto&... field) { (out.put(field), ...); }, Message::fields(message));
    return netmsg(Message::id, out.data());
}

// The message read from contents (the bytes after the id); none when they are too short for it.
template <class Message>
std::optional<Message> decode(const std::uint8_t* contents, std::size_t size) {
    Message message;
    reader in(contents, size);
    std::apply([&](auto&... field) { (in.get(field), ...); }, Message::fields(message));
    return in.ok() ? std::optional<Message>(message) : std::nullopt;
}

// None as well when the message has another id.
template <class Message>
std::optional<Message> decode(const netmsg& message) {
    if (message.get_id() != Message::id)
        return std::nullopt;
    return decode<Message>(message.get_contents(), static_cast<std::size_t>(message.get_size() - 1));
}

} // namespace netmsgs
