/*
 * Runs the client from start to exit as a loop of passes, each of which empties the window's
 * messages, works out the time step and runs the one pass function that belongs to m_state. The
 * interface keeps a state of its own: a pass sets it there and takes back the next m_state from
 * the interface's update, or sets both when no update follows. Loading, drawing the loading
 * screen, music, minimap sweeps and computer players run on worker threads. The main thread starts
 * these after the data they use exists, and waits for their end before that data is freed.
 */
#include "clientprogram.h"

#include "ai/aithread.h"
#include "clientwindowproc.h"
#include "foundation/badfiles.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thingptrlist.h"
#include "foundation/thread.h"
#include "foundation/threadmsgids.h"
#include "foundation/timer.h"
#include "game/clientstartup.h"
#include "game/gamestep.h"
#include "game/loadingscreen.h"
#include "game/mainsettings.h"
#include "game/minimapthread.h"
#include "graphics/ddrawwrapper.h"
#include "interface/gameinterface.h"
#include "interface/serverlink.h"
#include "interface/textfield.h"
#include "musicthread.h"
#include "netmsg/netmsgids.h"
#include "network/netsock.h"
#include "pathfinding/pathfinding.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "startuploading.h"
#include "world/doodad.h"
#include "world/gameloop.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/simulation.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t frame_rate_window_ms = 200;
constexpr std::uint32_t menu_frame_ms = 20;
constexpr std::int16_t start_game_event = 27;
// A refused payment is said at most this often: a repair that cannot be paid retries often.
constexpr std::uint32_t refusal_line_gap_ms = 3000;

std::uint32_t now_ms() { return theGlobals.theTimer->get_time(); }

// Needs theInterface to be set. Code that may run without an interface, such as the refusal
// notice, tests the pointer itself first.
gameinterface& hud() { return *theGlobals.theInterface; }

// The thread is already running when it is returned, and the caller owns it. Its pointer is reset
// only after the thread has been stopped or waited for.
std::unique_ptr<thread> started_thread(platform::thread_procedure procedure) {
    auto worker = std::make_unique<thread>();
    worker->start(procedure);
    return worker;
}

void show_local_start() {
    if (player* local = theGlobals.theMission->get_player(0))
        hud().set_view(local->get_start_x(), local->get_start_y(), true);
}

} // namespace

// The subtraction is unsigned, so it stays right when the timer wraps: from 4294967290 to 10 is a
// step of 16 ms. The result has room for steps up to 65535 ms.
std::uint16_t frame_step(std::uint32_t now, std::uint32_t previous) {
    return static_cast<std::uint16_t>(now - previous);
}

clientprogram::clientprogram() = default;

// Covers a start that failed halfway and a caller that has already shut down, since shut_down does
// its work once per start.
clientprogram::~clientprogram() { shut_down(); }

bool clientprogram::start_up() {
    // Set before anything can fail, so that shut_down also tidies up after a start that returns
    // false partway.
    m_started = true;
    if (!theGlobals.create_all(buildmode::client))
        return false;
    // The orders and chat of a network game go to the server on the client's connection, which
    // lives until destroy_all, after the sink is taken away again.
    if (netsock* connection = theGlobals.theClientSocket)
        set_server_sink(std::bind_front(&netsock::send_netmessage, connection));
    // The player hears the refusal and reads why in the chat area; an order repeated at once
    // is not said again.
    set_refusal_notice([last = std::optional<std::pair<std::uint32_t, std::string>>()](
                           std::int32_t refused, const std::string& why) mutable {
        if (theGlobals.theInterface == nullptr || refused != theGlobals.theLocalPlayer)
            return;
        const std::uint32_t now = now_ms();
        // The time is kept only when a line is shown, so the gap runs from the last line seen and
        // not from the last refusal. The same reason at 0, 1000 and 2999 ms gives one line, and at
        // 3000 ms a second. A different reason is shown at once.
        if (last && last->second == why && now - last->first < refusal_line_gap_ms)
            return;
        last.emplace(now, why);
        theGlobals.theInterface->add_chat_line(static_cast<std::uint32_t>(why.size()),
                                               reinterpret_cast<const std::uint8_t*>(why.data()));
    });
    if (!load_main_settings() || !start_main_window(m_window, client_window_procedure) ||
        !start_directdraw(m_window))
        return false;
    ddraw.get_back_buffer(m_backBuffer);
    theGlobals.theLoadingProgress = 1;
    start_loading_screen();
    if (!init_game_interface(m_window)) {
        stop_loading_screen();
        return false;
    }
    theGlobals.theLoadingProgress = 10;
    if (!start_sound()) {
        stop_loading_screen();
        return false;
    }
    stop_loading_screen();
    // Runs on behind the menu, so the player need not wait for it here. load_game_pass waits for
    // its end before a game is loaded.
    m_startupLoadingThread = started_thread(startup_loading_thread);
    m_musicThread = started_thread(music_thread);
    write_log("\nEntering main message loop...\n\n");
    theGlobals.theLoadingProgress = 2;
    m_state = GAMESTATE_MENU;
    m_running = true;
    m_frameCounter = 0;
    m_lastMeasuredFrame = 0;
    m_waitingTime = 0;
    m_frameRate = 0.0f;
    // Taken after all the slow loading, so that the first pass does not get the start-up time as
    // its step.
    m_previousTime = now_ms();
    m_lastMeasuredTime = m_previousTime;
    return true;
}

