/*
 * Turns settings files into the array of template units, one per name in the "type" list, with a
 * type's number being its place in that list. Every type is checked for its required keys before a
 * single template is built; stats, animations, portrait and sounds are then filled in from their
 * own files. The finished array goes into theGlobals, which owns it until the next load or
 * free_template_units. load_unit_files must have filled the settings store first, and on the
 * server name_files does that itself. load_mission_templates is the way in that lets an installed
 * loader replace the file-based one.
 */
#include "world/unittemplates.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "world/datafiles.h"
#include "world/unit.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The five data files, by their [settings files] keys, with the line logged when one of them
// does not load.
struct unitfile {
    // Looked up through data_file_name, which gives the actual file name; an empty result counts
    // as a failed load.
    const char* key;
    const char* load_failed;
};

// name_files picks names out by position, so a change of order here must be repeated there.
constexpr std::array<unitfile, 5> unit_files{{
    {"units", "Error: Failed to load unit settings file (%s)\n"},
    {"unit animations", "Error: Failed to load unit animation settings file (%s)\n"},
    {"portraits", "Error: Failed to load portrait settings file (%s)\n"},
    {"button icons", "Error: Failed to load button icons settings file (%s)\n"},
    {"sound effects", "Error: Failed to load unit sound effects settings file (%s)\n"},
}};

struct unitfiles {
    std::string units;
    std::string animations;
    std::string portraits;
    std::string sounds;
};

// The required keys of a unit type, in the order they are checked, each with what it sets.
struct unitkey {
    const char* key;
    void (*apply)(unit&, std::int32_t);
};

// A rectangle is set whole, so each of these four setters changes one side and passes the other
// three back as they stand. Starting from 0, 0, 0, 0, SelectionLeft 5 gives 5, 0, 0, 0 and
// SelectionTop 7 then gives 5, 7, 0, 0; the keys can come in whatever order.
void set_selection_left(unit& u, std::int32_t v) {
    const platform::rect& r = u.get_selection_rect();
    u.set_selection_rect(v, r.top, r.right, r.bottom);
}
void set_selection_top(unit& u, std::int32_t v) {
    const platform::rect& r = u.get_selection_rect();
    u.set_selection_rect(r.left, v, r.right, r.bottom);
}
void set_selection_right(unit& u, std::int32_t v) {
    const platform::rect& r = u.get_selection_rect();
    u.set_selection_rect(r.left, r.top, v, r.bottom);
}
void set_selection_bottom(unit& u, std::int32_t v) {
    const platform::rect& r = u.get_selection_rect();
    u.set_selection_rect(r.left, r.top, r.right, v);
}

// One table serves the check, the template build and apply_unit_key, so a key added here becomes
// required of every type. The array size must grow with it; a size larger than the list would
// leave entries with null pointers at the end.
constexpr std::array<unitkey, 22> unit_keys{{
    {"Cost", [](unit& u, std::int32_t v) { u.set_cost(v); }},
    {"AttackDelay", [](unit& u, std::int32_t v) { u.set_attack_delay(v); }},
    {"MaxHealth", [](unit& u, std::int32_t v) { u.set_max_health(v); }},
    {"Damage", [](unit& u, std::int32_t v) { u.set_damage(v); }},
    {"MoveSpeed", [](unit& u, std::int32_t v) { u.set_move_speed(v); }},
    {"Range", [](unit& u, std::int32_t v) { u.set_range(v); }},
    {"Sight", [](unit& u, std::int32_t v) { u.set_sight(v); }},
    {"Armor", [](unit& u, std::int32_t v) { u.set_armor(v); }},
    {"FoodCapacity", [](unit& u, std::int32_t v) { u.set_food_capacity(v); }},
    {"FoodIntake", [](unit& u, std::int32_t v) { u.set_food_intake(v); }},
    {"Regeneration", [](unit& u, std::int32_t v) { u.set_regeneration(v); }},
    {"SelectionLeft", set_selection_left},
    {"SelectionTop", set_selection_top},
    {"SelectionRight", set_selection_right},
    {"SelectionBottom", set_selection_bottom},
    {"Capabilities", [](unit& u, std::int32_t v) { u.set_capabilities(static_cast<std::uint32_t>(v)); }},
    {"Tech", [](unit& u, std::int32_t v) { u.set_tech(static_cast<std::uint32_t>(v)); }},
    {"Category", [](unit& u, std::int32_t v) { u.set_category(v); }},
    {"BaseUnit", [](unit& u, std::int32_t v) { u.set_base_unit(v); }},
    {"TrainUnit", [](unit& u, std::int32_t v) { u.set_train_unit(v); }},
    {"Rank", [](unit& u, std::int32_t v) { u.set_rank(v); }},
    {"Size", [](unit& u, std::int32_t v) { u.set_size(v); }},
}};

