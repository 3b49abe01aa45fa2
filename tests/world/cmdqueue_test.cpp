/*
 * Checks the unit command queue: which record class each command kind gets, what each builder
 * stores or refuses, how pseudo-kinds edit the queue, and whether head, tail and started flag stay
 * right as records come and go. Most tests fill a small queue, act on it and compare it with an
 * expected list through read. Tables of rows drive the larger tests, and kinds just outside the
 * valid range are tried along with the valid ones. The last test shares one queue between threads,
 * with the global lock set for its duration.
 */
#include "foundation/globals.h"
#include "platform/sync.h"
#include "world/cmdqueue.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A queue's records as (kind, x) pairs, x of a point record or -1 for the others.
using contents = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Follows the links from the head and takes nothing out, so a test can read the same queue again
// after each step.
contents read(const cmdqueue& queue) {
    contents out;
    for (const command* record = queue.get_head(); record != nullptr; record = record->next) {
        const auto* point = dynamic_cast<const pointcommand*>(record);
        out.emplace_back(record->kind, point != nullptr ? point->x : -1);
    }
    return out;
}

// Fills a queue with the first count of: waypoint 0, waypoint 1, move 2.
void fill(cmdqueue& queue, int count) {
    // The x of each record is its place in the fill, which tells the two waypoints apart in what
    // read returns. The count may be 3 at most, the length of this array.
    const std::int32_t kinds[] = {CMD_WAYPOINT, CMD_WAYPOINT, CMD_MOVE};
    for (int i = 0; i < count; ++i)
        queue.push_back(std::make_unique<pointcommand>(kinds[i], i, 0));
}

// Creates a record of every kind and holds the size and target tables to the class that came out.
// The range starts at -2 and ends past CMD_KIND_COUNT, so kinds outside the tables on both sides
// are asked for too.
TEST(cmdqueue, kind_tables_agree_on_the_record_class_of_each_kind) {
    for (std::int32_t kind = -2; kind <= CMD_KIND_COUNT + 1; ++kind) {
        std::unique_ptr<command> record = new_command(kind);
        if (record == nullptr) {
            EXPECT_EQ(command_size(kind), 0u) << kind;
            continue;
        }
        EXPECT_EQ(record->kind, kind);
        EXPECT_EQ(record->next, nullptr);
        const bool has_target = dynamic_cast<targetcommand*>(record.get()) != nullptr;
        EXPECT_EQ(command_has_target(kind), has_target) << kind;
        // The plain command class is the fallback; a more derived class found by the casts below
        // replaces its size.
        std::size_t size = sizeof(command);
        if (has_target)
            size = sizeof(targetcommand);
        else if (dynamic_cast<pointcommand*>(record.get()) != nullptr)
            size = sizeof(pointcommand);
        else if (dynamic_cast<buildcommand*>(record.get()) != nullptr)
            size = sizeof(buildcommand);
        else if (dynamic_cast<recruitcommand*>(record.get()) != nullptr)
            size = sizeof(recruitcommand);
        EXPECT_EQ(command_size(kind), size) << kind;
    }
    // The loop above accepts a missing record as long as its size is 0, so it would also pass if a
    // kind lost its class by mistake. These lines pin down kinds that must have none and one that
    // must have a recruit record.
    for (std::int32_t kind : {CMD_ATTACK, CMD_UNUSED_7, CMD_UNUSED_8, -1, CMD_KIND_COUNT})
        EXPECT_EQ(new_command(kind), nullptr) << kind;
    EXPECT_NE(dynamic_cast<recruitcommand*>(new_command(CMD_RECRUIT_HERO).get()), nullptr);
    EXPECT_FALSE(command_has_target(CMD_RECRUIT_HERO));
}

