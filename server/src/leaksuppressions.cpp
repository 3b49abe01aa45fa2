// The desktop-bus library that SDL opens loses a buffer of its own when it cannot start a
// session bus (a display is named, no session bus runs and no bus launcher is installed); that
// memory is never reachable from ours, and SDL's closing cannot free it. The program's own
// leaks are still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
