#pragma once
// The server's logs around a game: the main and net logs start afresh with every game, and
// the game's own start-up steps report to the game log that server::start_game opened.

// Opens "server/mainlog.txt" and "server/netlog.txt" again, truncated, each with its start
// line; a log that cannot be opened is warned about and the game goes on. Always true.
bool start_loggers();
// An entry in the game log (theGameLog); nothing while it is closed.
void write_game_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
