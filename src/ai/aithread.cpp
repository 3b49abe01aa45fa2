#include "ai/aithread.h"

#include "ai/ai.h"
#include "foundation/log.h"
#include "foundation/threadmsg.h"
#include "foundation/threadmsgids.h"
#include "foundation/threadmsgqueue.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "world/player.h"

namespace {

// Half the time between two decisions.
constexpr std::uint32_t PAUSE_MS = 20;

// The unit a TM_NEW_UNIT or TM_UNIT_COMPLETED carries; null, logged, when there is none.
unit* unit_of(const threadmsg& message, const char* name) {
    unit* member = nullptr;
    if (!message.read(member)) {
        write_log("computer_ai_thread - Error: %s, missing contents.\n", name);
        return nullptr;
    }
    if (member == nullptr)
        write_log("computer_ai_thread - Error: %s, NULL unit pointer.\n", name);
    return member;
}

void possess(ai& computer, const threadmsg& message, threadmsgqueue& queue) {
    player* played = nullptr;
    // No player to play is as good as none given: the thread has nothing to do.
    if (!message.read(played) || played == nullptr) {
        write_log("computer_ai_thread - Error: TM_POSSESS, missing contents.\n");
        queue.put(TM_STOP);
        return;
    }
    computer.possess(played);
}

} // namespace

void ai_thread_entry(void* queue) {
    // Each computer player draws its own numbers, so two of them do not decide alike.
    platform::event* done = nullptr;
    {
        ai computer(platform::time_ms());
        done = computer_ai_thread(computer, *static_cast<threadmsgqueue*>(queue));
    }
    // Only now: the owner frees the world once signalled, and the computer player's lists
    // give their nodes back to the world's pool as they go.
    if (done != nullptr)
        done->set();
}

bool handle_ai_message(ai& computer, const threadmsg& message, threadmsgqueue& queue, platform::event*& done) {
    switch (message.get_id()) {
    case TM_STOP:
        return false;
    case TM_START:
        if (!message.read(done))
            write_log("computer_ai_thread - Error: TM_START, missing contents.\n");
        break;
    case TM_POSSESS:
        possess(computer, message, queue);
        break;
    case TM_NEW_UNIT:
        if (unit* member = unit_of(message, "TM_NEW_UNIT"))
            computer.file_new_unit(member);
        break;
    case TM_UNIT_COMPLETED:
        if (unit* member = unit_of(message, "TM_UNIT_COMPLETED"))
            computer.unit_completed(member);
        break;
    default:
        break;
    }
    return true;
}

platform::event* computer_ai_thread(ai& computer, threadmsgqueue& queue) {
    platform::event* done = nullptr;
    bool running = true;
    while (running) {
        threadmsg message;
        if (queue.peek(message, true))
            running = handle_ai_message(computer, message, queue, done);
        // The pass that takes the stop still decides, without the rests around it.
        if (running)
            queue.wait_stop(PAUSE_MS);
        computer.decide();
        if (running)
            queue.wait_stop(PAUSE_MS);
    }
    return done;
}