// Returns false when the loop must end. The clock is read after the messages are handled, so the
// step covers the time spent on them too.
bool clientprogram::run_pass() {
    if (!m_running || !pump_messages())
        return false;
    const std::uint32_t now = now_ms();
    const std::uint16_t dt = frame_step(now, m_previousTime);
    m_previousTime = now;
    measure_frame_rate(now);
    // In a game the step comes from game_step and not from the measured dt, which the other states
    // use. m_previousTime is kept up in both cases, so the first pass after a game does not see
    // the whole game as one step.
    run_state(m_state == GAMESTATE_IN_GAME ? game_step() : dt);
    tell_bad_files();
    ++m_frameCounter;
    return m_running;
}

// Gathers the names found since the last pass into one message box, so that ten damaged files do
// not give ten boxes.
void clientprogram::tell_bad_files() {
    const std::vector<std::string> files = take_bad_files();
    if (files.empty())
        return;
    std::string text = "Some of the game's files are missing or damaged; what they hold will not show:";
    for (const std::string& file : files)
        text += "\n" + file;
    platform::show_message_box("DROSK", text.c_str(), platform::message_icon::warning);
}

void clientprogram::run(std::uint32_t frame_limit) {
    // Passes are counted from 1, so a limit of 0 leaves the ending to the player. With a limit of
    // 100, the state changes after pass 100, pass 101 runs quit_pass, and the pump of pass 102
    // meets the quit message and ends the loop.
    for (std::uint32_t passes = 1; run_pass(); ++passes) {
        if (passes == frame_limit && m_state != GAMESTATE_QUIT) {
            hud().set_state(GAMESTATE_QUIT);
            m_state = GAMESTATE_QUIT;
        }
    }
}

// The order matters: first the threads end, then the world goes, then the surfaces and the window,
// and last the globals that all of them use. A second call returns at once.
void clientprogram::shut_down() {
    if (!m_started)
        return;
    m_started = false;
    m_running = false;
    write_log("\nOut of main message loop.\n\n");
    stop_loading_screen();
    // Every thread is waited for in full: each of them uses what destroy_all frees.
    if (m_musicThread != nullptr)
        m_musicThread->stop();
    stop_game_threads();
    if (m_startupLoadingThread != nullptr)
        m_startupLoadingThread->stop();
    m_musicThread.reset();
    m_startupLoadingThread.reset();
    // The units go now, under the global lock as a game's end takes them, rather than inside
    // destroy_all, which holds only their list's lock.
    clear_world();
    m_backBuffer.set_surface(nullptr);
    m_window.destroy();
    ddraw.release();
    set_server_sink(nullptr);
    set_refusal_notice(nullptr);
    theGlobals.destroy_all();
}

// Empties the whole queue before a frame may run. While minimised it sleeps until a message comes
// and then goes round again, because that message may be the one that restores the window or
// quits.
bool clientprogram::pump_messages() {
    platform::window_message message;
    for (;;) {
        while (m_window.peek_message(message, true)) {
            if (message.id == platform::MSG_QUIT) {
                m_running = false;
                return false;
            }
            m_window.dispatch(message);
        }
        // Minimised, no frame runs: the game stands still until the window is back.
        if (!theGlobals.theMinimized)
            return true;
        m_window.wait_message();
    }
}

