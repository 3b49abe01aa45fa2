#include "gamethread.h"

#include "consoleoutput.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/resourcebin.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "foundation/thread.h"
#include "foundation/threadmsgids.h"
#include "foundation/threadmsgqueue.h"
#include "foundation/timer.h"
#include "game/clientstartup.h"
#include "game/gamestep.h"
#include "game/loadingscreen.h"
#include "game/mainsettings.h"
#include "game/minimapsweep.h"
#include "game/minimapthread.h"
#include "gameloadingscreen.h"
#include "gamelogs.h"
#include "gamestartup.h"
#include "gamewindow.h"
#include "graphics/bitmap.h"
#include "graphics/ddrawwrapper.h"
#include "interface/gameinterface.h"
#include "interface/serverlink.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgformat.h"
#include "netmsg/netmsgids.h"
#include "pathfinding/pathfinding.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/threads.h"
#include "platform/video.h"
#include "server.h"
#include "world/doodad.h"
#include "world/gameloop.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/simulation.h"
#include "world/tables.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t waiting_pass_ms = 100;
constexpr std::uint32_t unseen_pass_ms = 20;
// The frame rate and the load are measured over at least this long.
constexpr std::uint32_t measure_ms = 200;

server& host_server() { return *theGlobals.theServer; }
gameinterface& hud() { return *theGlobals.theInterface; }
std::uint32_t now_ms() { return theGlobals.theGameTimer->get_time(); }

// The window's chat line: the operator's text goes to every client as the server's.
bool send_chat_line(const netmsg& typed) {
    const std::optional<netmsgs::chat_all> line = netmsgs::decode<netmsgs::chat_all>(typed);
    if (!line)
        return false;
    host_server().say_to_all(line->words);
    return true;
}

// A refused order is told to its player's own connection only, as a chat line from the server
// that every client shows; the list's lock keeps the connection while the message goes.
void send_refusal(std::int32_t refused, const std::string& why) {
    const netmsg message = netmsgs::encode(netmsgs::chat{server_chat_sender, why});
    host_server().for_each_client([&](sclient& record) {
        if (record.get_net_number() == refused)
            record.get_socket().send_netmessage(message);
    });
}

// Each connection plays the mission slot the start gave it.
std::vector<netplayerslot> network_players() {
    std::vector<netplayerslot> players;
    host_server().for_each_client([&](sclient& record) {
        players.push_back({record.get_player_index(), static_cast<std::int32_t>(record.get_net_number())});
    });
    return players;
}

// To the console, never a box: a box would hold the game thread, and kill_game with it,
// until someone clicked it.
// The next game loads the mission and the pictures again: between games the server holds
// neither.
void release_game_data() {
    global_lock_guard guard;
    delete theGlobals.theMission;
    theGlobals.theMission = nullptr;
    resourcebin<bitmap>* const bins[] = {theGlobals.theGraphicsBin, theGlobals.thePortraitBin, theGlobals.theDoodadBin};
    for (resourcebin<bitmap>* bin : bins)
        if (bin != nullptr)
            bin->release();
}

void show_game_thread_error(const char* text) { console_print("Error! %s\n", text); }

class gamethread {
public:
    explicit gamethread(threadmsgqueue& queue) : m_queue(queue) {}
    ~gamethread() = default;
    gamethread(const gamethread&) = delete;
    gamethread& operator=(const gamethread&) = delete;

    void run();

private:
    bool start_up();
    bool start_display();
    // Window messages, then one thread message; false once TM_STOP has come.
    bool pump();
    void all_loaded();
    void run_state();

    void load_game();
    bool load_world();
    void possess_computer_players();
    void play(std::uint16_t dt);
    // Counts the pass; at least every measure_ms, the frame rate and the process's share of
    // the processor over that time, in percent of one processor.
    void measure();
    bool to_be_seen() const;
    // Reports the failure once and asks for the game's end; the thread then only waits to be
    // stopped.
    bool stall(const char* console_line);
    void end_game();

    void start_loading_screen();
    void stop_loading_screen();
    void start_minimap_thread();
    void stop_minimap_thread();

