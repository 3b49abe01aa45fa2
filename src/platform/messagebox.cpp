#include "platform/messagebox.h"

#include "platform/clock.h"
#include "platform/displayboxes.h"
#include "platform/video.h"
#include "platform/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>

namespace platform {

namespace {

// A box the closing may not find at once (it is still on its way to the screen) is asked
// again this often, for this long.
constexpr std::uint32_t close_retry_ms = 50;
constexpr std::uint32_t close_limit_ms = 5000;

bool is_real_driver(const char* driver) {
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

// A failure before the window opens (the settings file) is shown too: the display is
// opened for the question and closed again.
bool real_display_is_up() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return is_real_driver(SDL_GetCurrentVideoDriver());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    const bool real = is_real_driver(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

Uint32 sdl_flags(message_icon icon) {
    switch (icon) {
    case message_icon::error: return SDL_MESSAGEBOX_ERROR;
    case message_icon::warning: return SDL_MESSAGEBOX_WARNING;
    case message_icon::information: break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

// The boxes on the screen now, and whether the program has been asked to end.
struct openboxes {
    std::mutex lock;
    std::list<shownbox> shown;
    bool closing = false;
};

openboxes& boxes() {
    static openboxes all;
    return all;
}

} // namespace

void show_message_box(const char* caption, const char* text, message_icon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (!real_display_is_up())
        return;
    // In front of the program's window, as its own: a click on the window leaves it there.
    SDL_Window* owner = nullptr;
    shownbox box{caption, 0};
    {
        std::lock_guard guard(video_mutex());
        owner = first_open_window();
        box.owner = x_window_of(owner);
    }
    std::list<shownbox>::iterator mine;
    {
        std::lock_guard guard(boxes().lock);
        if (boxes().closing)
            return;
        mine = boxes().shown.insert(boxes().shown.end(), box);
    }
    SDL_ShowSimpleMessageBox(sdl_flags(icon), caption, text, owner);
    std::lock_guard guard(boxes().lock);
    boxes().shown.erase(mine);
}

void close_message_boxes() {
    for (std::uint32_t waited = 0;; waited += close_retry_ms) {
        std::vector<shownbox> open;
        {
            std::lock_guard guard(boxes().lock);
            boxes().closing = true;
            open.assign(boxes().shown.begin(), boxes().shown.end());
        }
        if (open.empty() || waited >= close_limit_ms || !ask_boxes_to_close(open))
            return;
        sleep_ms(close_retry_ms);
    }
}

} // namespace platform
