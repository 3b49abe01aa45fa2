/*
 * Loads the credits layout and waits for a click on button 0, which calls go_to_next(0). The
 * result of update is always none, so this screen asks for no exit itself.
 */
#include "menus/menuscreenquit.h"

namespace {

const screenlayout credits_layout{
    "credits",
    "creditsbutton",
    screenlayout::fieldrule::unchecked,
    "quitmenu screen failed to load the number of buttons\n",
    nullptr,
    "Button max exceeded in quit\n",
    "Field max exceeded in quit\n",
    "Failed to load settings button %d name\n",
    "Failed to load quit textfield %d name\n",
};

} // namespace

bool menuscreenquit::init() {
    screenplan plan;
    return read_layout(credits_layout, plan) && load_controls(plan);
}

menuresult menuscreenquit::update(int elapsed_ms, bitmap& surface) {
    menuscreen::update(elapsed_ms, surface);
    if (clicked() && on_button(0))
        go_to_next(0);
    return MENU_RESULT_NONE;
}
