#pragma once
// The ping thread (thread procedure, the argument is its threadmsgqueue): visits one
// connection every 100 ms, in turn, and pings it once its interval has run out.

void ping_client_thread(void* queue);
