/*
 * Runs a computer player as a network client inside the server's own process. add_computer_player
 * starts the thread and posts the port to it; run then repeats one pass: at most one thread
 * message, a pause, what the socket has received, and a decision once there is a player. Lobby
 * traffic goes through m_socket and m_connection, while TM_POSSESS ties m_ai to the mission player
 * found under the connection's net number, so that number must be known by then. A failed
 * connection and a kick both end the thread by putting TM_STOP into its own queue.
 */
#include "netcomputerplayer.h"

#include "ai/aithread.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thingptrlist.h"
#include "foundation/thread.h"
#include "foundation/threadmsg.h"
#include "foundation/threadmsgids.h"
#include "foundation/threadmsgqueue.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgids.h"
#include "platform/clock.h"
#include "platform/socketpoller.h"
#include "platform/sync.h"
#include "server.h"
#include "world/mission.h"
#include "world/player.h"

#include <array>
#include <cstdlib>

namespace {

// A pass takes at most one thread message, so this pause also limits the thread to about 50 of
// them a second.
constexpr std::uint32_t step_pause_ms = 20;
// A loopback connection is made at once; this only bounds a server that does not answer.
constexpr std::uint32_t connect_wait_ms = 5000;
// Bounds one pass, so that a steady stream from the server cannot keep the thread from its own
// queue, where TM_STOP arrives.
constexpr int messages_per_step = 256;

constexpr std::array<const char*, 7> adjectives = {"Odd ", "Happy ", "Cheesy ", "Super ",
                                                   "Lame ", "Lord of the ", "#1 "};
constexpr std::array<const char*, 7> nouns = {"AI", "Player", "Stunner", "Cheez-its", "Dragon", "Stuff", "Dude"};

} // namespace

// With r = 10 and both clock readings 1000, the adjective is 1010 % 7 = 2, "Cheesy ", and the noun
// is (500 + 10 + 1000) % 7 = 5, "Stuff". Nothing here checks whether another player already has
// the name.
std::string make_ai_player_name() {
    const auto r = static_cast<std::uint32_t>(std::rand());
    const std::uint32_t t = platform::time_ms();
    const std::uint32_t adjective = (r + t) % adjectives.size();
    const std::uint32_t t2 = platform::time_ms();
    const std::uint32_t noun = (t2 / 2 + r + t) % nouns.size();
    return std::string(adjectives[adjective]) + nouns[noun];
}

bool add_computer_player(server& host, std::uint16_t port) {
    thingptrlist<thread>& players = host.get_ai_threads();
    nodeptr<thread> front;
    players.get_first(front);
    if (!players.add_new(front))
        return false;
    thread* computer = players.get(front);
    if (computer == nullptr || !computer->start(net_computer_player_thread)) {
        // A thread that did not start is taken out again, so it does not stay in the server's
        // list.
        players.remove(front);
        return false;
    }
    // Widened to 32 bits because handle reads the contents of TM_CONNECT as an std::int32_t; the
    // two types must stay the same.
    const std::int32_t connect_port = port;
    computer->post(TM_CONNECT, sizeof connect_port, &connect_port);
    return true;
}

void net_computer_player_thread(void* queue) {
    platform::event* done = nullptr;
    {
        netcomputerplayer computer(platform::time_ms());
        done = computer.run(*static_cast<threadmsgqueue*>(queue));
    }
    // Only once its socket is closed and its lists are gone: the owner may free the world then.
    if (done != nullptr)
        done->set();
}

platform::event* netcomputerplayer::run(threadmsgqueue& queue) {
    platform::event* done = nullptr;
    for (bool running = true; running;) {
        threadmsg message;
        if (queue.peek(message, true))
            running = handle(message, queue, done);
        // TM_STOP does not cut the pass short: the pause, one more read and, with a player, one
        // more decision still follow before the loop ends.
        platform::sleep_ms(step_pause_ms);
        read_messages(queue);
        if (m_ai.get_player() != nullptr)
            m_ai.decide();
    }
    return done;
}

