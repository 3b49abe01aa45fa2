#pragma once
// The message queue of a window: other threads (the socket poller, workers) post into it,
// the window's own thread takes messages out in order.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace platform {

struct window_message {
    std::uint32_t id = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

class message_queue {
public:
    void post(const window_message& message);
    // Takes (or only looks at) the oldest message without waiting; false when there is none.
    bool peek(window_message& out, bool remove);
    // Waits until a message is there and takes it out.
    window_message get();
    // Waits up to the given time for a message to arrive; true when one is waiting.
    bool wait(std::uint32_t milliseconds);
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<window_message> m_messages;
};

} // namespace platform
