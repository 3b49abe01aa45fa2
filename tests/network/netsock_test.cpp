/*
 * Runs netsock over real connections on the loopback interface, with a loopback_peer scripting the
 * far end. Socket events take effect while a test pumps, so the tests act, pump until a condition
 * holds, and only then compare what arrived, the connection state or the log. They cover message
 * framing, connecting and failing to connect, reuse after a disconnect, the order of data and
 * close, sends from several threads, and the list that maps handles to netsocks.
 */
#include "socket_fixture.h"

#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "network/netmsgdecoder.h"
#include "network/netsock.h"
#include "platform/socketpoller.h"

#include <atomic>
#include <string>
#include <thread>

namespace {

// A message of fixed size, 14 bytes; the chat below is 8 bytes, with its text length in the third.
const bytes umove = {62, 0, 0, 0, 7, 0, 100, 0, 200, 0, 44, 1, 144, 1};
const bytes chat = {23, 255, 5, 'h', 'e', 'l', 'l', 'o'};

using netsock_test = socket_test;

TEST_F(netsock_test, two_messages_in_one_write_are_handed_on_in_order) {
    netsock client;
    loopback_peer peer;
    ASSERT_TRUE(connect(client, peer));
    bytes both = chat;
    both.insert(both.end(), umove.begin(), umove.end());
    peer.write(both);
    ASSERT_TRUE(pump_until([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0], chat);
    EXPECT_EQ(received[1], umove);
    // Pumps a little longer so that a message handed on twice would still be noticed.
    pump_for(20);
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(netsock_test, a_split_message_is_handed_on_once_after_its_last_byte) {
    netsock client;
    loopback_peer peer;
    ASSERT_TRUE(connect(client, peer));
    // Split after the id, inside the part before the text, and inside the text.
    for (std::size_t split : {1, 2, 3, 6}) {
        // Each round compares the whole list, so the message of the round before has to go.
        received.clear();
        // The count runs on across rounds, so the test waits for it to grow. That proves the first
        // part was read on its own before the rest is written; otherwise both parts could arrive
        // together and the split would go untested.
        int reads = handled(platform::SOCKET_EVENT_READ);
        peer.write(bytes(chat.begin(), chat.begin() + static_cast<std::ptrdiff_t>(split)));
        ASSERT_TRUE(pump_until([&] { return handled(platform::SOCKET_EVENT_READ) > reads; }));
        EXPECT_TRUE(received.empty()) << "split at " << split;
        peer.write(bytes(chat.begin() + static_cast<std::ptrdiff_t>(split), chat.end()));
        ASSERT_TRUE(pump_until([&] { return !received.empty(); })) << "split at " << split;
        EXPECT_EQ(received, std::vector<bytes>{chat});
    }
    EXPECT_FALSE(netlog.contains("Some problem"));
}

TEST_F(netsock_test, sends_are_refused_until_the_connect_event_arrives) {
    netsock client;
    ASSERT_TRUE(client.async_select(&window, platform::SOCKET_EVENT_READ | platform::SOCKET_EVENT_CONNECT |
                                                 platform::SOCKET_EVENT_CLOSE));
    ASSERT_TRUE(client.connect_to("127.0.0.1", listener.port()));
    // Nothing has been pumped since connect_to, so the connect event is still unhandled and the
    // netsock counts as unconnected, whether or not the kernel has finished the handshake.
    EXPECT_FALSE(client.send_netmsg(NM_NOT_READY, nullptr));
    EXPECT_TRUE(netlog.contains("netsock::send_netmsg - Error: Attempting to send over unconnected socket"));
    loopback_peer peer = listener.accept();
    ASSERT_TRUE(pump_until([&] { return client.is_connected(); }));
    ASSERT_TRUE(client.send_netmsg(NM_READY, nullptr));
    // Only what was sent once connected arrives.
    EXPECT_EQ(peer.read(1), bytes{NM_READY});
    // A short limit, because the expected result is that nothing comes and the full time is spent
    // waiting.
    EXPECT_TRUE(peer.read(1, 20).empty());
}

TEST_F(netsock_test, a_refused_connection_is_logged_and_leaves_the_socket_unconnected) {
    netsock client;
    ASSERT_TRUE(client.async_select(&window, platform::SOCKET_EVENT_CONNECT | platform::SOCKET_EVENT_CLOSE));
    // Starting the attempt succeeds; the refusal is reported later through the connect event.
    ASSERT_TRUE(client.connect_to("127.0.0.1", closed_port()));
    ASSERT_TRUE(pump_until([&] { return handled(platform::SOCKET_EVENT_CONNECT) == 1; }));
    EXPECT_FALSE(client.is_connected());
    EXPECT_TRUE(netlog.contains("    FD_CONNECT: Connection failed (see above error code).\n"));
    // An address that cannot be parsed fails at once, without an event.
    EXPECT_FALSE(client.connect_to("not an address", 1));
    EXPECT_TRUE(netlog.contains("netsock::connect_to - Failed to connect.  Winsock error code: "));
}

TEST_F(netsock_test, a_reconnected_socket_starts_with_nothing_left_over) {
    netsock client;
    loopback_peer first;
    ASSERT_TRUE(connect(client, first));
    int old_handle = client.get_socket();
    // Five of the 14 bytes, so an unfinished message is held when the connection goes.
    first.write(bytes(umove.begin(), umove.begin() + 5));
    // The read must be handled before the disconnect, or there would be no leftover to clear.
    ASSERT_TRUE(pump_until([&] { return handled(platform::SOCKET_EVENT_READ) > 0; }));

    ASSERT_TRUE(client.disconnect());
    EXPECT_FALSE(client.is_connected());
    EXPECT_TRUE(first.sees_end());
    // The netsock already holds a new socket after disconnecting, and the list must know it by
    // that handle.
    EXPECT_EQ(list.find(client.get_socket()), &client);
    // The system may give the new socket the old number; the old handle then rightly finds the
    // client.
    if (client.get_socket() != old_handle) {
        EXPECT_EQ(list.find(old_handle), nullptr);
    }

    loopback_peer second;
    ASSERT_TRUE(connect(client, second));
    // Had the five old bytes stayed, these 8 would bring them to 13 of the 14 a move needs, and no
    // message would be handed on.
    second.write(chat);
    ASSERT_TRUE(pump_until([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<bytes>{chat});
    // Both ends can talk on the new connection.
    ASSERT_TRUE(client.send_netmsg(NM_READY, nullptr));
    EXPECT_EQ(second.read(1), bytes{NM_READY});
}

TEST_F(netsock_test, disconnect_also_abandons_an_attempt_under_way) {
    netsock client;
    ASSERT_TRUE(client.async_select(&window, platform::SOCKET_EVENT_CONNECT));
    ASSERT_TRUE(client.connect_to("127.0.0.1", listener.port()));
    // Nothing has been pumped, so the attempt is dropped before its connect event is handled.
    EXPECT_TRUE(client.disconnect());
    EXPECT_TRUE(netlog.contains("netsock::disconnect - Socket"));
    // The fresh socket can connect at once.
    loopback_peer stale = listener.accept();
    // The accept above took the abandoned attempt off the listener's queue, so it cannot be
    // mistaken for the far end of the new connection.
    loopback_peer peer;
    ASSERT_TRUE(connect(client, peer));
}

TEST_F(netsock_test, an_invalid_id_closes_the_connection) {
    netsock client;
    loopback_peer peer;
    ASSERT_TRUE(connect(client, peer));
    // The message before the bad id must still be handed on; the two valid ones behind it must
    // not, because without a known size there is no telling where the next message starts.
    peer.write({NM_START_GAME, 99, NM_START_GAME, NM_READY});
    ASSERT_TRUE(pump_until([&] { return !client.is_connected(); }));
    EXPECT_TRUE(peer.sees_end());
    EXPECT_EQ(received, std::vector<bytes>{bytes{NM_START_GAME}});
    EXPECT_TRUE(netlog.contains("netsock::recv_netmsg - Warning: invalid netmsg ID (99) revieved."));
    EXPECT_EQ(handled(platform::SOCKET_EVENT_CLOSE), 1);
}

TEST_F(netsock_test, close_is_reported_once_after_the_data_before_it) {
    bytes three = chat;
    three.insert(three.end(), umove.begin(), umove.end());
    three.insert(three.end(), chat.begin(), chat.end());
    // The close can overtake the reading of buffered messages; repeated to meet that case.
    netsock client;
    for (int round = 1; round <= 20; ++round) {
        received.clear();
        loopback_peer peer;
        ASSERT_TRUE(connect(client, peer));
        peer.write(three);
        // Closes straight after writing, so data and close may both be pending when the client is
        // pumped.
        peer.close();
        ASSERT_TRUE(pump_until([&] { return !client.is_connected(); }));
        EXPECT_EQ(received, (std::vector<bytes>{chat, umove, chat})) << "round " << round;
        // Gives the client a fresh socket for the next round.
        ASSERT_TRUE(client.disconnect());
    }
    received.clear();
    // Leaves time for a late second close or a repeated message to appear before the totals are
    // checked.
    pump_for(50);
    // One per round; a disconnect must not add a close of its own.
    EXPECT_EQ(handled(platform::SOCKET_EVENT_CLOSE), 20);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(netlog.contains("Some problem"));
}

TEST_F(netsock_test, a_read_event_for_a_socket_nobody_owns_is_drained) {
    loopback_peer stranger = loopback_peer::connect_to(listener.port());
    loopback_peer far_end = listener.accept();
    far_end.write(bytes(1500, NM_READY));
    // All 1500 bytes have to be there before the event is handled, or the number left over would
    // depend on timing.
    ASSERT_TRUE(stranger.wait_for(1500));
    // Posted by hand, since this socket belongs to no netsock that could have asked for events.
    window.post({platform::socket_message, static_cast<std::uintptr_t>(stranger.fd()), platform::SOCKET_EVENT_READ});
    ASSERT_TRUE(pump_until([&] { return handled(platform::SOCKET_EVENT_READ) == 1; }));
    EXPECT_TRUE(received.empty());
    // At most 1024 bytes went; the rest is still there.
    EXPECT_TRUE(stranger.wait_for(1500 - 1024, 0));
    // Together with the check above this pins the remainder to 1500 - 1024 = 476 bytes.
    EXPECT_FALSE(stranger.wait_for(1500 - 1024 + 1, 0));
}

// Sends are mixed on one socket while the peer decodes the stream. Messages of different senders
// may interleave, but each must be whole and each sender's sequence must stay in order.
TEST_F(netsock_test, four_threads_sending_at_once_deliver_every_message_whole) {
    netsock client;
    loopback_peer peer;
    ASSERT_TRUE(connect(client, peer));
    // A small send buffer makes the kernel take sends in part.
    set_socket_buffers(client.get_socket(), 4096);

    constexpr int senders = 4;
    // Sequence numbers up to 9999 fit the 16-bit field they travel in.
    constexpr int per_sender = 10000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int sender = 0; sender < senders; ++sender) {
        threads.emplace_back([&, sender] {
            for (int sequence = 0; sequence < per_sender; ++sequence) {
                netmsg message;
                // Every seventh message is a chat of varying length, such as "2:7003"; the rest
                // are 8-byte deposits. The mixed sizes make a torn message likely to derail the
                // decoding.
                if (sequence % 7 == 0) {
                    std::string text = std::to_string(sender) + ":" + std::to_string(sequence);
                    netmsg_chat_all(&message, static_cast<std::uint8_t>(text.size()), text.c_str());
                } else {
                    netmsg_unit_deposit(&message, static_cast<std::uint16_t>(sender), static_cast<std::uint16_t>(sequence));
                }
                if (!client.send_netmessage(message))
                    ++failures;
            }
        });
    }

    // The peer reads while the senders run, checking each sender's sequence.
    netmsgdecoder decoder;
    // The sequence number expected next from each sender.
    std::vector<int> next(senders, 0);
    int messages = 0;
    bool whole = true;
    while (whole && messages < senders * per_sender) {
        bytes piece = peer.read_some(4096);
        // Nothing within the time limit, or the stream ended; the message count below then fails
        // the test.
        if (piece.empty())
            break;
        decoder.append(piece.data(), piece.size());
        netmsg message;
        netmsgdecoder::status status;
        while (whole && (status = decoder.take(message)) == netmsgdecoder::status::message) {
            const std::uint8_t* contents = message.get_contents();
            std::size_t sender = 0;
            int sequence = 0;
            if (message.get_id() == NM_CHAT_ALL) {
                // The first contents byte is the length and the text follows, without a
                // terminator, so both are passed to the string.
                std::string text(reinterpret_cast<const char*>(contents) + 1, contents[0]);
                sender = std::stoul(text.substr(0, text.find(':')));
                sequence = std::stoi(text.substr(text.find(':') + 1));
            } else {
                whole = message.get_id() == NM_UDEPOSIT;
                // The low byte of the unit id is enough for senders 0 to 3. The sequence is put
                // together low byte first: 9999 arrives as 15, 39, and 39 * 256 + 15 = 9999.
                sender = contents[3];
                sequence = contents[5] | (contents[6] << 8);
            }
            // The order of the conditions matters: the sender is checked before it is used as an
            // index.
            whole = whole && sender < senders && sequence == next[sender];
            // The remainder keeps the index in range even when the sender just failed its check.
            next[sender % senders] = sequence + 1;
            ++messages;
        }
        whole = whole && status != netmsgdecoder::status::invalid_id;
    }
    // Joining comes before the checks so that the failure count is final, and a thread still
    // joinable at its destruction would end the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(whole) << "after " << messages << " messages";
    EXPECT_EQ(messages, senders * per_sender);
    EXPECT_EQ(decoder.buffered(), 0u);
}

TEST_F(netsock_test, the_socket_list_follows_each_netsock_while_it_holds_a_socket) {
    // On the heap so that the test chooses the moment of destruction and can look at the list
    // afterwards.
    auto* first = new netsock;
    netsock second;
    EXPECT_EQ(list.find(first->get_socket()), first);
    EXPECT_EQ(list.find(second.get_socket()), &second);
    int handle = first->get_socket();
    delete first;
    EXPECT_EQ(list.find(handle), nullptr);
    EXPECT_EQ(list.find(second.get_socket()), &second);
    // A netsock made with -1 holds no socket and must not be entered under that value.
    netsock none(-1);
    EXPECT_EQ(list.find(-1), nullptr);
}

} // namespace
