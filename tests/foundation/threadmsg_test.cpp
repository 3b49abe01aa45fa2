/*
 * Checks that threadmsg behaves as a value: a message owns a copy of its payload, keeps id and
 * size apart, and refuses either one beyond 16 bits with a logged error. Payloads are compared
 * through payload_of, which turns contents and size into a vector, with null contents as an empty
 * one. Refusals are watched by a log_capture made before the refused call.
 */
#include "foundation/threadmsg.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> payload_of(const threadmsg& message) {
    const std::uint8_t* bytes = message.get_contents();
    return bytes == nullptr ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>(bytes, bytes + message.get_size());
}

TEST(threadmsg, copies_the_payload_and_zero_fills_null_contents) {
    std::array<std::uint8_t, 3> source{1, 2, 3};
    threadmsg copied(3, 3, source.data());
    // A message that only kept the pointer would now read 9, 2, 3.
    source[0] = 9;
    EXPECT_EQ(payload_of(copied), (std::vector<std::uint8_t>{1, 2, 3}));

    threadmsg zeroed(20, 8, nullptr);
    EXPECT_EQ(payload_of(zeroed), std::vector<std::uint8_t>(8, 0));

    threadmsg bare(4, 0, source.data());
    EXPECT_EQ(bare.get_size(), 0u);
    EXPECT_EQ(bare.get_contents(), nullptr);
}

TEST(threadmsg, head_keeps_id_and_size_apart_up_to_16_bits_and_refuses_more) {
    struct row {
        std::uint32_t id, size;
        bool kept;
    };
    // 0xFFFF is the last value that fits in 16 bits. Cut down to them, 0x10000 would become 0 and
    // 0x12345 would pass as 0x2345, so one value too large must leave both id and size at 0.
    const row rows[] = {
        {0xFFFF, 0xFFFF, true}, {1, 0, true}, {0x10000, 4, false}, {4, 0x10000, false}, {0x12345, 0x10001, false},
    };
    for (const row& r : rows) {
        log_capture log;
        threadmsg message(r.id, r.size);
        SCOPED_TRACE(testing::Message() << r.id << "/" << r.size);
        EXPECT_EQ(message.get_id(), r.kept ? r.id : 0u);
        EXPECT_EQ(message.get_size(), r.kept ? r.size : 0u);
        EXPECT_EQ(message.get_contents() != nullptr, r.kept && r.size != 0);
        EXPECT_EQ(log.contains("threadmsg::threadmsg - Error:"), !r.kept);
    }
}

TEST(threadmsg, copies_are_deep_and_assignment_survives_itself) {
    std::uint32_t value = 0xA1B2C3D4u;
    threadmsg original(30, sizeof value, &value);
    threadmsg copy(original);
    EXPECT_NE(copy.get_contents(), original.get_contents());
    EXPECT_EQ(payload_of(copy), payload_of(original));

    threadmsg assigned(7, 2);
    assigned = original;
    EXPECT_EQ(assigned.get_id(), 30u);
    EXPECT_EQ(payload_of(assigned), payload_of(original));

    // An assignment that freed its own buffer before copying would lose the payload here.
    threadmsg& same = assigned;
    assigned = same;
    EXPECT_EQ(payload_of(assigned), payload_of(original));

    threadmsg moved(std::move(copy));
    EXPECT_EQ(payload_of(moved), payload_of(original));
    EXPECT_EQ(copy.get_id(), 0u);
    EXPECT_EQ(copy.get_size(), 0u);
}

TEST(threadmsg, set_replaces_the_payload_only_when_the_size_changes) {
    const std::uint8_t bytes[4] = {5, 6, 7, 8};
    threadmsg message(3, 4, bytes);
    ASSERT_TRUE(message.set(4, 4));
    EXPECT_EQ(message.get_id(), 4u);
    EXPECT_EQ(payload_of(message), (std::vector<std::uint8_t>{5, 6, 7, 8}));

    // Going from 4 bytes to 6 drops the old contents: all six are zero, with 5, 6, 7, 8 not
    // carried over.
    ASSERT_TRUE(message.set(4, 6));
    EXPECT_EQ(payload_of(message), std::vector<std::uint8_t>(6, 0));

    ASSERT_TRUE(message.set(1, 0));
    EXPECT_EQ(message.get_contents(), nullptr);

    log_capture log;
    EXPECT_FALSE(message.set(1, 0x10000));
    EXPECT_TRUE(log.contains("threadmsg::set - Error:"));
    // The refused set leaves id 1 and size 0 from the set before it, where a refused constructor
    // gives id 0.
    EXPECT_EQ(message.get_id(), 1u);
    EXPECT_EQ(message.get_size(), 0u);
}

TEST(threadmsg, read_takes_a_payload_of_exactly_the_asked_type) {
    int target = 42;
    int* pointer = &target;
    threadmsg message(20, sizeof pointer, &pointer);
    int* out = nullptr;
    ASSERT_TRUE(message.read(out));
    EXPECT_EQ(out, &target);

    // Four bytes do not match a pointer's eight on a 64-bit build, so read refuses rather than
    // giving part of it.
    std::uint32_t narrow = 0;
    EXPECT_FALSE(message.read(narrow));
    EXPECT_FALSE(threadmsg(20).read(out));
}

} // namespace
