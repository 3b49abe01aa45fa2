/*
 * Builds the projectile templates from two settings files and flies single projectiles from
 * shooter to target. Loading checks and fills a complete new set before it replaces the shared
 * array, then gives the local player coloured copies. In flight, position and speed must be set
 * before the target, because setting the target works out velocity and facing from them. After
 * that, update tests for arrival, deals the damage and otherwise moves the projectile, while draw
 * places its sprite relative to the view. Positions are kept as the centre of the picture in world
 * pixels.
 */
#include "world/projectile.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/wholenumber.h"
#include "world/datafiles.h"
#include "world/facing.h"
#include "world/mission.h"
#include "world/simulation.h"
#include "world/unit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The picture of every newly made projectile; fill_template replaces it only when the kind has a
// flight animation that loads.
constexpr const char* default_bolt = "gfx/bolt.bmp";
constexpr int default_bolt_directions = 8;
constexpr int default_bolt_fps = 20;

// The magnitude, kept within int range (the magnitude of INT32_MIN is not).
std::int32_t magnitude(std::int32_t value) {
    return static_cast<std::int32_t>(std::min<long long>(std::llabs(value), INT32_MAX));
}

// The keys every projectile kind must have.
constexpr const char* required_keys[] = {"Speed", "Homing", "Radius"};

// The loop goes on after a missing key, so the log names all the gaps in one run.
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
    // A kind called "Arrow" is looked up in the section "Arrow Moving".
    const std::string section = kind + " Moving";
    std::optional<std::int32_t> fps = store.get_int(file.c_str(), section.c_str(), "fps");
    std::optional<std::int32_t> frames = store.get_int(file.c_str(), section.c_str(), "num frames");
    std::optional<std::int32_t> directions = store.get_int(file.c_str(), section.c_str(), "num directions");
    std::optional<std::string> image = store.get_string(file.c_str(), section.c_str(), "image");
    // The sheet is loaded last in the chain, so no image is read for a section that lacks a key. A
    // false result is not an error: the kind keeps the default bolt.
    if (!fps || !frames || !directions || !image || !out.load(*image))
        return false;
    out.set_num_frames(*frames);
    out.set_num_directions(*directions);
    out.set_fps(*fps);
    return true;
}

// The fallbacks of 0 are not expected to matter, since check_kinds has already required these
// keys. For homing, any number other than 0 means yes.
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
    // The colour must come before the templates, because the player paints the copies while taking
    // them in.
    local->set_projectile_color(make_rgb(0, 255, 255));
    local->set_projectile_template(theGlobals.theProjectileTemplates, theGlobals.theProjectileTemplateCount);
}

// Projectiles fly only over the current mission's map, edges included.
bool on_map(std::int32_t x, std::int32_t y) {
    // On a map 640 pixels wide, x = 640 is still accepted and 641 is not.
    const mission* current = theGlobals.theMission;
    return current != nullptr && x >= 0 && y >= 0 && x <= current->get_map().get_pixel_width() &&
           y <= current->get_map().get_pixel_height();
}

// A side of the current mission's tiles; 0 without a mission.
std::int32_t tile_side(int (tileset::*side)() const) {
    const mission* current = theGlobals.theMission;
    return current != nullptr ? (current->get_map().get_tileset().*side)() : 0;
}

// Built on first use by plain_shot and dropped together with the templates.
std::unique_ptr<projectile> thePlainShot;

} // namespace

projectile::projectile() {
    m_sprite.load(default_bolt);
    m_sprite.set_num_directions(default_bolt_directions);
    m_sprite.set_fps(default_bolt_fps);
}

// Everything goes back to the defaults, the picture included, so a kind's own sprite has to be set
// again afterwards.
void projectile::reset() { *this = projectile(); }

// The direction of flight comes from the target alone, so a sign is dropped: -300 flies like 300.
void projectile::set_speed(std::int32_t pixels_per_second) { m_speed = magnitude(pixels_per_second); }

void projectile::set_radius(std::int32_t pixels) { m_radius = magnitude(pixels); }

// Both files go into the one settings store and are told apart by file name in each lookup. Every
// failure returns before the shared array is touched, so the earlier templates stay in use.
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
    // Until release, the new array belongs to this pointer and is freed if anything throws. The
    // array form is needed to match the delete[] in free_template_projectiles.
    auto templates = std::make_unique<projectile[]>(kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        fill_template(*store, projectiles, animations, kinds[i], templates[i]);
    // From here on, pointers into the old array are dead. The new array and count must both be
    // stored before the local player's copies are made, since those are read from the globals.
    free_template_projectiles();
    theGlobals.theProjectileTemplates = templates.release();
    theGlobals.theProjectileTemplateCount = static_cast<std::int32_t>(kinds.size());
    give_local_player_copies();
    write_log("Projectile settings (%s) and templates loaded without any problems.\n\n", projectiles.c_str());
    return true;
}

// The reference is good until free_template_projectiles runs, which a reload of the templates also
// does; fetch it anew rather than keeping it.
const projectile& plain_shot() {
    if (!thePlainShot)
        thePlainShot = std::make_unique<projectile>();
    return *thePlainShot;
}

void free_template_projectiles() {
    thePlainShot.reset();
    delete[] theGlobals.theProjectileTemplates;
    theGlobals.theProjectileTemplates = nullptr;
    theGlobals.theProjectileTemplateCount = 0;
}

// A point off the map is ignored and the old position stays. The velocity is not worked out again
// here, so a target set earlier would still be approached along the old line.
void projectile::set_position(std::int32_t x, std::int32_t y) {
    if (!on_map(x, y))
        return;
    m_x = static_cast<float>(x);
    m_y = static_cast<float>(y);
}

