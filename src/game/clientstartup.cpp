/*
 * Brings the client up in stages that lean on one another. The window and the display take their
 * sizes from the game settings, which have to be loaded by then; the interface is given the same
 * window, and the sound reads a second file whose name those settings hold. A failure is logged
 * and ends its stage at once, and some failures also raise an error box. Loading a mission swaps
 * the global mission object and then points the interface at the new map, so the interface has to
 * exist before the first game.
 */
#include "game/clientstartup.h"

#include "audio/musicwrapper.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "game/mainsettings.h"
#include "game/startupmessage.h"
#include "graphics/ddrawwrapper.h"
#include "interface/gameinterface.h"
#include "network/cclient.h"
#include "world/mission.h"
#include "world/player.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// A key without a number reads as 0. For width, height, bits per pixel and the button and minimap
// sizes, load_main_settings has already refused anything below 1.
std::int32_t game_int(const char* section, const char* name) {
    return world_settings()->get_int(GAME_SETTINGS_FILE, section, name).value_or(0);
}

bool fullscreen_wanted() { return game_int("graphics", "fullscreen") == 1; }

std::optional<std::string> audio_file_name() {
    return theGlobals.theSettings->get_string(GAME_SETTINGS_FILE, "settings files", "audio");
}

// Which built-in mission the next unnamed load takes; it moves on only after a good load.
bool builtInSecond = false;

struct builtinmission {
    const char* path;
    const char* logged;
    const char* shown;
};

// The log and the box word the same failure differently, so each row carries both texts ready
// made.
constexpr builtinmission built_in_missions[2] = {
    {"missions/operationkill.crp", "Error: Failed to load mission file: 'operationkill.crp'\n",
     "Error: Failed to load mission file: operationkill.crp"},
    {"../missions/delmar.crp", "Error: Failed to load mission file: 'delmar.crp'\n",
     "Error: Failed to load mission file: delmar.crp"},
};

// The first call takes row 0. If that load succeeds the next call takes row 1, then row 0 again;
// if it fails the flag stays, and the next call tries the same mission once more.
bool load_built_in_mission() {
    const builtinmission& chosen = built_in_missions[builtInSecond ? 1 : 0];
    if (!theGlobals.theMission->load(chosen.path)) {
        write_log("%s", chosen.logged);
        show_startup_error(chosen.shown);
        return false;
    }
    builtInSecond = !builtInSecond;
    return true;
}

// The players of a network game are the lobby's records, each on the slot the server gave
// its connection; the mission numbers its players by them.
std::vector<netplayerslot> lobby_players() {
    // Without a lobby list the result is empty. Only the two numbers are copied out of each
    // record, so the result stays valid when the list changes later.
    std::vector<netplayerslot> players;
    thingptrlist<cclient>* records = theGlobals.theNetPlayerAssocList;
    if (records == nullptr)
        return players;
    for (const cclient& record : records->locked())
        players.push_back({record.get_local_number(), record.get_net_number()});
    return players;
}

} // namespace

bool start_main_window(platform::window& target, platform::window::procedure handler) {
    // The picture size is fixed while the window size comes from the settings: with 1600 x 1200 in
    // the file, the 800 x 600 picture is shown at twice its size.
    if (!target.create("DROSK", PICTURE_WIDTH, PICTURE_HEIGHT, game_int("graphics", "width"),
                       game_int("graphics", "height"), fullscreen_wanted(), std::move(handler))) {
        write_log("Error: Failed to create main window.\n");
        show_startup_error("Error: Failed to create main window.");
        return false;
    }
    target.show(true);
    write_log("Main window started without any problems.\n\n");
    return true;
}

bool start_directdraw(platform::window& target) {
    if (!ddraw.init(&target, PICTURE_WIDTH, PICTURE_HEIGHT, game_int("graphics", "bits per pixel"),
                    fullscreen_wanted())) {
        write_log("Error: Failed to start DirectDraw.\n");
        // The window goes out of sight before the box comes up, so the player is left with the
        // message alone.
        target.show(false);
        show_startup_error("Error: Failed to start DirectDraw.");
        return false;
    }
    write_log("Graphics mode started without any problems.\n\n");
    return true;
}

bool init_game_interface(platform::window& target) {
    // Only the low byte decides: 1 and 257 give true, 0 and 256 give false.
    const bool exclusive = (game_int("interface", "exclusive") & 0xFF) != 0;
    // The null test has to come first, as init is called through the same pointer. Failure here is
    // only logged; no box is shown.
    if (theGlobals.theInterface == nullptr ||
        !theGlobals.theInterface->init(target, PICTURE_WIDTH, PICTURE_HEIGHT, exclusive,
                                       game_int("interface", "button size"),
                                       game_int("interface", "button background size"),
                                       game_int("interface", "button padding"), game_int("interface", "scroll rate"),
                                       game_int("interface", "minimap size"))) {
        write_log("Error: Failed to initalize the game interface.\n");
        return false;
    }
    return true;
}

bool start_sound() {
    settings& store = *theGlobals.theSettings;
    const std::string audio = audio_file_name().value_or("");
    if (!store.load(audio.c_str())) {
        write_log("start_sound() Error: Failed to load %s\n", audio.c_str());
        return false;
    }
    const std::optional<std::int32_t> rate = store.get_int(audio.c_str(), "general", "sampling rate");
    const std::optional<std::int32_t> channels = store.get_int(audio.c_str(), "general", "software channels");
    // This tests presence, not value: a sampling rate of 0 passes on to initialize. The two
    // directories are only looked up here, so that a missing one stops the start-up early.
    if (!rate || !channels || !store.get_string(audio.c_str(), "music", "directory") ||
        !store.get_string(audio.c_str(), "sfx", "directory")) {
        write_log("Error: All necessary settings were not specified in main settings file (%s).\n", audio.c_str());
        show_startup_error("Error: Necessary settings not specified.");
        return false;
    }
    // A file without the switch plays no sound rather than guessing.
    musicwrapper& wrapper = *theGlobals.theMusicWrapper;
    // Exactly 1 turns the sound on; a 2 counts as off. The switch is set before initialize runs,
    // and initialize is called even when the sound is off.
    wrapper.set_sound_on(store.get_int(audio.c_str(), "music", "on").value_or(0) == 1);
    if (!wrapper.initialize(*rate, *channels)) {
        write_log("start_sound() Failed to initialize fMod.\n");
        return false;
    }
    return true;
}

bool load_game_mission(const char* path) {
    // The old mission goes before the new one is made, so the two never exist side by side.
    // Pointers into the old mission, its map or its players must not be used after this call.
    delete theGlobals.theMission;
    theGlobals.theMission = new mission();
    // The slots are handed over before either kind of load, because loading is what numbers the
    // players by them.
    if (theGlobals.theNetworkGame)
        theGlobals.theMission->set_network_players(lobby_players());
    if (path == nullptr) {
        if (!load_built_in_mission())
            return false;
    } else if (!theGlobals.theMission->load(path)) {
        write_log("Error: Failed to load mission file: %s\n", path);
        // Named, so that the player knows which file to look at.
        show_startup_error((std::string("Error: Failed to load mission file: ") + path).c_str());
        return false;
    }
    // Reached only after a good load, since the view is built on the mission's map.
    theGlobals.theInterface->setup_view(theGlobals.theMission->get_map());
    // A mission may have no player 0, hence the test; otherwise the fog is brought up to date
    // before the first frame.
    if (player* local = theGlobals.theMission->get_player(0))
        local->update_fog();
    return true;
}
