/*
 * Picks the settings store that the world's data comes from and reads file names and numbered
 * lists out of it. data_file_name finds its store through world_settings, while the list functions
 * take theirs from the caller and count up from key "0" until a key yields no value.
 */
#include "world/datafiles.h"

#include "foundation/globals.h"
#include "foundation/settings.h"

settings* world_settings() {
    // A server whose game store is not set yet falls through to theSettings.
    if (theGlobals.theBuildMode == buildmode::server && theGlobals.theGameSettings != nullptr)
        return theGlobals.theGameSettings;
    return theGlobals.theSettings;
}

std::string data_file_name(const char* key) {
    const settings* store = world_settings();
    if (store == nullptr)
        return {};
    return store->get_string(GAME_SETTINGS_FILE, "settings files", key).value_or(std::string());
}

int count_numbered_keys(const settings& store, const char* file, const char* section) {
    int count = 0;
    // A name may hold any kind of value: a list entry is there when any getter finds it.
    while (true) {
        const std::string key = std::to_string(count);
        if (!store.get_string(file, section, key.c_str()) && !store.get_double(file, section, key.c_str()))
            return count;
        ++count;
    }
}

std::vector<std::string> read_name_list(const settings& store, const char* file, const char* section) {
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        const std::string key = std::to_string(i);
        // Text is tried first; the number is only a fallback.
        if (std::optional<std::string> name = store.get_string(file, section, key.c_str()))
            names.push_back(*name);
        else if (std::optional<std::int32_t> number = store.get_int(file, section, key.c_str()))
            names.push_back(std::to_string(*number));
        else
            return names;
    }
}
