/*
 * Turns the SDL events of a window into a key state and buffered events for the devices attached
 * to it. feed finds the devices in a map shared by all windows and passes each event to the source
 * calls, the same ones a script may use. The key state follows the focus alone, while the buffers
 * fill only between acquire and unacquire. Methods lock the video mutex and then call others that
 * lock it again, so it has to be recursive. A reader attaches, acquires and then reads, and must
 * acquire again after the focus was lost.
 */
#include "platform/inputdevices.h"

#include "platform/video.h"
#include "platform/window.h"

#include <SDL.h>

#include <mutex>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

// System scan codes and the key codes keymap files use for the same keys. Keys the system
// cannot report (the Japanese AX keys, wake) have no entry and so never arrive.
constexpr std::pair<SDL_Scancode, std::uint8_t> scancode_keys[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_2, 3}, {SDL_SCANCODE_3, 4}, {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6}, {SDL_SCANCODE_6, 7}, {SDL_SCANCODE_7, 8}, {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10}, {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12}, {SDL_SCANCODE_EQUALS, 13}, {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20}, {SDL_SCANCODE_Y, 21}, {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24}, {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31}, {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34}, {SDL_SCANCODE_H, 35}, {SDL_SCANCODE_J, 36}, {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    // The ISO keyboard's key left of Return sits where the US backslash key does.
    {SDL_SCANCODE_BACKSLASH, 43}, {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_Z, 44}, {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46}, {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48}, {SDL_SCANCODE_N, 49}, {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51}, {SDL_SCANCODE_PERIOD, 52}, {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59}, {SDL_SCANCODE_F2, 60}, {SDL_SCANCODE_F3, 61}, {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63}, {SDL_SCANCODE_F6, 64}, {SDL_SCANCODE_F7, 65}, {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67}, {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_5, 76}, {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79}, {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82}, {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87}, {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100}, {SDL_SCANCODE_F14, 101}, {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_INTERNATIONAL2, 112},  // kana
    {SDL_SCANCODE_INTERNATIONAL1, 115},  // the Brazilian and Japanese key left of right Shift
    {SDL_SCANCODE_INTERNATIONAL4, 121},  // convert
    {SDL_SCANCODE_INTERNATIONAL5, 123},  // no convert
    {SDL_SCANCODE_INTERNATIONAL3, 125},  // yen
    {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_AUDIOPREV, 144},
    {SDL_SCANCODE_STOP, 149},
    {SDL_SCANCODE_AUDIONEXT, 153},
    {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_MUTE, 160}, {SDL_SCANCODE_AUDIOMUTE, 160},
    {SDL_SCANCODE_CALCULATOR, 161}, {SDL_SCANCODE_AUDIOPLAY, 162}, {SDL_SCANCODE_AUDIOSTOP, 164},
    {SDL_SCANCODE_VOLUMEDOWN, 174}, {SDL_SCANCODE_VOLUMEUP, 176}, {SDL_SCANCODE_AC_HOME, 178},
    {SDL_SCANCODE_KP_COMMA, 179}, {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_SYSREQ, 183},
    {SDL_SCANCODE_RALT, 184}, {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199}, {SDL_SCANCODE_UP, 200}, {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203}, {SDL_SCANCODE_RIGHT, 205}, {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_PAGEDOWN, 209}, {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219}, {SDL_SCANCODE_RGUI, 220}, {SDL_SCANCODE_APPLICATION, 221},
    {SDL_SCANCODE_POWER, 222}, {SDL_SCANCODE_SLEEP, 223},
    {SDL_SCANCODE_AC_SEARCH, 229}, {SDL_SCANCODE_AC_BOOKMARKS, 230},
    {SDL_SCANCODE_AC_REFRESH, 231}, {SDL_SCANCODE_AC_STOP, 232}, {SDL_SCANCODE_AC_FORWARD, 233},
    {SDL_SCANCODE_AC_BACK, 234}, {SDL_SCANCODE_COMPUTER, 235}, {SDL_SCANCODE_MAIL, 236},
    {SDL_SCANCODE_MEDIASELECT, 237},
};

using scancode_table = std::array<std::uint8_t, SDL_NUM_SCANCODES>;

const scancode_table& key_codes_by_scancode() {
    // Built once, on the first call. Scan codes missing from the list keep 0, which key() drops.
    static const scancode_table table = [] {
        scancode_table codes{};
        for (const auto& [scancode, code] : scancode_keys)
            codes[static_cast<std::size_t>(scancode)] = code;
        return codes;
    }();
    return table;
}

