#pragma once
// A player at the keyboard and mouse of the client's window: system events pushed into the
// window's event queue, read by the client program frame by frame as a player's would be.

#include "clientprogram.h"

#include <SDL.h>

#include <functional>
#include <string>

// A pixel of the window.
struct point {
    int x;
    int y;
};

class scripted_player {
public:
    explicit scripted_player(clientprogram& program);

    // Runs frames; false when the program's loop has ended.
    bool frames(int count = 1);
    // Runs frames until the condition holds; false when it never does within limit frames.
    bool frames_until(const std::function<bool()>& done, int limit);
    // Moves the pointer onto the pixel of the game's picture; the game's cursor follows it
    // there. A full-screen window shows the picture scaled, and the pointer goes where the
    // pixel is shown.
    void point_at(point at);
    void button(Uint8 which, bool down);
    void click(point at, Uint8 which = SDL_BUTTON_LEFT);
    void drag(point from, point to);
    void key(SDL_Scancode code);
    // A key going down or up, for keys held over several frames.
    void hold(SDL_Scancode code, bool down);
    void type(const std::string& text);

private:
    static void push(SDL_Event event);
    // Where the picture's pixel shows in the window.
    point shown_at(point at) const;

    clientprogram& m_program;
    Uint32 m_window = 0;
    point m_pointer{0, 0};
};
