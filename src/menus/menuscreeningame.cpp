/*
 * Maps clicks on the in-game menu to results for the owner, a close message to the window or a
 * change of screen.
 */
#include "menus/menuscreeningame.h"

#include "platform/window.h"

namespace {

// numfields may be missing, so it has no message.
const screenlayout ingame_layout{
    "ingame",
    "ingamebutton",
    screenlayout::fieldrule::unchecked,
    "ingamemenu screen failed to load the number of buttons\n",
    nullptr,
    "Button max exceeded in ingame\n",
    "Field max exceeded in ingame\n",
    "Failed to load settings button %d name\n",
    "Failed to load ingame textfield %d name\n",
};

} // namespace

bool menuscreeningame::init() {
    screenplan plan;
    return read_layout(ingame_layout, plan) && load_controls(plan);
}

menuresult menuscreeningame::update(int elapsed_ms, bitmap& surface) {
    menuscreen::update(elapsed_ms, surface);
    if (!clicked())
        return MENU_RESULT_NONE;
    if (on_button(1))
        return MENU_RESULT_PLAY;
    if (on_button(2))
        return MENU_RESULT_EXIT;
    // The close goes out as a window message; this frame still returns MENU_RESULT_NONE.
    if (on_button(3))
        m_window.post(platform::MSG_CLOSE);
    else if (on_button(4))
        go_to_next(4);
    return MENU_RESULT_NONE;
}
