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

namespace {

constexpr const char* UNITS_FILE = "morvik/settings/units.ini";
constexpr const char* ANIMATIONS_FILE = "morvik/settings/unitanimations.ini";

struct unitkey {
    const char* key;
    void (*apply)(unit&, std::int32_t);
};

// Every key a type must have; the four selection keys are read together below.
constexpr std::array<unitkey, 16> UNIT_KEYS{{
    {"Cost", [](unit& u, std::int32_t v) { u.set_cost(v); }},
    {"AttackSpeed", [](unit& u, std::int32_t v) { u.set_attack_delay(v); }},
    {"MaxHealth", [](unit& u, std::int32_t v) { u.set_max_health(v); }},
    {"Damage", [](unit& u, std::int32_t v) { u.set_damage(v); }},
    {"MoveSpeed", [](unit& u, std::int32_t v) { u.set_move_speed(v); }},
    {"Range", [](unit& u, std::int32_t v) { u.set_range(v); }},
    {"Sight", [](unit& u, std::int32_t v) { u.set_sight(v); }},
    {"Armor", [](unit& u, std::int32_t v) { u.set_armor(v); }},
    {"FoodCapacity", [](unit& u, std::int32_t v) { u.set_food_capacity(v); }},
    {"Regeneration", [](unit& u, std::int32_t v) { u.set_regeneration(v); }},
    {"SelectionLeft", nullptr},
    {"SelectionTop", nullptr},
    {"SelectionRight", nullptr},
    {"SelectionBottom", nullptr},
    {"Capabilities", [](unit& u, std::int32_t v) { u.set_capabilities(static_cast<std::uint32_t>(v)); }},
    {"Tech", [](unit& u, std::int32_t v) { u.set_tech(static_cast<std::uint32_t>(v)); }},
}};

// The standing picture is built only when its section has the first four keys; then the
// other six are required as well.
constexpr std::array<const char*, 4> STANDING_KEYS{"fps", "num frames", "num directions", "bitmap index"};
constexpr std::array<const char*, 6> STANDING_PLACE_KEYS{"SelectionLeft", "SelectionTop", "SelectionRight",
                                                         "SelectionBottom", "hotspot x", "hotspot y"};

template <std::size_t N>
bool has_all(const settings& store, const char* file, const std::string& section, const std::array<const char*, N>& keys) {
    for (const char* key : keys)
        if (!store.get_int(file, section.c_str(), key))
            return false;
    return true;
}

bool check_type(const settings& store, const std::string& type, int number) {
    bool usable = true;
    for (const unitkey& required : UNIT_KEYS)
        if (!store.get_int(UNITS_FILE, type.c_str(), required.key)) {
            write_log("Error: '%s' setting not found for unit type '%s'\n", required.key, type.c_str());
            usable = false;
        }
    if (!store.get_string(EDITOR_SETTINGS_PATH, "toolbar", std::to_string(number).c_str())) {
        write_log("Error: 'Toolbar' setting not found for unit type '%s'\n", type.c_str());
        usable = false;
    }
    const std::string standing = type + " Standing";
    if (has_all(store, ANIMATIONS_FILE, standing, STANDING_KEYS) &&
        !has_all(store, ANIMATIONS_FILE, standing, STANDING_PLACE_KEYS)) {
        write_log("Error: '%s' lacks a selection or hotspot setting for unit type '%s'\n", standing.c_str(),
                  type.c_str());
        usable = false;
    }
    return usable;
}

void build_template(const settings& store, const std::string& type, int number, unit& out) {
    auto value = [&](const char* file, const std::string& section, const char* key) {
        return store.get_int(file, section.c_str(), key).value_or(0);
    };
    for (const unitkey& required : UNIT_KEYS)
        if (required.apply != nullptr)
            required.apply(out, value(UNITS_FILE, type, required.key));
    out.set_type(number);
    out.set_owner(-1);
    if (std::optional<std::int32_t> buildSpeed = store.get_int(UNITS_FILE, type.c_str(), "BuildSpeed"))
        out.set_build_speed(*buildSpeed);
    out.set_selection_rect(value(UNITS_FILE, type, "SelectionLeft"), value(UNITS_FILE, type, "SelectionTop"),
                           value(UNITS_FILE, type, "SelectionRight"), value(UNITS_FILE, type, "SelectionBottom"));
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

unit* editor::load_template_units() {
    settings* store = world_settings();
    if (store == nullptr)
        return nullptr;
    const std::vector<std::string> types = read_name_list(*store, UNITS_FILE, "type");
    bool usable = true;
    for (std::size_t i = 0; i < types.size(); ++i)
        usable = check_type(*store, types[i], static_cast<int>(i)) && usable;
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
        build_template(*store, types[i], static_cast<int>(i), templates[i]);
        // An icon that does not load is drawn as nothing.
        m_unitIcons[i].load(*store->get_string(EDITOR_SETTINGS_PATH, "toolbar", std::to_string(i).c_str()));
    }
    free_template_units();
    theGlobals.theUnitTemplates = templates.release();
    theGlobals.theUnitTemplateCount = static_cast<std::int32_t>(types.size());
    return theGlobals.theUnitTemplates;
}
