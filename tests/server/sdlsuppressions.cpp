// SDL shares its pixel format records between threads under its own atomic lock, inside the
// library, where the thread sanitizer cannot see it: the loading screen's pictures and the game
// thread's picture loads then look like races on those records. SDL's own allocations and
// copies are left out of the watch; every access of the program's own code stays watched.
// With those calls unwatched, the X display's lock, which SDL's X11 driver takes and gives back
// for each call, looks held on (the tests' virtual screen): taken again, it looks locked twice,
// and any lock of ours taken meanwhile looks taken inside it. Orders of our own locks among
// themselves stay watched.

extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libSDL2-2.0.so.0\n"
           "mutex:libX11.so.6\n"
           "deadlock:libX11.so.6\n";
}

// On a display with no session bus (the tests' virtual screen), the desktop-bus library that
// SDL opens loses a buffer of its own, as in the server program; ours stays watched.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
