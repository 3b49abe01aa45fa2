#include "input/dinput.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "platform/window.h"
#include "world/datafiles.h"

#include <utility>

namespace {

// Cursor pixels per pixel of mouse movement.
constexpr float mouse_speed = 1.8f;

bool is_down(const platform::input_devices::key_state& state, int code) {
    return code >= 0 && code < platform::input_devices::key_count &&
           (state[static_cast<std::size_t>(code)] & platform::input_devices::key_down) != 0;
}

// True in the poll where a key combination goes down; held tells the next poll it was down.
bool pressed_now(bool down, bool& held) {
    bool pressed = down && !held;
    held = down;
    return pressed;
}

} // namespace

dinput::~dinput() {
    release();
}

bool dinput::init(platform::window& target, int screen_width, int screen_height, bool exclusive) {
    release();
    m_window = &target;
    m_screen_width = screen_width;
    m_screen_height = screen_height;
    m_exclusive = exclusive;
    if (!m_devices.attach(target, exclusive)) {
        write_log("dinput::init failed to create keyboard device\n");
        return false;
    }
    m_devices.acquire();
    return m_keymap.load(world_settings());
}

void dinput::release() {
    m_devices.detach();
}

input_event dinput::poll() {
    if (m_mode_ends)
        clear_mode();
    forget_click();
    // Without devices (released, or their window gone) there is nothing to read.
    if (!m_devices.is_attached())
        return {};
    frame_input input;
    if (!read_device([&] { return m_devices.read_state(input.state); }))
        return {};
    // A modifier on a mouse button has no state: its release alone lets go of it.
    int modifier = m_keymap.group_modifier();
    if (modifier < platform::input_devices::key_count && !is_down(input.state, modifier))
        m_group_held = false;
    if (system_keys(input))
        return {};
    scroll(input);

    if (!read_device([&] { return m_devices.take_key_events(input.keys); }))
        return {};
    frame_keys keys;
    for (const platform::key_event& key : input.keys)
        (key.down ? keys.pressed : keys.released) = key.code;
    // A wheel turn is a press in its own poll and a release in the next.
    if (std::exchange(m_wheel_up_pending, false))
        keys.released = keycode::wheel_up;
    if (std::exchange(m_wheel_down_pending, false))
        keys.released = keycode::wheel_down;
    if (m_release_pending >= 0)
        keys.released = std::exchange(m_release_pending, -1);
    if (!read_device([&] { return m_devices.take_mouse_events(input.mouse); }))
        return {};
    take_mouse(input, keys);
    clamp_cursor();

    int command = command_of(keys, input);
    if (keys.released >= 0) {
        // Some releases take the frame: its press is dropped.
        if (std::optional<input_event> released = on_release(m_keymap.command_at(keys.released)))
            return *released;
    }
    return on_command(command);
}

// A device that another window took is taken back once; failing that, the frame has no input.
template <class Read>
bool dinput::read_device(Read read) {
    return read() || (m_devices.acquire() && read());
}

// Alt+F4 asks the window to close and Alt+X switches the mouse between shared and held. The
// frames in which the shortcut's keys are down belong to it and report nothing.
bool dinput::system_keys(const frame_input& input) {
    bool alt = is_down(input.state, keycode::left_alt) || is_down(input.state, keycode::right_alt);
    bool close = alt && is_down(input.state, keycode::f4);
    bool toggle = alt && is_down(input.state, keycode::x);
    bool close_pressed = pressed_now(close, m_alt_f4_held);
    bool toggle_pressed = pressed_now(toggle, m_alt_x_held);
    if (!close && !toggle)
        return false;
    m_devices.flush();
    if (close_pressed)
        m_window->post(platform::MSG_CLOSE);
    else if (toggle_pressed && !close)
        toggle_exclusive();
    return true;
}

// A failed start leaves the devices absent, and the poll then reports nothing.
void dinput::toggle_exclusive() {
    init(*m_window, m_screen_width, m_screen_height, !m_exclusive);
}

void dinput::scroll(const frame_input& input) {
    m_scroll_x = is_down(input.state, keycode::left) ? -1 : is_down(input.state, keycode::right) ? 1 : 0;
    m_scroll_y = is_down(input.state, keycode::up) ? -1 : is_down(input.state, keycode::down) ? 1 : 0;
}

