/*
 * Keeps one signalled flag under a mutex and wakes waiters through a condition variable. set
 * changes the flag before it notifies, so a wait that begins later still finds it.
 */
#include "platform/sync.h"

#include <chrono>

namespace platform {

event::event(reset_kind kind, bool signalled) : m_kind(kind), m_signalled(signalled) {}

void event::set() {
    {
        std::lock_guard guard(m_mutex);
        m_signalled = true;
    }
    if (m_kind == reset_kind::manual)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void event::reset() {
    std::lock_guard guard(m_mutex);
    m_signalled = false;
}

bool event::is_set() const {
    std::lock_guard guard(m_mutex);
    return m_signalled;
}

bool event::wait(std::uint32_t milliseconds) {
    std::unique_lock guard(m_mutex);
    auto signalled = [this] { return m_signalled; };
    if (milliseconds == wait_forever)
        m_changed.wait(guard, signalled);
    else if (!m_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), signalled))
        return false;
    // Cleared under the lock that saw it, so two waiters cannot both take one signal.
    if (m_kind == reset_kind::automatic)
        m_signalled = false;
    return true;
}

} // namespace platform
