#pragma once
// Which interface command each key gives. Every key and mouse button has a key code; the
// keymap file binds codes to commands, and nothing is bound unless the file binds it. The
// settings screen rebinds commands at run time (in memory only) and shows the names below.

#include <array>
#include <cstdint>
#include <string>

class settings;

// The key-code space. Keyboard codes are the keyboard's scan codes, numbered as keymap files
// expect them; the mouse follows.
namespace keycode {
inline constexpr int count = 277;
inline constexpr int keyboard_count = 256;
inline constexpr int first_button = 256;  // mouse buttons 0 to 7: left, right, middle, X1, X2
inline constexpr int wheel_up = 272;      // the wheel turned away from the user
inline constexpr int wheel_down = 273;

inline constexpr int x = 45;
inline constexpr int left_alt = 56;
inline constexpr int f4 = 62;
inline constexpr int right_alt = 184;
inline constexpr int up = 200;
inline constexpr int left = 203;
inline constexpr int right = 205;
inline constexpr int down = 208;
} // namespace keycode

class keymap {
public:
    // Fills the bindings from the keymap file that [keymap] name of settings/gamesettings.ini
    // names (loaded into store on the way). The file must bind all its keys to codes 0 to 276;
    // otherwise, or without a store, nothing changes and false is returned. Codes the file
    // leaves out keep what they held, so loading again over rebound keys keeps those.
    bool load(settings* store);

    // The command bound to a code; NOTHING for codes outside the space.
    int command_at(int code) const;
    // The lowest code bound to the command, or -1.
    int find_key(int command) const;
    // The key held to make group keys assign a control group instead of recalling it.
    int group_modifier() const { return m_group_modifier; }

    // Asked once per frame by the settings screen while it waits for a key for the command:
    // true once, on the first call after the key was bound; the poll binds it meanwhile.
    bool request_rebind(int command);
    bool is_waiting_for_key() const { return m_rebind == rebind_state::waiting; }
    // Moves the command being rebound to code, away from its old keys. The command code gave
    // is never silently lost: the rebound command's old keys take it over (the two commands
    // swap keys), or, when the rebound command had no key to give, code keeps it.
    void rebind_to(int code);

    // The whole table, to put back rebindings that the player takes back.
    using binding_table = std::array<std::int32_t, keycode::count>;
    const binding_table& get_bindings() const { return m_commands; }
    void set_bindings(const binding_table& table) { m_commands = table; }

private:
    enum class rebind_state { idle, waiting, bound };

    binding_table m_commands{};
    int m_group_modifier = 0;
    rebind_state m_rebind = rebind_state::idle;
    int m_rebind_command = 0;
};

// Key names for display, in words: "A", "F1", "left shift", "left mouse button", "mouse wheel
// up"; "unknown" for codes without a name. The keymap file gives codes, not these.
std::string key_name(int code);
// The settings screen's label of a command, in words ("Add to selection"); "error" for
// commands without one.
std::string command_name(int command);