// SDL numbers the buttons left 1, middle 2, right 3, so right and middle change places here. An
// unknown button gives -1, which mouse_button drops.
int button_index(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

// The devices of each window, used under the video lock: the pump feeds them holding it.
std::unordered_map<const window*, input_devices*>& attached_devices() {
    // The map holds plain pointers and owns nothing. The destructor of the devices detaches, which
    // takes their entry out before the pointer goes stale.
    static std::unordered_map<const window*, input_devices*> devices;
    return devices;
}

bool has_input_focus(const window& target) {
    // Nothing can take the keys away from a window that is not on the screen: only scripts
    // feed its devices.
    if (target.sdl_window() == nullptr)
        return true;
    return (SDL_GetWindowFlags(target.sdl_window()) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

} // namespace

int key_code_of_scancode(int scancode) {
    // Keeps the index inside the table, and gives a scan code out of range the same 0 as a key
    // without a code.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return key_codes_by_scancode()[static_cast<std::size_t>(scancode)];
}

input_devices::~input_devices() {
    detach();
}

bool input_devices::attach(window& target, bool exclusive) {
    std::lock_guard guard(video_mutex());
    // One window has at most one set of devices and the other way round. detach relies on this
    // when it erases the entry by window alone.
    if (m_attached || !target.is_open() || attached_devices().contains(&target))
        return false;
    if (&target != m_window) {
        // Another window: nothing is known of its keys yet.
        m_state = {};
        // The window may have got the focus before the devices were attached, and that event does
        // not come again, so the present state is asked for.
        m_focused = has_input_focus(target);
    }
    attached_devices()[&target] = this;
    m_window = &target;
    m_exclusive = exclusive;
    m_attached = true;
    // A place remembered from an earlier connection may be out of date, so pointer_position fails
    // until the pointer is seen again.
    m_pointer_seen = false;
    // The game draws its own cursor where the pointer is; the system's would show twice.
    if (target.sdl_window() != nullptr)
        SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void input_devices::detach() {
    std::lock_guard guard(video_mutex());
    // Once detached, m_window may point to a window that is gone, so the return has to come before
    // anything uses it. This is also the path of a destructor that runs after a detach.
    if (!m_attached)
        return;
    // Lets go of the mouse while the window is still attached, because hold_mouse reaches the grab
    // through m_window.
    unacquire();
    attached_devices().erase(m_window);
    m_attached = false;
    if (m_window->sdl_window() != nullptr)
        SDL_ShowCursor(SDL_ENABLE);
}

bool input_devices::is_attached() const {
    std::lock_guard guard(video_mutex());
    return m_attached;
}

bool input_devices::is_exclusive() const {
    return m_exclusive;
}

bool input_devices::acquire() {
    std::lock_guard guard(video_mutex());
    // Failing without the focus lets the reader simply try again each frame until the window has
    // it back.
    if (!m_attached || !m_focused)
        return false;
    // A repeated acquire changes nothing and keeps what is buffered. A shared mouse is not grabbed
    // at all.
    if (!m_acquired && m_exclusive)
        hold_mouse(true);
    m_acquired = true;
    return true;
}

// What was buffered belongs to the acquisition that ends.
void input_devices::unacquire() {
    std::lock_guard guard(video_mutex());
    hold_mouse(false);
    m_acquired = false;
    flush();
}

bool input_devices::is_acquired() const {
    std::lock_guard guard(video_mutex());
    return m_acquired;
}

bool input_devices::read_state(key_state& state) const {
    std::lock_guard guard(video_mutex());
    if (!m_acquired)
        return false;
    state = m_state;
    return true;
}

bool input_devices::take_key_events(std::vector<key_event>& events) {
    return take_buffered(m_keys, events);
}

bool input_devices::take_mouse_events(std::vector<mouse_event>& events) {
    return take_buffered(m_mouse, events);
}

template <class Event>
bool input_devices::take_buffered(std::vector<Event>& buffer, std::vector<Event>& events) {
    std::lock_guard guard(video_mutex());
    if (!m_acquired)
        return false;
    // Cleared before the swap, or the caller's old events would land in the buffer and be read
    // again as new ones. After it the caller has the events in order and the buffer has the
    // caller's storage, with no event copied.
    events.clear();
    events.swap(buffer);
    return true;
}

void input_devices::flush() {
    std::lock_guard guard(video_mutex());
    m_keys.clear();
    m_mouse.clear();
}

void input_devices::key(int code, bool down) {
    std::lock_guard guard(video_mutex());
    if (!m_focused || code <= 0 || code >= key_count)
        return;
    // The state changes even while the devices are not acquired, so a key pressed before acquire
    // already shows as held in the first read_state.
    m_state[static_cast<std::size_t>(code)] = down ? key_down : 0;
    // A full buffer loses the event but not the change of state: after 32 unread key events, the
    // next one shows only in read_state.
    if (m_acquired && m_keys.size() < buffer_size)
        m_keys.push_back({code, down});
}

void input_devices::mouse_move(int dx, int dy) {
    std::lock_guard guard(video_mutex());
    // Movements in a row make one, so that a fast mouse does not crowd the buttons out of
    // the buffer. Only an acquired device has anything buffered.
    if (!m_mouse.empty() && m_mouse.back().button < 0 && m_mouse.back().wheel == 0) {
        // Moves of (3, 1) and (2, -4) become one of (5, -3). A button or wheel event in between
        // starts a new entry, so the order of moves and clicks is kept. Adding to the last entry
        // works even when the buffer is full.
        m_mouse.back().dx += dx;
        m_mouse.back().dy += dy;
        return;
    }
    push_mouse({dx, dy, 0, -1, false});
}

void input_devices::mouse_wheel(int turn) {
    // An entry with wheel 0 and button -1 counts as a movement, so a turn of 0, as from a purely
    // sideways scroll, must not be stored.
    if (turn != 0)
        push_mouse({0, 0, turn, -1, false});
}

void input_devices::pointer_at(int x, int y) {
    std::lock_guard guard(video_mutex());
    if (m_exclusive || !m_focused)
        return;
    m_pointer_seen = true;
    m_pointer_x = x;
    m_pointer_y = y;
}

bool input_devices::pointer_position(int& x, int& y) const {
    std::lock_guard guard(video_mutex());
    if (m_exclusive || !m_pointer_seen)
        return false;
    x = m_pointer_x;
    y = m_pointer_y;
    return true;
}

void input_devices::mouse_button(int button, bool down) {
    // Also keeps out the -1 of an unknown button, which would read as a movement in the buffer.
    if (button >= 0 && button < button_count)
        push_mouse({0, 0, 0, button, down});
}

void input_devices::push_mouse(const mouse_event& event) {
    std::lock_guard guard(video_mutex());
    if (m_focused && m_acquired && m_mouse.size() < buffer_size)
        m_mouse.push_back(event);
}

void input_devices::focus(bool gained) {
    std::lock_guard guard(video_mutex());
    m_focused = gained;
    if (!gained)
        lose_acquisition();
}

// Keys let go of while another window has the focus are never reported here, so none may
// stay down.
void input_devices::lose_acquisition() {
    unacquire();
    // Cleared here and not in unacquire: a reader that unacquires by itself still has the focus,
    // so releases keep arriving and the state stays true.
    m_state = {};
}

void input_devices::hold_mouse(bool hold) {
    // Besides saving repeated SDL calls, this lets unacquire run before any attach: m_window is
    // still null then, but m_holding_mouse is false as well, so the return comes first.
    if (hold == m_holding_mouse)
        return;
    // Recorded before the window check, so devices fed by script on a window that is not on the
    // screen go through the same changes without touching SDL.
    m_holding_mouse = hold;
    SDL_Window* shown = m_window->sdl_window();
    if (shown == nullptr)
        return;
    SDL_SetWindowGrab(shown, hold ? SDL_TRUE : SDL_FALSE);
    SDL_SetRelativeMouseMode(hold ? SDL_TRUE : SDL_FALSE);
}

// The game points in client pixels, whatever size full screen shows the picture at.
void input_devices::point_from(const window& source, int x, int y) {
    source.to_client(x, y);
    pointer_at(x, y);
}

void input_devices::feed(const window& source, const SDL_Event& event) {
    // The search takes no lock of its own and depends on the caller's. Events of a window without
    // devices are dropped.
    auto found = attached_devices().find(&source);
    if (found == attached_devices().end())
        return;
    input_devices& devices = *found->second;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A held key is one press: the reader sees it held in the state.
        if (event.key.repeat == 0)
            devices.key(key_code_of_scancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        // The position counts only for a shared mouse and the relative movement for both kinds, so
        // both are passed on and the calls sort it out.
        devices.point_from(source, event.motion.x, event.motion.y);
        devices.mouse_move(event.motion.xrel, event.motion.yrel);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // A click brings its own position, so the place is up to date before the button is
        // buffered, even when no motion event came first.
        devices.point_from(source, event.button.x, event.button.y);
        devices.mouse_button(button_index(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        // SDL reports a flipped wheel with the opposite sign. Negating it keeps values above 0
        // away from the user: a flipped -1 is stored as 1.
        devices.mouse_wheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            devices.focus(true);
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            devices.focus(false);
        break;
    default: break;
    }
}

} // namespace platform
