#pragma once
// A long-running program's answer to SIGTERM and SIGINT: it ends as its own quit does (its
// threads stopped, its connections closed, its logs finished) rather than at once, or, once
// a display library has taken the signals for itself, not at all. Made first in main, before
// any thread: the signals are then held in every thread and taken here by a thread of its
// own, which calls the handler for each.

#include <atomic>
#include <functional>
#include <thread>

namespace platform {

class termination_requests {
public:
    explicit termination_requests(std::function<void()> handler);
    ~termination_requests();
    termination_requests(const termination_requests&) = delete;
    termination_requests& operator=(const termination_requests&) = delete;

private:
    void wait_for_signals();

    std::function<void()> m_handler;
    std::atomic<bool> m_stopping{false};
    std::thread m_waiter;
};

} // namespace platform
