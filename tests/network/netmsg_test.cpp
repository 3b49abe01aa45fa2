/*
 * Checks the size and byte layout of single messages: the size table, growth by a length byte,
 * zero filling from null contents, refusal of ids outside the table, and the byte order of fields.
 * The tests mostly build a netmsg from an id and a contents buffer and compare wire(message), the
 * id byte followed by the contents, with literal bytes. Sizes count the id byte, so the contents
 * are one byte shorter than the size.
 */
#include "netmsg/netfields.h"
#include "netmsg/netmsg.h"
#include "support/log_capture.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The first five have table size 2, the id and the length byte; the last three have table size 3,
// with one more fixed byte.
const std::vector<int> text_ids = {12, 13, 16, 24, 25, 17, 23, 26};

TEST(netmsg, size_table_has_every_listed_id_and_nothing_else) {
    // Pairs of id and size, the id byte included: size 1 means no contents, and id 2 with size 4
    // carries three bytes.
    const std::map<int, int> listed = {
        {0, 1},   {11, 1},  {14, 1},  {15, 1},  {21, 1},  {22, 1},  {27, 1},  {28, 1},  {53, 1},  {54, 1},
        {1, 2},   {10, 2},  {12, 2},  {13, 2},  {16, 2},  {18, 2},  {19, 2},  {20, 2},  {24, 2},  {25, 2},
        {17, 3},  {23, 3},  {26, 3},  {29, 3},  {2, 4},   {3, 4},   {55, 5},  {50, 6},  {51, 6},  {52, 6},
        {61, 6},  {69, 6},  {71, 6},  {77, 6},  {79, 6},  {78, 7},  {81, 7},  {63, 8},  {65, 8},  {66, 8},
        {68, 8},  {73, 8},  {75, 8},  {76, 8},  {80, 8},  {64, 10}, {67, 10}, {70, 10}, {72, 10}, {60, 12},
        {74, 12}, {62, 14}, {82, 16},
    };
    for (int id = 0; id < 256; ++id) {
        auto found = listed.find(id);
        EXPECT_EQ(netmsg::table_size(static_cast<std::uint16_t>(id)), found == listed.end() ? -1 : found->second)
            << "id " << id;
    }
    // Ids past a byte are not some other message's low byte.
    EXPECT_EQ(netmsg::table_size(256 + 12), -1);
    EXPECT_EQ(netmsg::table_size(0xFFFF), -1);
}

TEST(netmsg, text_messages_grow_by_their_length_byte_from_0_to_255) {
    for (int id : text_ids) {
        int at = netmsg::length_index(static_cast<std::uint16_t>(id));
        // A negative index would write outside the contents buffer below, so the test stops here.
        ASSERT_GE(at, 0) << "id " << id;
        for (int length : {0, 1, 255}) {
            // Two bytes cover the largest fixed part after the id. Ids with table size 2 leave the
            // last byte spare, which is why the comparison below ends at expected - 1.
            bytes contents(static_cast<std::size_t>(2 + length), 'x');
            // Must come before the length is stored: where the length byte is byte 0, it replaces
            // this 7.
            contents[0] = 7;
            contents[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(length);
            netmsg message(static_cast<std::uint16_t>(id), contents.data());
            int expected = netmsg::table_size(static_cast<std::uint16_t>(id)) + length;
            EXPECT_EQ(message.get_size(), expected) << "id " << id << " length " << length;
            bytes out = wire(message);
            EXPECT_EQ(out[0], id);
            EXPECT_EQ(bytes(out.begin() + 1, out.end()), bytes(contents.begin(), contents.begin() + expected - 1));
        }
    }
    // The largest messages: 257 bytes for a name, 258 for a joined player.
    EXPECT_EQ(netmsg::calc_size(12, bytes{255}.data()), 257);
    // The buffer ends at the length byte, so the size has to come from the bytes up to there: 3 +
    // 255 = 258.
    EXPECT_EQ(netmsg::calc_size(17, bytes{3, 255}.data()), 258);
}

TEST(netmsg, null_contents_give_zero_filled_messages_with_empty_texts) {
    for (int id : text_ids) {
        netmsg message(static_cast<std::uint16_t>(id), nullptr);
        // With no contents the length byte counts as 0, which leaves just the table size.
        EXPECT_EQ(message.get_size(), netmsg::table_size(static_cast<std::uint16_t>(id))) << "id " << id;
        EXPECT_EQ(netmsg::calc_size(static_cast<std::uint16_t>(id), nullptr), message.get_size());
    }
    netmsg move(NM_UMOVE, nullptr);
    EXPECT_EQ(wire(move), (bytes{62, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    netmsg ready(NM_READY, nullptr);
    EXPECT_EQ(ready.get_contents(), nullptr);
    EXPECT_EQ(wire(ready), bytes{14});
}

TEST(netmsg, an_id_not_in_use_is_refused_and_the_message_keeps_what_it_held) {
    log_capture log;
    bytes contents{1, 2, 3};
    netmsg message(NM_PING, contents.data());
    // Mostly ids bordering on listed ones, such as 4 after 3 and 83 after 82. 256 has the low byte
    // 0, a valid id, so a check made after narrowing to a byte would accept it.
    for (int id : {4, 9, 30, 49, 56, 59, 83, 255, 256, 300}) {
        EXPECT_FALSE(message.set(static_cast<std::uint16_t>(id), contents.data())) << "id " << id;
        EXPECT_EQ(wire(message), (bytes{2, 1, 2, 3}));
    }
    EXPECT_EQ(netmsg::calc_size(83, contents.data()), -1);
    EXPECT_TRUE(log.contains("netmsg::set - Error: invalid netmsg ID (83).\n"));
    // A constructor has no result to report the refusal with; the message ends up as a one-byte
    // NM_NOP.
    netmsg invalid(40, contents.data());
    EXPECT_EQ(wire(invalid), bytes{NM_NOP});
}

TEST(netmsg, ping_stamp_goes_most_significant_byte_first_and_pong_returns_it) {
    bytes stamp(3);
    // 70000 is 1 * 65536 + 17 * 256 + 112.
    netfields::put_stamp(stamp.data(), 70000);
    netmsg ping(NM_PING, stamp.data());
    EXPECT_EQ(wire(ping), (bytes{2, 1, 17, 112}));
    netmsg pong(NM_PONG, ping.get_contents());
    EXPECT_EQ(wire(pong), (bytes{3, 1, 17, 112}));
    EXPECT_EQ(netfields::get_stamp(pong.get_contents()), 70000u);
    // Only the low 24 bits of the clock travel.
    netfields::put_stamp(stamp.data(), 0x12345678);
    EXPECT_EQ(netfields::get_stamp(stamp.data()), 0x345678u);
}

TEST(netmsg, fields_are_little_endian_and_unit_ids_unsigned) {
    bytes contents(15, 0);
    // 40000 is 0x9C40, so 0x40 goes first. It lies above 32767, where a signed 16-bit read would
    // turn negative.
    netfields::put_u16(contents.data() + netfields::unit_id_offset, 40000);
    EXPECT_EQ(contents[3], 0x40);
    EXPECT_EQ(contents[4], 0x9C);
    netmsg stats(NM_UHERO_STATS, contents.data());
    EXPECT_EQ(netfields::get_unit_id(stats.get_contents()), 40000);

    // The leading 1 must survive, which shows that put_i32 touches only the four bytes from the
    // address it is given.
    bytes gold{1, 0, 0, 0, 0};
    netfields::put_i32(gold.data() + 1, -2);
    EXPECT_EQ(gold, (bytes{1, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(netfields::get_i32(gold.data() + 1), -2);
}

} // namespace
