#pragma once
// Joining a network game: the player enters the server's address (fields 1 to 4, one part
// each), its port (field 0) and a name (field 5); JOIN (button 0) starts connecting and goes
// to the lobby, which waits for the connection. Button 1 goes back.

#include "menus/menuscreen.h"

namespace platform {
class window;
}

class menuscreenmultiplayer : public menuscreen {
public:
    menuscreenmultiplayer(int id, menu* owner, platform::window& target) : menuscreen(id, owner), m_window(target) {}

    bool init() override;
    menuresult update(int elapsed_ms, bitmap& surface) override;

private:
    void draw_captions(bitmap& surface);
    void join();
    // Starts the connection to the stored address; false with a log line when it cannot.
    bool connect();

    platform::window& m_window;  // the socket's events go to its queue
};
