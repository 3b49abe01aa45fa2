#pragma once
// What the server's game thread loads for each game, in the server's own way: the resource
// bins the client's start-up thread loads, and the mission the operator chose. Both read the
// game thread's settings store and report to the game log.

#include "world/mission.h"

#include <string>
#include <vector>

// The client and the editor have start-up functions of like names.
namespace host {

// The graphics, portrait and doodad bins named in [settings files]; every graphics and doodad
// bitmap is keyed by its own top-left pixel. False, logged, at the first bin that fails.
bool load_unit_graphics_bin();
// Replaces theGlobals.theMission with the mission at path (the server's map), played by the
// given connections, points the interface at its map and starts the server's own fog of war
// afresh. The new mission stays in place also after a failed load.
bool server_load_game_mission(const std::string& path, std::vector<netplayerslot> players);

} // namespace host
