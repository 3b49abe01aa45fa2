// On a display with no session bus (the tests' virtual screen), the desktop-bus library that
// SDL opens loses a buffer of its own, as in the server program; ours stays watched.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
