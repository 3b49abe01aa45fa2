#pragma once
// The message queue of a worker thread. Any thread may put; the thread's own procedure is
// the one reader. Messages come out first in, first out, except TM_STOP, which goes to the
// front so that a stop overtakes everything already waiting.

#include "foundation/threadmsg.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class threadmsgqueue {
public:
    threadmsgqueue() = default;
    // A new queue holding a copy of each message of other, in order.
    threadmsgqueue(const threadmsgqueue& other);
    threadmsgqueue& operator=(const threadmsgqueue&) = delete;
    ~threadmsgqueue() = default;

    void put(threadmsg message);
    // A message refused for its id or size (logged) is not queued.
    void put(std::uint32_t id, std::uint32_t size = 0, const void* contents = nullptr);

    // Does not wait. Empty queue: out becomes the empty message and the result is false.
    // Otherwise out is the oldest message, taken out when remove is set, and the result is
    // true, TM_STOP included: the caller checks the id.
    bool peek(threadmsg& out, bool remove);
    // Waits until a message is there and takes it out. False only when that message is
    // TM_STOP, which is still handed out.
    bool get(threadmsg& out);
    // Rests for the time, or less once TM_STOP is queued, which it leaves there; true when
    // TM_STOP is waiting. The rest of a thread that polls, so that a stop ends it at once.
    bool wait_stop(std::uint32_t milliseconds);

private:
    void take_front(threadmsg& out);

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<threadmsg> m_messages;
};
