#pragma once
// The menu over a running game: button 1 goes back to the game, 2 ends the game, 3 closes
// the program window (the program ends as on any close), 4 leads to another screen.

#include "menus/menuscreen.h"

namespace platform {
class window;
}

class menuscreeningame : public menuscreen {
public:
    menuscreeningame(int id, menu* owner, platform::window& target) : menuscreen(id, owner), m_window(target) {}

    bool init() override;
    menuresult update(int elapsed_ms, bitmap& surface) override;

private:
    platform::window& m_window;
};
