/*
 * Loads the win layout; each frame goes to the base class first, and only a click on button 1 then
 * yields the exit result, while anything else yields none.
 */
#include "menus/menuscreenwin.h"

namespace {

const screenlayout win_layout{
    "win",
    "winbutton",
    screenlayout::fieldrule::none,
    "winmenu screen failed to load the number of buttons\n",
    nullptr,
    "Button max exceeded in settings\n",
    nullptr,
    "Failed to load win button %d name\n",
    nullptr,
};

} // namespace

bool menuscreenwin::init() {
    screenplan plan;
    return read_layout(win_layout, plan) && load_controls(plan);
}

menuresult menuscreenwin::update(int elapsed_ms, bitmap& surface) {
    menuscreen::update(elapsed_ms, surface);
    return clicked() && on_button(1) ? MENU_RESULT_EXIT : MENU_RESULT_NONE;
}