// The position is cast to unitanimation when the animation is stored, so the names must follow
// that enum's order. Each name is also the tail of a section name.
constexpr std::array<const char*, UNIT_ANIMATION_COUNT> animation_names{
    "Standing", "Moving", "Attack", "Damaged", "Dying", "Dead", "Construction"};

// An animation's keys; the four selection keys must be there, but no rule uses the animation's
// own selection rectangle, so it is not kept.
constexpr std::array<const char*, 10> animation_keys{
    "fps",           "num frames",     "num directions",  "bitmap index", "SelectionLeft",
    "SelectionTop",  "SelectionRight", "SelectionBottom", "hotspot x",    "hotspot y"};
// Positions in animation_keys. The jump from 3 to 8 steps over the four selection keys at 4 to 7.
enum animationkey { AK_FPS, AK_FRAMES, AK_DIRECTIONS, AK_BITMAP, AK_HOTSPOT_X = 8, AK_HOTSPOT_Y = 9 };

// The six sound lists, each with the unitsfx call that appends to it.
struct soundlist {
    const char* name;
    void (unitsfx::*add)(int);
};

// The name is the middle of a section name: type, list name, then "Sfx".
constexpr std::array<soundlist, 6> sound_lists{{
    {"Selected", &unitsfx::add_selected},
    {"Confirmation", &unitsfx::add_confirmation},
    {"Report", &unitsfx::add_report},
    {"Distress", &unitsfx::add_distress},
    {"Complete", &unitsfx::add_complete},
    {"Attack", &unitsfx::add_attack},
}};

// The [type] list the templates were last built from. A refused order names its unit, and a
// client can have the server refuse orders as fast as it sends them: naming reads no file.
// Locked: the computer players' threads are refused too.
std::mutex type_names_lock;
std::vector<std::string> type_names;

std::optional<unitfiles> name_files() {
    // The game loads the files before the templates; the server's game thread leaves it to the
    // loader.
    if (theGlobals.theBuildMode == buildmode::server && !load_unit_files())
        return std::nullopt;
    std::array<std::string, unit_files.size()> names;
    for (std::size_t i = 0; i < unit_files.size(); ++i)
        names[i] = data_file_name(unit_files[i].key);
    // Position 3, the button icons, is loaded with the others but has no use in building
    // templates, so the sounds come from position 4.
    return unitfiles{names[0], names[1], names[2], names[4]};
}

// Logs every required key the type lacks (or holds as something other than a number) and
// every value no unit can have; false when there was any.
bool check_type(const settings& store, const std::string& file, const std::string& type) {
    // No early return: one run logs all the problems of a type, not just the first.
    bool usable = true;
    for (const unitkey& required : unit_keys) {
        if (!store.get_int(file.c_str(), type.c_str(), required.key)) {
            write_log("Error: '%s' setting not found for unit type '%s'\n", required.key, type.c_str());
            usable = false;
        }
    }
    // Progress is counted in hundredths of the maximum health: a unit needs some health.
    std::optional<std::int32_t> max_health = store.get_int(file.c_str(), type.c_str(), "MaxHealth");
    // A missing value was already logged by the loop above, so only a value that is present is
    // tested here.
    if (max_health && *max_health <= 0) {
        write_log("Error: 'MaxHealth' setting must be above 0 for unit type '%s'\n", type.c_str());
        usable = false;
    }
    return usable;
}

