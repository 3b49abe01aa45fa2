#pragma once
// A full-screen menu: a chain of menu screens, one of them current, that draws itself and
// reports what the player chose. The interface owns four (front end, in-game, win, lose),
// each laid out by a menu file: section [menu] numofscreens, and sections [0], [1], ... with
// the screen type of each; the section number is the screen's id, which buttons name as the
// screen they lead to. Screens switch among themselves; the owner only sees the results.

#include "menus/menuresult.h"

#include <memory>

class bitmap;
class menuscreen;
struct menunode;

namespace platform {
class window;
}

// The screen types of menu files; 4 and 5 are not used.
enum menuscreentype : int {
    MENUSCREEN_LOGIN = 0,
    MENUSCREEN_SETTINGS = 1,
    MENUSCREEN_MAIN = 2,
    MENUSCREEN_CAMPAIGN = 3,
    MENUSCREEN_MULTIPLAYER = 6,
    MENUSCREEN_QUIT = 7,  // the credits
    MENUSCREEN_WIN = 8,
    MENUSCREEN_LOSE = 9,
    MENUSCREEN_LOBBY = 10,
    MENUSCREEN_INGAME = 11,
    MENUSCREEN_HELP = 12,
};

class menu {
public:
    menu();
    virtual ~menu();
    menu(const menu&) = delete;
    menu& operator=(const menu&) = delete;

    // Builds the screens the menu file lists, replacing any loaded before; target is the
    // main window, which some screens post to. A screen whose own layout fails to load
    // stays with the controls it got. False, with a log line, when the file has no screen
    // count or a section's type is missing or unknown; the screens built before it remain,
    // the first of them current.
    bool load(const char* file, platform::window& target);
    // Draws the current screen and handles its input; nothing without a screen.
    menuresult update(int elapsed_ms, bitmap& surface);

    // False, and nothing changes, for a null node or one not in this menu.
    bool set_current(menunode* node);
    // The first node whose screen has the id; null when there is none.
    menunode* find_screen(int id) const;
    menunode* get_current() const { return m_current; }
    menuscreen* get_current_screen() const;
    int get_screen_count() const;

    // For a lost display: every screen lets go of its surfaces, and reloads them.
    void release_surfaces();
    // True only when every screen succeeded; every screen is tried.
    bool restore_surfaces();

private:
    void clear();

    std::unique_ptr<menunode> m_first;
    menunode* m_current = nullptr;
};
