#pragma once
// Joining a network game: the player enters the server's address (fields 1 to 4, one part
// each), its port (field 0) and a name (field 5); JOIN (button 0) starts connecting and goes
// to the lobby, which waits for the connection; an attempt that cannot start is named under
// the fields, as is the failure of a join that the lobby sends back here. Button 1 goes back.
// The name field starts with the name given at login.

#include "menus/menuscreen.h"

#include <string>

namespace platform {
class window;
}

class menuscreenmultiplayer : public menuscreen {
public:
    menuscreenmultiplayer(int id, menu* owner, platform::window& target) : menuscreen(id, owner), m_window(target) {}

    bool init() override;
    menuresult update(int elapsed_ms, bitmap& surface) override;
    void tell(const std::string& why) override { m_failure = why; }

private:
    void draw_captions(bitmap& surface);
    void join();
    // Starts the connection to the stored address; false with a log line when it cannot.
    bool connect();
    // Shows the name stored at login (or by the last JOIN) in the name field when it changed.
    void take_login_name();

    platform::window& m_window;  // the socket's events go to its queue
    std::string m_shownName;     // the stored name the name field was last given
    std::string m_failure;       // why the last join failed, shown under the fields
};
