/*
 * Loads the lose layout and, after the base class has handled the frame, reports an exit only when
 * a click falls on button 1; any other click gets no action here.
 */
#include "menus/menuscreenlose.h"

namespace {

const screenlayout lose_layout{
    "lose",
    "losebutton",
    screenlayout::fieldrule::none,
    "losemenu screen failed to load the number of buttons\n",
    nullptr,
    "Button max exceeded in settings\n",
    nullptr,
    "Failed to load lose button %d name\n",
    nullptr,
};

} // namespace

bool menuscreenlose::init() {
    screenplan plan;
    return read_layout(lose_layout, plan) && load_controls(plan);
}

menuresult menuscreenlose::update(int elapsed_ms, bitmap& surface) {
    menuscreen::update(elapsed_ms, surface);
    return clicked() && on_button(1) ? MENU_RESULT_EXIT : MENU_RESULT_NONE;
}
