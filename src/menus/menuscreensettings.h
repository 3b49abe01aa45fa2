#pragma once
// Rebinding keys: one row per interface command (SELECT to UPGRADE) shows the command's
// name and its key; a click on a row waits for the next key pressed and binds it to that
// command, in memory only. Buttons 0 and 1 lead on: button 0 (back) takes back the
// rebindings made since the screen was last left, button 1 keeps them.

#include "input/keymap.h"
#include "interface/button.h"
#include "menus/menuscreen.h"

#include <array>
#include <optional>
#include <string>

class menuscreensettings : public menuscreen {
public:
    static constexpr int row_count = 31;

    using menuscreen::menuscreen;

    bool init() override;
    menuresult update(int elapsed_ms, bitmap& surface) override;
    void release_surfaces() override;
    bool restore_surfaces() override;

    button& get_row(int index) { return m_rows[static_cast<std::size_t>(index)].key; }
    const std::string& get_key_name(int index) const { return m_rows[static_cast<std::size_t>(index)].name; }
    // The command waiting for its key; 0 when none waits.
    int get_waiting_command() const { return m_waiting ? m_command : 0; }

private:
    struct keyrow {
        button key;
        std::string name;
    };

    bool load_rows(const char* layout);
    void refresh_names();
    void draw_rows(bitmap& surface);
    // True when the frame went to rebinding: the screen's buttons are left alone then.
    bool rebind();

    bool m_waiting = false;
    int m_command = 0;
    std::optional<keymap::binding_table> m_before;  // the keys as they were before the first rebinding
    bool m_refresh = true;
    std::array<keyrow, row_count> m_rows;
};
