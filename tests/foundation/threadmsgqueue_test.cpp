/*
 * Checks the queue that passes threadmsg objects between threads: put adds a message, get waits
 * for one and removes it, and peek returns at once, removing only when its second argument is
 * true. Messages come out in arrival order except TM_STOP, which goes ahead of the others and
 * makes get return false. wait_stop sleeps for a given time unless a stop is queued, and takes
 * nothing out. The tests with a second thread join it before the queue goes out of scope.
 */
#include "foundation/threadmsgids.h"
#include "foundation/threadmsgqueue.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Takes everything out with get: each id with get's result.
std::vector<std::pair<std::uint32_t, bool>> drain(threadmsgqueue& queue) {
    std::vector<std::pair<std::uint32_t, bool>> taken;
    threadmsg message;
    // Looking first matters, since get on an empty queue would wait and the loop would never end.
    while (queue.peek(message, false)) {
        bool result = queue.get(message);
        taken.emplace_back(message.get_id(), result);
    }
    return taken;
}

TEST(threadmsgqueue, keeps_arrival_order_but_stops_overtake_everything) {
    struct row {
        std::vector<std::uint32_t> put;
        std::vector<std::pair<std::uint32_t, bool>> got;
    };
    // In the third row both stops come out before TM_STUFF and TM_PLAY, though one was put second
    // and the other last; the rest keep their order.
    const row rows[] = {
        {{TM_STUFF, TM_PLAY, TM_STOP}, {{TM_STOP, false}, {TM_STUFF, true}, {TM_PLAY, true}}},
        {{TM_STOP, TM_PLAY}, {{TM_STOP, false}, {TM_PLAY, true}}},
        {{TM_STUFF, TM_STOP, TM_PLAY, TM_STOP}, {{TM_STOP, false}, {TM_STOP, false}, {TM_STUFF, true}, {TM_PLAY, true}}},
        {{TM_START, TM_NEW_UNIT, TM_UNIT_COMPLETED}, {{TM_START, true}, {TM_NEW_UNIT, true}, {TM_UNIT_COMPLETED, true}}},
    };
    for (const row& r : rows) {
        threadmsgqueue queue;
        for (std::uint32_t id : r.put)
            queue.put(id);
        EXPECT_EQ(drain(queue), r.got);
    }
}

TEST(threadmsgqueue, get_hands_out_the_message_with_its_payload_and_removes_it) {
    threadmsgqueue queue;
    std::int32_t port = 7777;
    queue.put(TM_CONNECT, sizeof port, &port);
    queue.put(TM_STOP);
    threadmsg message;
    // False means a stop was taken, not that nothing was: the message is filled in either way.
    EXPECT_FALSE(queue.get(message));
    EXPECT_EQ(message.get_id(), TM_STOP);
    EXPECT_TRUE(queue.get(message));
    std::int32_t got = 0;
    ASSERT_TRUE(message.read(got));
    EXPECT_EQ(got, 7777);
    EXPECT_FALSE(queue.peek(message, false));
}

TEST(threadmsgqueue, peek_looks_or_takes_without_waiting) {
    threadmsgqueue queue;
    // Starts with an id and a size, so that the failed peek can be seen to clear both.
    threadmsg message(TM_PLAY, 4);
    EXPECT_FALSE(queue.peek(message, true));
    EXPECT_EQ(message.get_id(), 0u);
    EXPECT_EQ(message.get_size(), 0u);

    queue.put(TM_STUFF, 8);
    queue.put(TM_STOP);
    ASSERT_TRUE(queue.peek(message, false));
    EXPECT_EQ(message.get_id(), TM_STOP);
    ASSERT_TRUE(queue.peek(message, true));  // a stop is a message like any other to peek
    EXPECT_EQ(message.get_id(), TM_STOP);
    ASSERT_TRUE(queue.peek(message, true));
    EXPECT_EQ(message.get_id(), TM_STUFF);
    EXPECT_EQ(message.get_size(), 8u);
    EXPECT_FALSE(queue.peek(message, false));
}

TEST(threadmsgqueue, refused_messages_are_not_queued) {
    log_capture log;
    threadmsgqueue queue;
    queue.put(0x10000);
    queue.put(TM_PLAY, 0x10000);
    EXPECT_EQ(log.count("threadmsg::threadmsg - Error:"), 2);
    threadmsg message;
    EXPECT_FALSE(queue.peek(message, false));
}

TEST(threadmsgqueue, copy_holds_its_own_copies_in_order) {
    threadmsgqueue source;
    std::uint8_t byte = 5;
    source.put(TM_STUFF, 1, &byte);
    source.put(TM_PLAY);
    threadmsgqueue copy(source);
    threadmsg message;
    // Taking TM_STUFF from the source first shows that the copy still holds its own.
    ASSERT_TRUE(source.get(message));
    EXPECT_EQ(drain(copy), (std::vector<std::pair<std::uint32_t, bool>>{{TM_STUFF, true}, {TM_PLAY, true}}));
    EXPECT_EQ(drain(source), (std::vector<std::pair<std::uint32_t, bool>>{{TM_PLAY, true}}));
}

TEST(threadmsgqueue, get_waits_for_a_put_from_another_thread) {
    threadmsgqueue queue;
    threadmsg message;
    // The put may land before or after get starts to wait; the result must be the same.
    std::thread sender([&queue] { queue.put(TM_ALL_LOADED); });
    EXPECT_TRUE(queue.get(message));
    EXPECT_EQ(message.get_id(), TM_ALL_LOADED);
    sender.join();
}

// A polling thread's rest: cut short by a stop, from another thread or already queued, and left
// there for the thread to take; any other message lets it run its time.
TEST(threadmsgqueue, a_rest_ends_at_a_stop_and_only_there) {
    using namespace std::chrono;
    threadmsgqueue queue;
    // A minute's rest that the stop must end long before.
    std::thread stopper([&queue] { queue.put(TM_STOP); });
    const steady_clock::time_point start = steady_clock::now();
    // True means that a stop is queued. The stop stays there, so the second wait below also
    // succeeds, and drain finds exactly one at the end.
    EXPECT_TRUE(queue.wait_stop(60000));
    EXPECT_LT(steady_clock::now() - start, seconds(30));
    stopper.join();
    EXPECT_TRUE(queue.wait_stop(60000));

    threadmsgqueue busy;
    busy.put(TM_ALL_LOADED);
    const steady_clock::time_point rested = steady_clock::now();
    // A message other than a stop is already queued, yet the wait must last its full 30 ms and
    // return false.
    EXPECT_FALSE(busy.wait_stop(30));
    EXPECT_GE(steady_clock::now() - rested, milliseconds(30));
    EXPECT_EQ(drain(queue), (std::vector<std::pair<std::uint32_t, bool>>{{TM_STOP, false}}));
    EXPECT_EQ(drain(busy), (std::vector<std::pair<std::uint32_t, bool>>{{TM_ALL_LOADED, true}}));
}

} // namespace
