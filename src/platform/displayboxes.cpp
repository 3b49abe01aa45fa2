/*
 * Finds certain windows on the X display and asks them to close. ask_boxes_to_close opens its own
 * connection, looks up the needed atoms once and walks the window tree of each screen. is_box
 * compares each window's properties with the wanted boxes, and ask_to_close sends a match the
 * window manager protocol's close message. x_window_of supplies the X id of an SDL window, the
 * kind of id that owners are compared by.
 */
#include "platform/displayboxes.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// Window managers put a frame or two around each window they manage: the boxes lie that deep
// under the root.
constexpr int frame_depth = 3;

// xcb allocates its replies with malloc and leaves them to the caller, hence free as the deleter.
template <class T>
using reply = std::unique_ptr<T, decltype(&std::free)>;

// A connection of its own: the display's requests are answered on it alone, and a window that
// goes away meanwhile fails its request instead of ending the program.
class xconnection {
public:
    xconnection() : m_connection(xcb_connect(nullptr, nullptr)) {}
    // xcb_connect returns a connection object even when it fails, and that one must be
    // disconnected too, so there is no test here.
    ~xconnection() { xcb_disconnect(m_connection); }
    xconnection(const xconnection&) = delete;
    xconnection& operator=(const xconnection&) = delete;

    bool is_open() const { return xcb_connection_has_error(m_connection) == 0; }
    xcb_connection_t* get() const { return m_connection; }

    // Waits for the server's answer. The 0 for only_if_exists makes the server create an unknown
    // name, so XCB_ATOM_NONE comes back only when the request fails.
    xcb_atom_t atom(const char* name) const {
        reply<xcb_intern_atom_reply_t> answer(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return answer != nullptr ? answer->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // The property's value, empty when the window has none of that type or is gone.
    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const {
        // The length counts 32-bit units, so at most 4096 bytes are read and a longer value
        // arrives cut off.
        reply<xcb_get_property_reply_t> answer(
            xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1024), nullptr),
            &std::free);
        if (answer == nullptr || answer->type != type)
            return {};
        const auto* value = static_cast<const char*>(xcb_get_property_value(answer.get()));
        return std::string(value, value + xcb_get_property_value_length(answer.get()));
    }

    std::vector<xcb_window_t> children(xcb_window_t window) const {
        reply<xcb_query_tree_reply_t> answer(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr), &std::free);
        if (answer == nullptr)
            return {};
        const xcb_window_t* first = xcb_query_tree_children(answer.get());
        // The ids are copied into the vector before the reply that holds them is freed.
        return {first, first + xcb_query_tree_children_length(answer.get())};
    }

private:
    xcb_connection_t* m_connection;
};

// Zero stands for a missing or short property, which is_box takes as no owner. memcpy avoids
// reading a word through a pointer that may not be aligned for it.
std::uint32_t first_word(const std::string& value) {
    std::uint32_t word = 0;
    if (value.size() >= sizeof word)
        std::memcpy(&word, value.data(), sizeof word);
    return word;
}

struct boxatoms {
    xcb_atom_t protocols;
    xcb_atom_t delete_window;
    xcb_atom_t window_type;
    xcb_atom_t dialog;
    xcb_atom_t name;
    xcb_atom_t utf8_string;
};

// With an owner given, that alone decides and the caption is ignored. Without one, the window must
// have no owner itself, carry exactly this caption and list the dialog type first among its window
// types.
bool is_box(const xconnection& display, const boxatoms& atoms, xcb_window_t window, const shownbox& box) {
    const std::uint32_t owner = first_word(display.property(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW));
    if (box.owner != 0)
        return owner == box.owner;
    // The caption as given, in UTF-8: the older WM_NAME is written in the locale's own encoding
    // (STRING, or UTF-8 under a desktop's UTF-8 locale).
    return owner == 0 && display.property(window, atoms.name, atoms.utf8_string) == box.caption &&
           first_word(display.property(window, atoms.window_type, XCB_ATOM_ATOM)) == atoms.dialog;
}

// This is a request: the program owning the window decides what to do with it, as when its close
// button is pressed.
void ask_to_close(const xconnection& display, const boxatoms& atoms, xcb_window_t window) {
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the receiver read the data as 32-bit words, the first naming the protocol
    // and the second the time.
    request.format = 32;
    request.window = window;
    request.type = atoms.protocols;
    request.data.data32[0] = atoms.delete_window;
    request.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(display.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
}

void close_boxes_under(const xconnection& display, const boxatoms& atoms, xcb_window_t parent, int depth,
                       const std::vector<shownbox>& boxes) {
    for (const xcb_window_t window : display.children(parent)) {
        for (const shownbox& box : boxes)
            if (is_box(display, atoms, window, box))
                ask_to_close(display, atoms, window);
        // Starting at 3 from the root, this visits its children, their children and one level
        // more, where depth is 1 and the walk stops. A window that vanished meanwhile simply
        // yields no children.
        if (depth > 1)
            close_boxes_under(display, atoms, window, depth - 1, boxes);
    }
}

} // namespace

std::uint32_t x_window_of(SDL_Window* shown) {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller uses, so it must be
    // set before the query.
    SDL_VERSION(&info.version);
    // Zero, which is no window's id, is returned for a null window, a failed query or a video
    // system other than X11.
    if (shown == nullptr || SDL_GetWindowWMInfo(shown, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<std::uint32_t>(info.info.x11.window);
}

bool ask_boxes_to_close(const std::vector<shownbox>& boxes) {
    const xconnection display;
    if (!display.is_open())
        return false;
    const boxatoms atoms{display.atom("WM_PROTOCOLS"), display.atom("WM_DELETE_WINDOW"),
                         display.atom("_NET_WM_WINDOW_TYPE"), display.atom("_NET_WM_WINDOW_TYPE_DIALOG"),
                         display.atom("_NET_WM_NAME"), display.atom("UTF8_STRING")};
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(display.get())); screen.rem > 0;
         xcb_screen_next(&screen))
        close_boxes_under(display, atoms, screen.data->root, frame_depth, boxes);
    // Sent events wait in xcb's buffer and have no reply that would push them out. They must leave
    // before display's destructor closes the connection.
    xcb_flush(display.get());
    // True means the display could be reached, even if no window matched.
    return true;
}

} // namespace platform
