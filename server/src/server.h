#pragma once
// The one game the dedicated server hosts: the lobby of connections (newest first), the
// chosen mission, the checks that start a game once everyone is ready, and the game and
// computer-player threads. The host thread (socket events), the console thread, the ping
// thread and the game thread all call in; the start checks run under one lock of their own,
// so a game is started (and its start announced) once.

#include "foundation/thingptrlist.h"
#include "foundation/thread.h"
#include "netmsg/netmsgformat.h"
#include "platform/sync.h"
#include "sclient.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class netmsg;

namespace platform {
class window;
}

inline constexpr std::int32_t SERVERSTATE_LOBBY = 0;
inline constexpr std::int32_t SERVERSTATE_LOADING = 1;
inline constexpr std::int32_t SERVERSTATE_IN_GAME = 2;

using netmsgs::server_chat_sender;

class server {
public:
    server() = default;
    // Stops the computer players and the game thread, then closes every connection.
    virtual ~server();
    server(const server&) = delete;
    server& operator=(const server&) = delete;

    // Lets theGlobals make and delete the program's server object in its place among the
    // other engine objects; called before globals::create_all.
    static void install_in_globals();

    void set_game_state(std::int32_t state) { m_gameState = state; }
    std::int32_t get_game_state() const { return m_gameState.load(); }
    // The hidden window of the host thread, which takes the requests of other threads; null
    // while there is none.
    void set_host_window(platform::window* window) { m_hostWindow = window; }
    // The game thread's window, null while it has none.
    void set_game_window(platform::window* window) { m_gameWindow = window; }
    platform::window* get_game_window() const { return m_gameWindow.load(); }
    bool is_game_running() const { return m_gameRunning.load(); }
    void set_waiting(bool waiting) { m_waiting = waiting; }
    bool is_waiting() const { return m_waiting.load(); }
    bool is_window_visible() const { return m_windowVisible.load(); }
    void set_window_visible(bool visible) { m_windowVisible = visible; }

    // The mission path ("missions/" and the file name); null changes nothing.
    void set_map(const char* path);
    // Empty until a map is chosen.
    std::string get_map() const;

    // Every record ready and named; an empty lobby counts as ready.
    bool all_ready();
    enum class startcheck {
        started,
        waiting,  // for connections, or for them all to be ready
        refused,  // the map cannot be read or has too few players; the operator and the players hear which
    };
    // Starts the game when there are connections, all are ready and the operator asked for
    // the start: numbers the players, sends the mission path, starts the game thread. A
    // refused start is no longer asked for.
    startcheck start_if_ready();
    // Once all have loaded (and the game thread has): tells everyone to begin.
    bool start_if_loaded();
    bool start_game();
    // Stops the game and the computer players; the connections stay, back in the lobby.
    void kill();
    // The game thread could not load its game: asks the host thread to end it.
    void report_failed_load();
    // On the host thread: ends the game of that number, if it is still the one loading, and
    // tells the players it could not start. Their ready marks are cleared: each says it is
    // ready again for the next start.
    void end_failed_game(std::uint32_t game_number);
    // On the host thread: ends the game of that number, if it is still on, as kill_game does;
    // its last player has left it.
    void end_deserted_game(std::uint32_t game_number);
    // The connection of that net number is a computer player's (join_ai); called by the
    // computer player once it knows its number.
    void mark_computer_player(std::uint8_t net_number);
    void send_to_all(const netmsg& message);
    // A chat line from the server to every connection, cut at the 255 characters a chat
    // message holds.
    void say_to_all(const std::string& line);

    // A record for an accepted connection (its handle), at the front of the list. When every
    // net number is taken, the oldest connection that has gone unnamed past a short grace is
    // closed for it; null when there is none.
    sclient* add_client(int handle);
    // Announces the record's leaving (when it had a name) and deletes it, which closes its
    // connection; then re-runs the start checks the record may have held up. A game whose
    // last person (not a computer player) or last connection of all leaves is ended.
    void remove_client(nodeptr<sclient>& position);
    // Closes and forgets the connection of that serial (host thread); nothing when it has
    // gone already.
    void drop_client(std::uint64_t serial);

    // The first record with that name, ignoring case; unnamed records never match.
    sclient* get_client(const char* name);
    sclient* get_client_by_id(std::uint8_t net_number);
    thingptrlist<sclient>& get_clients() { return m_clients; }
    // Calls visit for every record, front to back, under the global lock (see m_lock).
    void for_each_client(const std::function<void(sclient&)>& visit);
    // The computer players' threads; the list owns them.
    thingptrlist<thread>& get_ai_threads() { return m_aiThreads; }
    // Posts a message to the running game thread.
    void post_to_game(std::uint32_t id);

private:
    bool next_free_net_number(std::int32_t& number);
    bool evict_silent_connection(std::int32_t& freed);
    bool has_mission_room(int clients);
    // Whether a connection is not a computer player's.
    bool has_person();
    void refuse_start(const std::string& why);
    void number_players();
    void stop_ai_threads();
    void forget_ai_threads();
    void stop_game_thread();

    std::atomic<std::int32_t> m_gameState{SERVERSTATE_LOBBY};
    // The start checks, the map and the game thread. Lock order: the global lock, this one,
    // then the client list's. A walk's step off a record removed meanwhile deletes it, and its
    // socket leaves the socket list under the global lock: so walks hold that lock first.
    mutable platform::recursive_lock m_lock;
    // A game is ended on the console thread (kill_game) and on the host thread (a failed
    // load, a deserted game): one end at a time, each seeing what the other left.
    platform::recursive_lock m_endLock;
    std::string m_map;
    std::atomic<platform::window*> m_hostWindow{nullptr};
    std::atomic<platform::window*> m_gameWindow{nullptr};
    // Counts the games started: a late report of a failed load cannot end a later game.
    std::atomic<std::uint32_t> m_gameNumber{0};
    std::atomic<bool> m_gameRunning{false};
    std::atomic<bool> m_waiting{false};
    std::atomic<bool> m_windowVisible{true};
    thingptrlist<sclient> m_clients;
    std::int32_t m_nextNetNumber = 1;  // host thread only
    std::uint64_t m_nextSerial = 1;    // host thread only
    // A thread runs once: each game gets a fresh one.
    std::unique_ptr<thread> m_gameThread;
    thingptrlist<thread> m_aiThreads;
};
