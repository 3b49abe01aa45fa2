#pragma once
// A full-screen menu: a chain of menu screens, one of them current, that draws itself and
// reports what the player chose. The interface owns four (front end, in-game, win, lose).
// This is the menu as the interface sees it; the screens come with the menu framework, and
// until then a menu has no screen: it loads nothing, draws nothing and reports no choice.

class bitmap;

namespace platform {
class window;
}

enum menuresult : int {
    MENU_RESULT_NONE = 0,  // stay
    MENU_RESULT_EXIT = 1,  // leave the program (front end) or the game
    MENU_RESULT_PLAY = 2,  // load the chosen game (front end) or go back to it
};

class menu {
public:
    menu() = default;
    virtual ~menu() = default;
    menu(const menu&) = delete;
    menu& operator=(const menu&) = delete;

    // Builds the screens the menu file lists. False when it holds none.
    bool load(const char* file, platform::window& target);
    // Draws the current screen and handles its input.
    menuresult update(int elapsed_ms, bitmap& surface);
    void release_surfaces();
    bool restore_surfaces();
};
