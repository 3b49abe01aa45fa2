#pragma once
// What a menu screen reports to the menu's owner after a frame.

enum menuresult : int {
    MENU_RESULT_NONE = 0,  // stay; screen changes inside the menu are already done
    MENU_RESULT_EXIT = 1,  // leave the program (front end) or the game (in-game, win, lose)
    MENU_RESULT_PLAY = 2,  // load the chosen game (front end) or go back to it (in-game)
};
