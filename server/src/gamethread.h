#pragma once
// The server's game thread (thread procedure, the argument is its threadmsgqueue): started
// by server::start_game for each game and stopped by server::kill. It opens the game window,
// loads the mission the operator chose, tells the server it has loaded, and once every client
// has loaded too (TM_ALL_LOADED) runs the authoritative game, pass by pass, until it is
// stopped; then it clears the world for the next game. A game that cannot be loaded is
// reported once, and the thread waits for the operator to end it.

void game_thread(void* queue);
