/*
 * Shows the keys of the interface commands in a grid and rebinds them. Every frame the key names
 * are reread if marked stale, the base class updates, the rows are drawn, and rebinding gets the
 * click before the screen's own buttons do. A click on a row starts a wait that lasts over the
 * following frames until the interface accepts a key. The bindings saved before the first change
 * are what button 0 puts back.
 */
#include "menus/menuscreensettings.h"

#include "foundation/globals.h"
#include "graphics/bitmap.h"
#include "input/keymap.h"
#include "interface/gameinterface.h"
#include "menus/menulayout.h"
#include "menus/menutext.h"

#include <optional>

namespace {

const screenlayout settings_layout{
    "settings",
    "settingsbutton",
    screenlayout::fieldrule::none,
    "settings screen failed to load the number of buttons\n",
    nullptr,
    "Button max exceeded in settings\n",
    nullptr,
    "Failed to load settings button %d name\n",
    nullptr,
};

// Row i stands for interface command i + 1.
int command_of_row(int row) { return row + 1; }

} // namespace

bool menuscreensettings::init() {
    screenplan plan;
    // read_layout has to come first, as the rows are read from the file named in the plan it
    // fills.
    return read_layout(settings_layout, plan) && load_rows(plan.file.c_str()) && load_controls(plan);
}

bool menuscreensettings::load_rows(const char* layout) {
    const std::optional<std::string> image =
        require_string(layout, "controls", "textbg", "settings screen failed to load the button bg\n");
    if (!image)
        return false;
    const std::optional<int> width =
        require_int(layout, "controls", "width", "settings screen failed to load the button width\n");
    if (!width)
        return false;
    const std::optional<int> height =
        require_int(layout, "controls", "height", "settings screen failed to load the button height\n");
    if (!height)
        return false;
    const std::optional<int> columns =
        require_int(layout, "controls", "numcolumns", "settings screen failed to load the button numcolumns\n");
    if (!columns)
        return false;
    const std::optional<int> x = require_int(layout, "controls", "x", "settings screen failed to load the button x\n");
    if (!x)
        return false;
    const std::optional<int> y = require_int(layout, "controls", "y", "settings screen failed to load the button y\n");
    if (!y)
        return false;
    const std::optional<int> padding =
        require_int(layout, "controls", "padding", "settings screen failed to load the button padding\n");
    if (!padding)
        return false;
    const std::optional<int> directions =
        require_int(layout, "controls", "directions", "settings screen failed to load the button directions\n");
    if (!directions)
        return false;
    // At least one column: the rows are laid out by dividing by it.
    const int per_row = *columns > 0 ? *columns : 1;
    for (int i = 0; i < row_count; ++i) {
        button& row = get_row(i);
        row.init(image->c_str(), *directions, 1, 0);
        // Rows fill from left to right, then down. With 3 columns, width 100 and padding 10, row 4
        // is in column 1 of the second line, 110 pixels right of x.
        row.set_position(*x + (i % per_row) * (*width + *padding), *y + (i / per_row) * (*height + *padding));
    }
    return true;
}

void menuscreensettings::refresh_names() {
    if (theGlobals.theInterface == nullptr)
        return;
    for (int i = 0; i < row_count; ++i)
        m_rows[static_cast<std::size_t>(i)].name = theGlobals.theInterface->get_key_name(command_of_row(i));
}

void menuscreensettings::draw_rows(bitmap& surface) {
    for (keyrow& row : m_rows)
        row.key.draw(surface, false);
    draw_menu_text(surface, 20, 0, "Key Command Customization Settings");
    // The texts come after all the key pictures, so no picture of a later row can cover the
    // command name 20 pixels above a row.
    for (int i = 0; i < row_count; ++i) {
        const keyrow& row = m_rows[static_cast<std::size_t>(i)];
        const bool waits = m_waiting && m_command == command_of_row(i);
        draw_menu_text(surface, row.key.get_x() + 6, row.key.get_y() + 7, waits ? "press key" : row.name, 12);
        draw_menu_text(surface, row.key.get_x(), row.key.get_y() - 20, command_name(command_of_row(i)), 12);
    }
}

bool menuscreensettings::rebind() {
    if (m_waiting) {
        // Until a key is taken the wait goes on, and returning true keeps clicks from the other
        // rows and the buttons.
        if (theGlobals.theInterface != nullptr && theGlobals.theInterface->rebind_key(m_command)) {
            m_waiting = false;
            m_refresh = true;
        }
        return true;
    }
    if (!clicked())
        return false;
    for (int i = 0; i < row_count; ++i) {
        if (get_row(i).contains(mouse_x(), mouse_y())) {
            // Only the first click on a row since the screen was last left saves the table; saving
            // again would make changes already made part of what button 0 restores.
            if (!m_before && theGlobals.theInterface != nullptr)
                m_before = theGlobals.theInterface->get_input().get_bindings();
            m_waiting = true;
            m_command = command_of_row(i);
            return true;
        }
    }
    return false;
}

menuresult menuscreensettings::update(int elapsed_ms, bitmap& surface) {
    // Names are reread in the frame after a change; the flag starts true, so the first frame fills
    // them.
    if (m_refresh) {
        m_refresh = false;
        refresh_names();
    }
    menuscreen::update(elapsed_ms, surface);
    draw_rows(surface);
    if (rebind() || !clicked())
        return MENU_RESULT_NONE;
    for (int index : {0, 1}) {
        if (on_button(index)) {
            if (index == 0 && m_before && theGlobals.theInterface != nullptr)
                theGlobals.theInterface->get_input().set_bindings(*m_before);
            // Dropping the saved table lets the next visit start from the bindings in force then.
            // The names are marked stale too, as the bindings may just have been put back.
            m_before.reset();
            m_refresh = true;
            go_to_next(index);
            break;
        }
    }
    return MENU_RESULT_NONE;
}

void menuscreensettings::release_surfaces() {
    for (keyrow& row : m_rows)
        row.key.release_surface();
    menuscreen::release_surfaces();
}

bool menuscreensettings::restore_surfaces() {
    bool rows = true;
    // The call stands before && so that every row is restored even after one has failed; the base
    // class is called in a statement of its own for the same reason.
    for (keyrow& row : m_rows)
        rows = row.key.restore_surface() && rows;
    const bool base = menuscreen::restore_surfaces();
    return rows && base;
}
