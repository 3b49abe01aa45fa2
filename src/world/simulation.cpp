#include "world/simulation.h"

#include "foundation/globals.h"
#include "netmsg/netmsg.h"

simmode simulation_mode() {
    if (theGlobals.theBuildMode == buildmode::server)
        return simmode::server;
    return theGlobals.theNetworkGame ? simmode::netclient : simmode::local;
}

bool simulation_decides() { return simulation_mode() != simmode::netclient; }

void send_to_all(const netmsg& message) {
    if (simulation_mode() == simmode::server && theGlobals.theSendToAll)
        theGlobals.theSendToAll(message);
}

void simulation::start_game(std::uint64_t seed) {
    m_random.reseed(seed);
    m_clock.restart();
}

std::int32_t world_random(std::int32_t bound) {
    return theGlobals.theSimulation != nullptr ? theGlobals.theSimulation->get_random().below(bound) : 0;
}
