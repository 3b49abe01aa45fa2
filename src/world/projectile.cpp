#include "world/projectile.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "world/datafiles.h"
#include "world/mission.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* default_bolt = "gfx/bolt.bmp";
constexpr int default_bolt_directions = 8;
constexpr int default_bolt_fps = 20;

// The magnitude, kept within int range (the magnitude of INT32_MIN is not).
std::int32_t magnitude(std::int32_t value) {
    return static_cast<std::int32_t>(std::min<long long>(std::llabs(value), INT32_MAX));
}

// The keys every projectile kind must have.
constexpr const char* required_keys[] = {"Speed", "Homing", "Radius"};

bool check_kinds(const settings& store, const std::string& file, const std::vector<std::string>& kinds) {
    bool complete = true;
    for (const std::string& kind : kinds) {
        for (const char* key : required_keys) {
            if (!store.get_int(file.c_str(), kind.c_str(), key)) {
                write_log("Error: '%s' setting not found for unit type '%s'\n", key, kind.c_str());
                complete = false;
            }
        }
    }
    return complete;
}

// The kind's flight animation from the unit animations file, when all its keys are there and
// its sheet loads.
bool load_flight_animation(const settings& store, const std::string& file, const std::string& kind,
                           sprite& out) {
    const std::string section = kind + " Moving";
    std::optional<std::int32_t> fps = store.get_int(file.c_str(), section.c_str(), "fps");
    std::optional<std::int32_t> frames = store.get_int(file.c_str(), section.c_str(), "num frames");
    std::optional<std::int32_t> directions = store.get_int(file.c_str(), section.c_str(), "num directions");
    std::optional<std::string> image = store.get_string(file.c_str(), section.c_str(), "image");
    if (!fps || !frames || !directions || !image || !out.load(*image))
        return false;
    out.set_num_frames(*frames);
    out.set_num_directions(*directions);
    out.set_fps(*fps);
    return true;
}

void fill_template(const settings& store, const std::string& projectiles, const std::string& animations,
                   const std::string& kind, projectile& out) {
    const char* section = kind.c_str();
    out.set_speed(store.get_int(projectiles.c_str(), section, "Speed").value_or(0));
    out.set_homing(store.get_int(projectiles.c_str(), section, "Homing").value_or(0) != 0);
    out.set_radius(store.get_int(projectiles.c_str(), section, "Radius").value_or(0));
    sprite flight;
    if (load_flight_animation(store, animations, kind, flight)) {
        out.set_sprite(flight);
        write_log("  Moving animation loaded for %s\n", section);
    }
}

// Only the local player fires coloured copies; it may be missing when no mission is loaded.
void give_local_player_copies() {
    player* local = theGlobals.theMission != nullptr ? theGlobals.theMission->get_player(0) : nullptr;
    if (local == nullptr)
        return;
    local->set_projectile_color(make_rgb(0, 255, 255));
    local->set_projectile_template(theGlobals.theProjectileTemplates, theGlobals.theProjectileTemplateCount);
}

} // namespace

projectile::projectile() {
    m_sprite.load(default_bolt);
    m_sprite.set_num_directions(default_bolt_directions);
    m_sprite.set_fps(default_bolt_fps);
}

void projectile::reset() { *this = projectile(); }

void projectile::set_speed(std::int32_t pixels_per_second) { m_speed = magnitude(pixels_per_second); }

void projectile::set_radius(std::int32_t pixels) { m_radius = magnitude(pixels); }

bool load_template_projectiles() {
    const std::string projectiles = data_file_name("projectiles");
    const std::string animations = data_file_name("unit animations");
    settings* store = world_settings();
    if (store == nullptr || projectiles.empty() || !store->load(projectiles.c_str())) {
        write_log("Error: Failed to load unit settings file (%s)\n", projectiles.c_str());
        return false;
    }
    if (animations.empty() || !store->load(animations.c_str())) {
        write_log("Error: Failed to load unit animation settings file (%s)\n", animations.c_str());
        return false;
    }
    const std::vector<std::string> kinds = read_name_list(*store, projectiles.c_str(), "type");
    if (!check_kinds(*store, projectiles, kinds)) {
        write_log("There were some problems while loading and constructing the template projectiles.\n");
        return false;
    }
    auto templates = std::make_unique<projectile[]>(kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        fill_template(*store, projectiles, animations, kinds[i], templates[i]);
    free_template_projectiles();
    theGlobals.theProjectileTemplates = templates.release();
    theGlobals.theProjectileTemplateCount = static_cast<std::int32_t>(kinds.size());
    give_local_player_copies();
    write_log("Projectile settings (%s) and templates loaded without any problems.\n\n", projectiles.c_str());
    return true;
}

void free_template_projectiles() {
    delete[] theGlobals.theProjectileTemplates;
    theGlobals.theProjectileTemplates = nullptr;
    theGlobals.theProjectileTemplateCount = 0;
}

void projectile::set_position(std::int32_t, std::int32_t) {}
void projectile::set_target_point(std::int32_t, std::int32_t) {}
void projectile::set_target(unit* target) { m_target = target; }
void projectile::update(std::int32_t) {}
bool projectile::draw(bitmap&, std::int32_t, std::int32_t, std::int32_t) { return false; }
std::int32_t projectile::get_x() const { return static_cast<std::int32_t>(m_x); }
std::int32_t projectile::get_y() const { return static_cast<std::int32_t>(m_y); }
std::int32_t projectile::get_cell_x() const { return 0; }
std::int32_t projectile::get_cell_y() const { return 0; }
std::int32_t projectile::get_draw_x() const { return 0; }
std::int32_t projectile::get_draw_y() const { return 0; }
