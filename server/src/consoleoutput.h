#pragma once
// Where the server's lines for its operator go: standard output and the main log.

void console_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
