/*
 * Opens SDL windows and turns the system's events into messages that each window queues for its
 * procedure. pump_events drains SDL's queue, route finds the window an event belongs to and
 * translate posts the matching messages; the reading methods pump first, and dispatch runs the
 * procedure. SDL has one queue for the whole program, so a pump by one window also fills the
 * queues of the others. The map of open windows is shared under the video lock, which must be
 * recursive because locked methods here call one another. A hidden window has no SDL window and
 * lives on posted messages alone.
 */
#include "platform/window.h"

#include "platform/clock.h"
#include "platform/inputdevices.h"
#include "platform/video.h"

#include <SDL.h>

#include <algorithm>
#include <unordered_map>

namespace platform {

namespace {

// Desktop full screen keeps the display's mode and makes the window as large as the desktop, so
// the client area usually has to be scaled into it.
Uint32 fullscreen_flags(bool fullscreen) {
    return fullscreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u;
}

// How long a waiting window sleeps between looks at the system's events; posted messages
// wake it at once.
constexpr std::uint32_t event_poll_ms = 10;

// Open windows by the display's window id, so the pump can hand events to their owners.
// Used under the video lock.
std::unordered_map<Uint32, window*>& open_windows() {
    static std::unordered_map<Uint32, window*> windows;
    return windows;
}

// Returns 0 for a key without a code, which translate then drops. Letters give their capital
// whatever the shift state: SDLK_c is 'A' + 2, 'C'.
std::uintptr_t key_code(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<std::uintptr_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<std::uintptr_t>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return KEY_F1 + static_cast<std::uintptr_t>(key - SDLK_F1);
    // SDL numbers keypad 1 to 9 in a row and puts 0 after 9, so 0 has its own case below. Keypad 5
    // gives KEY_NUMPAD_0 + 1 + 4.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return KEY_NUMPAD_0 + 1 + static_cast<std::uintptr_t>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return KEY_BACKSPACE;
    case SDLK_TAB: return KEY_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KEY_ENTER;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return KEY_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return KEY_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return KEY_ALT;
    case SDLK_PAUSE: return KEY_PAUSE;
    case SDLK_ESCAPE: return KEY_ESCAPE;
    case SDLK_SPACE: return KEY_SPACE;
    case SDLK_PAGEUP: return KEY_PAGE_UP;
    case SDLK_PAGEDOWN: return KEY_PAGE_DOWN;
    case SDLK_END: return KEY_END;
    case SDLK_HOME: return KEY_HOME;
    case SDLK_LEFT: return KEY_LEFT;
    case SDLK_UP: return KEY_UP;
    case SDLK_RIGHT: return KEY_RIGHT;
    case SDLK_DOWN: return KEY_DOWN;
    case SDLK_INSERT: return KEY_INSERT;
    case SDLK_DELETE: return KEY_DELETE;
    case SDLK_KP_0: return KEY_NUMPAD_0;
    default: return 0;
    }
}

// Keys whose press also types a control character; the system's text input leaves them out.
bool types_control_character(std::uintptr_t key) {
    // translate posts the key code itself as the character, so a key belongs here only if its code
    // is also its character.
    return key == KEY_BACKSPACE || key == KEY_TAB || key == KEY_ENTER || key == KEY_ESCAPE;
}

std::uintptr_t button_mask(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return MOUSE_LEFT;
    case SDL_BUTTON_RIGHT: return MOUSE_RIGHT;
    case SDL_BUTTON_MIDDLE: return MOUSE_MIDDLE;
    default: return 0;
    }
}

std::uintptr_t held_buttons(Uint32 state) {
    std::uintptr_t held = 0;
    for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE})
        if ((state & SDL_BUTTON(button)) != 0)
            held |= button_mask(button);
    return held;
}

// SDL gives no window the id 0, so an event type not listed here matches no window and route drops
// it.
Uint32 event_window_id(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    default: return 0;
    }
}

