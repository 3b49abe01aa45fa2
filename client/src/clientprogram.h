#pragma once
// The client program: start-up in its fixed order, the main loop over the game states, and a
// shutdown that stops and waits for every worker thread before the globals are freed. One
// pass of the loop is one frame: it empties the window's message queue, measures the time
// step, then does the work of the current state. The interface decides most state changes.

#include "game/minimapsweep.h"
#include "graphics/bitmap.h"
#include "interface/gamestate.h"
#include "platform/window.h"

#include <cstdint>
#include <memory>

class thread;

// How long a network client waits for the other players before it gives up (100 minutes).
inline constexpr std::uint32_t WAITING_GIVE_UP_MS = 6000000;

// The time step of a pass: the milliseconds since the previous one, modulo 65536.
std::uint16_t frame_step(std::uint32_t now, std::uint32_t previous);

class clientprogram {
public:
    clientprogram();
    ~clientprogram();
    clientprogram(const clientprogram&) = delete;
    clientprogram& operator=(const clientprogram&) = delete;

    // Creates the globals and runs the start-up steps up to the main loop. False when a step
    // failed; that step has said why, and what was started has been taken down again.
    bool start_up();
    // One pass of the main loop. False once the loop has ended on the quit message.
    bool run_pass();
    // Runs passes until the loop ends. After frame_limit passes (0: no limit) the program
    // quits as if the player had chosen to.
    void run(std::uint32_t frame_limit = 0);
    // Stops and waits for every worker thread, then frees the globals. Safe to call twice.
    void shut_down();

    // The work of the current state for a time step, without the pump and the clock.
    void run_state(std::uint16_t dt);
    // Waits without a time limit for the start-up loading thread to end: a game uses the bins
    // it fills.
    void wait_for_startup_loading();

    gamestate get_state() const { return m_state; }
    void set_state(gamestate state) { m_state = state; }
    std::uint32_t get_frame_count() const { return m_frameCounter; }
    float get_frame_rate() const { return m_frameRate; }
    std::uint32_t get_waiting_time() const { return m_waitingTime; }
    // Whether a game's minimap or computer-player threads exist.
    bool game_threads_exist() const;
    platform::window& get_window() { return m_window; }
    bitmap& get_back_buffer() { return m_backBuffer; }

private:
    bool pump_messages();
    void measure_frame_rate(std::uint32_t now);
    // Names the game files found missing or damaged since the last pass to the player.
    void tell_bad_files();

    void menu_pass(std::uint16_t dt);
    void load_game_pass(std::uint16_t dt);
    bool load_single_player_game(std::uint16_t dt);
    bool load_network_game(std::uint16_t dt);
    void in_game_pass(std::uint16_t dt);
    void end_game_pass();
    void quit_pass();
    void waiting_pass(std::uint16_t dt);
    void give_up_waiting(std::uint16_t dt);
    // A network game whose server has closed the connection, or kicked the player, is over:
    // the player is told why and goes back to the menus.
    bool server_gone() const;
    void leave_lost_game();

    void start_loading_screen();
    void stop_loading_screen();
    void start_minimap_thread();
    void start_computer_players();
    // Posts TM_STOP to the minimap and computer-player threads, waits for them, deletes them.
    void stop_game_threads();
    void clear_world();
    // A game that could not be loaded: named to the player, then back to the menus.
    void abandon_load();

    platform::window m_window;
    bitmap m_backBuffer;
    gamestate m_state = GAMESTATE_MENU;
    bool m_running = false;
    bool m_started = false;
    std::uint32_t m_frameCounter = 0;
    std::uint32_t m_lastMeasuredFrame = 0;
    std::uint32_t m_lastMeasuredTime = 0;
    std::uint32_t m_previousTime = 0;
    float m_frameRate = 0.0f;
    std::uint32_t m_waitingTime = 0;

    std::unique_ptr<thread> m_loadingScreenThread;
    std::unique_ptr<thread> m_startupLoadingThread;
    std::unique_ptr<thread> m_musicThread;
    std::unique_ptr<thread> m_minimapThread;
    std::unique_ptr<thread[]> m_computerPlayerThreads;
    int m_computerPlayerThreadCount = 0;
    minimapsweep m_minimapSweep;
};
