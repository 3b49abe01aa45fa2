/*
 * Loads a game's bitmap bins and its mission into the shared globals, returning false at the first
 * failure. The bins must have been created beforehand, as a null one counts as a failed load; the
 * mission object is made here, and the one before it deleted. The interface view and the fog are
 * set up from the map only after the mission has loaded.
 */
#include "gamestartup.h"

#include "consoleoutput.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/resourcebin.h"
#include "gamelogs.h"
#include "graphics/bitmap.h"
#include "interface/gameinterface.h"
#include "world/datafiles.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"

#include <utility>

namespace {

// Reads pixel (0, 0) of each bitmap, so it runs only after the bin has been initialized.
void key_by_top_left(resourcebin<bitmap>& bin) {
    for (int i = 0; i < bin.size(); ++i)
        bin[i].set_trans_color(bin[i].get_pixel(0, 0));
}

bool load_bin(resourcebin<bitmap>* bin, const char* key, bool keyed) {
    if (bin == nullptr || !bin->initialize(data_file_name(key).c_str()))
        return false;
    if (keyed)
        key_by_top_left(*bin);
    return true;
}

} // namespace

namespace host {

bool load_unit_graphics_bin() {
    if (!load_bin(theGlobals.theGraphicsBin, "graphics bin", true)) {
        write_game_log("load_unit_graphics_bin() Failed to initialize bitmap bin\n");
        return false;
    }
    // Portraits are not keyed. A failure here leaves the graphics bin loaded.
    if (!load_bin(theGlobals.thePortraitBin, "portrait bin", false)) {
        write_game_log("load_unit_graphics_bin() Failed to initialize portrait bin\n");
        return false;
    }
    if (!load_bin(theGlobals.theDoodadBin, "doodad bin", true)) {
        write_log("load_unit_graphics_bin() Failed to initialize doodad bin\n");
        return false;
    }
    return true;
}

bool server_load_game_mission(const std::string& path, std::vector<netplayerslot> players) {
    delete theGlobals.theMission;
    theGlobals.theMission = new mission();
    theGlobals.theMission->set_network_players(std::move(players));
    // An empty path skips the load and takes the same error way, with an empty name in the
    // message.
    if (path.empty() || !theGlobals.theMission->load(path.c_str())) {
        write_game_log("Error: Failed to load mission file: %s\n", path.c_str());
        // The operator is at the console; a box would hold the game thread until someone
        // clicked it, and kill_game with it.
        console_print("Error: Failed to load mission file: %s\n", path.c_str());
        return false;
    }
    const map& ground = theGlobals.theMission->get_map();
    if (theGlobals.theInterface != nullptr)
        theGlobals.theInterface->setup_view(ground);
    // The server sees nothing of its own; what it shows starts unexplored.
    if (player* own = theGlobals.theMission->get_player(0))
        own->get_fog().init(ground.get_width(), ground.get_height());
    return true;
}

} // namespace host
