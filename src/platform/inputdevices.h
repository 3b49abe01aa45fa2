#pragma once
// The keyboard and mouse of one window as the game reads them once per frame: a state of 256
// keys and buffers of the key and mouse events since the last read. The window's event pump
// fills them through feed(); tests fill the same state and buffers by script through the
// key, mouse and focus calls, so the game's reading code runs unchanged either way.
//
// Keys are numbered by the keyboard's scan codes, as keymap files number them (left Alt 56,
// the up arrow 200); buttons are left 0, right 1, middle 2, X1 3, X2 4.
//
// The devices must be acquired to be read, and only a window with the keyboard focus can
// acquire them. Losing the focus unacquires them, lets go of every key and drops what is
// buffered; the reader acquires them again once the focus is back. Held exclusively, the
// acquired mouse is grabbed by the window and reports relative movement only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

union SDL_Event;

namespace platform {

class window;

struct key_event {
    int code = 0;
    bool down = false;
};

// Movement, a wheel turn (above 0 away from the user) or a button change (button -1: none).
struct mouse_event {
    int dx = 0;
    int dy = 0;
    int wheel = 0;
    int button = -1;
    bool down = false;
};

// The key code of a system scan code; 0 for keys without one.
int key_code_of_scancode(int scancode);

class input_devices {
public:
    static constexpr int key_count = 256;
    static constexpr int button_count = 5;
    // Events beyond this many between two reads are lost, as on any buffered device.
    static constexpr std::size_t buffer_size = 32;

    using key_state = std::array<std::uint8_t, key_count>;
    static constexpr std::uint8_t key_down = 0x80;

    input_devices() = default;
    ~input_devices();
    input_devices(const input_devices&) = delete;
    input_devices& operator=(const input_devices&) = delete;

    // Connects to the events of an open window, which must outlive the connection. False when
    // the window is closed or has devices already. The key state outlives a detach and attach,
    // so keys held across a reconnection stay held.
    bool attach(window& target, bool exclusive);
    void detach();
    bool is_attached() const;
    bool is_exclusive() const;

    // False without the focus or a window.
    bool acquire();
    void unacquire();
    bool is_acquired() const;

    // Each read fails while the devices are not acquired.
    bool read_state(key_state& state) const;
    bool take_key_events(std::vector<key_event>& events);
    bool take_mouse_events(std::vector<mouse_event>& events);
    // Drops the buffered events unread.
    void flush();
    // The pointer's last place in the window, once it has been seen there; false while held.
    bool pointer_position(int& x, int& y) const;

    // The sources. Events count only while the window has the focus.
    void key(int code, bool down);
    void mouse_move(int dx, int dy);
    // Where the system's pointer is in the window. Only a shared mouse has a place there: a
    // held one is relative.
    void pointer_at(int x, int y);
    void mouse_wheel(int turn);
    void mouse_button(int button, bool down);
    void focus(bool gained);

    // Called by the window's event pump with each system event of the window.
    static void feed(const window& source, const SDL_Event& event);

private:
    template <class Event>
    bool take_buffered(std::vector<Event>& buffer, std::vector<Event>& events);
    void push_mouse(const mouse_event& event);
    // A pointer position of the real window, which full screen may scale.
    void point_from(const window& source, int x, int y);
    void hold_mouse(bool hold);
    void lose_acquisition();

    window* m_window = nullptr;  // also kept while detached, to know a reconnection
    bool m_attached = false;
    bool m_exclusive = false;
    bool m_focused = false;
    bool m_acquired = false;
    bool m_holding_mouse = false;
    bool m_pointer_seen = false;
    int m_pointer_x = 0;
    int m_pointer_y = 0;
    key_state m_state{};
    std::vector<key_event> m_keys;
    std::vector<mouse_event> m_mouse;
};

} // namespace platform
