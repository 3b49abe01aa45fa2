#pragma once
// The ping thread (thread procedure, the argument is its threadmsgqueue): visits one
// connection every 100 ms, in turn, and pings it once its interval has run out. Every 100 ms
// it also looks for connections that have not named themselves in time: each is told why
// and its closing is asked of the host window (records go on the host thread only).

#include <cstdint>

namespace platform {
class window;
}

// Posted to the ping thread with TM_STUFF; until then it closes no silent connection.
struct pingstuff {
    platform::window* host;
    std::uint32_t naming_limit_ms;
};

void ping_client_thread(void* queue);
