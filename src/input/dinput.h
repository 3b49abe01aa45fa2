#pragma once
// The game's keyboard and mouse. Once per frame the poll reads the window's input devices,
// moves the software cursor, handles Alt+F4 and Alt+X, turns the frame's keys into interface
// commands through the keymap, and runs the order modes: a key arms a mode (move, attack,
// build placement ...) and the next SELECT completes it. One thread uses an object.

#include "input/inputevent.h"
#include "input/keymap.h"
#include "platform/inputdevices.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {
class window;
}

class dinput {
public:
    dinput() = default;
    ~dinput();
    dinput(const dinput&) = delete;
    dinput& operator=(const dinput&) = delete;

    // Connects to the window's keyboard and mouse (held exclusively if asked), letting go of
    // any it had, and loads the keymap named in the settings. False, with a log line, when
    // either fails. A window in the background is no failure: its devices are taken when it
    // gets the focus.
    bool init(platform::window& target, int screen_width, int screen_height, bool exclusive);
    // Lets go of the devices; safe when released already.
    void release();

    input_event poll();
    // The mode now in force, without polling.
    input_event get_mode() const;
    // Arms or clears a mode from outside the poll: the interface's buttons and orders.
    void set_mode(int command);

    // The cursor image's top-left corner; the pointing pixel is this plus the hotspot.
    int get_mouse_x() const;
    int get_mouse_y() const;
    // The cursor image's corner moves so that the pointing pixel stays.
    void set_hotspot(int x, int y);
    // -1, 0 or 1 from the arrow keys.
    int get_scroll_x() const { return m_scroll_x; }
    int get_scroll_y() const { return m_scroll_y; }
    bool is_waypoint_down() const { return m_waypoint_held; }
    bool is_exclusive() const { return m_exclusive; }

    // Rebinding and key names for the settings screen.
    bool request_rebind(int command) { return m_keymap.request_rebind(command); }
    int find_key(int command) const { return m_keymap.find_key(command); }
    const keymap::binding_table& get_bindings() const { return m_keymap.get_bindings(); }
    void set_bindings(const keymap::binding_table& table) { m_keymap.set_bindings(table); }
    // The name of the command's key: "none" when it has none.
    std::string get_key_name(int command) const;

    // The keyboard and mouse being read. Tests script frames through it.
    platform::input_devices& devices() { return m_devices; }

private:
    using mode_record = std::variant<select_record, action_record, target_record, attack_record, build_record,
                                     patrol_record>;

    struct frame_input {
        platform::input_devices::key_state state{};
        std::vector<platform::key_event> keys;
        std::vector<platform::mouse_event> mouse;
    };

    // The frame's last press and last release; -1 for none.
    struct frame_keys {
        int pressed = -1;
        int released = -1;
    };

    template <class Read>
    bool read_device(Read read);
    bool system_keys(const frame_input& input);
    void toggle_exclusive();
    void scroll(const frame_input& input);
    void take_mouse(const frame_input& input, frame_keys& keys);
    void clamp_cursor();
    int command_of(const frame_keys& keys, const frame_input& input);

    std::optional<input_event> on_release(int command);
    input_event on_command(int command);
    void on_select();
    template <class Record>
    void complete_order();
    void on_action();
    bool arm_order(int command);

    void forget_click();
    int point_x() const;
    int point_y() const;
    input_event current() const;
    void arm(int command);
    void clear_mode();
    template <class Record>
    Record& new_record(Record record = {});
    template <class Record>
    Record* current_record();
    template <class Record>
    Record& record_for_mode();

    platform::input_devices m_devices;
    keymap m_keymap;
    platform::window* m_window = nullptr;

    int m_armed = icmd::NOTHING;    // the order mode the next SELECT completes
    int m_current = icmd::NOTHING;  // the mode the poll reports
    std::unique_ptr<mode_record> m_record;

    float m_cursor_x = 0.0f;
    float m_cursor_y = 0.0f;
    int m_hotspot_x = 16;
    int m_hotspot_y = 16;
    int m_screen_width = 0;
    int m_screen_height = 0;
    bool m_exclusive = false;
    bool m_mode_ends = false;  // the mode was reported for its one frame: the next poll clears it
    bool m_add_select_held = false;
    bool m_waypoint_held = false;
    bool m_group_held = false;
    bool m_alt_f4_held = false;  // the shortcuts act when pressed, not for as long as held
    bool m_alt_x_held = false;
    bool m_wheel_up_pending = false;  // a wheel turn is released in the poll after its press
    bool m_wheel_down_pending = false;
    int m_release_pending = -1;  // a button let go of in the poll it went down: released in the next
    int m_scroll_x = 0;
    int m_scroll_y = 0;
};
