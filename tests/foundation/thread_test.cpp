/*
 * Exercises starting, posting to, stopping, waiting for, copying and destroying a thread by
 * running small procedures on it and checking what they send back. A test hands its probe to the
 * procedure as a pointer inside a message, and the procedure answers through the probe's own
 * queue, so the test follows progress without guessing at timing. A closed gate holds a procedure
 * still while messages pile up behind it. The probe is declared before the thread, so the thread
 * is destroyed first and the probe then waits for the procedure's last reply.
 */
#include "foundation/thread.h"
#include "foundation/threadmsgids.h"
#include "foundation/threadmsgqueue.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Must differ from the ids a procedure echoes, or wait_for_end would stop at an ordinary reply
// while the procedure still uses the probe.
constexpr std::uint32_t procedure_ended = 0xFFFF;

// What a test procedure reports back: the id of every message it took, in order, then
// procedure_ended as its very last act. The gate holds the procedure before each message.
struct probe {
    // With manual reset, one set keeps the gate open for all later waits, so a test opens it once
    // rather than once per message.
    explicit probe(bool open = true) : gate(platform::event::reset_kind::manual, open) {}
    ~probe() { wait_for_end(); }

    // The reported id travels as payload under TM_STUFF, so reporting TM_STOP is plain data here
    // and not a stop message on the reply queue.
    void reply(std::uint32_t id) { replies.put(TM_STUFF, sizeof id, &id); }
    std::uint32_t next_reply() {
        threadmsg message;
        replies.get(message);
        std::uint32_t id = 0;
        message.read(id);
        return id;
    }
    // The probe outlives every use the procedure makes of it.
    void wait_for_end() {
        // Replies a test left unread, such as the TM_STOP echoed during the thread's destruction,
        // are discarded until procedure_ended turns up.
        while (!ended)
            ended = next_reply() == procedure_ended;
    }

    threadmsgqueue replies;
    platform::event gate;
    // Set before the probe's address is posted, since the procedure reads it from its own thread.
    bool polling = false;
    bool ended = false;
};

// Returns null when the first message is one that makes get return false, which lets the echo
// procedure leave early.
probe* read_probe(threadmsgqueue& queue) {
    threadmsg message;
    probe* found = nullptr;
    if (queue.get(message))
        message.read(found);
    return found;
}

// Follows the procedure contract; takes its probe from the first message after TM_START.
void echo_procedure(void* argument) {
    auto& queue = *static_cast<threadmsgqueue*>(argument);
    platform::event* done = thread_procedure_start(queue);
    probe* watcher = done != nullptr ? read_probe(queue) : nullptr;
    if (watcher == nullptr)
        return;
    // Sent before the first gate wait, so start_echo can finish even when the gate is closed.
    watcher->reply(TM_STUFF);
    threadmsg message;
    bool running = true;
    while (running) {
        watcher->gate.wait();
        // The message that makes get return false is still echoed below before the loop ends,
        // which is how tests see TM_STOP.
        running = queue.get(message);
        watcher->reply(message.get_id());
    }
    // Signalling comes before the final reply because the probe may be gone as soon as
    // procedure_ended is read.
    done->set();
    watcher->reply(procedure_ended);
}

void start_echo(thread& worker, probe& watcher) {
    ASSERT_TRUE(worker.start(echo_procedure));
    probe* address = &watcher;
    worker.post(TM_STUFF, sizeof address, &address);
    ASSERT_EQ(watcher.next_reply(), TM_STUFF);
}

TEST(thread, runs_its_procedure_until_stopped) {
    probe watcher;
    thread worker;
    start_echo(worker, watcher);
    worker.post(TM_PLAY);
    EXPECT_EQ(watcher.next_reply(), TM_PLAY);
    EXPECT_FALSE(worker.wait(0));
    worker.stop();
    // A zero timeout is enough because stop has already waited for the thread to exit.
    EXPECT_TRUE(worker.wait(0));
    EXPECT_EQ(watcher.next_reply(), TM_STOP);
}

