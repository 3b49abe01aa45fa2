#pragma once
// The lobby of a network game. It waits for the connection that the multiplayer screen
// started, sends the player's readiness (READY, button 0; NOT READY, button 1, which takes
// READY's place while ready) and leaves for the game when the server names the mission.
// LEAVE (button 2) disconnects. A join that fails (no connection, or a game already running)
// goes back where LEAVE leads, which is told why. What the server says is shown here as it
// arrives. Button 4 covers a mission list whose pick shows its preview on button 5, only to
// look at: the server's operator picks the mission played, as the screen says. Field 0 is the
// status line.

#include "menus/filewindow.h"
#include "menus/menuscreen.h"
#include "menus/missionpick.h"

#include <string>

class menuscreenlobby : public menuscreen {
public:
    using menuscreen::menuscreen;

    bool init() override;
    menuresult update(int elapsed_ms, bitmap& surface) override;
    void release_surfaces() override;
    bool restore_surfaces() override;

    bool is_connected() const { return m_connected; }
    bool is_ready() const { return m_ready; }
    const missionpick& get_pick() const { return m_pick; }
    const filewindow& get_files() const { return m_files; }

private:
    // The network event decides the frame: nothing to click after it.
    struct eventoutcome {
        bool handled = false;
        menuresult result = MENU_RESULT_NONE;
    };

    eventoutcome take_net_event();
    // While the connection is awaited: a failed attempt, or one that gets no answer in
    // time, ends the lobby (true).
    bool watch_connection(int elapsed_ms);
    // Ends the attempt and the lobby, back to where the join can be tried again, told why.
    void give_up(const std::string& why);
    void send_ready();
    void send_not_ready();
    void leave();
    // Back to waiting for a connection, READY and NOT READY in their places, then to the
    // screen of button next, which is told why (nothing to tell: empty).
    void end_lobby(int next, const std::string& why = {});
    void show_status(const char* text);

    bool m_connected = false;
    bool m_ready = false;
    int m_waitedMs = 0;  // since the lobby began waiting for the connection
    filewindow m_files;
    missionpick m_pick;
    int m_readyX = 0;  // where READY and NOT READY were laid out
    int m_readyY = 0;
    int m_notReadyX = 0;
    int m_notReadyY = 0;
};
