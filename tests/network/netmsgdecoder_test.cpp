/*
 * Checks how a byte stream is cut back into messages. Bytes go in through append, and take then
 * hands out one whole message at a time or says that more bytes are needed or that the next id is
 * invalid. The tests use random streams in random pieces, a single message fed byte by byte, and a
 * stream with a bad id in the middle.
 */
#include "netmsg/netmsg.h"
#include "network/netmsgdecoder.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// One message of every valid id with random contents, text messages also with the
// shortest and longest texts.
std::vector<bytes> every_message(std::mt19937& random) {
    std::vector<bytes> messages;
    for (int id = 0; id < 256; ++id) {
        int fixed = netmsg::table_size(static_cast<std::uint16_t>(id));
        if (fixed < 0)
            continue;
        int at = netmsg::length_index(static_cast<std::uint16_t>(id));
        // Ids without a length byte get one message with no extra bytes; text ids get three, of
        // length 0, 255 and a random one.
        std::vector<int> lengths = at < 0 ? std::vector<int>{0} : std::vector<int>{0, 255, int(random() % 256)};
        for (int length : lengths) {
            bytes message(static_cast<std::size_t>(fixed + length));
            message[0] = static_cast<std::uint8_t>(id);
            // The random fill comes before the length byte is set, or it would overwrite the
            // length and the message would no longer match its size. The index counts from the
            // contents, hence the 1 added for the id.
            std::generate(message.begin() + 1, message.end(), [&] { return static_cast<std::uint8_t>(random()); });
            if (at >= 0)
                message[static_cast<std::size_t>(1 + at)] = static_cast<std::uint8_t>(length);
            messages.push_back(message);
        }
    }
    std::shuffle(messages.begin(), messages.end(), random);
    return messages;
}

TEST(netmsgdecoder, every_valid_message_comes_back_whole_however_the_stream_is_cut) {
    // The seeds are fixed and named in the failure text, so a failing stream can be produced
    // again.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        std::vector<bytes> sent = every_message(random);
        bytes stream;
        for (const bytes& message : sent)
            stream.insert(stream.end(), message.begin(), message.end());

        netmsgdecoder decoder;
        std::vector<bytes> taken;
        // Pieces of 1 to 300 bytes, so messages are split anywhere and several share a piece.
        for (std::size_t at = 0; at < stream.size();) {
            // The minimum keeps the last piece from running past the end of the stream.
            std::size_t piece = std::min<std::size_t>(1 + random() % 300, stream.size() - at);
            decoder.append(stream.data() + at, piece);
            at += piece;
            netmsg message;
            netmsgdecoder::status status;
            // Takes until nothing whole is left, since one piece can complete several messages.
            // The loop must end on incomplete, not on an invalid id.
            while ((status = decoder.take(message)) == netmsgdecoder::status::message)
                taken.push_back(wire(message));
            ASSERT_EQ(status, netmsgdecoder::status::incomplete) << "seed " << seed;
        }
        EXPECT_EQ(taken, sent) << "seed " << seed;
        // The stream ends on a message boundary, so no bytes may remain.
        EXPECT_EQ(decoder.buffered(), 0u);
    }
}

TEST(netmsgdecoder, knows_how_much_a_message_needs_as_its_bytes_arrive) {
    // NM_CHAT: id, net number, length 5, then the text.
    const bytes chat = {23, 255, 5, 'h', 'e', 'l', 'l', 'o'};
    // Indexed by the number of bytes already appended. With none, 1 is needed for the id; id 23
    // then raises it to its table size 3; once the length 5 is in, it is 3 + 5 = 8.
    const std::vector<int> needed_after = {1, 3, 3, 8, 8, 8, 8, 8};
    netmsgdecoder decoder;
    netmsg message;
    for (std::size_t count = 0; count < chat.size(); ++count) {
        EXPECT_EQ(decoder.needed(), needed_after[count]) << count << " bytes";
        EXPECT_EQ(decoder.take(message), netmsgdecoder::status::incomplete);
        decoder.append(&chat[count], 1);
    }
    EXPECT_EQ(decoder.take(message), netmsgdecoder::status::message);
    EXPECT_EQ(wire(message), chat);
}

TEST(netmsgdecoder, stops_at_an_invalid_id_after_handing_on_what_came_before_it) {
    const bytes stream = {NM_START_GAME, 99, NM_READY};
    netmsgdecoder decoder;
    decoder.append(stream.data(), stream.size());
    netmsg message;
    ASSERT_EQ(decoder.take(message), netmsgdecoder::status::message);
    EXPECT_EQ(message.get_id(), NM_START_GAME);
    EXPECT_EQ(decoder.take(message), netmsgdecoder::status::invalid_id);
    // Asking again gives the same answer: the bad id is not skipped, so the NM_READY behind it is
    // never reached.
    EXPECT_EQ(decoder.take(message), netmsgdecoder::status::invalid_id);
    EXPECT_EQ(decoder.next_id(), 99);
    EXPECT_EQ(message.get_id(), NM_START_GAME);
}

} // namespace
