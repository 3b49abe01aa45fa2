/*
 * Follows a join from the awaited connection to the start of the game. A frame draws first, then
 * checks the connection attempt, then takes a network event, and looks at clicks only if neither
 * has decided the frame. m_connected and m_ready are the state: they choose which events count and
 * which buttons act. Leaving by any path goes through end_lobby, which resets that state for the
 * next visit.
 */
#include "menus/menuscreenlobby.h"

#include "foundation/buildmode.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "interface/gameinterface.h"
#include "menus/filewinlayout.h"
#include "menus/menutext.h"
#include "netmsg/netmsgids.h"
#include "network/netsock.h"
#include "platform/tcpsocket.h"

#include <string>

namespace {

const screenlayout lobby_layout{
    "lobby",
    "lobbybutton",
    screenlayout::fieldrule::checked,
    "lobbymenu screen failed to load the number of buttons\n",
    "lobby screen failed to load the number of fields\n",
    "Button max exceeded in lobby menu\n",
    "Field max exceeded in lobby menu\n",
    "Failed to load lobbymenu button %d name\n",
    "Failed to load lobby textfield %d name\n",
};

const filewinmessages lobby_filewin{
    "Failed to load lobby filewin x\n",      "Failed to load lobby filewin y\n",
    "Failed to load lobby filewin dir\n",    "Failed to load lobby filewin width\n",
    "Failed to load lobby filewin height\n", "Failed to load lobby filewin pattern\n",
    "Failed to load lobby filewin settings file name\n",
};

constexpr int ready_button = 0;
constexpr int not_ready_button = 1;
constexpr int leave_button = 2;
constexpr int list_button = 4;
constexpr int preview_button = 5;
// A button moved here is out of reach but keeps its index, on which the click tests depend.
constexpr int off_screen = 1000;
// The words over the list and inside the lobby's panel (button 3, at (420, 250), 360 x 90,
// its title at the top): the server's operator, not the player, picks the mission played.
constexpr int words_x = 450;
constexpr int words_y = 294;
constexpr int line_height = 20;
// A server that neither takes nor refuses the connection in this time is not coming.
constexpr int connect_time_limit_ms = 15000;

bool is_server() { return theGlobals.theBuildMode == buildmode::server; }

// Sends a message without contents to the server; false when it could not be sent.
bool send_to_server(std::uint16_t id) {
    return theGlobals.theClientSocket != nullptr && theGlobals.theClientSocket->send_netmsg(id, nullptr);
}

} // namespace

bool menuscreenlobby::init() {
    screenplan plan;
    if (!read_layout(lobby_layout, plan))
        return false;
    // A failed list is only logged; the lobby can do its work without it.
    if (!init_file_window(m_files, plan.file.c_str(), lobby_filewin))
        write_log("lobby screen failed to set up its file window\n");
    const bool loaded = load_controls(plan);
    // The laid-out places are saved because send_ready and send_not_ready move these two buttons.
    // This is done even if a later control failed, since both buttons are loaded by then.
    if (get_button_count() > not_ready_button) {
        m_readyX = get_button(ready_button).get_x();
        m_readyY = get_button(ready_button).get_y();
        m_notReadyX = get_button(not_ready_button).get_x();
        m_notReadyY = get_button(not_ready_button).get_y();
    }
    return loaded;
}

menuresult menuscreenlobby::update(int elapsed_ms, bitmap& surface) {
    menuscreen::update(elapsed_ms, surface);
    // Drawn so that its names can be clicked: the list takes no click before it was drawn.
    m_files.draw(surface);
    draw_menu_text(surface, 10, 20, "Missions here, only to look at:");
    draw_menu_text(surface, words_x, words_y, "The server's operator picks");
    draw_menu_text(surface, words_x, words_y + line_height, "the mission. Press Ready.");
    // The server speaks to the players waiting here: a start it refuses, a game that could not
    // start, the operator's words.
    if (theGlobals.theInterface != nullptr)
        theGlobals.theInterface->draw_chat_lines(surface, elapsed_ms);
    // The attempt was given up and another screen may be current, so this frame must not act on
    // events or clicks any more.
    if (watch_connection(elapsed_ms))
        return MENU_RESULT_NONE;
    // Taking NM_CONNECTED counts as not handled, so a click in the same frame still works.
    if (const eventoutcome outcome = take_net_event(); outcome.handled)
        return outcome.result;
    if (!clicked())
        return MENU_RESULT_NONE;
    if (on_button(ready_button)) {
        // READY does nothing before the server has confirmed the connection or once readiness was
        // sent.
        if (m_connected && !m_ready)
            send_ready();
    } else if (on_button(not_ready_button)) {
        if (m_connected && m_ready)
            send_not_ready();
    } else if (on_button(leave_button)) {
        leave();
    } else if (on_button(list_button)) {
        std::string path;
        // Picking works in any state and sends nothing to the server.
        if (m_files.click(mouse_x(), mouse_y(), path) && get_button_count() > preview_button)
            m_pick.pick(path, get_button(preview_button));
    }
    return MENU_RESULT_NONE;
}

