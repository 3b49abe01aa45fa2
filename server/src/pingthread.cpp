#include "pingthread.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thread.h"
#include "foundation/workerloop.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "server.h"
#include "serverwinstuff.h"

namespace {

constexpr std::uint32_t step_ms = 100;

// One step of the walk: pings the record at the place and moves on, or, past the end, goes
// back to the first record. The place is a count from the front, not a position held while
// the thread sleeps: the host thread removes records meanwhile, and a position on a removed
// record would be walked on from a node that is no longer in the list.
void ping_step(server& host, int& place) {
    sclient* record = nullptr;
    int index = 0;
    // Under the global lock, as every walk of the records.
    global_lock_guard guard;
    host.for_each_client([&](sclient& visited) {
        if (index++ == place)
            record = &visited;
    });
    if (record == nullptr) {
        place = 0;
        return;
    }
    // A connection that is closing (or was never completed) gets no ping.
    if (record->get_socket().is_connected())
        record->send_ping();
    ++place;
}

// A connection that never names itself would hold its net number, and the lobby, for good.
void close_silent_connections(server& host, const pingstuff& stuff) {
    const std::uint32_t now = platform::time_ms();
    host.for_each_client([&](sclient& record) {
        if (!record.naming_overdue(now, stuff.naming_limit_ms))
            return;
        write_log("ping_client_thread - Connection %i gave no name in time; closing it.\n", record.get_net_number());
        netmsg told;
        netmsg_kick_player(&told, sclient::no_name_in_time);
        record.get_socket().send_netmessage(told);
        stuff.host->post(MSG_DROP_CLIENT, record.get_serial());
    });
}

} // namespace

void ping_client_thread(void* queue) {
    auto& messages = *static_cast<threadmsgqueue*>(queue);
    platform::event* done = thread_procedure_start(messages);
    if (done == nullptr)
        return;
    pingstuff stuff{nullptr, 0};
    const auto take_stuff = [&stuff](const threadmsg& message) {
        if (message.get_id() == TM_STUFF && !message.read(stuff))
            write_log("ping_client_thread - Error: TM_STUFF, missing contents.\n");
    };
    // The first step only starts the walk, as a step past the end does.
    int place = -1;
    while (!take_messages(messages, take_stuff)) {
        if (server* host = theGlobals.theServer) {
            ping_step(*host, place);
            if (stuff.host != nullptr)
                close_silent_connections(*host, stuff);
        }
        messages.wait_stop(step_ms);
    }
    done->set();
}