    threadmsgqueue& m_queue;
    platform::window m_window;
    bitmap m_backBuffer;
    gamestate m_state = GAMESTATE_LOAD_GAME;
    bool m_stalled = false;
    std::unique_ptr<thread> m_loadingScreenThread;
    std::unique_ptr<thread> m_minimapThread;
    minimapsweep m_minimapSweep;
    std::uint32_t m_passes = 0;
    std::uint32_t m_measuredAt = platform::time_ms();
    std::uint64_t m_cpuAt = platform::process_cpu_ms();
    float m_frameRate = 0.0f;
    float m_cpuUsage = 0.0f;
};

void gamethread::run() {
    platform::event* done = thread_procedure_start(m_queue);
    if (done == nullptr)
        return;
    if (!start_up()) {
        m_stalled = true;
        host_server().report_failed_load();
    }
    while (pump())
        run_state();
    end_game();
    done->set();
}

// Each step depends on the one before: a failure leaves nothing to load a game with.
bool gamethread::start_up() {
    if (!load_main_settings()) {
        show_game_thread_error("Failed to load main game settings in game_thread()!");
        return false;
    }
    // The game's logs start here, so that they tell the operator how this game's window and
    // display came up.
    start_loggers();
    // The server's game window is always a window, never full screen.
    world_settings()->set_int(GAME_SETTINGS_FILE, "graphics", "fullscreen", 0);
    if (!host::start_game_window(m_window)) {
        show_game_thread_error("Failed to start main game window in game_thread()!");
        return false;
    }
    host_server().set_game_window(&m_window);
    if (!start_display())
        return false;
    write_log("\nEntering main message loop...\n\n");
    return true;
}

bool gamethread::start_display() {
    if (!start_directdraw(m_window) || !host::load_unit_graphics_bin())
        return false;
    ddraw.get_back_buffer(m_backBuffer);
    start_loading_screen();
    const bool ready = init_game_interface(m_window);
    stop_loading_screen();
    return ready;
}

bool gamethread::pump() {
    platform::window_message message;
    while (m_window.peek_message(message, true)) {
        // Only the thread's own messages end it.
        if (message.id != platform::MSG_QUIT)
            m_window.dispatch(message);
    }
    threadmsg taken;
    if (!m_queue.peek(taken, true))
        return true;
    if (taken.get_id() == TM_STOP)
        return false;
    if (taken.get_id() == TM_ALL_LOADED)
        all_loaded();
    return true;
}

// The server went into the game as it told the clients to begin.
void gamethread::all_loaded() {
    if (m_state != GAMESTATE_WAITING)
        return;
    m_state = GAMESTATE_IN_GAME;
    hud().set_state(GAMESTATE_IN_GAME);
    // The game's time starts now, not when the loading began.
    theGlobals.theSimulation->get_clock().restart();
}

void gamethread::run_state() {
    if (m_stalled) {
        platform::sleep_ms(waiting_pass_ms);
        return;
    }
    switch (m_state) {
    case GAMESTATE_LOAD_GAME: load_game(); break;
    case GAMESTATE_IN_GAME: play(game_step()); break;
    default: platform::sleep_ms(waiting_pass_ms); break;
    }
}

void gamethread::load_game() {
    start_loading_screen();
    if (load_world()) {
        host_server().set_waiting(true);
        m_state = GAMESTATE_WAITING;
        host_server().start_if_loaded();
    }
    stop_loading_screen();
}

bool gamethread::load_world() {
    if (!host::server_load_game_mission(host_server().get_map(), network_players()))
        return stall("load_game_mission() Failed\n");
    if (!load_template_projectiles())
        return stall("load_game_template_projectiles\n");
    mission& world = *theGlobals.theMission;
    if (theGlobals.thePathfinding == nullptr || !theGlobals.thePathfinding->set_map(world.get_map()))
        return stall("set_current_map() Failed for pathfinding\n");
    theGlobals.theSimulation->start_game(now_ms());
    game_loop().connected_players = host_server().get_clients().count();
    start_minimap_thread();
    if (const player* own = world.get_player(0))
        hud().set_view(own->get_start_x(), own->get_start_y(), true);
    {
        // The unit rules and the players send straight to every connection; the host thread's
        // unit orders broadcast and are refused through them too.
        global_lock_guard guard;
        theGlobals.theSendToAll = std::bind_front(&server::send_to_all, &host_server());
        set_refusal_notice(send_refusal);
    }
    set_server_sink(send_chat_line);
    possess_computer_players();
    hud().load();
    return true;
}

