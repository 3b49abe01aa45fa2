/*
 * Looks up layout values by file, section and key in the shared settings store. A store that does
 * not exist gives the same result as a missing value, so callers have one failure to handle.
 */
#include "menus/menulayout.h"

#include "foundation/buildmode.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "world/datafiles.h"

const char* menuscreens_file() {
    return theGlobals.theBuildMode == buildmode::server ? "server/settings/menuscreens.ini"
                                                        : "client/settings/menuscreens.ini";
}

std::optional<int> optional_int(const char* file, const char* section, const char* key) {
    if (world_settings() == nullptr)
        return std::nullopt;
    return world_settings()->get_int(file, section, key);
}

std::optional<int> require_int(const char* file, const char* section, const char* key, const char* failure) {
    std::optional<int> value = optional_int(file, section, key);
    // Tests whether there is a value, not what it is: a stored 0 counts as present. The "%s"
    // prints a percent sign in the message as it stands.
    if (!value)
        write_log("%s", failure);
    return value;
}

std::optional<std::string> require_string(const char* file, const char* section, const char* key,
                                          const char* failure) {
    std::optional<std::string> value;
    if (world_settings() != nullptr)
        value = world_settings()->get_string(file, section, key);
    if (!value)
        write_log("%s", failure);
    return value;
}

bool load_settings_file(const char* file) {
    // Without a store, && stops before the call and the result is false.
    return world_settings() != nullptr && world_settings()->load(file);
}
