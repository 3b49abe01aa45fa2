#pragma once
// The thread of a computer player. Its owner starts it with ai_thread_entry, gives it its
// player with TM_POSSESS, and tells it of the player's units with TM_NEW_UNIT and
// TM_UNIT_COMPLETED (players post these themselves). It decides about every 40 ms until TM_STOP.

#include <cstdint>

namespace platform {
class event;
}
class ai;
class threadmsg;
class threadmsgqueue;

// The procedure for thread::start: the argument is the thread's message queue.
void ai_thread_entry(void* queue);

// Pass after pass: one message taken without waiting, a pause, a decision, a pause. The pass
// that takes TM_STOP is the last and still decides. Returns the event of TM_START, for the
// caller to signal once the computer player is gone.
platform::event* computer_ai_thread(ai& computer, threadmsgqueue& queue);

// Handles one message of the thread: false for TM_STOP. TM_START's event is kept in done; a
// TM_POSSESS without a player posts TM_STOP to the queue, since there is nothing to play.
bool handle_ai_message(ai& computer, const threadmsg& message, threadmsgqueue& queue, platform::event*& done);
