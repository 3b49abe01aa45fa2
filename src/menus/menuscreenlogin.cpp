/*
 * Loads the login layout and turns a click into one of its actions. The base class updates first
 * each frame, then buttons 0 and 1, button 2 and field 0 are tried in that order, and the first
 * match wins. Leaving by a button also ends the interface's text capture.
 */
#include "menus/menuscreenlogin.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "interface/gameinterface.h"
#include "menus/playersettings.h"

namespace {

const screenlayout login_layout{
    "login",
    "loginbutton",
    screenlayout::fieldrule::checked,
    "login screen failed to load the number of buttons\n",
    "login screen failed to load the number of fields\n",
    "Button max exceeded in login\n",
    "Field max exceeded in login\n",
    "Failed to load login button %d name\n",
    "Failed to load login textfield %d name\n",
};

void end_text_capture() {
    if (theGlobals.theInterface != nullptr)
        theGlobals.theInterface->set_capture(false, 0);
}

} // namespace

bool menuscreenlogin::init() {
    screenplan plan;
    return read_layout(login_layout, plan) && load_controls(plan);
}

menuresult menuscreenlogin::update(int elapsed_ms, bitmap& surface) {
    menuscreen::update(elapsed_ms, surface);
    if (!clicked())
        return MENU_RESULT_NONE;
    for (int index : {0, 1}) {
        if (!on_button(index))
            continue;
        go_to_next(index);
        end_text_capture();
        // A layout without fields still lets the player go on; the stored name is then left as it
        // was.
        if (get_field_count() > 0)
            store_player_setting("username", get_field(0).get_text());
        return MENU_RESULT_NONE;
    }
    if (on_button(2)) {
        end_text_capture();
        return MENU_RESULT_EXIT;
    }
    if (on_field(0))
        get_field(0).activate();
    return MENU_RESULT_NONE;
}
