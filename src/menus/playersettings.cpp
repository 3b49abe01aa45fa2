/*
 * Picks the settings file by build mode on every call and writes to its network section, so code
 * that stores a value and code that reads it back through player_settings_file agree on the place.
 */
#include "menus/playersettings.h"

#include "foundation/buildmode.h"
#include "foundation/globals.h"
#include "foundation/settings.h"
#include "world/datafiles.h"

const char* player_settings_file() {
    return theGlobals.theBuildMode == buildmode::server ? "server/settings/settings.ini" : GAME_SETTINGS_FILE;
}

// Without a settings store nothing is written and the result is false.
bool store_player_setting(const char* name, const char* text) {
    return theGlobals.theSettings != nullptr &&
           theGlobals.theSettings->set_string(player_settings_file(), "network", name, text);
}

bool store_player_setting(const char* name, std::int32_t number) {
    return theGlobals.theSettings != nullptr &&
           theGlobals.theSettings->set_int(player_settings_file(), "network", name, number);
}