void dinput::take_mouse(const frame_input& input, frame_keys& keys) {
    for (const platform::mouse_event& event : input.mouse) {
        m_cursor_x += static_cast<float>(event.dx) * mouse_speed;
        m_cursor_y += static_cast<float>(event.dy) * mouse_speed;
        if (event.wheel > 0) {
            keys.pressed = keycode::wheel_up;
            m_wheel_up_pending = true;
        } else if (event.wheel < 0) {
            keys.pressed = keycode::wheel_down;
            m_wheel_down_pending = true;
        }
        if (event.button < 0)
            continue;
        const int code = keycode::first_button + event.button;
        // A quick click (a tapped touchpad) goes down and up between two polls; both count,
        // the press in this poll and the release in the next, as for a slower hand.
        if (event.down)
            keys.pressed = code;
        else if (keys.pressed == code)
            m_release_pending = code;
        else
            keys.released = code;
    }
    // A shared mouse in a window points where the system's pointer is, so that the two never
    // drift apart; only a held mouse moves the cursor by its scaled movement.
    int pointer_x = 0;
    int pointer_y = 0;
    if (m_devices.pointer_position(pointer_x, pointer_y)) {
        m_cursor_x = static_cast<float>(pointer_x - m_hotspot_x);
        m_cursor_y = static_cast<float>(pointer_y - m_hotspot_y);
    }
}

// The pointing pixel stays on the screen, both edges included.
void dinput::clamp_cursor() {
    if (static_cast<float>(m_hotspot_x) + m_cursor_x > static_cast<float>(m_screen_width))
        m_cursor_x = static_cast<float>(m_screen_width - m_hotspot_x);
    if (static_cast<float>(m_hotspot_x) + m_cursor_x < 0.0f)
        m_cursor_x = static_cast<float>(-m_hotspot_x);
    if (static_cast<float>(m_hotspot_y) + m_cursor_y > static_cast<float>(m_screen_height))
        m_cursor_y = static_cast<float>(m_screen_height - m_hotspot_y);
    if (static_cast<float>(m_hotspot_y) + m_cursor_y < 0.0f)
        m_cursor_y = static_cast<float>(-m_hotspot_y);
}

// The frame's key is its last press or else the highest key held, so a held key repeats its
// command every frame; mouse buttons have no state and do not repeat. A key pressed while
// the settings screen waits for one is bound first.
int dinput::command_of(const frame_keys& keys, const frame_input& input) {
    int key = keys.pressed;
    const bool repeated = key < 0;
    for (int code = platform::input_devices::key_count - 1; key < 0 && code >= 0; --code)
        if (is_down(input.state, code))
            key = code;
    if (key < 0)
        return icmd::NOTHING;
    if (m_keymap.is_waiting_for_key())
        m_keymap.rebind_to(key);
    int command = m_keymap.command_at(key);
    // A hero key steps once per press: repeated for as long as a hand holds it, it would walk
    // past the hero in the next frames and leave nothing selected.
    if (repeated && (command == icmd::NEXT_HERO || command == icmd::PREV_HERO))
        return icmd::NOTHING;
    return command == icmd::ADD_SELECT && m_add_select_held ? icmd::NOTHING : command;
}

std::optional<input_event> dinput::on_release(int command) {
    switch (command) {
    case icmd::SELECT:
        // The end of a drag; without one nothing happens.
        if (auto* box = current_record<select_record>()) {
            box->x = point_x();
            box->y = point_y();
            box->released = true;
            box->add = m_add_select_held;
            m_mode_ends = true;
        }
        return current();
    case icmd::ADD_SELECT: m_add_select_held = false; return current();
    case icmd::WAYPOINT: m_waypoint_held = false; return current();
    case icmd::GROUP: m_group_held = false; return current();
    case icmd::BUY:
    case icmd::SELL:
        m_record.reset();
        m_current = command;
        m_armed = icmd::NOTHING;
        m_mode_ends = true;
        return current();
    default: return std::nullopt;
    }
}

input_event dinput::on_command(int command) {
    switch (command) {
    case icmd::NOTHING:
        // A drag box follows the cursor.
        if (auto* box = current_record<select_record>()) {
            box->x = point_x();
            box->y = point_y();
        }
        return current();
    case icmd::SELECT: on_select(); return current();
    case icmd::ACTION: on_action(); return current();
    case icmd::HOLD:
    case icmd::STOP:
        // Given at once: reported for this frame only.
        arm(command);
        m_mode_ends = true;
        return current();
    case icmd::ADD_SELECT: m_add_select_held = true; return current();
    case icmd::WAYPOINT: m_waypoint_held = true; return current();
    case icmd::GROUP: m_group_held = true; return current();
    case icmd::PREV_HERO:
    case icmd::NEXT_HERO:
    case icmd::SELECT_HERO:
    case icmd::JUMP:
    case icmd::MENU:
    case icmd::CHAT: return {command, 0};
    default: break;
    }
    if (command >= icmd::GROUP1 && command <= icmd::GROUP0)
        return {m_group_held ? icmd::GROUP : icmd::SELECT_GROUP, command - icmd::GROUP1};
    if (arm_order(command))
        return current();
    return {};
}

