#pragma once
// The loading screen: a captioned progress bar over a picture, redrawn every 20 ms by its own
// thread while the main thread loads or cleans up and does not draw.

#include <cstdint>

class bitmap;
namespace platform {
class window;
}

// TM_STUFF of the loading-screen thread: where to draw and show. Both stay the sender's.
struct loadingscreenstuff {
    platform::window* window = nullptr;
    bitmap* screen = nullptr;
};

// The caption for a progress value; null for a value without one, which keeps the last.
const char* loading_caption(std::int32_t progress);
// Draws one frame of the screen; caption is the one shown last and is updated.
void draw_loading_frame(bitmap& screen, bitmap& background, std::int32_t progress, const char*& caption);

// The thread procedure; the argument is the thread's queue.
void loading_screen_thread(void* queue);