// Runs every builder over every storable kind and compares the outcome with a map. A kind missing
// from the map must be refused and leave the queue empty; a kind mapped to another must be
// converted. Kind 2, for example, is stored as 4 when given a point and as 3 when given a target
// unit, and the plain builders refuse it.
TEST(cmdqueue, each_builder_keeps_converts_or_refuses_each_kind) {
    unit target;
    unit upgrader;
    upgrader.set_capabilities(CAP_UPGRADER);
    unit site_template;

    struct builder {
        const char* name;
        std::function<bool(cmdqueue&, std::int32_t)> build;
        std::map<std::int32_t, std::int32_t> stored; // kind given -> kind stored
    };
    const std::map<std::int32_t, std::int32_t> plain{{0, 0}, {13, 13}, {16, 16}, {18, 18}, {22, 22}, {24, 24}, {25, 25}};
    const std::map<std::int32_t, std::int32_t> point{{1, 1}, {2, 4}, {5, 5}, {11, 11}, {14, 14}, {17, 17}};
    std::map<std::int32_t, std::int32_t> aimed{{1, 9},   {2, 3},   {6, 6},   {9, 9},   {10, 10}, {12, 12},
                                               {13, 13}, {15, 15}, {18, 18}, {20, 20}, {21, 21}};
    std::map<std::int32_t, std::int32_t> aimed_front = aimed;
    aimed_front.erase(CMD_UPGRADE); // at the front only toward an upgrade building
    const std::vector<builder> builders{
        {"add_command", [](cmdqueue& q, std::int32_t k) { return q.add_command(k); }, plain},
        {"insert_command", [](cmdqueue& q, std::int32_t k) { return q.insert_command(k); }, plain},
        {"add_point_command", [](cmdqueue& q, std::int32_t k) { return q.add_point_command(k, 40, 50); }, point},
        {"insert_point_command", [](cmdqueue& q, std::int32_t k) { return q.insert_point_command(k, 40, 50); }, point},
        {"add_target_command", [&](cmdqueue& q, std::int32_t k) { return q.add_target_command(k, &target); }, aimed},
        {"insert_target_command", [&](cmdqueue& q, std::int32_t k) { return q.insert_target_command(k, &target); },
         aimed_front},
        {"insert_target_command upgrader",
         [&](cmdqueue& q, std::int32_t k) { return q.insert_target_command(k, &upgrader); }, aimed},
        {"add_build_command",
         [&](cmdqueue& q, std::int32_t k) { return q.add_build_command(k, &site_template, 70, 80); }, {{19, 19}}},
        {"add_recruit_command", [](cmdqueue& q, std::int32_t k) { return q.add_recruit_command(k, 6); }, {{23, 23}}},
    };
    for (const builder& b : builders) {
        for (std::int32_t kind = -2; kind <= CMD_KIND_COUNT + 1; ++kind) {
            // The comparison relies on the pseudo-kinds being numbered in one run from CMD_CLEAR
            // to CMD_SKIP_WAYPOINTS.
            if (kind >= CMD_CLEAR && kind <= CMD_SKIP_WAYPOINTS)
                continue; // pseudo-kinds act instead of being stored: below
            // A new queue for each kind, so the head can only be the record this call stored.
            cmdqueue queue;
            const auto expected = b.stored.find(kind);
            const bool kept = expected != b.stored.end();
            ASSERT_EQ(b.build(queue, kind), kept) << b.name << " kind " << kind;
            if (!kept) {
                EXPECT_EQ(queue.get_head(), nullptr) << b.name << " kind " << kind;
                continue;
            }
            const command* record = queue.get_head();
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->kind, expected->second) << b.name << " kind " << kind;
            EXPECT_EQ(record->next, nullptr);
            // A cast gives null for a record of another class, so each block checks only the
            // fields its own class has. The expected values are the arguments in the builder table
            // above.
            if (const auto* p = dynamic_cast<const pointcommand*>(record)) {
                EXPECT_EQ(p->x, 40);
                EXPECT_EQ(p->y, 50);
            }
            if (const auto* t = dynamic_cast<const targetcommand*>(record)) {
                // Hold and deposit are stored without a target, whatever was given.
                const bool untargeted = record->kind == CMD_HOLD || record->kind == CMD_DEPOSIT;
                EXPECT_EQ(t->target == nullptr, untargeted) << b.name << " kind " << kind;
            }
            if (const auto* s = dynamic_cast<const buildcommand*>(record)) {
                EXPECT_EQ(s->unit_template, &site_template);
                EXPECT_EQ(s->x, 70);
                EXPECT_EQ(s->y, 80);
            }
            if (const auto* r = dynamic_cast<const recruitcommand*>(record)) {
                EXPECT_EQ(r->index, 6);
            }
        }
    }
}

