/*
 * Keeps messages in a deque under one mutex, with a condition variable to wake a waiting reader.
 * Messages are copied in and out, and the queue has no upper limit.
 */
#include "platform/messagequeue.h"

#include <chrono>

namespace platform {

void message_queue::post(const window_message& message) {
    {
        std::lock_guard guard(m_mutex);
        m_messages.push_back(message);
    }
    m_arrived.notify_one();
}

bool message_queue::peek(window_message& out, bool remove) {
    std::lock_guard guard(m_mutex);
    if (m_messages.empty())
        return false;
    out = m_messages.front();
    if (remove)
        m_messages.pop_front();
    return true;
}

window_message message_queue::get() {
    std::unique_lock guard(m_mutex);
    // The condition is tested before sleeping and after each wake, so an earlier post is not
    // missed and a spurious wake does not reach front() on an empty queue.
    m_arrived.wait(guard, [this] { return !m_messages.empty(); });
    window_message message = m_messages.front();
    m_messages.pop_front();
    return message;
}

bool message_queue::wait(std::uint32_t milliseconds) {
    std::unique_lock guard(m_mutex);
    return m_arrived.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return !m_messages.empty(); });
}

std::size_t message_queue::size() const {
    std::lock_guard guard(m_mutex);
    return m_messages.size();
}

} // namespace platform
