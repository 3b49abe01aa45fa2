#include "gamethread.h"

#include "foundation/globals.h"
#include "foundation/threadmsgids.h"
#include "foundation/threadmsgqueue.h"
#include "platform/sync.h"
#include "server.h"

void game_thread(void* queue) {
    auto& messages = *static_cast<threadmsgqueue*>(queue);
    platform::event* done = thread_procedure_start(messages);
    if (done == nullptr)
        return;
    threadmsg message;
    while (messages.get(message)) {
        if (message.get_id() == TM_ALL_LOADED && theGlobals.theServer != nullptr)
            theGlobals.theServer->set_game_state(SERVERSTATE_IN_GAME);
    }
    done->set();
}
