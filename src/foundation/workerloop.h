#pragma once
// What the worker threads of every program share: each takes its messages without waiting
// between work steps and ends on TM_STOP.

#include "foundation/threadmsg.h"
#include "foundation/threadmsgids.h"
#include "foundation/threadmsgqueue.h"

// Takes every message waiting in the queue, oldest first, handing each to handle; true once
// TM_STOP has been taken. Taking them all keeps a queue that is posted to every frame (the
// music's TM_PLAY) from growing without bound.
template <class Handler>
bool take_messages(threadmsgqueue& queue, Handler&& handle) {
    threadmsg message;
    while (queue.peek(message, true)) {
        if (message.get_id() == TM_STOP)
            return true;
        handle(message);
    }
    return false;
}

// The same for a thread that heeds no message but TM_STOP.
inline bool take_messages(threadmsgqueue& queue) {
    return take_messages(queue, [](const threadmsg&) {});
}
