#pragma once
// Where the server's lines for its operator go: the console (and its log file) once one is
// attached, standard output before; the main log keeps them too.

#include <string>

class console;

// What a client sent, fit to be printed: control bytes (line ends, escapes, bells, deletes)
// become '?', so that it cannot forge a line or drive the operator's terminal.
std::string printable(std::string text);

// Null detaches; lines then go to standard output.
void attach_console_output(console* operator_console);
void console_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
