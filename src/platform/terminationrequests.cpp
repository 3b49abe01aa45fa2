#include "platform/terminationrequests.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace platform {

namespace {

sigset_t termination_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

} // namespace

termination_requests::termination_requests(std::function<void()> handler) : m_handler(std::move(handler)) {
    const sigset_t signals = termination_signals();
    // Threads started from here on inherit the mask, the waiting thread among them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    m_waiter = std::thread([this] { wait_for_signals(); });
}

termination_requests::~termination_requests() {
    m_stopping = true;
    // Wakes the waiting thread (the signal is held everywhere else, so only it takes it).
    pthread_kill(m_waiter.native_handle(), SIGTERM);
    m_waiter.join();
}

void termination_requests::wait_for_signals() {
    const sigset_t signals = termination_signals();
    for (;;) {
        int taken = 0;
        if (sigwait(&signals, &taken) != 0)
            continue;
        if (m_stopping)
            return;
        m_handler();
    }
}

} // namespace platform
