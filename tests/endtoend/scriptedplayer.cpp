#include "scriptedplayer.h"

#include "foundation/globals.h"
#include "interface/gameinterface.h"

#include <gtest/gtest.h>

scripted_player::scripted_player(clientprogram& program) : m_program(program) {
    m_window = SDL_GetWindowID(program.get_window().sdl_window());
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = m_window;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(focus);
}

bool scripted_player::frames(int count) {
    for (int i = 0; i < count; ++i)
        if (!m_program.run_pass())
            return false;
    return true;
}

// The condition is asked once before each frame and once after the last, so that one that
// consumes what it looks for (the server's output) is never asked again after it held.
bool scripted_player::frames_until(const std::function<bool()>& done, int limit) {
    for (int i = 0;; ++i) {
        if (done())
            return true;
        if (i == limit || !m_program.run_pass())
            return false;
    }
}

point scripted_player::shown_at(point at) const {
    const platform::window& shown = m_program.get_window();
    const platform::viewport_rect area = shown.viewport();
    if (area.width <= 0 || area.height <= 0 || shown.width() <= 0 || shown.height() <= 0)
        return at;
    // The first window pixel that maps onto the picture's pixel.
    return {area.x + (at.x * area.width + shown.width() - 1) / shown.width(),
            area.y + (at.y * area.height + shown.height() - 1) / shown.height()};
}

void scripted_player::point_at(point at) {
    const point pixel = shown_at(at);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = m_window;
    motion.motion.x = pixel.x;
    motion.motion.y = pixel.y;
    motion.motion.xrel = pixel.x - m_pointer.x;
    motion.motion.yrel = pixel.y - m_pointer.y;
    push(motion);
    m_pointer = pixel;
    frames();
    EXPECT_EQ(theGlobals.theInterface->get_mouse_x(), at.x);
    EXPECT_EQ(theGlobals.theInterface->get_mouse_y(), at.y);
}

void scripted_player::button(Uint8 which, bool down) {
    SDL_Event press{};
    press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    press.button.windowID = m_window;
    press.button.button = which;
    press.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    press.button.clicks = 1;
    press.button.x = m_pointer.x;
    press.button.y = m_pointer.y;
    push(press);
    frames();
}

void scripted_player::click(point at, Uint8 which) {
    point_at(at);
    button(which, true);
    button(which, false);
}

void scripted_player::drag(point from, point to) {
    point_at(from);
    button(SDL_BUTTON_LEFT, true);
    point_at(to);
    button(SDL_BUTTON_LEFT, false);
}

void scripted_player::key(SDL_Scancode code) {
    hold(code, true);
    hold(code, false);
}

void scripted_player::hold(SDL_Scancode code, bool down) {
    SDL_Event press{};
    press.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    press.key.windowID = m_window;
    press.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    press.key.keysym.scancode = code;
    press.key.keysym.sym = SDL_GetKeyFromScancode(code);
    push(press);
    frames();
}

void scripted_player::type(const std::string& text) {
    for (char c : text) {
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        typed.text.windowID = m_window;
        typed.text.text[0] = c;
        push(typed);
    }
    frames();
}

void scripted_player::push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
