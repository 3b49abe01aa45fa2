#include "platform/video.h"

#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <iterator>
#include <sstream>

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

// Waits out the rest of the display's refresh since the last frame shown; outside the video
// lock, so that other threads may use the display meanwhile.
void pace_frames(SDL_Window* shown) {
    // The loading screen's thread presents too.
    static std::atomic<Uint32> last_ms{0};
    static std::atomic<bool> shown_before{false};
    int refresh_hz = 0;
    {
        std::lock_guard guard(video_mutex());
        SDL_DisplayMode mode{};
        if (shown != nullptr && SDL_GetWindowDisplayMode(shown, &mode) == 0)
            refresh_hz = mode.refresh_rate;
    }
    if (shown_before)
        SDL_Delay(frame_wait_ms(SDL_GetTicks() - last_ms, refresh_hz));
    last_ms = SDL_GetTicks();
    shown_before = true;
}

// The descriptions of the machine's EGL devices (their extension lists); none without EGL.
// Asking the devices loads no driver: a context would cost half a second and tens of
// megabytes on a processor renderer, more than the choice saves in a minute.
std::vector<std::string> egl_devices() {
    using get_proc = void* (*)(const char*);
    using query_devices = unsigned (*)(int, void**, int*);
    using query_string = const char* (*)(void*, int);
    constexpr int egl_extensions = 0x3055;
    std::vector<std::string> found;
    void* library = SDL_LoadObject("libEGL.so.1");
    const auto get = library != nullptr ? reinterpret_cast<get_proc>(SDL_LoadFunction(library, "eglGetProcAddress"))
                                        : nullptr;
    const auto devices = get != nullptr ? reinterpret_cast<query_devices>(get("eglQueryDevicesEXT")) : nullptr;
    const auto describe = get != nullptr ? reinterpret_cast<query_string>(get("eglQueryDeviceStringEXT")) : nullptr;
    std::array<void*, 16> listed{};
    int count = 0;
    if (devices != nullptr && describe != nullptr && devices(static_cast<int>(listed.size()), listed.data(), &count))
        for (int i = 0; i < count; ++i)
            if (const char* extensions = describe(listed[static_cast<std::size_t>(i)], egl_extensions))
                found.emplace_back(extensions);
    // The library stays: its drivers keep state of their own until the program ends.
    return found;
}

// Window surfaces go through SDL's plain framebuffer where every OpenGL renderer is a processor
// one; a choice already made (the player's environment, the 3D device) stands.
void choose_framebuffer() {
    if (frames_are_seen() && SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr &&
        software_rendering_only(egl_devices()))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

} // namespace

bool software_rendering_only(const std::vector<std::string>& devices) {
    // Mesa's processor renderers (llvmpipe, softpipe) make one device that says so.
    const auto software = [](const std::string& extensions) {
        std::istringstream names(extensions);
        return std::any_of(std::istream_iterator<std::string>(names), std::istream_iterator<std::string>(),
                           [](const std::string& name) { return name == "EGL_MESA_device_software"; });
    };
    return !devices.empty() && std::all_of(devices.begin(), devices.end(), software);
}

std::uint32_t frame_wait_ms(std::uint32_t elapsed_ms, int refresh_hz) {
    const std::uint32_t frame_ms = 1000u / static_cast<std::uint32_t>(refresh_hz > 0 ? refresh_hz : 60);
    return elapsed_ms < frame_ms ? frame_ms - elapsed_ms : 0;
}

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
        choose_framebuffer();
    }
    ++video_users;
    return true;
}

void release_video() {
    std::lock_guard guard(video_mutex());
    if (video_users > 0 && --video_users == 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool frames_are_seen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

std::string video_error() {
    return SDL_GetError();
}

bool present(window* target, const surface& frame) {
    if (target == nullptr || target->is_hidden())
        return true;
    if (frames_are_seen())
        pace_frames(target->sdl_window());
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
    // A window surface drawn through OpenGL leaves its context current in this thread. A
    // thread that ends with it (the loading screen's) keeps it from every other: the next
    // frame fails, and the window's close cannot free the context or its textures.
    if (SDL_GL_GetCurrentContext() != nullptr)
        SDL_GL_MakeCurrent(target->sdl_window(), nullptr);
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