void dinput::on_select() {
    switch (m_armed) {
    case icmd::MOVE:
    case icmd::GUARD:
    case icmd::HARVEST:
    case icmd::UPGRADE: complete_order<target_record>(); return;
    case icmd::ATTACK: complete_order<attack_record>(); return;
    case icmd::BUILD: {
        // Placing goes on until the interface ends it.
        m_current = icmd::BUILD;
        auto& place = record_for_mode<build_record>();
        place.x = point_x();
        place.y = point_y();
        place.clicked = true;
        return;
    }
    case icmd::PATROL: {
        // The first point only starts the route; waypoint held adds points; else it is the last.
        m_current = icmd::PATROL;
        auto& patrol = record_for_mode<patrol_record>();
        patrol.clicked = true;
        patrol.x = point_x();
        patrol.y = point_y();
        if (patrol.first) {
            patrol.first = false;
        } else if (!m_waypoint_held) {
            patrol.last = true;
            m_mode_ends = true;
            m_armed = icmd::NOTHING;
        }
        return;
    }
    default:
        // A click, or the start of a drag box; an armed ACTION or CANCEL stays armed.
        m_current = icmd::SELECT;
        new_record(select_record{point_x(), point_y(), point_x(), point_y(), false, m_add_select_held});
        return;
    }
}

// The target of the armed order is the point; the order is reported for this frame.
template <class Record>
void dinput::complete_order() {
    m_current = m_armed;
    auto& target = record_for_mode<Record>();
    target.done = true;
    target.x = point_x();
    target.y = point_y();
    m_mode_ends = true;
    m_armed = icmd::NOTHING;
}

// A context order at the cursor, or with an order armed the end of that order.
void dinput::on_action() {
    if (m_armed == icmd::NOTHING || m_armed == icmd::CANCEL) {
        arm(icmd::ACTION);
        new_record(action_record{point_x(), point_y()});
        return;
    }
    arm(icmd::CANCEL);
    m_record.reset();
}

// Arms the order modes that keys and the interface's buttons both arm; false for others.
bool dinput::arm_order(int command) {
    switch (command) {
    case icmd::ATTACK: arm(command); new_record<attack_record>(); return true;
    case icmd::GUARD:
    case icmd::MOVE:
    case icmd::HARVEST:
    case icmd::UPGRADE: arm(command); new_record<target_record>(); return true;
    case icmd::BUILD: arm(command); new_record(build_record{point_x(), point_y(), false}); return true;
    case icmd::PATROL: arm(command); new_record(patrol_record{false, true, false, 0, 0}); return true;
    case icmd::CANCEL:
        // Stays in force until another mode is armed.
        arm(command);
        m_record.reset();
        return true;
    default: return false;
    }
}

input_event dinput::get_mode() const {
    return current();
}

void dinput::set_mode(int command) {
    if (command == icmd::NOTHING || command == icmd::HOLD || command == icmd::STOP)
        clear_mode();
    else
        arm_order(command);
}

int dinput::get_mouse_x() const {
    return static_cast<int>(m_cursor_x);
}

int dinput::get_mouse_y() const {
    return static_cast<int>(m_cursor_y);
}

// The pointing pixel stays where it is and the new image is placed round it: a crosshair
// armed by a button aims where the arrow pointed.
void dinput::set_hotspot(int x, int y) {
    m_cursor_x += static_cast<float>(m_hotspot_x - x);
    m_cursor_y += static_cast<float>(m_hotspot_y - y);
    m_hotspot_x = x;
    m_hotspot_y = y;
}

std::string dinput::get_key_name(int command) const {
    int code = m_keymap.find_key(command);
    return code < 0 ? "none" : key_name(code);
}

// A click on a place or a patrol point counts in the frame of the press only: reported again
// in the frame its button goes up, it would place the building or add the point twice.
void dinput::forget_click() {
    if (auto* place = current_record<build_record>())
        place->clicked = false;
    else if (auto* patrol = current_record<patrol_record>())
        patrol->clicked = false;
}

int dinput::point_x() const {
    return get_mouse_x() + m_hotspot_x;
}

int dinput::point_y() const {
    return get_mouse_y() + m_hotspot_y;
}

input_event dinput::current() const {
    std::intptr_t data = 0;
    if (m_record)
        data = std::visit([](const auto& record) { return reinterpret_cast<std::intptr_t>(&record); }, *m_record);
    return {m_current, data};
}

void dinput::arm(int command) {
    m_armed = command;
    m_current = command;
    m_mode_ends = false;
}

void dinput::clear_mode() {
    m_armed = icmd::NOTHING;
    m_current = icmd::NOTHING;
    m_record.reset();
    m_mode_ends = false;
}

// Each record is a fresh allocation, so that a receiver still holding the last one is caught.
template <class Record>
Record& dinput::new_record(Record record) {
    m_record = std::make_unique<mode_record>(std::move(record));
    return std::get<Record>(*m_record);
}

// The record of the current mode, when the mode carries one of that kind.
template <class Record>
Record* dinput::current_record() {
    if (!m_record || !Record::carried_by(m_current))
        return nullptr;
    return std::get_if<Record>(m_record.get());
}

// The current mode's record, made fresh when the mode has none of its kind yet.
template <class Record>
Record& dinput::record_for_mode() {
    Record* found = current_record<Record>();
    return found != nullptr ? *found : new_record<Record>();
}