// Decodes UTF-8 text input into code points, handing each to take; bytes that do not form
// a character are skipped.
template <class Take>
void for_each_code_point(const char* text, Take take) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes != 0) {
        unsigned char lead = *bytes++;
        int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        // The lead byte keeps fewer value bits the more bytes follow: the mask is 0x1F, 0x0F or
        // 0x07 for one, two or three. For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9.
        std::uint32_t point = extra == 0 ? lead : lead & (0x3Fu >> extra);
        // A continuation byte with no lead before it (0x80 to 0xBF) has no extra bytes and is not
        // ASCII, so it is skipped.
        bool whole = lead < 0x80 || extra > 0;
        for (int i = 0; i < extra && whole; ++i) {
            // A byte that fails this test is not consumed: it is read next as a lead of its own.
            // The closing zero fails it too, so a sequence cut short never runs past the end of
            // the text.
            whole = (*bytes & 0xC0) == 0x80;
            if (whole)
                point = (point << 6) | (*bytes++ & 0x3Fu);
        }
        if (whole)
            take(point);
    }
}

} // namespace

// Finds the largest centred area with the client's proportions. For 640x480 in 1920x1080, wide is
// 921600 and tall 691200, so the height is kept, the width becomes 691200 / 480 = 1440 and x
// becomes 240.
viewport_rect fit_client_area(int client_width, int client_height, int outer_width, int outer_height) {
    if (client_width < 1 || client_height < 1 || outer_width < 1 || outer_height < 1)
        return {0, 0, std::max(outer_width, 0), std::max(outer_height, 0)};
    // Cross-multiplying compares the two proportions without rounding; the products need 64 bits
    // for large sizes.
    long long wide = static_cast<long long>(outer_width) * client_height;
    long long tall = static_cast<long long>(outer_height) * client_width;
    viewport_rect area{0, 0, outer_width, outer_height};
    if (wide > tall)
        area.width = static_cast<int>(tall / client_height);
    else
        area.height = static_cast<int>(wide / client_width);
    area.x = (outer_width - area.width) / 2;
    area.y = (outer_height - area.height) / 2;
    return area;
}

// Takes no lock itself: the caller holds the video lock for the call and for as long as it uses
// the result. Null when no window is open.
SDL_Window* first_open_window() {
    // Window ids grow with each window made: the smallest is the oldest.
    SDL_Window* first = nullptr;
    Uint32 first_id = 0;
    for (const auto& [id, open] : open_windows())
        if (first == nullptr || id < first_id) {
            first = open->sdl_window();
            first_id = id;
        }
    return first;
}

// Closes without dispatching MSG_DESTROY, so the procedure is not called on a window that is being
// destructed.
window::~window() {
    close();
}

bool window::create(const std::string& title, int width, int height, bool fullscreen, procedure handler) {
    return create(title, width, height, width, height, fullscreen, std::move(handler));
}

// The width and height are the client area's, in which mouse positions are reported; the window's
// own size may differ, and viewport maps between them. On failure the window stays closed and the
// SDL error tells why.
bool window::create(const std::string& title, int width, int height, int window_width, int window_height,
                    bool fullscreen, procedure handler) {
    if (m_open) {
        SDL_SetError("the window is open already");
        return false;
    }
    if (width < 1 || height < 1 || window_width < 1 || window_height < 1) {
        SDL_SetError("a window of %ix%i pixels cannot be made", window_width, window_height);
        return false;
    }
    // Each displayed window holds one claim on the video system. A failure after this point must
    // give it back, as close does for an open window.
    if (!acquire_video())
        return false;
    std::lock_guard guard(video_mutex());
    Uint32 flags = SDL_WINDOW_SHOWN | fullscreen_flags(fullscreen);
    m_sdl = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, window_width,
                             window_height, flags);
    if (m_sdl == nullptr) {
        release_video();
        return false;
    }
    // The pump needs the lock held here, so no event reaches this window before the fields below
    // are set.
    open_windows()[SDL_GetWindowID(m_sdl)] = this;
    m_title = title;
    m_width = width;
    m_height = height;
    m_fullscreen = fullscreen;
    m_procedure = std::move(handler);
    // The object can be opened again after a close, so input state from its last use is cleared.
    m_minimized = false;
    m_buttons = 0;
    m_open = true;
    return true;
}

// Makes no SDL window and claims no video, so it works without a display. The zero size makes its
// viewport empty.
bool window::create_hidden(const std::string& title, procedure handler) {
    if (m_open) {
        SDL_SetError("the window is open already");
        return false;
    }
    m_title = title;
    m_width = 0;
    m_height = 0;
    m_fullscreen = false;
    m_procedure = std::move(handler);
    m_open = true;
    return true;
}

