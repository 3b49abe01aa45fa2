#pragma once
// System events as a user's actions cause them, for the tests that push them into the real
// event queue.

#include <SDL.h>

// A window event (shown, moved, focus, close, ...) for the window with the id.
inline SDL_Event window_event(Uint32 id, SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = id;
    event.window.event = static_cast<Uint8>(what);
    return event;
}