bool netcomputerplayer::handle(const threadmsg& message, threadmsgqueue& queue, platform::event*& done) {
    switch (message.get_id()) {
    case TM_CONNECT: {
        std::int32_t port = 0;
        if (!message.read(port)) {
            write_log("computer_ai_thread - Error: TM_CONNECT, missing contents.\n");
        } else if (connect(static_cast<std::uint16_t>(port))) {
            m_socket.send_netmsg(NM_READY, nullptr);
        } else {
            write_log("computer_ai_thread - Failed to connect!\n");
            // The thread stays in its loop until it takes this message in a later pass, so it ends
            // the same way as when its owner stops it.
            queue.put(TM_STOP);
        }
        return true;
    }
    case TM_POSSESS:
        possess(message);
        return true;
    default:
        return handle_ai_message(m_ai, message, queue, done);
    }
}

bool netcomputerplayer::connect(std::uint16_t port) {
    // The event queue is registered before connecting, so that the result has somewhere to arrive
    // however quickly it comes. The wait then blocks this thread for at most connect_wait_ms.
    if (!m_socket.async_select(&m_connectEvents, platform::SOCKET_EVENT_CONNECT) ||
        !m_socket.connect_to("127.0.0.1", port) || !m_connectEvents.wait(connect_wait_ms))
        return false;
    platform::window_message event;
    m_connectEvents.peek(event, true);
    // The upper 16 bits of lparam hold the error and the lower ones are ignored: 0x006F0010 gives
    // 0x6F, a failure, and 0x00000010 gives 0, a connection made.
    const auto error = (static_cast<std::uint32_t>(event.lparam) >> 16) & 0xFFFFu;
    if (error != 0)
        return false;
    m_socket.set_connected(true);
    return true;
}

void netcomputerplayer::possess(const threadmsg& message) {
    thread* own = nullptr;
    if (!message.read(own)) {
        write_log("computer_ai_thread - Error: TM_POSSESS, missing contents.\n");
        return;
    }
    {
        // The lock covers both finding the player and tying it to this thread and to m_ai. It is
        // released before NM_READY is sent.
        global_lock_guard guard;
        player* played = theGlobals.theMission != nullptr ? theGlobals.theMission->get_player(m_connection.net_number)
                                                          : nullptr;
        if (played != nullptr) {
            played->set_ai_thread(own);
            m_ai.possess(played);
        } else {
            write_log("computer_ai_thread - Error: No player for net number %i.\n", m_connection.net_number);
        }
    }
    // Loaded, with or without a player: the others must not wait for it.
    m_socket.send_netmsg(NM_READY, nullptr);
}

void netcomputerplayer::read_messages(threadmsgqueue& queue) {
    // No line per read: a game would write one for every message the server sends.
    for (int read = 0; read < messages_per_step && m_socket.is_connected() && m_socket.check(); ++read) {
        netmsg message;
        const netsock::received result = m_socket.recv_netmsg(&message);
        if (result == netsock::received::failed) {
            write_net_log("    Some problem occoured while recieving the data.\n");
            // The server has gone or closed this connection: nothing more will come.
            m_socket.set_connected(false);
            return;
        }
        if (result == netsock::received::none)
            return;
        if (message.get_id() == NM_KICK_PLAYER)
            queue.put(TM_STOP);
        else if (message.get_id() == NM_GET_NAME)
            m_connection.name = make_ai_player_name();
        // A kick or a name request has been dealt with above but is still passed on, with the new
        // name already in m_connection. The check below reads net_number after this call has seen
        // NM_CONNECTED.
        ai_client_netmsg_proc(message, m_socket, m_connection);
        // Before it names itself, and so before any game it plays: the server keeps no game
        // for computer players alone.
        if (message.get_id() == NM_CONNECTED && theGlobals.theServer != nullptr)
            theGlobals.theServer->mark_computer_player(static_cast<std::uint8_t>(m_connection.net_number));
    }
}
