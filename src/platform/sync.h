#pragma once
// Locks and events for the engine's threads: a re-entrant lock (list and queue operations
// enter their own lock again) and Win32-style events that wake waiters with a time limit.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// Re-entrant lock; satisfies Lockable so std::lock_guard and std::unique_lock work with it.
class recursive_lock {
public:
    void lock() { m_mutex.lock(); }
    bool try_lock() { return m_mutex.try_lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

inline constexpr std::uint32_t wait_forever = 0xFFFFFFFFu;

// An event is signalled or not. A manual-reset event stays signalled until reset and
// releases every waiter; an auto-reset event releases one waiter and clears itself.
class event {
public:
    enum class reset_kind { manual, automatic };

    explicit event(reset_kind kind, bool signalled = false);

    void set();
    void reset();
    bool is_set() const;
    // True when the event was signalled within the time limit (wait_forever waits without one).
    bool wait(std::uint32_t milliseconds = wait_forever);

private:
    const reset_kind m_kind;
    bool m_signalled;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace platform
