#include "pingthread.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thingptrlist.h"
#include "foundation/threadmsgids.h"
#include "foundation/threadmsgqueue.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "server.h"

namespace {

constexpr std::uint32_t step_ms = 100;

// One step of the walk: pings the record the position stands on and moves on, or, past the
// end, goes back to the first record. Under the global lock, as every walk of the records.
void ping_step(thingptrlist<sclient>& clients, nodeptr<sclient>& at, bool& placed) {
    global_lock_guard guard;
    sclient* record = placed ? clients.get(at) : nullptr;
    placed = true;
    if (record == nullptr) {
        clients.get_first(at);
        return;
    }
    // A connection that is closing (or was never completed) gets no ping.
    if (record->get_socket().is_connected())
        record->send_ping();
    clients.increment(at);
}

} // namespace

void ping_client_thread(void* queue) {
    auto& messages = *static_cast<threadmsgqueue*>(queue);
    platform::event* done = nullptr;
    nodeptr<sclient> at;
    bool placed = false;
    for (;;) {
        threadmsg message;
        if (messages.peek(message, true)) {
            if (message.get_id() == TM_STOP)
                break;
            if (message.get_id() == TM_START && !message.read(done))
                write_log("ping_client_thread - Error: TM_START, missing contents.\n");
        }
        if (server* host = theGlobals.theServer)
            ping_step(host->get_clients(), at, placed);
        platform::sleep_ms(step_ms);
    }
    {
        // Leaving its node may delete a record removed meanwhile.
        global_lock_guard guard;
        at.release();
    }
    if (done != nullptr)
        done->set();
}
