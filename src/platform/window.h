#pragma once
// A window of ours: a client area the display shows frames in, a message queue that any
// thread may post into, and a procedure that the window's own thread dispatches messages
// to. The system's events (close box, keys, mouse, minimising, focus) become messages when
// that thread pumps them. A hidden window has only the queue and the procedure and needs no
// display at all: the server's host window is one.

#include "platform/messagequeue.h"
#include "platform/sync.h"
#include "platform/windowmessages.h"

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace platform {

struct viewport_rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest rectangle of the client area's proportions that fits centred into an outer
// area; what is left over shows as black bars. Desktop full screen scales frames into it.
viewport_rect fit_client_area(int client_width, int client_height, int outer_width, int outer_height);

// The display's handle of the program's first window that is still open on the display, the
// one its message boxes belong to; null when there is none. Call with the video lock held.
SDL_Window* first_open_window();

class window {
public:
    using procedure = std::function<std::intptr_t(window&, const window_message&)>;

    window() = default;
    // Closes the window without dispatching MSG_DESTROY: the objects its procedure works on
    // may be gone by now. Programs end their windows with destroy.
    ~window();
    window(const window&) = delete;
    window& operator=(const window&) = delete;

    // Opens and shows a window whose client area is width x height pixels. Full screen covers
    // the desktop, and frames are scaled into it. False, with video_error() telling why, when
    // the window is open already, the size is below 1 or the display cannot be opened.
    bool create(const std::string& title, int width, int height, bool fullscreen, procedure handler);
    // The same with a window of window_width x window_height pixels that shows the client
    // area's frames scaled into it, as full screen does.
    bool create(const std::string& title, int width, int height, int window_width, int window_height, bool fullscreen,
                procedure handler);
    // A window that is never shown and does not touch the display.
    bool create_hidden(const std::string& title, procedure handler);
    // Dispatches MSG_DESTROY to the procedure while the window still exists, then closes it.
    // Messages already queued stay there (the quit message posted on MSG_DESTROY among them).
    void destroy();

    bool is_open() const { return m_open; }
    bool is_hidden() const { return m_open && m_sdl == nullptr; }
    const std::string& title() const { return m_title; }
    void set_title(const std::string& title);
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool is_fullscreen() const { return m_fullscreen; }

    // Shows or hides the window on the screen; a hidden window stays as it is.
    void show(bool visible);
    bool is_visible() const;
    // Switches between a window and desktop full screen; false when the display refuses.
    bool set_fullscreen(bool fullscreen);
    // Where the client area lies inside the real window, in the window's pixels.
    viewport_rect viewport() const;
    // A point of the real window as a client pixel, through the scaling and the black bars
    // that full screen gives the picture.
    void to_client(int& x, int& y) const;

    // The queue socket events are posted into (netsock::async_select).
    message_queue& queue() { return m_queue; }

    // Any thread may post.
    void post(std::uint32_t id, std::uintptr_t wparam = 0, std::intptr_t lparam = 0);
    // Posts MSG_QUIT with the exit code; the message loop ends when it takes it.
    void post_quit(int exit_code);

    // The rest runs on the window's own thread.
    // Turns the system's waiting events into messages of the windows they belong to.
    void pump_events();
    // Pumps, then takes (or only looks at) the oldest message; false when there is none.
    bool peek_message(window_message& out, bool remove);
    // Pumps and waits until a message is queued or the time is up; true when one is queued.
    // This is the wait of a minimised program, which runs no frames until a message comes.
    bool wait_message(std::uint32_t milliseconds = wait_forever);
    // Waits for the next message and takes it.
    window_message get_message();
    // Calls the procedure (or the default one) with the message and returns its result;
    // a destroyed window drops the message and returns 0.
    std::intptr_t dispatch(const window_message& message);
    // What a window does with a message its procedure leaves alone: MSG_CLOSE destroys it.
    static std::intptr_t default_procedure(window& target, const window_message& message);

    // The display's handle, null for a hidden or closed window.
    SDL_Window* sdl_window() const { return m_sdl; }

private:
    void close();
    // Hands one system event to the window it belongs to (every window for a quit request).
    static void route(const ::SDL_Event& event);
    void translate(const ::SDL_Event& event);
    void post_mouse(std::uint32_t id, int x, int y);

    message_queue m_queue;
    procedure m_procedure;
    SDL_Window* m_sdl = nullptr;
    std::string m_title;
    int m_width = 0;
    int m_height = 0;
    bool m_open = false;
    bool m_fullscreen = false;
    // Kept by the pump (under the video lock): the system reports a restore in several ways.
    bool m_minimized = false;
    std::uintptr_t m_buttons = 0;
};

} // namespace platform
