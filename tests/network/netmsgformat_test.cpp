/*
 * Checks that the message structs of netmsgs survive encoding and decoding. For each type in
 * netmsgs::all, a sample with distinct field values is encoded, its size is compared with the size
 * table, and it is decoded and compared field by field. Decoding must then refuse shortened
 * contents, null contents and a message of another id. The ids met on the way are collected, and
 * at the end the set is held against the size table to find messages without a description.
 */
#include "netmsg/netmsg.h"
#include "netmsg/netmsgformat.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <type_traits>

namespace {

// Fills every field with a value of its own, none of them zero, so a field read from
// another's place or not read at all shows. Unit ids above 32767 catch a signed read.
class sample_filler {
public:
    void fill(std::uint8_t& value) { value = static_cast<std::uint8_t>(0xA0 + next()); }
    // The first value is 0x8100 + 0x0101 = 0x8201; the two bytes differ, so swapped bytes show.
    void fill(std::uint16_t& value) { value = static_cast<std::uint16_t>(0x8100 + 0x0101 * next()); }
    // Negative, so a lost sign shows.
    void fill(std::int32_t& value) { value = -0x01020304 - next(); }
    // Stays within 24 bits, the part of a stamp that travels; a larger value could not come back
    // equal.
    void fill(netmsgs::stamp& value) { value.milliseconds = 0xFEDCBA - next(); }
    void fill(netmsgs::unithead& value) { value.id = static_cast<std::uint16_t>(0xBEEF + next()); }
    void fill(netmsgs::text& value) { value = "text " + std::to_string(next()); }
    void fill(netmsgs::herobytes& value) {
        for (std::uint8_t& level : value)
            level = static_cast<std::uint8_t>(0xC0 + next());
    }
    // Overload resolution prefers this exact match for texts; fields of other types fall to the
    // generic version and add nothing.
    int text_bytes(const netmsgs::text& value) { return static_cast<int>(value.size()); }
    int text_bytes(const auto&) { return 0; }

private:
    int next() { return ++m_count; }
    int m_count = 0;
};

// Builds a message with all its described fields filled. Message::fields yields references, so
// filling them changes the message itself, and the comma fold runs in field order.
template <class Message>
Message sample() {
    Message message;
    sample_filler filler;
    std::apply([&](auto&... field) { (filler.fill(field), ...); }, Message::fields(message));
    return message;
}

// Sums the text lengths over the fields. The fold starts from 0, so a message without texts gives
// 0.
template <class Message>
int text_bytes(const Message& message) {
    sample_filler counter;
    return std::apply([&](const auto&... field) { return (0 + ... + counter.text_bytes(field)); },
                      Message::fields(message));
}

template <class Message>
void round_trip(std::set<int>& described) {
    const int id = Message::id;
    SCOPED_TRACE("message id " + std::to_string(id));
    // The insertion fails when another struct has already claimed this id.
    EXPECT_TRUE(described.insert(id).second) << "described twice";
    const Message sent = sample<Message>();
    const netmsg message = netmsgs::encode(sent);
    ASSERT_EQ(message.get_id(), id);
    // The size table and the text's length byte agree with the description.
    EXPECT_EQ(message.get_size(), netmsg::table_size(Message::id) + text_bytes(sent));

    const std::optional<Message> read = netmsgs::decode<Message>(message);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(Message::fields(*read), Message::fields(sent));

    const bytes image = wire(message);
    // The image includes the id, so whole contents have image.size() - 1 bytes, and the loop tries
    // each shorter length: for a 6-byte message, 0 to 4.
    for (std::size_t kept = 0; kept + 1 < image.size(); ++kept)
        EXPECT_FALSE(netmsgs::decode<Message>(image.data() + 1, kept).has_value()) << "cut to " << kept << " bytes";
    EXPECT_FALSE(netmsgs::decode<Message>(nullptr, image.size() - 1).has_value());
    // Picks an id that differs from the one under test, even when that is NM_CONNECTED itself.
    const netmsg other(id == NM_CONNECTED ? NM_PLAYER_LOST : NM_CONNECTED);
    EXPECT_FALSE(netmsgs::decode<Message>(other).has_value());
}

TEST(netmsg_format, every_message_reads_back_as_written_and_is_refused_when_cut_short) {
    std::set<int> described;
    // The generic lambda receives one value per message type and uses it only to name the type
    // through decltype.
    std::apply([&](auto... none) { (round_trip<decltype(none)>(described), ...); }, netmsgs::all{});
    // Every message with contents is described, except those nobody sends or reads.
    for (int id = 0; id < 256; ++id) {
        const bool unused = id == NM_UNUSED_55 || id == NM_UNUSED_70;
        // A size of 1 is the id alone, which leaves nothing to describe.
        const bool has_contents = netmsg::table_size(static_cast<std::uint16_t>(id)) > 1;
        EXPECT_EQ(described.count(id) == 1, has_contents && !unused) << "message id " << id;
    }
}

TEST(netmsg_format, texts_keep_every_byte_up_to_255_and_are_cut_there) {
    // 255 is the longest text that comes back unchanged; 256 and 300 both come back as 255
    // characters.
    for (std::size_t length : {0, 1, 255, 256, 300}) {
        netmsgs::player_joined sent;
        sent.number = 9;
        sent.words = std::string(length, 'n');
        const std::optional<netmsgs::player_joined> read = netmsgs::decode<netmsgs::player_joined>(netmsgs::encode(sent));
        ASSERT_TRUE(read.has_value()) << length;
        EXPECT_EQ(read->number, 9);
        EXPECT_EQ(read->words, std::string(std::min<std::size_t>(length, 255), 'n')) << length;
    }
}

} // namespace