// The values of all the keys, or nothing when any of them is missing.
template <std::size_t N>
std::optional<std::array<std::int32_t, N>> read_all(const settings& store, const std::string& file,
                                                   const std::string& section, const std::array<const char*, N>& keys) {
    // The result keeps the order of the keys, which is what lets callers pick values by position.
    std::array<std::int32_t, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        std::optional<std::int32_t> value = store.get_int(file.c_str(), section.c_str(), keys[i]);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    return values;
}

// Relies on check_type having passed the type: the fallback of 0 would otherwise quietly stand in
// for a missing key.
void set_stats(const settings& store, const std::string& file, const std::string& type, int index, unit& out) {
    for (const unitkey& required : unit_keys)
        required.apply(out, store.get_int(file.c_str(), type.c_str(), required.key).value_or(0));
    out.set_type(index);
    // Below 0 means no player; spawn_unit looks up an owner only for numbers from 0 up.
    out.set_owner(-1);
    // Optional, unlike the keys in the table: a type without it keeps the unit's default build
    // speed.
    if (std::optional<std::int32_t> build_speed = store.get_int(file.c_str(), type.c_str(), "BuildSpeed"))
        out.set_build_speed(*build_speed);
    // Must follow the loop, since the maximum comes from the MaxHealth key applied there.
    out.set_health(static_cast<float>(out.get_max_health()));
}

// An animation whose section lacks a key keeps the unit's default, without a word.
void set_animations(const settings& store, const std::string& file, const std::string& type, unit& out) {
    for (std::size_t i = 0; i < animation_names.size(); ++i) {
        // The section is the type and the animation name with a space between: a type called
        // "Tower" has its third animation in "Tower Attack".
        const std::optional<std::array<std::int32_t, 10>> values =
            read_all(store, file, type + " " + animation_names[i], animation_keys);
        if (!values)
            continue;
        const std::array<std::int32_t, 10>& value = *values;
        advbinsprite animation;
        animation.set_bitmap_index(value[AK_BITMAP]);
        animation.set_num_frames(value[AK_FRAMES]);
        animation.set_num_directions(value[AK_DIRECTIONS]);
        animation.set_fps(value[AK_FPS]);
        animation.set_offset(value[AK_HOTSPOT_X], value[AK_HOTSPOT_Y]);
        out.set_animation(static_cast<unitanimation>(i), animation);
    }
}

void set_portrait(const settings& store, const std::string& file, const std::string& type, unit& out) {
    constexpr std::array<const char*, 4> portrait_keys{"fps", "num frames", "num directions", "bitmap index"};
    const std::optional<std::array<std::int32_t, 4>> values = read_all(store, file, type, portrait_keys);
    binsprite portrait;
    // Without all four keys, or when the portrait bin is not accepted, the unit keeps its default
    // portrait and the load still succeeds.
    if (!values || !portrait.set_bin(theGlobals.thePortraitBin))
        return;
    // Unpacked by position, so these names must stay in the order of portrait_keys.
    const auto [fps, frames, directions, bitmap_index] = *values;
    portrait.set_bitmap_index(bitmap_index);
    portrait.set_num_frames(frames);
    portrait.set_num_directions(directions);
    portrait.set_fps(fps);
    out.set_portrait(portrait);
    write_log("  Portrait animation loaded for %s\n", type.c_str());
}

void set_sounds(const settings& store, const std::string& file, const std::string& type, unit& out) {
    for (const soundlist& list : sound_lists) {
        const std::string section = type + " " + list.name + " Sfx";
        // Keys count up from 0 and the first gap ends the list: with 0, 1 and 3 present, two
        // sounds are added and 3 is never read. A missing section simply gives an empty list.
        for (int i = 0;; ++i) {
            std::optional<std::int32_t> index = store.get_int(file.c_str(), section.c_str(), std::to_string(i).c_str());
            if (!index)
                break;
            (out.get_sfx().*list.add)(*index);
        }
    }
}

} // namespace

