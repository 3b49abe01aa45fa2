#pragma once
// A worker thread with its message queue. The procedure receives the address of the queue
// (as its void* argument) and follows one contract: take TM_START first and keep the
// platform::event* it carries (thread_procedure_start does this), then block in get or poll
// with peek between work steps, leave on TM_STOP, and signal the kept event on the way out.
//
// The owner joins the thread: once stop, wait or the destructor has seen the procedure end,
// the thread's last steps are over too. The queue and the event belong to the running
// procedure as much as to this object: when the destructor gives up on a procedure that does
// not answer, both stay alive until the procedure returns.

#include "platform/threads.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {
class event;
}
class threadmsgqueue;

class thread {
public:
    thread();
    // Copies an unstarted thread (the copy gets the queued messages and its own event).
    // A started thread cannot be copied: the copy is a fresh unstarted thread, and a
    // warning is logged.
    thread(const thread& other);
    thread& operator=(const thread&) = delete;
    // Stops a running thread and joins it, waiting up to 1000 ms for it to answer; one that
    // does not answer is left running, with a warning. A thread never started or already
    // ended is left at once.
    virtual ~thread();

    // Starts procedure once; a second start or a null procedure is refused with a log line.
    bool start(platform::thread_procedure procedure);
    // Queues a message for the procedure; does nothing for a thread never started.
    void post(std::uint32_t id, std::uint32_t size = 0, const void* contents = nullptr);
    // True when the procedure has ended within the time (platform::wait_forever: no limit);
    // its thread has then ended too. A thread never started has nothing to wait for: false
    // at once.
    bool wait(std::uint32_t milliseconds);
    // Posts TM_STOP and returns once the thread has ended, without a time limit. The thread
    // itself cannot wait for its own end: there it only posts.
    void stop();

private:
    struct state;
    struct launch;
    static void run(void* argument);

    std::shared_ptr<state> m_state;
    platform::thread_handle m_handle;
    std::atomic<bool> m_started{false};
};

// The first step of every procedure: takes TM_START from its queue and returns the event to
// signal on exit. Null when a TM_STOP overtook the start; the procedure then returns at once.
platform::event* thread_procedure_start(threadmsgqueue& queue);
