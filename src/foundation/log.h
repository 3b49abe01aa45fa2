#pragma once
// The engine's classes report through the program's main and net logs. Before the globals
// are created (and in tests that set up no log) the entries go nowhere.

void write_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write_net_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
