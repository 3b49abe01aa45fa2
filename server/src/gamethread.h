#pragma once
// The server's game thread (thread procedure, the argument is its threadmsgqueue): started
// by server::start_game for each game and stopped by server::kill. It enters the game when
// told that every client has loaded (TM_ALL_LOADED).

void game_thread(void* queue);
