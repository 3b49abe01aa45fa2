#pragma once
// The server's loading screen: the background picture with a looping animation over it,
// redrawn every 20 ms by its own thread while the game thread loads and does not draw. It
// draws only while the server's game window is to be seen.

// The thread procedure; the argument is the thread's queue. TM_STUFF carries a
// loadingscreenstuff (the game window and the back buffer, both the sender's).
namespace host {

void server_loading_screen_thread(void* queue);

} // namespace host
