/*
 * Checks the functions that fill a netmsg from typed arguments. One table of cases serves two
 * tests: each builder in it runs on a real message, compared byte for byte, and on a null one,
 * which it must refuse and log. The remaining tests cover the edges of the arguments: null texts,
 * texts longer than a length byte can express, chat lengths that disagree with the text, and
 * coordinates outside 16 bits.
 */
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "support/log_capture.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// One builder call and the bytes it must produce. The name has to match the prefix the builder
// logs, because the null test composes the expected log line from it.
struct builder_case {
    const char* name;
    // Takes the target message as a parameter so that the same call can run against a real message
    // and against null.
    std::function<bool(netmsg*)> build;
    bytes expected;
};

// Values of 16 bits are listed low byte first: 300 is 44, 1 because 1 * 256 + 44 = 300. In the
// unit messages three zero bytes stand between the message id and the unit id. Fractions are
// dropped, so the harvest at 11.9, 12.2 is sent as 11 and 12.
const std::vector<builder_case> builder_cases = {
    {"netmsg_chat_all", [](netmsg* m) { return netmsg_chat_all(m, 5, "hello"); }, {24, 5, 'h', 'e', 'l', 'l', 'o'}},
    {"netmsg_my_name", [](netmsg* m) { return netmsg_my_name(m, "Ann"); }, {12, 3, 'A', 'n', 'n'}},
    {"netmsg_unit_move", [](netmsg* m) { return netmsg_unit_move(m, 7, 100, 200, 300, 400); },
     {62, 0, 0, 0, 7, 0, 100, 0, 200, 0, 44, 1, 144, 1}},
    {"netmsg_unit_stop", [](netmsg* m) { return netmsg_unit_stop(m, 0x1234); }, {61, 0, 0, 0, 0x34, 0x12}},
    {"netmsg_unit_attack_unit", [](netmsg* m) { return netmsg_unit_attack_unit(m, 1, 2); }, {63, 0, 0, 0, 1, 0, 2, 0}},
    {"netmsg_unit_attack_area", [](netmsg* m) { return netmsg_unit_attack_area(m, 3, 513, 2); },
     {64, 0, 0, 0, 3, 0, 1, 2, 2, 0}},
    {"netmsg_unit_follow", [](netmsg* m) { return netmsg_unit_follow(m, 4, 65535); }, {65, 0, 0, 0, 4, 0, 255, 255}},
    {"netmsg_unit_guard", [](netmsg* m) { return netmsg_unit_guard(m, 5, 6); }, {66, 0, 0, 0, 5, 0, 6, 0}},
    {"netmsg_unit_upgrade", [](netmsg* m) { return netmsg_unit_upgrade(m, 7, 8); }, {68, 0, 0, 0, 7, 0, 8, 0}},
    {"netmsg_unit_hold", [](netmsg* m) { return netmsg_unit_hold(m, 9); }, {69, 0, 0, 0, 9, 0}},
    {"netmsg_unit_harvest", [](netmsg* m) { return netmsg_unit_harvest(m, 10, 11.9, 12.2); },
     {72, 0, 0, 0, 10, 0, 11, 0, 12, 0}},
    {"netmsg_unit_deposit", [](netmsg* m) { return netmsg_unit_deposit(m, 13, 0); }, {73, 0, 0, 0, 13, 0, 0, 0}},
    {"netmsg_unit_construct", [](netmsg* m) { return netmsg_unit_construct(m, 14, 3, 256, 257); },
     {74, 0, 0, 0, 14, 0, 3, 0, 0, 1, 1, 1}},
    {"netmsg_unit_build", [](netmsg* m) { return netmsg_unit_build(m, 15, 300); }, {75, 0, 0, 0, 15, 0, 44, 1}},
    {"netmsg_unit_recruit", [](netmsg* m) { return netmsg_unit_recruit(m, 40000); }, {77, 0, 0, 0, 0x40, 0x9C}},
    {"netmsg_recruit_hero", [](netmsg* m) { return netmsg_recruit_hero(m, 16, 2); }, {78, 0, 0, 0, 16, 0, 2}},
};

TEST(netmsg_builders, each_builder_writes_its_message_byte_for_byte) {
    for (const builder_case& test : builder_cases) {
        // A new message for each case, so bytes left by an earlier builder cannot hide a missing
        // write.
        netmsg message;
        ASSERT_TRUE(test.build(&message)) << test.name;
        EXPECT_EQ(wire(message), test.expected) << test.name;
        // The stored size must equal the one worked out again from the contents, which ties a
        // text's length byte to the size.
        EXPECT_EQ(message.get_size(), netmsg::calc_size(message.get_id(), message.get_contents())) << test.name;
    }
}