// The procedure hears MSG_DESTROY while the window is still open. It must not call destroy again
// in answer: m_open is still set, so the calls would nest without end.
void window::destroy() {
    if (!m_open)
        return;
    dispatch({MSG_DESTROY, 0, 0});
    close();
}

void window::close() {
    m_open = false;
    if (m_sdl == nullptr)
        return;
    std::lock_guard guard(video_mutex());
    // The id can only be read while the SDL window exists, so the entry goes first.
    open_windows().erase(SDL_GetWindowID(m_sdl));
    SDL_DestroyWindow(m_sdl);
    m_sdl = nullptr;
    // Comes last: the final claim shuts the video system down, and the SDL window must be gone by
    // then.
    release_video();
}

void window::set_title(const std::string& title) {
    m_title = title;
    std::lock_guard guard(video_mutex());
    if (m_sdl != nullptr)
        SDL_SetWindowTitle(m_sdl, title.c_str());
}

void window::show(bool visible) {
    std::lock_guard guard(video_mutex());
    if (m_sdl == nullptr)
        return;
    if (visible)
        SDL_ShowWindow(m_sdl);
    else
        SDL_HideWindow(m_sdl);
}

bool window::is_visible() const {
    std::lock_guard guard(video_mutex());
    return m_sdl != nullptr && (SDL_GetWindowFlags(m_sdl) & SDL_WINDOW_SHOWN) != 0;
}

bool window::set_fullscreen(bool fullscreen) {
    std::lock_guard guard(video_mutex());
    // Without an SDL window, asking for windowed mode succeeds and asking for full screen fails.
    if (m_sdl == nullptr)
        return !fullscreen;
    if (SDL_SetWindowFullscreen(m_sdl, fullscreen_flags(fullscreen)) != 0)
        return false;
    m_fullscreen = fullscreen;
    return true;
}

viewport_rect window::viewport() const {
    std::lock_guard guard(video_mutex());
    if (m_sdl == nullptr)
        return {0, 0, m_width, m_height};
    int outer_width = 0;
    int outer_height = 0;
    SDL_GetWindowSize(m_sdl, &outer_width, &outer_height);
    return fit_client_area(m_width, m_height, outer_width, outer_height);
}

void window::post(std::uint32_t id, std::uintptr_t wparam, std::intptr_t lparam) {
    m_queue.post({id, wparam, lparam});
}

// Only queues the message; the window stays open. The code travels as an unsigned value, so a
// reader casts it back to int to recover a negative one.
void window::post_quit(int exit_code) {
    post(MSG_QUIT, static_cast<std::uintptr_t>(exit_code));
}

void window::pump_events() {
    if (m_sdl == nullptr)
        return;
    std::lock_guard guard(video_mutex());
    SDL_PumpEvents();
    SDL_Event events[32];
    int count = 0;
    do {
        // A full batch may mean more are waiting, so 70 events are taken as 32, 32 and 6.
        count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int i = 0; i < count; ++i)
            route(events[i]);
    } while (count == 32);
}

void window::route(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        // A quit request (the terminal's Ctrl+C, the session ending) closes every window.
        for (auto& [id, target] : open_windows())
            target->post(MSG_CLOSE);
        return;
    }
    // Events can outlast their window in SDL's queue; once its id has left the map they are
    // dropped.
    auto found = open_windows().find(event_window_id(event));
    if (found != open_windows().end())
        found->second->translate(event);
}

