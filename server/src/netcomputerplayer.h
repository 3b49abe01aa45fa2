#pragma once
// A computer player of a network game: a thread of the server that joins the server's own
// lobby over a loopback connection like any client, names itself, is ready at once, takes
// its mission player when the game thread has loaded the game (TM_POSSESS, carrying the
// computer player's own thread object) and then orders the server's units directly.
//
// Its socket is its own and polled by its thread, never handled by the host window.

#include "ai/ai.h"
#include "ainetmsgproc.h"
#include "network/netsock.h"
#include "platform/messagequeue.h"

#include <cstdint>
#include <string>

namespace platform {
class event;
}
class server;
class threadmsg;
class threadmsgqueue;

// "Happy " and "Dragon" make "Happy Dragon": one of seven adjectives and one of seven nouns,
// chosen by the random numbers and the clock.
std::string make_ai_player_name();

// join_ai: a new computer-player thread in the server's list, told to connect to the port
// of 127.0.0.1. False when the thread could not be made.
bool add_computer_player(server& host, std::uint16_t port);

// The thread procedure (the argument is its threadmsgqueue).
void net_computer_player_thread(void* queue);

class netcomputerplayer {
public:
    explicit netcomputerplayer(std::uint64_t seed) : m_ai(seed) {}
    netcomputerplayer(const netcomputerplayer&) = delete;
    netcomputerplayer& operator=(const netcomputerplayer&) = delete;

    // Steps until TM_STOP; returns TM_START's event, for the caller to signal once the
    // computer player is gone.
    platform::event* run(threadmsgqueue& queue);

    const aiconnection& get_connection() const { return m_connection; }

private:
    // One message of the thread; false for TM_STOP.
    bool handle(const threadmsg& message, threadmsgqueue& queue, platform::event*& done);
    // Connects and waits for the connection; false when it cannot be made.
    bool connect(std::uint16_t port);
    void possess(const threadmsg& message);
    // Everything that has arrived, up to a limit, so a busy game never fills the socket.
    void read_messages(threadmsgqueue& queue);

    // The connection's CONNECT event arrives here; declared before the socket, which is
    // registered with it and so must go first.
    platform::message_queue m_connectEvents;
    netsock m_socket;
    aiconnection m_connection;
    ai m_ai;
};
