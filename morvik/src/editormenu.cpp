/*
 * Builds the editor's menu bar as nested menuitem values and turns key presses into the same
 * command numbers. A shortcut is written twice, as text after the tab in a caption and as an entry
 * in EDITOR_ACCELERATORS; nothing ties the two together, so they have to be changed together.
 */
#include "editormenu.h"

#include "editor.h"

#include "platform/windowmessages.h"

namespace {

menuitem command(const char* caption, int id) {
    menuitem item;
    item.caption = caption;
    item.id = id;
    return item;
}

menuitem popup(const char* caption, std::vector<menuitem> items) {
    menuitem item;
    item.caption = caption;
    item.items = std::move(items);
    item.popup = true;
    return item;
}

menuitem separator(int id) {
    menuitem item;
    item.id = id;
    item.separator = true;
    return item;
}

} // namespace

std::vector<menuitem> editor_menu() {
    std::vector<menuitem> bar{
        popup("&File", {command("&New...\tCtrl+N", IDM_NEW), command("&Open...\tCtrl+O", IDM_OPEN),
                        command("&Close", IDM_CLOSE), command("&Save\tCtrl+S", IDM_SAVE),
                        command("Save &As...", IDM_SAVE_AS),
                        popup("Recent &Files", {separator(IDM_RECENT_FILES)}), command("E&xit", IDM_EXIT)}),
        popup("&Edit", {command("&Delete\tDel", IDM_DELETE)}),
        popup("&Layers", {command("&Terrain\t1", EDITOR_MENU_TERRAIN), command("&Units\t2", EDITOR_MENU_UNITS),
                          command("&Buildings\t3", EDITOR_MENU_BUILDINGS), command("&Doodads\t4", EDITOR_MENU_DOODADS)}),
        popup("&Settings", {command("&Players...\tP", IDM_PLAYERS), command("&Mission...\tM", IDM_MISSION)}),
        popup("&Help", {command("&Help", IDM_HELP), command("&About", IDM_ABOUT)}),
    };
    // Goes by position: bar[2] is Layers and its first item Terrain. Reordering the menus would
    // tick another item.
    bar[2].items[0].checked = true;
    return bar;
}

const std::array<accelerator, 10> EDITOR_ACCELERATORS{{
    {'1', false, EDITOR_MENU_TERRAIN},
    {'2', false, EDITOR_MENU_UNITS},
    {'3', false, EDITOR_MENU_BUILDINGS},
    {'4', false, EDITOR_MENU_DOODADS},
    {'M', false, IDM_MISSION},
    {'P', false, IDM_PLAYERS},
    {'N', true, IDM_NEW},
    {'O', true, IDM_OPEN},
    {'S', true, IDM_SAVE},
    {platform::KEY_DELETE, false, IDM_DELETE},
}};

// Control has to match exactly, so N alone finds nothing while Ctrl+N gives IDM_NEW. Since 0 means
// no match, no command in the table may have that number.
int find_accelerator(std::uintptr_t key, bool control, bool shift, bool alt) {
    if (shift || alt)
        return 0;
    for (const accelerator& entry : EDITOR_ACCELERATORS)
        if (entry.key == key && entry.control == control)
            return entry.command;
    return 0;
}
