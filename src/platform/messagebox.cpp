#include "platform/messagebox.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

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

} // namespace

void show_message_box(const char* caption, const char* text, message_icon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (real_display_is_up())
        SDL_ShowSimpleMessageBox(sdl_flags(icon), caption, text, nullptr);
}

} // namespace platform
