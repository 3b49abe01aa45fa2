#pragma once
// What the interface shows and does in a frame. The ids are fixed: the main loop and the
// server's game window compare against them.

enum ifmode : int {
    IFMODE_MENU = 0,          // the front-end menu
    IFMODE_HUD = 1,           // the game's heads-up display; input runs the orders
    IFMODE_INGAME_MENU = 2,   // the heads-up display under the in-game menu
    IFMODE_WON = 3,           // the heads-up display under the win menu
    IFMODE_LOST = 4,          // the heads-up display under the lose menu
    IFMODE_LOADING = 5,       // a game loads or waits for its start; shows the front-end menu
};