TEST(thread, a_stop_overtakes_messages_waiting_for_a_busy_procedure) {
    probe watcher(false);
    thread worker;
    start_echo(worker, watcher);
    worker.post(TM_STUFF);
    worker.post(TM_PLAY);
    worker.post(TM_STOP);
    watcher.gate.set();
    // Three messages are queued while the gate is closed, TM_STOP last. It is echoed first and
    // ends the loop, so the TM_STUFF and TM_PLAY posted earlier are never echoed.
    EXPECT_EQ(watcher.next_reply(), TM_STOP);
    EXPECT_TRUE(worker.wait(platform::wait_forever));
}

TEST(thread, a_second_start_is_refused_and_the_running_procedure_carries_on) {
    log_capture log;
    probe watcher;
    thread worker;
    start_echo(worker, watcher);
    EXPECT_FALSE(worker.start(echo_procedure));
    EXPECT_TRUE(log.contains("thread::start - Error: Attempting to start thread where one is already running.\n"));
    // An echo of this message shows that the refused start left the first procedure and its queue
    // in use.
    worker.post(TM_ALL_LOADED);
    EXPECT_EQ(watcher.next_reply(), TM_ALL_LOADED);
    EXPECT_FALSE(worker.wait(0));
}

TEST(thread, an_unstarted_thread_ignores_posts_and_has_nothing_to_wait_for) {
    log_capture log;
    auto begin = steady_clock::now();
    {
        thread idle;
        EXPECT_FALSE(idle.start(nullptr));
        idle.post(TM_PLAY);
        idle.stop();
        EXPECT_FALSE(idle.wait(platform::wait_forever));
    }
    // The bound sits below the 1000 ms a destructor allows an unresponsive thread, so it catches a
    // destructor that waits for a thread never started as well as a slow wait.
    EXPECT_LT(steady_clock::now() - begin, milliseconds(900));
    EXPECT_TRUE(log.contains("thread::start - Error: Passed in a NULL function.\n"));
}

TEST(thread, destroying_a_thread_that_does_not_answer_gives_up_after_1000_ms) {
    log_capture log;
    probe watcher(false);
    auto begin = steady_clock::now();
    {
        thread worker;
        start_echo(worker, watcher);
    }
    EXPECT_GE(steady_clock::now() - begin, milliseconds(1000));
    EXPECT_TRUE(log.contains("thread::~thread - Warning: Thread did not stop within 1000 ms; left running.\n"));
    // The procedure still owns its queue and event: it takes the stop and signals afterwards.
    watcher.gate.set();
    EXPECT_EQ(watcher.next_reply(), TM_STOP);
}

// Passed through a global because late_procedure needs its probe before it touches the queue.
probe* late_probe = nullptr;

void late_procedure(void* argument) {
    probe* watcher = late_probe;
    // Holding here until the test has posted TM_STOP guarantees that the stop is already queued
    // when thread_procedure_start looks.
    watcher->gate.wait();
    platform::event* done = thread_procedure_start(*static_cast<threadmsgqueue*>(argument));
    watcher->reply(done == nullptr ? TM_STOP : TM_START);
    watcher->reply(procedure_ended);
}

TEST(thread, a_stop_that_overtakes_the_start_ends_the_procedure_and_its_wait) {
    probe watcher(false);
    late_probe = &watcher;
    thread worker;
    ASSERT_TRUE(worker.start(late_procedure));
    worker.post(TM_STOP);
    watcher.gate.set();
    EXPECT_EQ(watcher.next_reply(), TM_STOP);
    EXPECT_TRUE(worker.wait(platform::wait_forever));
}

// Drops the returned event, so nothing signals the end and wait has to notice the thread's exit
// itself.
void quitting_procedure(void* argument) { thread_procedure_start(*static_cast<threadmsgqueue*>(argument)); }

