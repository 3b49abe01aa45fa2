#include "foundation/thread.h"

#include "foundation/log.h"
#include "foundation/threadmsgids.h"
#include "foundation/threadmsgqueue.h"
#include "platform/sync.h"

struct thread::state {
    state() = default;
    explicit state(const threadmsgqueue& messages) : queue(messages) {}

    threadmsgqueue queue;
    platform::event done{platform::event::reset_kind::manual};
};

// What the new thread takes with it: its own share of the queue and event.
struct thread::launch {
    platform::thread_procedure procedure;
    std::shared_ptr<state> shared;
};

namespace {

constexpr std::uint32_t stop_wait_ms = 1000;

} // namespace

thread::thread() : m_state(std::make_shared<state>()) {}

thread::thread(const thread& other)
    : m_state(other.m_started ? std::make_shared<state>() : std::make_shared<state>(other.m_state->queue)) {
    if (other.m_started)
        write_log("thread::thread (copy) - Warning: Threads cannot actually be copied.  This will not work!\n");
}

// The handle joins what is left of the thread as it goes.
thread::~thread() {
    if (!m_started || m_state->done.is_set())
        return;
    m_state->queue.put(TM_STOP);
    // From the procedure itself there is nothing to wait for: it ends once it returns here.
    if (m_handle.is_current())
        return;
    if (!m_state->done.wait(stop_wait_ms)) {
        write_log("thread::~thread - Warning: Thread did not stop within %u ms; left running.\n", stop_wait_ms);
        m_handle.release();
    }
}

bool thread::start(platform::thread_procedure procedure) {
    if (m_started) {
        write_log("thread::start - Error: Attempting to start thread where one is already running.\n");
        return false;
    }
    if (procedure == nullptr) {
        write_log("thread::start - Error: Passed in a NULL function.\n");
        return false;
    }
    // TM_START is queued before the thread exists, so nothing posted by others can
    // reach the procedure ahead of it (only a stop can overtake it).
    platform::event* done = &m_state->done;
    m_state->queue.put(TM_START, sizeof done, &done);
    auto* handover = new launch{procedure, m_state};
    switch (m_handle.start(&thread::run, handover)) {
    case platform::thread_start::started:
        m_started = true;
        return true;
    case platform::thread_start::too_many_threads:
        write_log("thread::start - Error: Too many threads running.\n");
        break;
    case platform::thread_start::failed:
        write_log("thread::start - Error: Failed to begin thread.\n");
        break;
    }
    delete handover;
    threadmsg unused;
    m_state->queue.peek(unused, true);
    return false;
}

void thread::post(std::uint32_t id, std::uint32_t size, const void* contents) {
    if (m_started)
        m_state->queue.put(id, size, contents);
}

bool thread::wait(std::uint32_t milliseconds) {
    if (!m_started || !m_state->done.wait(milliseconds))
        return false;
    // The procedure signals on its way out; what it does after that is over once joined.
    m_handle.join();
    return true;
}

void thread::stop() {
    if (!m_started)
        return;
    m_state->queue.put(TM_STOP);
    m_handle.join();
}

void thread::run(void* argument) {
    std::unique_ptr<launch> handover(static_cast<launch*>(argument));
    handover->procedure(&handover->shared->queue);
    // A procedure that ends without signalling (a fatal error, or a stop that overtook
    // TM_START) must not leave its owner waiting for an event that never comes.
    handover->shared->done.set();
}

platform::event* thread_procedure_start(threadmsgqueue& queue) {
    threadmsg message;
    platform::event* done = nullptr;
    if (queue.get(message) && message.get_id() == TM_START)
        message.read(done);
    return done;
}
