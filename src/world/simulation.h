#pragma once
// Who decides the game in this program, and the world's own clock and random numbers.
//
// A local game decides everything itself. The server decides too and tells every client what
// happened through theGlobals.theSendToAll (tests put a capturing function there). A client of
// a network game decides nothing: it only shows what the server's messages say, so its rules
// deal no damage, score no fame and pick no targets.

#include "world/gameclock.h"
#include "world/simrandom.h"

#include <cstdint>

class netmsg;

enum class simmode { local, netclient, server };

// From the program's build mode and whether a network game is on.
simmode simulation_mode();
// True where outcomes are decided here: a local game or the server.
bool simulation_decides();
// Sends the message to every client when this program is the server and a sink is set.
void send_to_all(const netmsg& message);

// The world's state for running a game that is no unit's or player's own.
class simulation {
public:
    // A new game: the random numbers start again from the seed and the clock restarts.
    void start_game(std::uint64_t seed);

    simrandom& get_random() { return m_random; }
    gameclock& get_clock() { return m_clock; }

private:
    simrandom m_random;
    gameclock m_clock;
};

// A draw from the world's random numbers, 0 .. bound - 1; 0 without a world.
std::int32_t world_random(std::int32_t bound);
