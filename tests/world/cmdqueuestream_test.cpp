// A command queue written to a stream and read back.

#include "support/log_capture.h"
#include "support/simworld.h"

#include "world/cmdqueue.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using byte_string = std::vector<unsigned char>;

// A temporary file that goes when the test ends.
struct stream_file {
    stream_file() : file(std::tmpfile()) {}
    ~stream_file() { std::fclose(file); }
    // A copy would share the FILE pointer, and both destructors would then close it.
    stream_file(const stream_file&) = delete;
    stream_file& operator=(const stream_file&) = delete;

    // Reads the whole file from the start, wherever the last write left the position. It leaves
    // the stream at the start again, so a load can follow directly.
    byte_string bytes() const {
        std::rewind(file);
        byte_string out;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
            out.push_back(static_cast<unsigned char>(c));
        std::rewind(file);
        return out;
    }
    // Replaces the save step for hand-made streams. The rewind matters because a load begins at
    // the current position.
    void put(const byte_string& out) {
        std::fwrite(out.data(), 1, out.size(), file);
        std::rewind(file);
    }

    std::FILE* file;
};

// One record as text: kind and fields, units by id.
std::string describe(const command& record) {
    // The kind comes first, so records with equal fields but different kinds still differ. A plain
    // command gives just its number, and a move to 7, 8 gives "1 point 7 8".
    std::string text = std::to_string(record.kind);
    // A missing unit becomes "none", so null pointers can be compared like any other field.
    auto id = [](const unit* member) { return member != nullptr ? std::to_string(member->get_id()) : std::string("none"); };
    if (const auto* build = dynamic_cast<const buildcommand*>(&record))
        text += " build " + id(build->unit_template) + " " + std::to_string(build->x) + " " + std::to_string(build->y);
    else if (const auto* target = dynamic_cast<const targetcommand*>(&record))
        text += " target " + id(target->target);
    else if (const auto* point = dynamic_cast<const pointcommand*>(&record))
        text += " point " + std::to_string(point->x) + " " + std::to_string(point->y);
    else if (const auto* recruit = dynamic_cast<const recruitcommand*>(&record))
        text += " recruit " + std::to_string(recruit->index);
    return text;
}

// Walks the records from the head through next, so the result shows their order as well as their
// content.
std::vector<std::string> describe(const cmdqueue& queue) {
    std::vector<std::string> out;
    for (const command* record = queue.get_head(); record != nullptr; record = record->next)
        out.push_back(describe(*record));
    return out;
}

// Appends the low byte first. The value is made unsigned before shifting, so negative numbers keep
// their two's complement bits: -2 becomes FE FF FF FF.
void append_i32(byte_string& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(bits >> shift));
}

// Pins the byte layout. Each record is a size byte, its fields, and the kind last. The size is 12
// plus 4 for each field, which is 8 more than the bytes that follow it: the move has size 20 and
// is followed by 12 bytes.
TEST(cmdqueue_stream, three_commands_make_three_little_endian_records_and_the_end_byte) {
    cmdqueue queue;
    queue.push_back(std::make_unique<pointcommand>(CMD_MOVE, 0x01020304, -2));
    queue.push_back(std::make_unique<command>(CMD_STOP));
    queue.push_back(std::make_unique<recruitcommand>(CMD_RECRUIT_HERO, 3));
    stream_file stream;
    ASSERT_TRUE(queue.save(stream.file));

    byte_string expected = {20};
    append_i32(expected, 0x01020304);
    append_i32(expected, -2);
    append_i32(expected, CMD_MOVE);
    expected.push_back(12);
    append_i32(expected, CMD_STOP);
    expected.push_back(16);
    append_i32(expected, 3);
    append_i32(expected, CMD_RECRUIT_HERO);
    // A size of 0 ends the stream.
    expected.push_back(0);
    EXPECT_EQ(stream.bytes(), expected);

    cmdqueue back;
    // This record has to be gone after the load, which replaces the content instead of adding to
    // it.
    back.push_back(std::make_unique<command>(CMD_NOP));
    // No rewind is needed here, because bytes() left the stream at its start.
    ASSERT_TRUE(back.load(stream.file));
    EXPECT_EQ(describe(back), describe(queue));
    EXPECT_FALSE(back.is_started());
}

