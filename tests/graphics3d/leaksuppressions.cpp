// The X-file reader leaks what it had built when it gives up on a broken file; that memory is
// the library's own, never reachable from ours. Leaks from our code are still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }
