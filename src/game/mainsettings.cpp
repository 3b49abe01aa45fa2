/*
 * Loads the game settings file, checks it against a table of required keys and only then copies
 * the rules of play into the globals, so a rejected file changes none of those values. The table
 * drives the check: each section lists its keys, how strict each one is, and the line to log when
 * one is missing. Other keys are not copied but stay in the store, where the rest of the program
 * looks them up. Failure to load and failure to pass the check end in the same log line and error
 * box.
 */
#include "game/mainsettings.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "game/startupmessage.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A required key that must also be positive: these sizes end up as screen sizes and divisors.
struct requiredkey {
    const char* name;
    // When false, a whole number, a text or a fraction will do, and 0 is as good as any other
    // value. When true, only a whole number of at least 1 passes.
    bool positive = false;
    // Lets the server do without the key; the client and the editor still need it.
    bool client_only = false;
};

struct requiredsection {
    const char* name;
    std::vector<requiredkey> keys;
    // The complete log line, newline included, written as it stands.
    const char* missing;
};

bool present(const settings& store, const char* section, const requiredkey& key) {
    // The server plays no sound.
    if (key.client_only && theGlobals.theBuildMode == buildmode::server)
        return true;
    // Each lookup is tested for having a value, not for the value itself, so "fullscreen" set to 0
    // counts as present. The three types are tried in turn because the table does not say which
    // one a key has.
    if (!key.positive)
        return store.get_int(GAME_SETTINGS_FILE, section, key.name) ||
               store.get_string(GAME_SETTINGS_FILE, section, key.name) ||
               store.get_double(GAME_SETTINGS_FILE, section, key.name);
    // A missing key becomes 0 and so fails the same test as a 0 or a negative number.
    return store.get_int(GAME_SETTINGS_FILE, section, key.name).value_or(0) > 0;
}

// Stops at the first missing key of the section, as one log line names the whole section.
bool check_section(const settings& store, const requiredsection& section) {
    for (const requiredkey& key : section.keys) {
        if (!present(store, section.name, key)) {
            write_log("%s", section.missing);
            return false;
        }
    }
    return true;
}

// Built on the first call and kept for the rest of the run. The order of the sections is the order
// in which the log names incomplete ones. A key that the program cannot do without belongs here;
// one left out is silently read as 0.
const std::array<requiredsection, 6>& required_sections() {
    static const std::array<requiredsection, 6> sections{{
        {"graphics",
         {{"width", true}, {"height", true}, {"bits per pixel", true}, {"fullscreen"}},
         "load_main_settings - Error: Graphics settings not found\n"},
        {"game",
         {{"circular sight"}, {"food per buy"}, {"food per sell"}, {"gold per buy"}, {"gold per sell"},
          {"food regen rate"}, {"food intake rate"}, {"hunger damage rate"}},
         "load_main_settings - Error: Game settings not found\n"},
        {"sounds",
         {{"duplicate effects"}, {"sound effect volume"}, {"music volume"}},
         "load_main_settings - Error: Sound settings not found\n"},
        {"network",
         {{"game port"}, {"server ip"}, {"username"}},
         "load_main_settings - Error: Game settings not found\n"},
        {"interface",
         {{"exclusive"}, {"button background size", true}, {"button size", true}, {"button padding"},
          {"scroll rate"}, {"minimap size", true}, {"gamemenu"}},
         "load_main_settings - Error: Interface settings not found\n"},
        {"settings files",
         {{"units"}, {"projectiles"}, {"unit animations"}, {"portraits"}, {"button icons"}, {"audio"},
          {"sound effects"}, {"graphics bin"}, {"portrait bin"}, {"sfx bin", false, true}},
         "load_main_settings - Error: Settings files settings not found\n"},
    }};
    return sections;
}

std::int32_t read_int(const settings& store, const char* section, const char* name) {
    // The keys read without a check are optional: a missing one counts as 0.
    return store.get_int(GAME_SETTINGS_FILE, section, name).value_or(0);
}

void copy_rule_values(const settings& store) {
    // Held for the whole copy, so that other threads which take the global lock see either the old
    // rules or the new ones, never a mixture.
    global_lock_guard guard;
    globals& g = theGlobals;
    // Only the low byte counts: 256 reads as false, 257 as true.
    g.theCircularSight = (read_int(store, "game", "circular sight") & 0xFF) != 0;
    // Not a setting: loading the settings also starts the unit numbers again from 0, so this must
    // not run while units numbered earlier are still in use.
    g.theNextUnitId = 0;
    g.theTradeRates[TRADE_FOOD_PER_BUY] = read_int(store, "game", "food per buy");
    g.theTradeRates[TRADE_FOOD_PER_SELL] = read_int(store, "game", "food per sell");
    g.theTradeRates[TRADE_GOLD_PER_BUY] = read_int(store, "game", "gold per buy");
    g.theTradeRates[TRADE_GOLD_PER_SELL] = read_int(store, "game", "gold per sell");
    // The hero bonuses are not in the required table, so a file without them loads and gives
    // bonuses of 0. The same holds for the hero limit and the inflation rate below.
    g.theHeroBonuses[BONUS_DAMAGE] = read_int(store, "game", "damage percent bonus");
    g.theHeroBonuses[BONUS_ATTACK_SPEED] = read_int(store, "game", "attack speed percent bonus");
    g.theHeroBonuses[BONUS_FOOD_CAPACITY] = read_int(store, "game", "food capacity percent bonus");
    g.theHeroBonuses[BONUS_HEALTH] = read_int(store, "game", "health percent bonus");
    g.theHeroBonuses[BONUS_REGENERATION] = read_int(store, "game", "regen percent bonus");
    g.theHeroBonuses[BONUS_SPEED] = read_int(store, "game", "speed percent bonus");
    g.theFoodIntakeRate = read_int(store, "game", "food intake rate");
    g.theHungerDamageRate = read_int(store, "game", "hunger damage rate");
    g.theMaxHeroes = read_int(store, "game", "maximum number of heroes");
    g.theHeroInflationRate = read_int(store, "game", "hero inflation rate");
}

// Returns false in every case, so that callers can log, show the box and fail in one statement.
bool fail_settings() {
    write_log("Error: Failed to load necessary settings (%s)", GAME_SETTINGS_FILE);
    // The box names the file to look at, as the log does.
    show_startup_error((std::string("Error: Failed to load necessary settings (") + GAME_SETTINGS_FILE + ")").c_str());
    return false;
}

} // namespace

bool load_main_settings() {
    settings* store = world_settings();
    // The null test guards the load, and a failed load skips the key check, which would otherwise
    // report every section as incomplete.
    if (store == nullptr || !store->load(GAME_SETTINGS_FILE)) {
        write_log("load_main_settings - Error: Failed to load main settings file (%s).\n", GAME_SETTINGS_FILE);
        return fail_settings();
    }
    // Every section is checked, so the log names each incomplete one.
    bool complete = true;
    // The check stands to the left of && on purpose: the other way round, the first incomplete
    // section would keep the later ones from being checked and logged.
    for (const requiredsection& section : required_sections())
        complete = check_section(*store, section) && complete;
    if (!complete)
        return fail_settings();
    // Comes after the check, so the required keys are known to be present by now.
    copy_rule_values(*store);
    write_log("Main settings (%s) loaded without any problems.\n\n", GAME_SETTINGS_FILE);
    return true;
}