// Averages over a window of at least 200 ms rather than one frame, which keeps the figure steady:
// 12 frames in 240 ms give 12 * 1000 / 240 = 50. Until the window is full, the old figure stands.
void clientprogram::measure_frame_rate(std::uint32_t now) {
    const std::uint32_t elapsed = now - m_lastMeasuredTime;
    if (elapsed < frame_rate_window_ms)
        return;
    m_frameRate = static_cast<float>(m_frameCounter - m_lastMeasuredFrame) * 1000.0f / static_cast<float>(elapsed);
    m_lastMeasuredFrame = m_frameCounter;
    m_lastMeasuredTime = now;
}

void clientprogram::run_state(std::uint16_t dt) {
    switch (m_state) {
    case GAMESTATE_MENU: menu_pass(dt); break;
    case GAMESTATE_LOAD_GAME: load_game_pass(dt); break;
    case GAMESTATE_IN_GAME: in_game_pass(dt); break;
    case GAMESTATE_END_GAME: end_game_pass(); break;
    case GAMESTATE_QUIT: quit_pass(); break;
    case GAMESTATE_WAITING: waiting_pass(dt); break;
    }
}

void clientprogram::menu_pass(std::uint16_t dt) {
    m_backBuffer.clear(make_rgb(0, 0, 0));
    hud().draw(m_backBuffer, dt);
    // Must come before the update below, whose result becomes m_state. A network game thus leaves
    // the menu without a choice by the player.
    if (theGlobals.theNetworkGame)
        hud().set_state(GAMESTATE_LOAD_GAME);
    if (m_musicThread != nullptr)
        m_musicThread->post(TM_PLAY);
    m_state = hud().update(dt);
    ddraw.flip(&m_window);
    // Holds the menu to at most about 50 passes a second, as it has no need of more.
    platform::sleep_ms(menu_frame_ms);
}

void clientprogram::wait_for_startup_loading() { m_startupLoadingThread->wait(platform::wait_forever); }

// Does the whole load within one pass while the loading screen thread draws. That thread is
// stopped before a failed load is abandoned, and both outcomes leave m_state set for the next
// pass.
void clientprogram::load_game_pass(std::uint16_t dt) {
    start_loading_screen();
    wait_for_startup_loading();
    hud().release_menu_surfaces();
    const bool loaded = theGlobals.theNetworkGame ? load_network_game(dt) : load_single_player_game(dt);
    stop_loading_screen();
    if (!loaded)
        abandon_load();
}

bool clientprogram::load_single_player_game(std::uint16_t dt) {
    theGlobals.theLoadingProgress = 15;
    if (!load_game_mission(hud().get_mission_file()))
        return false;
    theGlobals.theSimulation->start_game(now_ms());
    theGlobals.theLoadingProgress = 45;
    if (!load_template_projectiles())
        return false;
    theGlobals.theLoadingProgress = 55;
    start_minimap_thread();
    // The interface chooses the state that follows the load. The rest of the loading still
    // finishes in this pass, before the new state is run.
    m_state = hud().update(dt);
    show_local_start();
    // Comes after the mission is loaded and the simulation started, because each computer thread
    // is handed a player of this mission.
    start_computer_players();
    theGlobals.theLoadingProgress = 90;
    hud().load();
    return true;
}

bool clientprogram::load_network_game(std::uint16_t dt) {
    if (!load_game_mission(hud().get_mission_file()) || !load_template_projectiles() ||
        !theGlobals.thePathfinding->set_map(theGlobals.theMission->get_map()))
        return false;
    theGlobals.theSimulation->start_game(now_ms());
    start_minimap_thread();
    // The game does not begin yet: waiting_pass holds it until the start event arrives from the
    // network.
    hud().set_state(GAMESTATE_WAITING);
    m_state = hud().update(dt);
    show_local_start();
    hud().load();
    m_musicThread->post(TM_PLAY);
    // Sent last, when this client really has everything loaded. A failed send does not fail the
    // load; waiting_pass then ends the wait if the connection is gone or the time runs out.
    if (!theGlobals.theClientSocket->send_netmsg(NM_READY, nullptr))
        write_log("Error sending NM_READY to server in main.  don't know how to handle it\n");
    return true;
}

