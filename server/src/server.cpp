#include "server.h"

#include "consoleoutput.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/logger.h"
#include "foundation/threadmsgids.h"
#include "gamethread.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "netmsg/netmsgformat.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "serverwinstuff.h"
#include "world/mission.h"
#include "world/missionfile.h"
#include "world/player.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <new>

namespace {

// Net numbers travel as one byte; 0 stands for the local player and 255 for the server.
constexpr std::int32_t first_net_number = 1;
constexpr std::int32_t last_net_number = 254;
// A full lobby makes room by closing a connection that has not named itself; one this young
// may be a player still on its way to naming itself.
constexpr std::uint32_t silent_grace_ms = 2000;
// Told to the players when the game they were waiting for could not be started.
constexpr const char* could_not_start = "The game could not start.";

bool same_ignoring_case(const std::string& a, const char* b) {
    const std::string other(b);
    return std::equal(a.begin(), a.end(), other.begin(), other.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

server::~server() {
    stop_ai_threads();
    stop_game_thread();
}

void server::install_in_globals() {
    theGlobals.theServerMaker = [] { return new (std::nothrow) server; };
    theGlobals.theServerDeleter = [](server* made) { delete made; };
}

void server::set_map(const char* path) {
    if (path == nullptr)
        return;
    std::lock_guard guard(m_lock);
    m_map = path;
}

std::string server::get_map() const {
    std::lock_guard guard(m_lock);
    return m_map;
}

void server::for_each_client(const std::function<void(sclient&)>& visit) {
    global_lock_guard global;
    for (sclient& record : m_clients.locked())
        visit(record);
}

bool server::all_ready() {
    bool ready = true;
    // A computer player is ready before it has named itself: a game started then would
    // refuse the name and play an unnamed player.
    for_each_client([&](sclient& record) { ready = ready && record.is_ready() && record.has_name(); });
    return ready;
}

server::startcheck server::start_if_ready() {
    global_lock_guard global;
    std::lock_guard guard(m_lock);
    const int clients = m_clients.count();
    if (clients == 0 || !all_ready() || !m_waiting || m_gameState != SERVERSTATE_LOBBY || m_map.empty())
        return startcheck::waiting;
    // A connection without a player of the mission would play nobody and break its client.
    // The refused start is forgotten: a later change of map or of the lobby starts nothing
    // until the operator asks again.
    if (!has_mission_room(clients)) {
        m_waiting = false;
        return startcheck::refused;
    }
    number_players();
    // Ended here: the next line may come from any thread (a player's ready mark, the game thread).
    console_print("\nServer and clients ready, starting game...\n");
    m_waiting = false;
    m_gameState = SERVERSTATE_LOADING;
    netmsg map_message;
    netmsg_map_filename(&map_message, m_map.c_str());
    for_each_client([&](sclient& record) {
        record.set_ready(false);
        record.get_socket().send_netmessage(map_message);
    });
    if (!start_game()) {
        console_print("\nError starting game in server_netmsg_proc()!\n");
        // Nothing will load: the lobby is where the players can start again.
        m_gameState = SERVERSTATE_LOBBY;
        say_to_all(could_not_start);
    }
    return startcheck::started;
}

bool server::has_mission_room(int clients) {
    missionheader header;
    if (!load_mission_header(m_map.c_str(), header)) {
        refuse_start("The map " + m_map + " cannot be read; the game cannot start.");
        return false;
    }
    if (clients > header.players) {
        refuse_start("The map has room for " + std::to_string(header.players) + " players, but " +
                     std::to_string(clients) + " are connected; the game cannot start.");
        return false;
    }
    return true;
}

// The players are ready and waiting for the game: they hear why it does not come, as the
// operator does.
void server::refuse_start(const std::string& why) {
    console_print("\n%s\n", why.c_str());
    say_to_all(why);
}

// Front to back, 0, 1, 2, ...; everyone learns every record's index, in that order.
void server::number_players() {
    std::int32_t index = 0;
    for_each_client([&](sclient& record) { record.set_player_index(index++); });
    for_each_client([&](sclient& numbered) {
        const netmsg told_message = netmsgs::encode(netmsgs::player_is{
            numbered.get_net_number(), static_cast<std::uint8_t>(numbered.get_player_index())});
        for_each_client([&](sclient& told) { told.get_socket().send_netmessage(told_message); });
    });
}

bool server::start_if_loaded() {
    global_lock_guard global;
    std::lock_guard guard(m_lock);
    // An empty list is all ready: the game would be started for nobody.
    if (m_clients.count() == 0 || !all_ready() || !m_waiting || m_gameState != SERVERSTATE_LOADING)
        return false;
    // Cleared so that a late NM_READY cannot start the game a second time.
    m_waiting = false;
    // In the game before anyone hears of it: a client's first order may come before the game
    // thread has taken TM_ALL_LOADED, and must not be refused.
    m_gameState = SERVERSTATE_IN_GAME;
    for_each_client([](sclient& record) {
        record.set_ready(false);
        record.get_socket().send_netmsg(NM_START_GAME, nullptr);
    });
    post_to_game(TM_ALL_LOADED);
    return true;
}

bool server::start_game() {
    std::lock_guard guard(m_lock);
    if (theGlobals.theGameLog == nullptr || theGlobals.theGameNetLog == nullptr ||
        !theGlobals.theGameLog->open("gamelog.txt") || !theGlobals.theGameNetLog->open("gamenetlog.txt")) {
        write_log("server::start_game - Error: Failed to open the game logs.\n");
        return false;
    }
    if (platform::window* window = m_gameWindow.load())
        window->show(true);
    m_gameRunning = true;
    ++m_gameNumber;
    m_gameThread = std::make_unique<thread>();
    if (!m_gameThread->start(game_thread)) {
        m_gameThread.reset();
        m_gameRunning = false;
        return false;
    }
    return true;
}

void server::post_to_game(std::uint32_t id) {
    std::lock_guard guard(m_lock);
    if (m_gameThread != nullptr)
        m_gameThread->post(id);
}

void server::kill() {
    std::lock_guard ending(m_endLock);
    m_waiting = false;
    m_gameState = SERVERSTATE_LOBBY;
    if (platform::window* window = m_gameWindow.load())
        window->show(false);
    console_print("Killing AI...\n");
    stop_ai_threads();
    console_print("All AI threads down.\n");
    if (m_gameRunning) {
        console_print("Killing game thread...\n");
        stop_game_thread();
        console_print("game thread down.\n");
        m_gameRunning = false;
    }
    // Again: the game thread may have entered the game while it was being stopped.
    m_gameState = SERVERSTATE_LOBBY;
    m_waiting = false;
    if (theGlobals.theGameNetLog != nullptr)
        theGlobals.theGameNetLog->close();
    if (theGlobals.theGameLog != nullptr)
        theGlobals.theGameLog->close();
}

void server::report_failed_load() {
    if (platform::window* host = m_hostWindow.load())
        host->post(MSG_GAME_FAILED, m_gameNumber.load());
}

void server::end_failed_game(std::uint32_t game_number) {
    std::lock_guard ending(m_endLock);
    if (game_number != m_gameNumber.load() || m_gameState != SERVERSTATE_LOADING || !m_gameRunning)
        return;
    kill();
    for_each_client([](sclient& record) { record.set_ready(false); });
    say_to_all(could_not_start);
    console_print("The game could not start; back in the lobby.\n");
}

void server::end_deserted_game(std::uint32_t game_number) {
    std::lock_guard ending(m_endLock);
    if (game_number != m_gameNumber.load() || m_gameState == SERVERSTATE_LOBBY || !m_gameRunning)
        return;
    kill();
    console_print("The last player has left the game; back in the lobby.\n");
}

bool server::has_person() {
    bool found = false;
    for_each_client([&](sclient& record) { found = found || !record.is_computer(); });
    return found;
}

void server::mark_computer_player(std::uint8_t net_number) {
    global_lock_guard global;
    if (sclient* record = get_client_by_id(net_number))
        record->set_computer(true);
}

// Until the game thread stops, a refusal or a new unit of a computer player's side is posted
// to that player's thread: each thread ends first, then no player names it any more, and only
// then is it freed.
void server::stop_ai_threads() {
    nodeptr<thread> at;
    m_aiThreads.get_first(at);
    for (thread* computer = m_aiThreads.get(at); computer != nullptr; m_aiThreads.increment(at),
                computer = m_aiThreads.get(at))
        computer->stop();
    forget_ai_threads();
    m_aiThreads.get_first(at);
    while (m_aiThreads.get(at) != nullptr)
        m_aiThreads.remove(at);
}

// The players are told of their computer player under the global lock, and read it under it.
void server::forget_ai_threads() {
    global_lock_guard global;
    mission* world = theGlobals.theMission;
    for (std::int32_t index = 0; world != nullptr && index < world->get_player_count(); ++index)
        if (player* side = world->get_player_direct(index))
            side->set_ai_thread(nullptr);
}

// Not under the lock while waiting: the game thread itself takes it for its start check.
void server::stop_game_thread() {
    std::unique_ptr<thread> stopping;
    {
        std::lock_guard guard(m_lock);
        stopping = std::move(m_gameThread);
    }
    if (stopping != nullptr)
        stopping->stop();
}

void server::send_to_all(const netmsg& message) {
    for_each_client([&](sclient& record) { record.get_socket().send_netmessage(message); });
}

void server::say_to_all(const std::string& line) {
    netmsg said;
    // Cut, not wrapped: the length byte says at most 255.
    if (netmsg_chat(&said, server_chat_sender, static_cast<std::uint8_t>(std::min<std::size_t>(line.size(), 255)),
                    line.c_str()))
        send_to_all(said);
}

bool server::next_free_net_number(std::int32_t& number) {
    for (int tried = first_net_number; tried <= last_net_number; ++tried) {
        const std::int32_t candidate = m_nextNetNumber;
        m_nextNetNumber = candidate >= last_net_number ? first_net_number : candidate + 1;
        if (get_client_by_id(static_cast<std::uint8_t>(candidate)) == nullptr) {
            number = candidate;
            return true;
        }
    }
    return false;
}

// Connections that never name themselves would otherwise hold every net number until their
// name time-out, and could be reopened to hold the lobby for good.
bool server::evict_silent_connection(std::int32_t& freed) {
    const std::uint32_t now = platform::time_ms();
    sclient* evicted = nullptr;
    nodeptr<sclient> oldest;
    nodeptr<sclient> at;
    m_clients.get_first(at);
    for (sclient* record = m_clients.get(at); record != nullptr; m_clients.increment(at), record = m_clients.get(at)) {
        if (record->silent_for(now, silent_grace_ms) && (evicted == nullptr || record->get_serial() < evicted->get_serial())) {
            evicted = record;
            oldest = at;
        }
    }
    if (evicted == nullptr)
        return false;
    write_log("server::add_client - Connection %i gave no name in time; closing it for a newcomer.\n",
              evicted->get_net_number());
    netmsg told;
    netmsg_kick_player(&told, sclient::no_name_in_time);
    evicted->get_socket().send_netmessage(told);
    freed = evicted->get_net_number();
    remove_client(oldest);
    return true;
}

sclient* server::add_client(int handle) {
    global_lock_guard global;
    std::lock_guard guard(m_lock);
    std::int32_t number = 0;
    if (!next_free_net_number(number) && !evict_silent_connection(number))
        return nullptr;
    nodeptr<sclient> front;
    m_clients.get_first(front);
    if (!m_clients.add_new(front))
        return nullptr;
    sclient* record = m_clients.get(front);
    record->set_serial(m_nextSerial++);
    record->set_net_number(number);
    record->get_socket().set_sock(handle, true);
    return record;
}

void server::remove_client(nodeptr<sclient>& position) {
    global_lock_guard global;
    std::lock_guard guard(m_lock);
    sclient* leaving = m_clients.get(position);
    if (leaving == nullptr)
        return;
    if (leaving->has_name()) {
        const netmsg left = netmsgs::encode(netmsgs::player_disconnected{leaving->get_net_number()});
        // Not to the leaver: its connection is gone.
        for_each_client([&](sclient& record) {
            if (&record != leaving)
                record.get_socket().send_netmessage(left);
        });
    }
    leaving->print_unlogged_chat();
    console_print("Client '%s' disconnected.\n", leaving->get_shown_name().c_str());
    const bool person = !leaving->is_computer();
    m_clients.remove(position);
    // A game its last person has left, or everyone, would hold the server until the operator
    // killed it. It is ended on the host thread once the locks are let go: the game thread
    // must be able to take them to stop.
    if (m_gameState != SERVERSTATE_LOBBY && ((person && !has_person()) || m_clients.count() == 0)) {
        if (platform::window* host = m_hostWindow.load())
            host->post(MSG_GAME_DESERTED, m_gameNumber.load());
        return;
    }
    // The one who left may have been the last that was not ready.
    if (m_gameState == SERVERSTATE_LOBBY)
        start_if_ready();
    else if (m_gameState == SERVERSTATE_LOADING)
        start_if_loaded();
}

void server::drop_client(std::uint64_t serial) {
    global_lock_guard global;
    nodeptr<sclient> at;
    m_clients.get_first(at);
    for (sclient* record = m_clients.get(at); record != nullptr; m_clients.increment(at), record = m_clients.get(at)) {
        if (record->get_serial() == serial) {
            remove_client(at);
            return;
        }
    }
}

sclient* server::get_client(const char* name) {
    if (name == nullptr) {
        write_log("server::get_client() NULL client name passed in.\n");
        return nullptr;
    }
    sclient* found = nullptr;
    for_each_client([&](sclient& record) {
        if (found == nullptr && record.has_name() && same_ignoring_case(record.get_shown_name(), name))
            found = &record;
    });
    return found;
}

sclient* server::get_client_by_id(std::uint8_t net_number) {
    sclient* found = nullptr;
    for_each_client([&](sclient& record) {
        if (found == nullptr && record.get_net_number() == net_number)
            found = &record;
    });
    return found;
}