TEST(cmdqueue, records_without_their_unit_or_template_are_refused) {
    cmdqueue queue;
    for (std::int32_t kind : {CMD_MOVE, CMD_ATTACK, CMD_HEAL, CMD_FOLLOW, CMD_GUARD, CMD_UPGRADE, CMD_DO_UPGRADE,
                              CMD_BUILD, CMD_REPAIR}) {
        EXPECT_FALSE(queue.add_target_command(kind, nullptr)) << kind;
        EXPECT_FALSE(queue.insert_target_command(kind, nullptr)) << kind;
    }
    EXPECT_FALSE(queue.add_build_command(CMD_CONSTRUCT, nullptr, 0, 0));
    EXPECT_EQ(queue.get_head(), nullptr);
    // Hold and deposit never had a target to lose.
    EXPECT_TRUE(queue.add_target_command(CMD_HOLD, nullptr));
    // Inserting works at the front, so the deposit comes before the hold that was added first.
    EXPECT_TRUE(queue.insert_target_command(CMD_DEPOSIT, nullptr));
    EXPECT_EQ(read(queue), (contents{{CMD_DEPOSIT, -1}, {CMD_HOLD, -1}}));
}

// Each row gives a pseudo-kind, the number of records from fill, what must be left and the started
// flag afterwards. Over the three records w0, w1, m2, a pop leaves w1, m2, dropping the second
// leaves w0, m2, and skipping waypoints leaves m2. Skipping over an empty queue is the one row
// where the flag stays set.
TEST(cmdqueue, pseudo_kinds_act_on_queues_of_zero_to_three_records_and_are_never_stored) {
    struct row {
        std::int32_t kind;
        int records;
        contents left;
        bool started_after;
    };
    const std::pair<std::int32_t, std::int32_t> w0{CMD_WAYPOINT, 0}, w1{CMD_WAYPOINT, 1}, m2{CMD_MOVE, 2};
    const row rows[] = {
        {CMD_CLEAR, 0, {}, false},        {CMD_CLEAR, 1, {}, false},          {CMD_CLEAR, 2, {}, false},
        {CMD_CLEAR, 3, {}, false},        {CMD_POP, 0, {}, false},            {CMD_POP, 1, {}, false},
        {CMD_POP, 2, {w1}, false},        {CMD_POP, 3, {w1, m2}, false},      {CMD_DROP_SECOND, 0, {}, false},
        {CMD_DROP_SECOND, 1, {w0}, false}, {CMD_DROP_SECOND, 2, {w0}, false}, {CMD_DROP_SECOND, 3, {w0, m2}, false},
        {CMD_SKIP_WAYPOINTS, 0, {}, true}, {CMD_SKIP_WAYPOINTS, 1, {}, false}, {CMD_SKIP_WAYPOINTS, 2, {}, false},
        {CMD_SKIP_WAYPOINTS, 3, {m2}, false},
    };
    for (const row& r : rows) {
        // Adding and inserting must have the same effect, since a pseudo-kind acts on the queue as
        // a whole and has no place in it.
        for (bool at_front : {false, true}) {
            cmdqueue queue;
            fill(queue, r.records);
            // Set after the fill, so a flag found cleared below was cleared by the pseudo-kind.
            queue.set_started(true);
            if (at_front)
                EXPECT_TRUE(queue.insert_command(r.kind));
            else
                EXPECT_TRUE(queue.add_command(r.kind));
            EXPECT_EQ(read(queue), r.left) << "kind " << r.kind << " over " << r.records;
            EXPECT_EQ(queue.is_started(), r.started_after) << "kind " << r.kind << " over " << r.records;
            // The tail is right afterwards: a record pushed at the back comes last.
            queue.add_command(CMD_NOP);
            // The NOP is no point record, so read shows it with -1.
            contents with_nop = r.left;
            with_nop.emplace_back(CMD_NOP, -1);
            EXPECT_EQ(read(queue), with_nop) << "kind " << r.kind << " over " << r.records;
        }
    }
}