// Events are matched against the state, so one that does not fit is passed over without being
// cleared here.
menuscreenlobby::eventoutcome menuscreenlobby::take_net_event() {
    gameinterface* hud = theGlobals.theInterface;
    if (hud == nullptr)
        return {};
    const int event = hud->get_net_event();
    if (!m_connected && event == NM_CONNECTED) {
        // Setting the event to 0 marks it as taken; otherwise it would still be there in the next
        // frame.
        hud->set_net_event(0);
        m_connected = true;
        show_status("Connected.  Press READY to continue.");
        return {};
    }
    if (!m_connected && event == NM_GAME_IN_PROGRESS) {
        hud->set_net_event(0);
        give_up("A game is already in progress.");
        return {true, MENU_RESULT_NONE};
    }
    // A mission name starts the game only for a player who is ready. The socket stays connected,
    // unlike on the other ways out.
    if (m_connected && m_ready && event == NM_MAP_FILENAME) {
        hud->set_net_event(0);
        theGlobals.theNetworkGame = true;
        // Button 1's next value gives the screen the menu moves to while the game is played.
        end_lobby(not_ready_button);
        show_status("Connecting...");
        return {true, MENU_RESULT_PLAY};
    }
    // Kicked, or the connection is gone: nothing more will come, so the lobby is left.
    const bool lost = m_connected && theGlobals.theClientSocket != nullptr && !theGlobals.theClientSocket->is_connected();
    // A kick counts in any state. A lost connection counts only after NM_CONNECTED, since before
    // that watch_connection deals with failures.
    if (event == NM_KICK_PLAYER || (lost && !is_server())) {
        hud->tell_connection_end();
        leave();
        return {true, MENU_RESULT_NONE};
    }
    return {};
}

bool menuscreenlobby::watch_connection(int elapsed_ms) {
    netsock* socket = theGlobals.theClientSocket;
    // Nothing is awaited once connected, on a server, or without a client socket.
    if (m_connected || is_server() || socket == nullptr)
        return false;
    m_waitedMs += elapsed_ms;
    // Tested before the time limit, so that a known error is named rather than reported as no
    // answer.
    if (const int error = socket->get_connect_error(); error != 0) {
        give_up("Could not connect to the server: " + platform::tcpsocket::describe_error(error) + ".");
        return true;
    }
    // Time is summed from frame lengths: 14990 ms waited plus a 16 ms frame gives 15006 and ends
    // the attempt. A socket that is connected but has not yet brought NM_CONNECTED is not timed
    // out.
    if (!socket->is_connected() && m_waitedMs >= connect_time_limit_ms) {
        give_up("No answer from the server.");
        return true;
    }
    return false;
}

// Unlike leave, this sends no NM_DISCONNECT. The reason goes both to the log and to the screen
// that LEAVE leads to.
void menuscreenlobby::give_up(const std::string& why) {
    write_log("lobby: %s\n", why.c_str());
    // The attempt is abandoned; a later JOIN starts a new one.
    if (theGlobals.theClientSocket != nullptr)
        theGlobals.theClientSocket->disconnect();
    end_lobby(leave_button, why);
    show_status("Connecting...");
}

void menuscreenlobby::send_ready() {
    if (is_server())
        return;
    // The state and the buttons change only after the message was sent, so after a failure READY
    // can be pressed again.
    if (!send_to_server(NM_READY)) {
        write_log("Error sending NM_READY to server in menulobby.  don't know how to handle it\n");
        return;
    }
    m_ready = true;
    menubutton& ready = get_button(ready_button);
    // NOT READY must take READY's place before READY moves away; in the other order both would end
    // at (1000, 1000).
    get_button(not_ready_button).set_position(ready.get_x(), ready.get_y());
    ready.set_position(off_screen, off_screen);
    show_status("Ready sent to server.  Waiting for other players...");
}

void menuscreenlobby::send_not_ready() {
    if (is_server())
        return;
    if (!send_to_server(NM_NOT_READY)) {
        write_log("Error sending NM_NOTREADY to server in menulobby.  don't know how to handle it\n");
        return;
    }
    m_ready = false;
    menubutton& not_ready = get_button(not_ready_button);
    // The reverse swap: NOT READY stands in READY's old place and gives it back. It then goes off
    // screen, not to its own laid-out place, which only end_lobby restores.
    get_button(ready_button).set_position(not_ready.get_x(), not_ready.get_y());
    not_ready.set_position(off_screen, off_screen);
    show_status("Not Ready sent to server.  Press READY to begin!");
}

void menuscreenlobby::leave() {
    if (!is_server() && theGlobals.theClientSocket != nullptr) {
        // Sent while the socket is still open. The result is ignored, because the connection is
        // closed next in any case.
        send_to_server(NM_DISCONNECT);
        theGlobals.theClientSocket->disconnect();
    }
    end_lobby(leave_button);
    show_status("Connecting...");
}

void menuscreenlobby::end_lobby(int next, const std::string& why) {
    m_connected = false;
    m_ready = false;
    // The next attempt gets the full time limit again.
    m_waitedMs = 0;
    // The next visit starts with READY to press.
    if (get_button_count() > not_ready_button) {
        // Guarded by the same count as in init, so places that were not saved there are not
        // applied.
        get_button(ready_button).set_position(m_readyX, m_readyY);
        get_button(not_ready_button).set_position(m_notReadyX, m_notReadyY);
    }
    go_to_next(next, why);
}

// A layout without fields has no status line, and the text is dropped.
void menuscreenlobby::show_status(const char* text) {
    if (get_field_count() > 0)
        get_field(0).set_text(text);
}

void menuscreenlobby::release_surfaces() {
    m_files.release_surfaces();
    menuscreen::release_surfaces();
}

bool menuscreenlobby::restore_surfaces() {
    // Both restores run before their results are joined, so one failure does not skip the other.
    // The preview follows the base, which restores button 5 as well.
    const bool files = m_files.restore_surfaces();
    const bool base = menuscreen::restore_surfaces();
    if (get_button_count() > preview_button)
        m_pick.show_on(get_button(preview_button));
    return base && files;
}
