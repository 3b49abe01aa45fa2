// SDL shares its pixel format records between threads under its own atomic lock, inside the
// library, where the thread sanitizer cannot see it: the loading screen's text and the main
// thread's picture loads then look like races on those records. SDL's own allocations and
// copies are left out of the watch; every access of the program's own code stays watched.
// With SDL's locks out of sight, the mixer's thread reading a sound that the loading thread
// loaded and the main thread started looks like a race too: the mixer is left out alike.

extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libSDL2-2.0.so.0\ncalled_from_lib:libSDL2_mixer-2.0.so.0\n";
}