void clientprogram::in_game_pass(std::uint16_t dt) {
    // Checked before anything moves, so that no further step is simulated once the server is lost.
    if (server_gone()) {
        leave_lost_game();
        return;
    }
    update_units(dt);
    // A new state chosen here takes effect in the next pass. The rest of this frame still runs and
    // needs the mission, which is why the world is cleared in end_game_pass and not here.
    m_state = hud().update(dt);
    update_projectiles(dt);
    if (!theGlobals.theNetworkGame)
        update_players(dt);
    build_visible_doodad_list();
    theGlobals.theMission->regrow_food(dt);
    // The newest finished minimap sweep is shown before the frame draws the minimap.
    m_minimapSweep.show(hud().get_minimap_surface());
    draw_game_frame(m_backBuffer, &ddraw, &m_window, dt);
}

// The common way back to the menu, for a finished game, a lost connection and a load that failed.
void clientprogram::end_game_pass() {
    theGlobals.theLoadingProgress = 99;
    // Without this the next menu_pass would see a network game and go straight to loading again.
    theGlobals.theNetworkGame = false;
    start_loading_screen();
    // Must come before clear_world: the computer threads were given pointers to players of the
    // mission.
    stop_game_threads();
    clear_world();
    hud().restore_menu_surfaces();
    hud().set_state(GAMESTATE_MENU);
    stop_loading_screen();
    m_state = GAMESTATE_MENU;
}

void clientprogram::quit_pass() {
    // The threads must have ended before the mission is deleted, since they work on its players.
    stop_game_threads();
    delete theGlobals.theMission;
    theGlobals.theMission = nullptr;
    // The window's MSG_DESTROY posts the quit message, which ends the loop in the next pump.
    m_window.destroy();
}

// Shows the notice and then takes one of four ways: the server is gone, the start event has come,
// the wait is given up, or the waiting goes on with dt added to the total.
void clientprogram::waiting_pass(std::uint16_t dt) {
    m_backBuffer.clear(make_rgb(110, 100, 60));
    textfield notice;
    notice.set_max_length(40);
    notice.set_text("Loaded, waiting for other players...");
    notice.set_position(300, 300);
    notice.set_free_text(true);
    notice.set_octet(false);
    notice.update(m_backBuffer);
    if (server_gone()) {
        leave_lost_game();
        ddraw.flip(&m_window);
        return;
    }
    if (hud().get_net_event() == start_game_event) {
        // The event is used up here, so that it is not read a second time as a new start.
        hud().set_net_event(0);
        m_waitingTime = 0;
        hud().set_state(GAMESTATE_IN_GAME);
        m_state = GAMESTATE_IN_GAME;
        // Leaves without a flip: the next picture shown is the first frame of the game itself.
        return;
    }
    if (!theGlobals.theNetworkGame || m_waitingTime >= WAITING_GIVE_UP_MS) {
        // A game that is no longer a network game has nobody left to wait for.
        give_up_waiting(dt);
    } else {
        m_state = hud().update(dt);
        m_waitingTime += dt;
    }
    ddraw.flip(&m_window);
}

// A local game has no server to lose, so it answers false before the connection is looked at. In a
// network game, being kicked counts the same as a missing or closed connection.
bool clientprogram::server_gone() const {
    if (!theGlobals.theNetworkGame)
        return false;
    const netsock* connection = theGlobals.theClientSocket;
    return hud().get_net_event() == NM_KICK_PLAYER || connection == nullptr || !connection->is_connected();
}

void clientprogram::leave_lost_game() {
    hud().tell_connection_end();
    if (theGlobals.theClientSocket != nullptr)
        theGlobals.theClientSocket->disconnect();
    // Both states are set by hand because no interface update follows in this pass. The threads
    // and the world are left to end_game_pass, which the next pass runs.
    hud().set_state(GAMESTATE_END_GAME);
    m_state = GAMESTATE_END_GAME;
}

void clientprogram::give_up_waiting(std::uint16_t dt) {
    hud().set_state(GAMESTATE_END_GAME);
    m_state = hud().update(dt);
    m_waitingTime = 0;
    if (theGlobals.theNetworkGame) {
        // The server is told before the connection is closed, as nothing can be sent afterwards.
        // When the game has already stopped being a network game, only the state changes.
        theGlobals.theClientSocket->send_netmsg(NM_DISCONNECT, nullptr);
        theGlobals.theClientSocket->disconnect();
        theGlobals.theNetworkGame = false;
    }
}

