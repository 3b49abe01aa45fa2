#pragma once
// The error box of a failed start-up step, titled with the program's name ("DROSK", or
// "Drosk.NET" for the server).

void show_startup_error(const char* text);
