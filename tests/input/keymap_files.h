#pragma once
// Keymap files for the input tests: the bindings below, changed where a test says, written
// to a temporary folder and named in the game settings of a settings store.

#include "foundation/settings.h"
#include "support/temp_dir.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Key codes the bindings use.
namespace keys {
inline constexpr int escape = 1;
inline constexpr int digit1 = 2;  // digit n is digit1 + n - 1; 0 follows 9
inline constexpr int digit3 = 4;
inline constexpr int digit0 = 11;
inline constexpr int backspace = 14;
inline constexpr int q = 16;
inline constexpr int r = 19;
inline constexpr int t = 20;
inline constexpr int p = 25;
inline constexpr int lctrl = 29;
inline constexpr int a = 30;
inline constexpr int s = 31;
inline constexpr int f = 33;
inline constexpr int g = 34;
inline constexpr int lshift = 42;
inline constexpr int z = 44;
inline constexpr int x = 45;
inline constexpr int b = 48;
inline constexpr int m = 50;
inline constexpr int lalt = 56;
inline constexpr int space = 57;
inline constexpr int f4 = 62;
inline constexpr int ralt = 184;
inline constexpr int up = 200;
inline constexpr int left = 203;
inline constexpr int right = 205;
inline constexpr int down = 208;
inline constexpr int mouse_left = 256;
inline constexpr int mouse_right = 257;
inline constexpr int mouse_middle = 258;
inline constexpr int wheel_up = 272;
inline constexpr int wheel_down = 273;
} // namespace keys

class keymap_files {
public:
    // All 36 keys, in the order keymap files list them.
    static std::vector<std::pair<std::string, int>> standard() {
        return {{"select", keys::mouse_left}, {"action", keys::mouse_right}, {"attack", keys::a},
                {"guard", keys::g}, {"hold", 35}, {"move", keys::m}, {"stop", keys::s}, {"build", keys::b},
                {"patrol", keys::p}, {"follow", keys::f}, {"multiple select1", keys::lshift},
                {"multiple select2", 54}, {"waypoint1", keys::q}, {"waypoint2", keys::mouse_middle},
                {"next hero", keys::wheel_up}, {"previous hero", keys::wheel_down},
                {"select hero", keys::backspace}, {"cancel", keys::escape}, {"jump", keys::space},
                {"upgrade", 22}, {"harvest", 36}, {"buy", keys::r}, {"sell", keys::t}, {"menu", 68},
                {"chat", 28}, {"group", keys::lctrl}, {"group1", 2}, {"group2", 3}, {"group3", 4},
                {"group4", 5}, {"group5", 6}, {"group6", 7}, {"group7", 8}, {"group8", 9},
                {"group9", 10}, {"group0", keys::digit0}};
    }

    // Writes the standard keymap with changes (key -> value text; an empty text leaves the
    // key out) and makes it the keymap the game settings name.
    std::string write(const std::map<std::string, std::string>& changes = {}, const std::string& name = "keymap.ini") {
        std::string text = "[keymap]\n";
        for (const auto& [key, code] : standard()) {
            auto changed = changes.find(key);
            std::string value = changed == changes.end() ? std::to_string(code) : changed->second;
            if (!value.empty())
                text += key + " = " + value + "\n";
        }
        std::string path = m_dir.write(name, text);
        m_store.set_string("settings/gamesettings.ini", "keymap", "name", path.c_str());
        return path;
    }

    settings& store() { return m_store; }

private:
    temp_dir m_dir;
    settings m_store;
};