void clientprogram::start_loading_screen() {
    // A loading screen that is already up is kept, so that two threads never draw into the back
    // buffer together.
    if (m_loadingScreenThread != nullptr)
        return;
    m_loadingScreenThread = started_thread(loading_screen_thread);
    const loadingscreenstuff stuff{&m_window, &m_backBuffer};
    m_loadingScreenThread->post(TM_STUFF, sizeof stuff, &stuff);
}

void clientprogram::stop_loading_screen() {
    // It draws into the back buffer: the main thread draws again only once it has ended.
    if (m_loadingScreenThread != nullptr)
        m_loadingScreenThread->stop();
    m_loadingScreenThread.reset();
}

void clientprogram::start_minimap_thread() {
    m_minimapThread = started_thread(minimap_thread);
    // The message carries the address of m_minimapSweep, so its size is that of a pointer. The
    // thread writes to this object, which must therefore outlive it; stop_game_threads waits for
    // the thread in full.
    minimapsweep* out = &m_minimapSweep;
    m_minimapThread->post(TM_STUFF, sizeof out, &out);
}

void clientprogram::start_computer_players() {
    mission& world = *theGlobals.theMission;
    // One thread for each player but the first: four players give three threads, with players 2, 3
    // and 4 in slots 0, 1 and 2. An empty mission gives 0 and not -1.
    m_computerPlayerThreadCount = std::max(world.get_player_count() - 1, 0);
    m_computerPlayerThreads = std::make_unique<thread[]>(static_cast<std::size_t>(m_computerPlayerThreadCount));
    // Player number 1 is the person at the keyboard; the computer plays 2 and up.
    for (std::int32_t number = 2; number <= world.get_player_count(); ++number) {
        theGlobals.theLoadingProgress = 70;
        player* computer = world.get_player(number);
        // The slot stays in the array with its thread not started, so that the slot numbers of the
        // later players still match.
        if (computer == nullptr)
            continue;
        thread& worker = m_computerPlayerThreads[number - 2];
        worker.start(ai_thread_entry);
        // The player keeps a pointer into the array, so the array must stay where it is until
        // stop_game_threads has taken these pointers back.
        computer->set_ai_thread(&worker);
        worker.post(TM_POSSESS, sizeof computer, &computer);
    }
}

bool clientprogram::game_threads_exist() const {
    // The array exists even when it holds no threads, so a game without computer players also
    // counts from start_computer_players until stop_game_threads.
    return m_minimapThread != nullptr || m_computerPlayerThreads != nullptr;
}

// Asks every thread to stop before it waits for any, so that they finish side by side and the wait
// is about that of the slowest, not the sum. With no game running, the pointers are null and the
// count is 0, so nothing happens.
void clientprogram::stop_game_threads() {
    if (m_minimapThread != nullptr)
        m_minimapThread->post(TM_STOP);
    for (int i = 0; i < m_computerPlayerThreadCount; ++i)
        m_computerPlayerThreads[i].post(TM_STOP);
    // A thread never started has nothing to wait for: wait returns at once.
    if (m_minimapThread != nullptr)
        m_minimapThread->wait(platform::wait_forever);
    m_minimapThread.reset();
    for (int i = 0; i < m_computerPlayerThreadCount; ++i)
        m_computerPlayerThreads[i].wait(platform::wait_forever);
    // The players outlive their threads while the mission stays: they must not post to them.
    for (std::int32_t index = 0; theGlobals.theMission != nullptr && m_computerPlayerThreads != nullptr &&
                                 index < theGlobals.theMission->get_player_count();
         ++index) {
        if (player* member = theGlobals.theMission->get_player_direct(index))
            member->set_ai_thread(nullptr);
    }
    // Only now may the array go: its threads have ended and no player points into it.
    m_computerPlayerThreads.reset();
    m_computerPlayerThreadCount = 0;
}

void clientprogram::clear_world() { clear_game_world(); }

// Tells the server that this client drops out, then tidies up as after a finished game. What was
// loaded before the failure is cleared there too.
void clientprogram::abandon_load() {
    if (theGlobals.theNetworkGame && theGlobals.theClientSocket != nullptr) {
        theGlobals.theClientSocket->send_netmsg(NM_DISCONNECT, nullptr);
        theGlobals.theClientSocket->disconnect();
    }
    end_game_pass();
}