TEST(netmsg_builders, each_builder_refuses_a_null_message_with_its_own_name) {
    log_capture log;
    for (const builder_case& test : builder_cases) {
        EXPECT_FALSE(test.build(nullptr)) << test.name;
        // The log collects the lines of all cases, so a count of one per name catches both a
        // repeated line and a builder that logs under another's name.
        EXPECT_EQ(log.count(std::string(test.name) + " - Error: p_nmsg is NULL.  Can't fill it out\n"), 1) << test.name;
    }
}

TEST(netmsg_builders, null_texts_are_refused_and_leave_the_message_alone) {
    log_capture log;
    // Starts with a known id so that a builder changing the message before checking its text would
    // show.
    netmsg message(NM_READY);
    EXPECT_FALSE(netmsg_chat_all(&message, 4, nullptr));
    EXPECT_FALSE(netmsg_my_name(&message, nullptr));
    EXPECT_EQ(wire(message), bytes{NM_READY});
    EXPECT_TRUE(log.contains("netmsg_chat_all - Error: p_chatMsg is NULL.\n"));
    EXPECT_TRUE(log.contains("netmsg_my_name - Error: p_playerName is NULL.\n"));
}

TEST(netmsg_builders, names_are_cut_to_the_255_bytes_a_length_byte_can_say) {
    // Pairs of the length given and the length sent. Plain narrowing to a byte would turn 256 into
    // 0 and 300 into 44 instead of 255.
    const std::vector<std::pair<std::size_t, std::size_t>> cases = {{0, 0}, {255, 255}, {256, 255}, {300, 255}};
    for (auto [length, sent] : cases) {
        std::string name(length, 'n');
        netmsg message;
        ASSERT_TRUE(netmsg_my_name(&message, name.c_str()));
        bytes out = wire(message);
        // The 2 stands for the id and the length byte. The size is asserted first because the next
        // line indexes into the bytes.
        ASSERT_EQ(out.size(), 2 + sent) << length;
        EXPECT_EQ(out[1], sent) << length;
    }
}

TEST(netmsg_builders, chat_never_reads_past_the_end_of_its_text) {
    // A length beyond the text stops at its end; a text without an end is read only as
    // far as the length says (under the address sanitizer an over-read would fail here).
    const char unterminated[3] = {'a', 'b', 'c'};
    // The length is the caller's claim; the expected bytes hold the shorter of that claim and the
    // actual text.
    struct chat_case {
        std::uint8_t length;
        const char* text;
        bytes expected;
    };
    // In the first case the length byte sent is 5, not the 200 asked for, so it always agrees with
    // the text that follows.
    const std::vector<chat_case> cases = {
        {200, "short", {24, 5, 's', 'h', 'o', 'r', 't'}},
        {2, "short", {24, 2, 's', 'h'}},
        {0, "short", {24, 0}},
        {3, unterminated, {24, 3, 'a', 'b', 'c'}},
    };
    for (const chat_case& test : cases) {
        netmsg message;
        ASSERT_TRUE(netmsg_chat_all(&message, test.length, test.text));
        EXPECT_EQ(wire(message), test.expected) << int(test.length);
    }
}

TEST(netmsg_builders, coordinates_are_truncated_and_pinned_to_the_field) {
    netmsg message;
    // -5 and NaN become 0, 70000 is pinned to 65535 (255, 255), and 65534.9 is truncated to 65534
    // (254, 255). The limits matter because converting a double outside the integer's range is
    // undefined in C++.
    ASSERT_TRUE(netmsg_unit_move(&message, 1, -5, std::nan(""), 70000.0, 65534.9));
    EXPECT_EQ(wire(message), (bytes{62, 0, 0, 0, 1, 0, 0, 0, 0, 0, 255, 255, 254, 255}));
    // Reuses the message: the 14 bytes of the move must be fully replaced by the 10 of the
    // harvest.
    ASSERT_TRUE(netmsg_unit_harvest(&message, 1, -0.5, 1e12));
    EXPECT_EQ(wire(message), (bytes{72, 0, 0, 0, 1, 0, 0, 0, 255, 255}));
}

} // namespace
