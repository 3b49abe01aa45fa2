/*
 * Shows a help page from the "help" section and, on a click on button 0, moves to the screen that
 * button names.
 */
#include "menus/menuscreenhelp.h"

namespace {

// A missing numfields counts as none here, so its message is null.
const screenlayout help_layout{
    "help",
    "helpbutton",
    screenlayout::fieldrule::unchecked,
    "helpmenu screen failed to load the number of buttons\n",
    nullptr,
    "Button max exceeded in help\n",
    "Field max exceeded in help\n",
    "Failed to load settings button %d name\n",
    "Failed to load help textfield %d name\n",
};

} // namespace

bool menuscreenhelp::init() {
    screenplan plan;
    return read_layout(help_layout, plan) && load_controls(plan);
}

menuresult menuscreenhelp::update(int elapsed_ms, bitmap& surface) {
    menuscreen::update(elapsed_ms, surface);
    if (clicked() && on_button(0))
        go_to_next(0);
    return MENU_RESULT_NONE;
}