// Runs under the video lock held by pump_events and posts messages rather than dispatching them,
// so no procedure runs in the middle of a pump. The input devices also get events that make no
// message, such as the wheel's.
void window::translate(const SDL_Event& event) {
    // The game reads the keyboard and mouse through its input devices as well as messages.
    input_devices::feed(*this, event);
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: post(MSG_CLOSE); break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m_minimized = true;
            post(MSG_MINIMIZE);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            // Several of these events can follow one minimize, and SHOWN also comes without one;
            // the flag lets through a single MSG_RESTORE for each MSG_MINIMIZE.
            if (m_minimized) {
                m_minimized = false;
                post(MSG_RESTORE);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: post(MSG_FOCUS_GAINED); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: post(MSG_FOCUS_LOST); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        std::uintptr_t key = key_code(event.key.keysym.sym);
        if (key == 0)
            break;
        if (event.type == SDL_KEYUP) {
            post(MSG_KEY_UP, key);
            break;
        }
        // The last value is 1 for a repeat from a held key and 0 for the first press.
        post(MSG_KEY_DOWN, key, event.key.repeat != 0 ? 1 : 0);
        if (types_control_character(key))
            post(MSG_CHAR, key);
        break;
    }
    case SDL_TEXTINPUT:
        for_each_code_point(event.text.text, [this](std::uint32_t point) {
            // The game's text is single-byte; other characters cannot be typed into it.
            if (point >= 32 && point < 256)
                post(MSG_CHAR, point);
        });
        break;
    case SDL_MOUSEMOTION:
        // SDL's full button state replaces ours, so a press or release this window never heard of
        // is put right at the next move.
        m_buttons = held_buttons(event.motion.state);
        post_mouse(MSG_MOUSE_MOVE, event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        std::uintptr_t button = button_mask(event.button.button);
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // Updated before posting, so a press message includes its own button and a release message
        // does not. The middle button changes the mask but has no message of its own.
        m_buttons = down ? (m_buttons | button) : (m_buttons & ~button);
        if (button == MOUSE_LEFT)
            post_mouse(down ? MSG_LBUTTON_DOWN : MSG_LBUTTON_UP, event.button.x, event.button.y);
        else if (button == MOUSE_RIGHT)
            post_mouse(down ? MSG_RBUTTON_DOWN : MSG_RBUTTON_UP, event.button.x, event.button.y);
        break;
    }
    default: break;
    }
}

// With a 640 wide client shown 1440 wide at x 240, window x 960 becomes 720 * 640 / 1440 = 320.
// Nothing is clamped: a point on the black bars falls outside the client area, x 0 giving -106.
void window::to_client(int& x, int& y) const {
    viewport_rect area = viewport();
    if (area.width > 0 && area.height > 0) {
        x = static_cast<int>(static_cast<long long>(x - area.x) * m_width / area.width);
        y = static_cast<int>(static_cast<long long>(y - area.y) * m_height / area.height);
    }
}

// The mouse is reported in client pixels, also when full screen scales the client area.
void window::post_mouse(std::uint32_t id, int x, int y) {
    to_client(x, y);
    post(id, m_buttons, pack_point(x, y));
}

bool window::peek_message(window_message& out, bool remove) {
    pump_events();
    return m_queue.peek(out, remove);
}

// Returns true once a message is queued, leaving it there, and false when the time is up. With 0
// it pumps and looks once.
bool window::wait_message(std::uint32_t milliseconds) {
    const std::uint32_t start = time_ms();
    for (;;) {
        pump_events();
        if (m_queue.size() > 0)
            return true;
        // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
        std::uint32_t waited = time_ms() - start;
        if (milliseconds != wait_forever && waited >= milliseconds)
            return false;
        // A wait of 25 ms on a displayed window sleeps about 10, 10 and 5, pumping between. An
        // endless wait has no remainder to compute, so it goes round in slices of a second at
        // most.
        std::uint32_t slice = milliseconds == wait_forever ? 1000 : milliseconds - waited;
        // The system's events only arrive by pumping, so a displayed window looks again soon.
        if (m_sdl != nullptr)
            slice = std::min(slice, event_poll_ms);
        if (m_queue.wait(slice))
            return true;
    }
}

// An endless wait returns only with a message queued, so the peek finds one as long as no other
// reader takes it first.
window_message window::get_message() {
    wait_message(wait_forever);
    window_message message;
    m_queue.peek(message, true);
    return message;
}

std::intptr_t window::dispatch(const window_message& message) {
    // Messages still queued when the window closes no longer reach the procedure.
    if (!m_open)
        return 0;
    // A handler replaces default_procedure entirely: unless it passes MSG_CLOSE on or calls
    // destroy itself, a close request leaves the window open.
    if (m_procedure)
        return m_procedure(*this, message);
    return default_procedure(*this, message);
}

std::intptr_t window::default_procedure(window& target, const window_message& message) {
    if (message.id == MSG_CLOSE)
        target.destroy();
    return 0;
}

} // namespace platform