void gamethread::possess_computer_players() {
    thingptrlist<thread>& players = host_server().get_ai_threads();
    // Held for the walk: a computer player removed meanwhile is deleted only after it.
    for (thread& computer : players.locked()) {
        thread* posted = &computer;
        posted->post(TM_POSSESS, sizeof posted, &posted);
    }
}

void gamethread::measure() {
    ++m_passes;
    const std::uint32_t now = platform::time_ms();
    const std::uint32_t elapsed = now - m_measuredAt;
    if (elapsed < measure_ms)
        return;
    const std::uint64_t cpu = platform::process_cpu_ms();
    m_frameRate = static_cast<float>(m_passes) * 1000.0f / static_cast<float>(elapsed);
    m_cpuUsage = static_cast<float>(cpu - m_cpuAt) * 100.0f / static_cast<float>(elapsed);
    m_passes = 0;
    m_measuredAt = now;
    m_cpuAt = cpu;
}

void gamethread::play(std::uint16_t dt) {
    measure();
    update_units(dt);
    // The interface's wish for another state means nothing here: the game runs until the
    // operator ends it.
    hud().update(dt);
    update_projectiles(dt);
    update_players(dt);
    theGlobals.theMission->regrow_food(dt);
    if (!to_be_seen()) {
        platform::sleep_ms(unseen_pass_ms);
        return;
    }
    build_visible_doodad_list();
    m_minimapSweep.show(hud().get_minimap_surface());
    const platform::rect view = get_view_rect();
    char status[96];
    std::snprintf(status, sizeof status, "%5.1f FPS %4d X %4d Y CPU Usage: %f%%", m_frameRate, view.left, view.top,
                  m_cpuUsage);
    draw_game_frame(m_backBuffer, &ddraw, &m_window, dt, status);
}

// A headless display shows no one the frames, and does not pace them either: drawn there, the
// passes would run back to back on a whole core for nothing.
bool gamethread::to_be_seen() const {
    return !m_window.is_hidden() && host_server().is_window_visible() && platform::frames_are_seen();
}

bool gamethread::stall(const char* console_line) {
    console_print("%s", console_line);
    m_stalled = true;
    host_server().report_failed_load();
    return false;
}

void gamethread::end_game() {
    stop_loading_screen();
    stop_minimap_thread();
    set_server_sink(nullptr);
    {
        global_lock_guard guard;
        theGlobals.theSendToAll = nullptr;
        set_refusal_notice(nullptr);
    }
    clear_game_world();
    release_game_data();
    if (theGlobals.theInterface != nullptr) {
        hud().set_state(GAMESTATE_MENU);
        // The interface lives on for the next game; its input devices must not outlive the
        // window they read.
        hud().get_input().release();
    }
    // The server lets go of the window before it goes: no one shows or hides it any more.
    host_server().set_game_window(nullptr);
    m_backBuffer.set_surface(nullptr);
    ddraw.release();
    m_window.destroy();
}

void gamethread::start_loading_screen() {
    m_loadingScreenThread = std::make_unique<thread>();
    m_loadingScreenThread->start(host::server_loading_screen_thread);
    const loadingscreenstuff stuff{&m_window, &m_backBuffer};
    m_loadingScreenThread->post(TM_STUFF, sizeof stuff, &stuff);
}

void gamethread::stop_loading_screen() {
    // It draws into the back buffer: this thread draws again only once it has ended.
    if (m_loadingScreenThread != nullptr)
        m_loadingScreenThread->stop();
    m_loadingScreenThread.reset();
}

void gamethread::start_minimap_thread() {
    m_minimapThread = std::make_unique<thread>();
    m_minimapThread->start(minimap_thread);
    minimapsweep* out = &m_minimapSweep;
    m_minimapThread->post(TM_STUFF, sizeof out, &out);
}

void gamethread::stop_minimap_thread() {
    if (m_minimapThread != nullptr)
        m_minimapThread->stop();
    m_minimapThread.reset();
}

} // namespace

void game_thread(void* queue) {
    {
        gamethread game(*static_cast<threadmsgqueue*>(queue));
        game.run();
    }
    // The game's threads have ended and its world is gone: what they freed goes back.
    platform::release_free_memory();
}