TEST(thread, a_procedure_that_returns_without_signalling_still_counts_as_ended) {
    thread worker;
    ASSERT_TRUE(worker.start(quitting_procedure));
    EXPECT_TRUE(worker.wait(platform::wait_forever));
}

// The very last thing a thread does: its per-thread data goes as it exits, here slowly, well
// after the procedure has signalled its end.
std::atomic<bool> thread_exited{false};

struct exit_step {
    ~exit_step() {
        // Widens the gap between the done signal and the real exit, so a wait that returned on the
        // signal alone would find thread_exited still false.
        platform::sleep_ms(50);
        thread_exited = true;
    }
    bool armed = false;
};

void lingering_procedure(void* argument) {
    thread_local exit_step last;
    // Using the object makes sure it is constructed on this thread, and so destroyed when the
    // thread exits.
    last.armed = true;
    auto& queue = *static_cast<threadmsgqueue*>(argument);
    platform::event* done = thread_procedure_start(queue);
    if (done == nullptr)
        return;
    threadmsg message;
    while (queue.get(message)) {
    }
    done->set();
}

TEST(thread, every_way_of_ending_a_thread_returns_only_once_the_thread_has_exited) {
    const struct {
        const char* way;
        // Takes the optional rather than the thread so that the destroy row can end the object's
        // lifetime with reset.
        void (*end)(std::optional<thread>& worker);
    } ways[] = {
        {"stop", [](std::optional<thread>& worker) { worker->stop(); }},
        {"wait",
         [](std::optional<thread>& worker) {
             worker->post(TM_STOP);
             EXPECT_TRUE(worker->wait(platform::wait_forever));
         }},
        {"destroy", [](std::optional<thread>& worker) { worker.reset(); }},
    };
    for (const auto& way : ways) {
        thread_exited = false;
        std::optional<thread> worker(std::in_place);
        ASSERT_TRUE(worker->start(lingering_procedure));
        way.end(worker);
        // Checked before worker leaves scope, so for stop and wait the destructor cannot have done
        // the waiting.
        EXPECT_TRUE(thread_exited) << way.way;
    }
}

// Stops the thread it runs on, as its owner would, then goes on to the stop that asked for.
void self_stopping_procedure(void* argument) {
    auto& queue = *static_cast<threadmsgqueue*>(argument);
    platform::event* done = thread_procedure_start(queue);
    threadmsg message;
    thread* own = nullptr;
    if (done == nullptr || !queue.get(message) || !message.read(own))
        return;
    // Runs on the very thread it stops, so waiting for the exit here would never finish. It has to
    // return and leave the stop for the loop below to take.
    own->stop();
    while (queue.get(message)) {
    }
    done->set();
}

TEST(thread, a_procedure_that_stops_its_own_thread_ends_instead_of_waiting_for_itself) {
    thread worker;
    ASSERT_TRUE(worker.start(self_stopping_procedure));
    thread* address = &worker;
    worker.post(TM_STUFF, sizeof address, &address);
    // The finite limit turns a thread stuck waiting for itself into a failed expectation after 10
    // seconds instead of a hung test.
    EXPECT_TRUE(worker.wait(10000));
}

TEST(thread, copies_start_unstarted_and_only_an_unstarted_source_copies_quietly) {
    log_capture log;
    // All three probes come before the threads, so each outlives the procedure that replies to it.
    probe first_watcher, second_watcher, third_watcher;
    thread original;
    thread quiet_copy(original);
    EXPECT_FALSE(log.contains("thread::thread (copy)"));
    start_echo(quiet_copy, first_watcher);

    start_echo(original, second_watcher);
    thread warned_copy(original);
    EXPECT_TRUE(log.contains("thread::thread (copy) - Warning: Threads cannot actually be copied.  This will not work!\n"));
    // The copy does not take over the running procedure: it has nothing to wait for, and can be
    // started on its own below.
    EXPECT_FALSE(warned_copy.wait(0));
    start_echo(warned_copy, third_watcher);
    warned_copy.post(TM_PLAY);
    EXPECT_EQ(third_watcher.next_reply(), TM_PLAY);
}

