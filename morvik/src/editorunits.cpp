// The editor's unit types: its own unit files with the older keys, one standing picture per
// type and a tool-bar icon each.

#include "editor.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "graphics/advbinsprite.h"
#include "world/datafiles.h"
#include "world/unit.h"
#include "world/unittemplates.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

namespace {

constexpr const char* UNITS_FILE = "morvik/settings/units.ini";
constexpr const char* ANIMATIONS_FILE = "morvik/settings/unitanimations.ini";

// The editor's units file is older than the game's: of the game's keys it has these, with
// the attack delay still under its former name.
constexpr std::array<const char*, 16> UNIT_KEYS{
    "Cost",         "AttackSpeed",   "MaxHealth",    "Damage",         "MoveSpeed",      "Range",
    "Sight",        "Armor",         "FoodCapacity", "Regeneration",   "SelectionLeft",  "SelectionTop",
    "SelectionRight", "SelectionBottom", "Capabilities", "Tech"};

// Compares through string_view because == on two const char* would compare addresses, not text.
// Keys other than AttackSpeed pass through unchanged.
const char* game_key(const char* key) { return std::string_view(key) == "AttackSpeed" ? "AttackDelay" : key; }

// The standing picture is built only when its section has the first four keys; then the
// other six are required as well.
constexpr std::array<const char*, 4> STANDING_KEYS{"fps", "num frames", "num directions", "bitmap index"};
constexpr std::array<const char*, 6> STANDING_PLACE_KEYS{"SelectionLeft", "SelectionTop", "SelectionRight",
                                                         "SelectionBottom", "hotspot x", "hotspot y"};

// A key counts as present when get_int yields a value, so a stored 0 passes. N is deduced, which
// lets the lists of four and six keys share this code.
template <std::size_t N>
bool has_all(const settings& store, const char* file, const std::string& section, const std::array<const char*, N>& keys) {
    for (const char* key : keys)
        if (!store.get_int(file, section.c_str(), key))
            return false;
    return true;
}

// Goes on after a fault, so one load logs all the missing keys of a type. number is the type's
// position in the list and also its key in the toolbar section: the fourth type needs an entry
// named 3. build_template relies on a true result.
bool check_type(const settings& store, const std::string& type, int number) {
    bool usable = true;
    for (const char* required : UNIT_KEYS)
        if (!store.get_int(UNITS_FILE, type.c_str(), required)) {
            write_log("Error: '%s' setting not found for unit type '%s'\n", required, type.c_str());
            usable = false;
        }
    if (!store.get_string(EDITOR_SETTINGS_PATH, "toolbar", std::to_string(number).c_str())) {
        write_log("Error: 'Toolbar' setting not found for unit type '%s'\n", type.c_str());
        usable = false;
    }
    const std::string standing = type + " Standing";
    // Lacking some or all of the first four keys is no error, it just means no picture. With all
    // four present, a missing place key makes the type unusable.
    if (has_all(store, ANIMATIONS_FILE, standing, STANDING_KEYS) &&
        !has_all(store, ANIMATIONS_FILE, standing, STANDING_PLACE_KEYS)) {
        write_log("Error: '%s' lacks a selection or hotspot setting for unit type '%s'\n", standing.c_str(),
                  type.c_str());
        usable = false;
    }
    return usable;
}

void build_template(const settings& store, const std::string& type, int number, unit& out) {
    // The fallback 0 does not come into play for keys that check_type or has_all has already
    // found.
    auto value = [&](const char* file, const std::string& section, const char* key) {
        return store.get_int(file, section.c_str(), key).value_or(0);
    };
    for (const char* required : UNIT_KEYS)
        apply_unit_key(out, game_key(required), value(UNITS_FILE, type, required));
    out.set_type(number);
    out.set_owner(-1);
    // BuildSpeed is not a required key: without it the unit keeps the value it had and nothing is
    // logged.
    if (std::optional<std::int32_t> buildSpeed = store.get_int(UNITS_FILE, type.c_str(), "BuildSpeed"))
        out.set_build_speed(*buildSpeed);
    // Read back from the maximum, so this must follow the loop that applies MaxHealth.
    out.set_health(static_cast<float>(out.get_max_health()));

    const std::string standing = type + " Standing";
    if (!has_all(store, ANIMATIONS_FILE, standing, STANDING_KEYS))
        return;
    advbinsprite picture;
    picture.set_bitmap_index(value(ANIMATIONS_FILE, standing, "bitmap index"));
    picture.set_num_frames(value(ANIMATIONS_FILE, standing, "num frames"));
    picture.set_num_directions(value(ANIMATIONS_FILE, standing, "num directions"));
    picture.set_fps(value(ANIMATIONS_FILE, standing, "fps"));
    picture.set_offset(value(ANIMATIONS_FILE, standing, "hotspot x"), value(ANIMATIONS_FILE, standing, "hotspot y"));
    out.set_animation(unitanimation::standing, picture);
}

} // namespace

// Checks all types before building any, so a bad type does not leave a half-filled array. Returns
// null on failure; without a settings store the earlier templates stay as they were.
unit* editor::load_template_units() {
    settings* store = world_settings();
    if (store == nullptr)
        return nullptr;
    const std::vector<std::string> types = read_name_list(*store, UNITS_FILE, "type");
    bool usable = true;
    // The check stands left of && so that it still runs after an earlier type has failed; swapped,
    // short-circuiting would hide the later types' errors.
    for (std::size_t i = 0; i < types.size(); ++i)
        usable = check_type(*store, types[i], static_cast<int>(i)) && usable;
    // One bad type discards everything, the previously loaded templates and icons included.
    if (!usable) {
        free_template_units();
        theGlobals.theUnitTemplateCount = 0;
        m_unitIcons.clear();
        write_log("There were some problems while loading and constructing the template units.\n");
        return nullptr;
    }
    auto templates = std::make_unique<unit[]>(types.size());
    m_unitIcons.assign(types.size(), bitmap());
    for (std::size_t i = 0; i < types.size(); ++i) {
        // Both this call and the dereferenced toolbar name below count on check_type having passed
        // for the type.
        build_template(*store, types[i], static_cast<int>(i), templates[i]);
        // An icon that does not load is drawn as nothing.
        m_unitIcons[i].load(*store->get_string(EDITOR_SETTINGS_PATH, "toolbar", std::to_string(i).c_str()));
    }
    // The old array goes only once the new one is complete. release then hands ownership to
    // theGlobals; the caller gets the same pointer and must not delete it.
    free_template_units();
    theGlobals.theUnitTemplates = templates.release();
    theGlobals.theUnitTemplateCount = static_cast<std::int32_t>(types.size());
    return theGlobals.theUnitTemplates;
}