// Needs a running world, because the stream holds unit ids and the load has to turn them back into
// pointers.
TEST(cmdqueue_stream, every_stored_kind_reads_back_with_its_units_found_by_id) {
    simworld world;
    world.place(0, TYPE_PEASANT, 200.0f, 200.0f);
    world.place(1, TYPE_SOLDIER, 400.0f, 200.0f);
    ASSERT_TRUE(world.start());
    unit* enemy = world.find(1, TYPE_SOLDIER);
    unit* keep = world.side(0).get_unit_template(TYPE_KEEP);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(keep, nullptr);

    cmdqueue queue;
    // Tries the kinds below CMD_CLEAR and skips those for which new_command gives no record. Field
    // values depend on the kind, so mixed-up records would show. Target records with an even kind
    // get the enemy, those with an odd kind get null.
    for (std::int32_t kind = 0; kind < CMD_CLEAR; ++kind) {
        std::unique_ptr<command> record = new_command(kind);
        if (record == nullptr)
            continue;
        if (auto* build = dynamic_cast<buildcommand*>(record.get()); build != nullptr) {
            build->unit_template = keep;
            build->x = 10 * kind;
            build->y = -kind;
        }
        else if (auto* target = dynamic_cast<targetcommand*>(record.get()))
            target->target = kind % 2 == 0 ? enemy : nullptr;
        else if (auto* point = dynamic_cast<pointcommand*>(record.get())) {
            point->x = 100 + kind;
            point->y = 200 - kind;
        }
        else if (auto* recruit = dynamic_cast<recruitcommand*>(record.get()))
            recruit->index = 4;
        queue.push_back(std::move(record));
    }
    // Guards the comparison below, which two empty queues would also pass. The number changes when
    // a kind gains or loses its record.
    ASSERT_EQ(describe(queue).size(), 23u);

    stream_file stream;
    ASSERT_TRUE(queue.save(stream.file));
    // save leaves the position behind the end byte, where a load would find nothing.
    std::rewind(stream.file);
    cmdqueue back;
    ASSERT_TRUE(back.load(stream.file));
    EXPECT_EQ(describe(back), describe(queue));
    const auto* construct = dynamic_cast<const buildcommand*>(back.get_head());
    // Finds the first build record. The null check on construct stops the walk once there is one.
    for (const command* record = back.get_head(); construct == nullptr && record != nullptr; record = record->next)
        construct = dynamic_cast<const buildcommand*>(record);
    ASSERT_NE(construct, nullptr);
    // The text comparison sees only ids. This one checks that the pointer is the very same
    // template object.
    EXPECT_EQ(construct->unit_template, keep) << "the template of the world's player, found by id";
}

TEST(cmdqueue_stream, refuses_bad_and_cut_streams_and_keeps_the_queue) {
    log_capture log;
    // A valid stream of 31 bytes: a build record of 17, a patrol record of 13 and the end byte.
    // The template id -1 stands for no unit.
    byte_string good = {24};
    append_i32(good, -1);
    append_i32(good, 5);
    append_i32(good, 6);
    append_i32(good, CMD_CONSTRUCT);
    good.push_back(20);
    append_i32(good, 1);
    append_i32(good, 2);
    append_i32(good, CMD_PATROL);
    good.push_back(0);

    std::vector<byte_string> bad;
    // Takes each shorter beginning, from 0 to 30 bytes. The longest has both records whole and
    // lacks just the end byte.
    for (std::size_t length = 0; length < good.size(); ++length)
        bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
    // Builds a one-record stream with as many zero fields as the size promises: none for 12, two
    // for 20. The length is thus consistent, and the kind or its pairing with the size is what
    // must be refused.
    auto record = [](std::uint8_t size, std::int32_t kind) {
        byte_string out = {size};
        for (int i = 0; i < (size - 12) / 4; ++i)
            append_i32(out, 0);
        append_i32(out, kind);
        out.push_back(0);
        return out;
    };
    bad.push_back(record(12, CMD_ATTACK));    // a kind without a record
    bad.push_back(record(12, CMD_CLEAR));     // a pseudo-kind is never stored
    bad.push_back(record(12, CMD_KIND_COUNT));
    bad.push_back(record(12, -1));
    bad.push_back(record(20, CMD_ATTACK_UNIT));  // a target kind with a point's size
    bad.push_back(record(16, CMD_MOVE));
    bad.push_back(record(24, CMD_STOP));
    // 13 is not 12 plus a multiple of 4.
    bad.push_back({13, 0, 0, 0, 0, 0});
    bad.push_back({255});

    for (const byte_string& bytes : bad) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        stream_file stream;
        stream.put(bytes);
        cmdqueue queue;
        // Must survive the failed load, even when the cut comes after a complete first record.
        queue.push_back(std::make_unique<pointcommand>(CMD_MOVE, 7, 8));
        EXPECT_FALSE(queue.load(stream.file));
        EXPECT_EQ(describe(queue), std::vector<std::string>{"1 point 7 8"});
    }
    EXPECT_TRUE(log.contains("cmdqueue::load - Error: the command stream is cut short or not a command stream.\n"));

    // The uncut stream loads, so the refusals of its beginnings come from the cuts.
    stream_file stream;
    stream.put(good);
    cmdqueue queue;
    ASSERT_TRUE(queue.load(stream.file));
    EXPECT_EQ(describe(queue), (std::vector<std::string>{"19 build none 5 6", "11 point 1 2"}));

    EXPECT_FALSE(queue.save(nullptr));
    EXPECT_FALSE(queue.load(nullptr));
    EXPECT_TRUE(log.contains("cmdqueue::save - Error: attempting to save to NULL file pointer.\n"));
    EXPECT_TRUE(log.contains("cmdqueue::load - Error: attempting to load to NULL file pointer.\n"));
}

} // namespace