// A point off the map changes neither the target point nor the velocity.
void projectile::set_target_point(std::int32_t x, std::int32_t y) {
    if (!on_map(x, y))
        return;
    m_targetX = x;
    m_targetY = y;
    recompute_flight();
}

// With null, the last target point and velocity stay, so the projectile flies on to where the
// target was last aimed at.
void projectile::set_target(unit* target) {
    m_target = target;
    if (target != nullptr)
        set_target_point(whole(target->get_x()), whole(target->get_y()));
}

// With a speed of 300 pixels a second and a target 30 across and 40 down, the length is 50 and the
// direction (0.6, 0.8). The factor 0.001 turns seconds into milliseconds, giving a velocity of
// (0.18, 0.24) pixels per ms.
void projectile::recompute_flight() {
    const float dx = static_cast<float>(m_targetX) - m_x;
    const float dy = static_cast<float>(m_targetY) - m_y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // This branch also keeps a length of 0 from being divided by, and leaves the facing as it was.
    if (length < 1.0f) {
        // Less than a pixel to go: the next move lands on the point or past it.
        m_vx = dx;
        m_vy = dy;
        return;
    }
    const float nx = dx / length;
    const float ny = dy / length;
    set_facing(nx, ny);
    m_vx = static_cast<float>(m_speed) * nx * 0.001f;
    m_vy = static_cast<float>(m_speed) * ny * 0.001f;
}

void projectile::set_facing(float nx, float ny) { m_facing = facing_toward(nx, ny); }

bool projectile::passed(float goal_x, float goal_y) const {
    // With the goal at 100, the position at 104 and a positive velocity, the product is -4, so the
    // axis is passed. An axis without movement counts as passed, or a straight vertical shot could
    // never arrive. A projectile at rest on both axes has therefore arrived at once.
    auto axis_passed = [](float goal, float at, float v) {
        return v == 0.0f || (goal - at) * (v > 0.0f ? 1.0f : -1.0f) <= 0.0f;
    };
    return axis_passed(goal_x, m_x, m_vx) && axis_passed(goal_y, m_y, m_vy);
}

bool projectile::passed_target_point() const {
    return passed(static_cast<float>(m_targetX), static_cast<float>(m_targetY));
}

// Measured against where the unit is now, not the point aimed at, so a unit that has moved can be
// hit before the target point is reached.
bool projectile::passed_target() const { return m_target != nullptr && passed(m_target->get_x(), m_target->get_y()); }

void projectile::update(std::int32_t elapsed_ms) {
    if (!m_alive)
        return;
    // Arrival is tested before moving, so a step that carries the projectile past its goal takes
    // effect at the next update.
    if (passed_target_point() || passed_target()) {
        // Once cleared, later updates return early, so the damage is dealt at most once. Where the
        // simulation does not decide, the projectile simply disappears.
        m_alive = false;
        // A unit inside a building is out of the fight until it comes out.
        if (m_target != nullptr && simulation_decides() && m_target->get_state() != US_INSIDE)
            m_target->change_health(-m_damage, m_attacker);
        return;
    }
    // Aiming again before the step sends this move toward the target's present position. Without
    // homing, the velocity set at launch is kept.
    if (m_homing)
        set_target(m_target);
    // At 0.18 pixels per ms, an update of 50 ms moves it 9 pixels.
    m_x += static_cast<float>(elapsed_ms) * m_vx;
    m_y += static_cast<float>(elapsed_ms) * m_vy;
}

bool projectile::draw(bitmap& dest, std::int32_t view_x, std::int32_t view_y, std::int32_t elapsed_ms) {
    if (!m_alive)
        return false;
    // The leading 0LL makes the subtraction 64-bit, so a far-off view cannot make it wrap. A draw
    // position of 500 with the view at 420 lands at 80.
    m_sprite.set_position(clamp_to_int(0LL + get_draw_x() - view_x), clamp_to_int(0LL + get_draw_y() - view_y));
    m_sprite.set_direction(m_facing);
    return m_sprite.draw(dest, elapsed_ms);
}

std::int32_t projectile::get_x() const { return whole(m_x); }

bool projectile::is_inside(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) const {
    // 64 bits: the edges of a frame near the int limits must not wrap.
    const long long width = m_sprite.get_frame_width();
    const long long height = m_sprite.get_frame_height();
    const long long frame_left = get_x() - width / 2;
    const long long frame_top = get_y() - height / 2;
    // The comparisons are strict: a frame that just touches an edge is not inside. A frame 32 wide
    // centred on 100 spans 84 to 116, so a right edge of 116 fails and 117 passes.
    return frame_left > left && frame_left + width < right && frame_top > top && frame_top + height < bottom;
}

std::int32_t projectile::get_y() const { return whole(m_y); }

// With tiles 32 wide, x = 100 is in column 3. The result is -1 when no mission gives a tile size.
std::int32_t projectile::get_cell_x() const {
    const std::int32_t side = tile_side(&tileset::get_tile_width);
    return side > 0 ? get_x() / side : -1;
}

std::int32_t projectile::get_cell_y() const {
    const std::int32_t side = tile_side(&tileset::get_tile_height);
    return side > 0 ? get_y() / side : -1;
}

// Turns the centre into the frame's left edge: x = 100 with a frame 32 wide gives 84.
std::int32_t projectile::get_draw_x() const { return clamp_to_int(0LL + get_x() - m_sprite.get_frame_width() / 2); }

std::int32_t projectile::get_draw_y() const { return clamp_to_int(0LL + get_y() - m_sprite.get_frame_height() / 2); }