struct unit_mark {
    std::uint32_t producer;
    std::uint32_t sequence;
};

struct storm_report {
    std::uint32_t received = 0;
    std::uint32_t out_of_order = 0;
    std::uint32_t wrong_results = 0;
};

bool take(threadmsgqueue& queue, threadmsg& message, bool polling) {
    if (!polling)
        return queue.get(message);
    while (!queue.peek(message, true))
        platform::sleep_ms(0);
    // A successful peek only says that a message was there, so the stop is recognised by its id to
    // give both readers the same result.
    return message.get_id() != TM_STOP;
}

constexpr std::uint32_t storm_producers = 4;
constexpr std::uint32_t storm_messages = 2000;

// Counts TM_NEW_UNIT marks, checking each producer's order; reports on TM_ALL_LOADED.
void counting_procedure(void* argument) {
    auto& queue = *static_cast<threadmsgqueue*>(argument);
    platform::event* done = thread_procedure_start(queue);
    probe* watcher = read_probe(queue);
    std::array<std::uint32_t, storm_producers> next{};
    storm_report report;
    threadmsg message;
    while (take(queue, message, watcher->polling)) {
        unit_mark mark{};
        // Reporting does not end the loop; the procedure keeps reading until the stop arrives.
        if (message.get_id() == TM_ALL_LOADED)
            watcher->replies.put(TM_ALL_LOADED, sizeof report, &report);
        else if (message.get_id() != TM_NEW_UNIT || !message.read(mark))
            ++report.wrong_results;
        else {
            ++report.received;
            // Compares with the number expected from that producer, then advances the expectation
            // whether or not it matched. If next is 3 and sequence 5 arrives, that counts one
            // error and next becomes 4; a following 6 counts another.
            report.out_of_order += mark.sequence != next[mark.producer]++;
        }
    }
    done->set();
    watcher->reply(procedure_ended);
}

class thread_storm : public testing::TestWithParam<bool> {};

TEST_P(thread_storm, every_posted_message_arrives_in_order_per_sender) {
    probe watcher;
    watcher.polling = GetParam();
    thread worker;
    ASSERT_TRUE(worker.start(counting_procedure));
    probe* address = &watcher;
    // Posted before the producers exist, so that the probe is the first message the procedure
    // reads.
    worker.post(TM_STUFF, sizeof address, &address);

    std::vector<std::thread> producers;
    for (std::uint32_t producer = 0; producer < storm_producers; ++producer)
        producers.emplace_back([&worker, producer] {
            for (std::uint32_t sequence = 0; sequence < storm_messages; ++sequence) {
                unit_mark mark{producer, sequence};
                worker.post(TM_NEW_UNIT, sizeof mark, &mark);
            }
        });
    for (std::thread& producer : producers)
        producer.join();
    // Follows the joins, so it is queued behind all the marks and the report covers the complete
    // run.
    worker.post(TM_ALL_LOADED);

    threadmsg answer;
    // Read directly instead of through next_reply, because the payload is a storm_report and not
    // an id.
    ASSERT_TRUE(watcher.replies.get(answer));
    storm_report report;
    ASSERT_TRUE(answer.read(report));
    // 4 producers times 2000 messages makes 8000; messages with an unexpected id or unreadable
    // mark go to wrong_results and would leave this short.
    EXPECT_EQ(report.received, storm_producers * storm_messages);
    EXPECT_EQ(report.out_of_order, 0u);
    EXPECT_EQ(report.wrong_results, 0u);
}

// Runs the storm twice, once with the blocking get and once with the polling peek.
INSTANTIATE_TEST_SUITE_P(readers, thread_storm, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& reader) { return reader.param ? "peek" : "get"; });

} // namespace
