#include "platform/video.h"

#include "platform/window.h"

#include <SDL.h>

namespace platform {

namespace {

int video_users = 0;  // under video_mutex

// Our frames are 0x00RRGGBB, which is this format.
constexpr Uint32 frame_format = SDL_PIXELFORMAT_RGB888;

SDL_Surface* wrap_frame(const surface& frame) {
    // SDL only reads the pixels of a blit source, so the cast does not lead to a write.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(frame.pixels()), frame.width(),
                                              frame.height(), 32, frame.pitch() * 4, frame_format);
}

bool copy_frame(SDL_Surface* source, SDL_Surface* screen) {
    if (source->w == screen->w && source->h == screen->h)
        return SDL_BlitSurface(source, nullptr, screen, nullptr) == 0;
    viewport_rect area = fit_client_area(source->w, source->h, screen->w, screen->h);
    SDL_Rect target{area.x, area.y, area.width, area.height};
    return SDL_FillRect(screen, nullptr, 0) == 0 && SDL_BlitScaled(source, nullptr, screen, &target) == 0;
}

} // namespace

std::recursive_mutex& video_mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

bool acquire_video() {
    std::lock_guard guard(video_mutex());
    if (video_users == 0) {
        // Closing the last window is the program's business (its close message), not a quit.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
    }
    ++video_users;
    return true;
}

void release_video() {
    std::lock_guard guard(video_mutex());
    if (video_users > 0 && --video_users == 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string video_error() {
    return SDL_GetError();
}

bool present(window* target, const surface& frame) {
    if (target == nullptr || target->is_hidden())
        return true;
    std::lock_guard guard(video_mutex());
    if (target->sdl_window() == nullptr) {
        SDL_SetError("the window is not open");
        return false;
    }
    if (frame.width() == 0) {
        SDL_SetError("the frame is empty");
        return false;
    }
    SDL_Surface* screen = SDL_GetWindowSurface(target->sdl_window());
    if (screen == nullptr)
        return false;
    SDL_Surface* source = wrap_frame(frame);
    if (source == nullptr)
        return false;
    bool shown = copy_frame(source, screen) && SDL_UpdateWindowSurface(target->sdl_window()) == 0;
    SDL_FreeSurface(source);
    return shown;
}

surface_ptr read_window_pixels(const window& source) {
    std::lock_guard guard(video_mutex());
    if (source.sdl_window() == nullptr)
        return nullptr;
    SDL_Surface* screen = SDL_GetWindowSurface(source.sdl_window());
    if (screen == nullptr)
        return nullptr;
    auto pixels = std::make_shared<surface>(screen->w, screen->h);
    if (pixels->width() == 0 ||
        SDL_ConvertPixels(screen->w, screen->h, screen->format->format, screen->pixels, screen->pitch, frame_format,
                          pixels->pixels(), pixels->pitch() * 4) != 0)
        return nullptr;
    return pixels;
}

} // namespace platform
