#pragma once
// The console thread (thread procedure, the argument is its threadmsgqueue): runs the lines
// the operator types, one at a time, until TM_STOP. Once the console has closed (quit, exit
// or the end of the input) it asks the host window to quit and ends.

class console;

// The console the thread reads; set before the thread starts.
void set_console_for_thread(console* operator_console);
void console_thread(void* queue);
