/*
 * Ties each message id to its wire length and holds the id and content bytes of one message. A
 * table built once gives the fixed part of the length, and for text messages calc_size adds the
 * length byte found in the contents. The constructor and set both go through this calculation, so
 * the stored contents fit the id.
 */
#include "netmsg/netmsg.h"

#include "foundation/log.h"

#include <algorithm>
#include <array>

namespace {

struct size_group {
    int size;
    std::initializer_list<int> ids;
};

constexpr int table_entries = 256;

std::array<int, table_entries> make_size_table() {
    std::array<int, table_entries> table;
    // Ids that appear in no group keep -1, which table_size also returns for ids of 256 and above.
    table.fill(-1);
    const size_group groups[] = {
        {1, {0, 11, 14, 15, 21, 22, 27, 28, 53, 54}},
        {2, {1, 10, 12, 13, 16, 18, 19, 20, 24, 25}},
        {3, {17, 23, 26, 29}},
        {4, {2, 3}},
        {5, {55}},
        {6, {50, 51, 52, 61, 69, 71, 77, 79}},
        {7, {78, 81}},
        {8, {63, 65, 66, 68, 73, 75, 76, 80}},
        {10, {64, 67, 70, 72}},
        {12, {60, 74}},
        {14, {62}},
        {16, {82}},
    };
    for (const size_group& group : groups)
        for (int id : group.ids)
            table[static_cast<std::size_t>(id)] = group.size;
    return table;
}

const std::array<int, table_entries> size_table = make_size_table();

} // namespace

netmsg::netmsg(std::uint16_t id, const std::uint8_t* contents) { set(id, contents); }

bool netmsg::set(std::uint16_t id, const std::uint8_t* contents) {
    int size = calc_size(id, contents);
    // This return comes before any member is changed, so a refused id leaves the message intact.
    if (size < 0) {
        write_log("netmsg::set - Error: invalid netmsg ID (%i).\n", id);
        return false;
    }
    m_id = static_cast<std::uint8_t>(id);
    // The size counts the id byte, which is stored apart, so the contents hold size - 1 bytes.
    if (contents != nullptr)
        m_contents.assign(contents, contents + size - 1);
    else
        m_contents.assign(static_cast<std::size_t>(size - 1), 0);
    return true;
}

void netmsg::serialize(std::uint8_t* out) const {
    out[0] = m_id;
    std::copy(m_contents.begin(), m_contents.end(), out + 1);
}

int netmsg::table_size(std::uint16_t id) {
    return id < table_entries ? size_table[id] : -1;
}

int netmsg::length_index(std::uint16_t id) {
    switch (id) {
    case NM_MY_NAME:
    case NM_KICK_PLAYER:
    case NM_MAP_FILENAME:
    case NM_CHAT_ALL:
    case NM_CHAT_ALLY:
        return 0;
    case NM_PLAYER_JOINED:
    case NM_CHAT:
    case NM_CHAT_USER:
        return 1;
    default:
        return -1;
    }
}

int netmsg::calc_size(std::uint16_t id, const std::uint8_t* contents) {
    int size = table_size(id);
    int at = length_index(id);
    if (size < 0 || at < 0 || contents == nullptr)
        return size;
    // A text message with table size 3 and a length byte of 255 comes to 258, which is max_size.
    return size + contents[at];
}
