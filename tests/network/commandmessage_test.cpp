/*
 * Feeds hand-built byte records to the command decoder and looks at what reaches a unit's command
 * queue. The fixture starts a world with one worker and one enemy, contents() lays out the bytes,
 * and apply() hands them over with their exact size. The tests then follow the queue from its head
 * through the next links, or check that refused input left it empty.
 */
#include "network/commandmessage.h"

#include "netmsg/netfields.h"
#include "netmsg/netmsg.h"
#include "support/simworld.h"
#include "world/cmdqueue.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using byte_vector = std::vector<std::uint8_t>;

// The contents for the unit: id, two unused values, the flag, then the record's 12-byte head
// (an unused word, the kind, the link word) and its fields.
byte_vector contents(std::uint32_t unit_id, bool queued, std::int32_t kind, const std::vector<std::int32_t>& fields) {
    // Three 32-bit values and the flag at offset 12 make 13 bytes. With the 12-byte head the
    // fields begin at offset 25, so a move with two fields is 33 bytes long.
    byte_vector out(13);
    netfields::put_i32(out.data(), static_cast<std::int32_t>(unit_id));
    netfields::put_i32(out.data() + 4, 0x11111111);
    netfields::put_i32(out.data() + 8, 0x22222222);
    out[12] = queued ? 1 : 0;
    for (std::int32_t word : std::vector<std::int32_t>{0x33333333, kind, 0x44444444}) {
        // The buffer grows first and data() is taken afterwards, since growing may move the bytes.
        out.resize(out.size() + 4);
        netfields::put_i32(out.data() + out.size() - 4, word);
    }
    for (std::int32_t field : fields) {
        out.resize(out.size() + 4);
        netfields::put_i32(out.data() + out.size() - 4, field);
    }
    return out;
}

class command_message : public ::testing::Test {
protected:
    void SetUp() override {
        world.place(0, TYPE_PEASANT, 200.0f, 200.0f);
        world.place(1, TYPE_SOLDIER, 400.0f, 200.0f);
        ASSERT_TRUE(world.start());
        worker = world.find(0, TYPE_PEASANT);
        enemy = world.find(1, TYPE_SOLDIER);
        ASSERT_NE(worker, nullptr);
        ASSERT_NE(enemy, nullptr);
        // Emptied so that head and tail positions come from the test's own records alone.
        worker->get_queue().clear();
    }

    bool apply(const byte_vector& bytes) { return apply_command_record(bytes.data(), bytes.size()); }

    simworld world;
    unit* worker = nullptr;
    unit* enemy = nullptr;
};

TEST_F(command_message, records_go_to_the_tail_when_queued_and_to_the_head_otherwise) {
    const unit* keep = world.side(0).get_unit_template(TYPE_KEEP);
    ASSERT_TRUE(apply(contents(worker->get_id(), true, CMD_MOVE, {300, 310})));
    ASSERT_TRUE(apply(contents(worker->get_id(), true, CMD_CONSTRUCT, {64, 96, static_cast<std::int32_t>(keep->get_id())})));
    // The only unqueued record of the four, sent third: the queue goes from move, build to attack,
    // move, build, and the heal then lands behind the build.
    ASSERT_TRUE(apply(contents(worker->get_id(), false, CMD_ATTACK_UNIT, {static_cast<std::int32_t>(enemy->get_id())})));
    ASSERT_TRUE(apply(contents(worker->get_id(), true, CMD_HEAL, {-5})));

    cmdqueue& queue = worker->get_queue();
    // The cast checks the command's class as well as its kind, and a mismatch gives null, so each
    // step is asserted before its next link is followed.
    const auto* attack = dynamic_cast<const targetcommand*>(queue.get_head());
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->kind, CMD_ATTACK_UNIT);
    EXPECT_EQ(attack->target, enemy);
    const auto* move = dynamic_cast<const pointcommand*>(attack->next);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->kind, CMD_MOVE);
    EXPECT_EQ(move->x, 300);
    EXPECT_EQ(move->y, 310);
    const auto* build = dynamic_cast<const buildcommand*>(move->next);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->x, 64);
    EXPECT_EQ(build->y, 96);
    EXPECT_EQ(build->unit_template, keep) << "a template is found among the players' templates";
    const auto* heal = dynamic_cast<const targetcommand*>(build->next);
    ASSERT_NE(heal, nullptr);
    EXPECT_EQ(heal->target, nullptr) << "an id no unit has names none";
    EXPECT_EQ(heal->next, nullptr);
}

TEST_F(command_message, refuses_short_contents_kinds_without_record_and_unknown_units) {
    const std::uint32_t id = worker->get_id();
    // One byte short of the 33 a move needs, so the second field is incomplete.
    byte_vector cut = contents(id, true, CMD_MOVE, {1, 2});
    cut.pop_back();
    const std::vector<byte_vector> refused = {
        cut,
        contents(id, true, CMD_MOVE, {}),
        contents(id, true, CMD_ATTACK, {0}),
        contents(id, true, CMD_UNUSED_7, {}),
        contents(id, true, CMD_KIND_COUNT, {}),
        contents(0xFFFFFF, true, CMD_STOP, {}),
        byte_vector(24, 0),
    };
    for (const byte_vector& bytes : refused)
        EXPECT_FALSE(apply(bytes)) << testing::PrintToString(bytes);
    // The stated length would be enough for a move, so the null pointer itself has to be refused.
    EXPECT_FALSE(apply_command_record(nullptr, 40));
    EXPECT_EQ(worker->get_queue().get_head(), nullptr);

    // No message of the table is long enough to carry a record.
    std::uint8_t stop[5] = {};
    // The id is the worker's own, so an unknown unit can't be the reason for the refusal.
    netfields::put_i32(stop, static_cast<std::int32_t>(id));
    EXPECT_FALSE(apply_command_message(netmsg(NM_USTOP, stop)));
    // A stop has no fields: its 25 bytes are accepted for the same unit, and the queue that stayed
    // empty so far gets its first command.
    EXPECT_TRUE(apply(contents(id, false, CMD_STOP, {})));
    ASSERT_NE(worker->get_queue().get_head(), nullptr);
    EXPECT_EQ(worker->get_queue().get_head()->kind, CMD_STOP);
}

} // namespace
