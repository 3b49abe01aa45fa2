/*
 * Hands messages from any thread to one reader through a deque guarded by one mutex. Each put
 * signals the condition variable on which get and wait_stop sleep. Both test the deque itself, so
 * a message queued before the wait began is not missed.
 */
#include "foundation/threadmsgqueue.h"

#include "foundation/threadmsgids.h"

#include <chrono>
#include <utility>

threadmsgqueue::threadmsgqueue(const threadmsgqueue& other) {
    std::lock_guard guard(other.m_mutex);
    m_messages = other.m_messages;
}

void threadmsgqueue::put(threadmsg message) {
    std::lock_guard guard(m_mutex);
    if (message.get_id() == TM_STOP)
        m_messages.push_front(std::move(message));
    else
        m_messages.push_back(std::move(message));
    // Notified under the lock: once the reader can see the message, put no longer touches
    // the queue, so a reader may free it right after taking its last message.
    m_arrived.notify_one();
}

void threadmsgqueue::put(std::uint32_t id, std::uint32_t size, const void* contents) {
    threadmsg message(id, size, contents);
    // A refused message comes out as id 0, size 0, so an id of 70000 fails this comparison.
    if (message.get_id() == id && message.get_size() == size)
        put(std::move(message));
}

bool threadmsgqueue::peek(threadmsg& out, bool remove) {
    std::lock_guard guard(m_mutex);
    if (m_messages.empty()) {
        out = threadmsg();
        return false;
    }
    if (remove)
        take_front(out);
    else
        out = m_messages.front();
    return true;
}

bool threadmsgqueue::get(threadmsg& out) {
    std::unique_lock guard(m_mutex);
    m_arrived.wait(guard, [this] { return !m_messages.empty(); });
    take_front(out);
    return out.get_id() != TM_STOP;
}

bool threadmsgqueue::wait_stop(std::uint32_t milliseconds) {
    std::unique_lock guard(m_mutex);
    // An ordinary message wakes this but fails the test, so the rest goes on for the time left.
    return m_arrived.wait_for(guard, std::chrono::milliseconds(milliseconds),
                              [this] { return !m_messages.empty() && m_messages.front().get_id() == TM_STOP; });
}

// The caller holds the lock and has made sure the deque is not empty.
void threadmsgqueue::take_front(threadmsg& out) {
    out = std::move(m_messages.front());
    m_messages.pop_front();
}