TEST(cmdqueue, heads_and_tails_stay_right_through_pushes_and_pops) {
    cmdqueue queue;
    queue.set_started(true);
    queue.push_back(std::make_unique<pointcommand>(CMD_MOVE, 1, 0));
    EXPECT_TRUE(queue.is_started()) << "appending leaves the head as it was";
    queue.push_front(std::make_unique<pointcommand>(CMD_PATROL, 0, 0));
    // A new head has not been started, so pushing at the front clears the flag that appending
    // kept.
    EXPECT_FALSE(queue.is_started());
    queue.push_back(std::make_unique<pointcommand>(CMD_MOVE, 2, 0));
    EXPECT_EQ(read(queue), (contents{{CMD_PATROL, 0}, {CMD_MOVE, 1}, {CMD_MOVE, 2}}));

    std::unique_ptr<command> taken;
    queue.pop_front_into(taken);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->kind, CMD_PATROL);
    EXPECT_EQ(taken->next, nullptr) << "a record handed out keeps no link into the queue";

    queue.remove_second(); // the last of two: the head is the tail again
    EXPECT_EQ(read(queue), (contents{{CMD_MOVE, 1}}));
    queue.push_back(std::make_unique<pointcommand>(CMD_MOVE, 3, 0));
    EXPECT_EQ(read(queue), (contents{{CMD_MOVE, 1}, {CMD_MOVE, 3}}));

    queue.clear();
    // The flag is set on an empty queue on purpose: the pop below finds no record, leaves the
    // patrol record in taken, and still clears the flag.
    queue.set_started(true);
    queue.pop_front_into(taken);
    ASSERT_NE(taken, nullptr) << "an empty queue leaves what the caller holds";
    EXPECT_EQ(taken->kind, CMD_PATROL);
    EXPECT_FALSE(queue.is_started());
    queue.push_front(std::make_unique<command>(CMD_NOP));
    queue.push_back(std::make_unique<command>(CMD_STOP));
    EXPECT_EQ(read(queue), (contents{{CMD_NOP, -1}, {CMD_STOP, -1}}));
    // A null record is ignored at either end, and the two records stay.
    queue.push_back(nullptr);
    queue.push_front(nullptr);
    EXPECT_EQ(read(queue).size(), 2u);
}

// In these rows the answer is true when there is a second record and the third is missing or is no
// waypoint. The head's kind makes no difference: W, W, M gives true just as M, W, M does, while M,
// W, W gives false because another waypoint follows.
TEST(cmdqueue, at_last_waypoint_looks_at_the_second_and_third_records) {
    const std::int32_t M = CMD_MOVE, W = CMD_WAYPOINT;
    const std::pair<std::vector<std::int32_t>, bool> rows[] = {
        {{}, false},     {{M}, false},       {{M, W}, true},         {{M, W, W}, false},
        {{M, W, M}, true}, {{M, M}, true}, {{M, W, W, M}, false}, {{W, W, M}, true},
    };
    for (const auto& [kinds, expected] : rows) {
        cmdqueue queue;
        for (std::int32_t kind : kinds)
            queue.push_back(std::make_unique<pointcommand>(kind));
        EXPECT_EQ(queue.at_last_waypoint(), expected) << kinds.size() << " records";
    }
}

// A copy starts empty, and assignment empties the target, here dropping its two records, instead
// of taking over the source's. The source keeps all three.
TEST(cmdqueue, copies_and_assignments_never_share_records) {
    cmdqueue source;
    fill(source, 3);
    cmdqueue copy(source);
    EXPECT_EQ(copy.get_head(), nullptr);
    cmdqueue target;
    fill(target, 2);
    target = source;
    EXPECT_EQ(target.get_head(), nullptr);
    EXPECT_EQ(read(source).size(), 3u);
}

// Four threads append 2000 records each while this thread takes them out, until all 8000 have come
// through. Each record carries its producer in x and its running number in y, so a lost, doubled
// or reordered record breaks the count expected for that producer.
TEST(cmdqueue, producers_and_a_consumer_share_a_queue_under_the_global_lock) {
    platform::recursive_lock lock;
    // Set before the first thread starts, so that no queue call runs without it. The lock is a
    // local object, so the pointer is cleared again at the end, once the threads are joined.
    theGlobals.theGlobalLock = &lock;
    constexpr int producers = 4;
    constexpr int records_each = 2000;
    cmdqueue queue;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&queue, p] {
            for (int i = 0; i < records_each; ++i)
                queue.add_point_command(CMD_MOVE, p, i);
        });
    }
    int taken = 0;
    std::vector<int> next_from(producers, 0);
    while (taken < producers * records_each) {
        std::unique_ptr<command> record;
        queue.pop_front_into(record);
        // Nothing taken means the queue is empty for the moment, not that the producers are done;
        // only the count ends the loop.
        if (record == nullptr) {
            std::this_thread::yield();
            continue;
        }
        // The cast needs no check, as only point records go into this queue.
        const auto* point = static_cast<const pointcommand*>(record.get());
        // Each producer's records come out in the order it queued them.
        ASSERT_EQ(point->y, next_from[static_cast<std::size_t>(point->x)]++);
        ++taken;
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(queue.get_head(), nullptr);
    theGlobals.theGlobalLock = nullptr;
}

} // namespace
