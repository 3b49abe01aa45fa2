#pragma once
// Where the server's lines for its operator go: the console (and its log file) once one is
// attached, standard output before; the main log keeps them too.

class console;

// Null detaches; lines then go to standard output.
void attach_console_output(console* operator_console);
void console_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
