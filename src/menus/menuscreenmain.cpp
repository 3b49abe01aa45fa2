/*
 * Loads the main layout, then sends a click where its button leads, once the base class has
 * updated the frame.
 */
#include "menus/menuscreenmain.h"

namespace {

const screenlayout main_layout{
    "mainmenu",
    "mainbutton",
    screenlayout::fieldrule::unchecked,
    "mainmenu screen failed to load the number of buttons\n",
    nullptr,
    "Button max exceeded in settings\n",
    "Field max exceeded in login\n",
    "Failed to load settings button %d name\n",
    "Failed to load main textfield %d name\n",
};

} // namespace

bool menuscreenmain::init() {
    screenplan plan;
    return read_layout(main_layout, plan) && load_controls(plan);
}

menuresult menuscreenmain::update(int elapsed_ms, bitmap& surface) {
    menuscreen::update(elapsed_ms, surface);
    if (!clicked())
        return MENU_RESULT_NONE;
    // The button's number is also the number handed to go_to_next, so a click on button 4 calls
    // go_to_next(4). Button 5 is left out because it ends the menu through the result.
    for (int index : {0, 3, 4, 6, 7}) {
        if (on_button(index)) {
            go_to_next(index);
            return MENU_RESULT_NONE;
        }
    }
    return on_button(5) ? MENU_RESULT_EXIT : MENU_RESULT_NONE;
}
