#pragma once
// The client's game states: the interface asks for one every frame and the main loop acts
// on it. A type of its own, so an interface mode is never passed for a state by mistake.

enum gamestate : int {
    GAMESTATE_MENU = 0,
    GAMESTATE_LOAD_GAME = 1,
    GAMESTATE_IN_GAME = 2,
    GAMESTATE_END_GAME = 3,
    GAMESTATE_QUIT = 4,
    GAMESTATE_WAITING = 5,
};