bool load_unit_files() {
    settings* store = world_settings();
    // Stops at the first file that fails. The null store is tested inside the loop so that this
    // case, too, is logged with a file's own message.
    for (const unitfile& file : unit_files) {
        const std::string name = data_file_name(file.key);
        if (store == nullptr || name.empty() || !store->load(name.c_str())) {
            write_log(file.load_failed, name.c_str());
            return false;
        }
    }
    return true;
}

unit* load_template_units() {
    settings* store = world_settings();
    // When there is no store or the files cannot be loaded, the function returns before touching
    // the current templates, which stay in place.
    std::optional<unitfiles> files = store != nullptr ? name_files() : std::nullopt;
    if (!files)
        return nullptr;
    const std::vector<std::string> types = read_name_list(*store, files->units.c_str(), "type");
    bool usable = true;
    // check_type stands on the left of the && so that it runs for every type; the other way round,
    // the first bad type would silence the messages for the rest.
    for (const std::string& type : types)
        usable = check_type(*store, files->units, type) && usable;
    // One bad type rejects the whole set, and the previous templates go too, with the count
    // brought to 0 to match.
    if (!usable) {
        free_template_units();
        theGlobals.theUnitTemplateCount = 0;
        write_log("There were some problems while loading and constructing the template units.\n");
        return nullptr;
    }

    // Built aside and owned locally, so an exception halfway frees the new array and leaves the
    // old one in use. An empty type list still gives a non-null pointer, so it counts as success
    // with a count of 0.
    auto templates = std::make_unique<unit[]>(types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        unit& out = templates[i];
        set_stats(*store, files->units, types[i], static_cast<int>(i), out);
        set_animations(*store, files->animations, types[i], out);
        set_portrait(*store, files->portraits, types[i], out);
        set_sounds(*store, files->sounds, types[i], out);
    }
    // Pointers into the previous array are dead from here on. Freeing first also keeps the old
    // array from leaking when the pointer is overwritten.
    free_template_units();
    theGlobals.theUnitTemplates = templates.release();
    theGlobals.theUnitTemplateCount = static_cast<std::int32_t>(types.size());
    {
        // Held just for the assignment, so threads asking for a name do not wait for the files to
        // be read.
        const std::lock_guard<std::mutex> guard(type_names_lock);
        type_names = types;
    }
    write_log("Unit settings (%s) and templates loaded without any problems.\n\n", files->units.c_str());
    return theGlobals.theUnitTemplates;
}

// Returns a copy made under the lock, so the caller's string survives a later reload. Numbers
// outside the list, negative ones included, give "unit".
std::string unit_type_name(std::int32_t type) {
    const std::lock_guard<std::mutex> guard(type_names_lock);
    return type >= 0 && static_cast<std::size_t>(type) < type_names.size() ? type_names[static_cast<std::size_t>(type)]
                                                                           : "unit";
}

namespace {

// Created on first use, so it is ready even for a caller that runs during static initialisation.
std::function<unit*()>& template_loader() {
    static std::function<unit*()> loader;
    return loader;
}

} // namespace

void set_template_loader(std::function<unit*()> loader) { template_loader() = std::move(loader); }

// An empty loader means none is installed, so passing one to set_template_loader brings back
// loading from files.
unit* load_mission_templates() { return template_loader() ? template_loader()() : load_template_units(); }

// Can be called repeatedly, as deleting null does nothing. The count is left alone: the caller has
// to set it to match.
void free_template_units() {
    delete[] theGlobals.theUnitTemplates;
    theGlobals.theUnitTemplates = nullptr;
}

// Matches the exact spelling, case included, and leaves the unit unchanged when it returns false.
// BuildSpeed is not in the table, so it is refused here.
bool apply_unit_key(unit& out, std::string_view key, std::int32_t value) {
    for (const unitkey& known : unit_keys)
        if (key == known.key) {
            known.apply(out, value);
            return true;
        }
    return false;
}
