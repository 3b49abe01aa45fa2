// The rules that act on a unit outside its commands: hunger, hero auras, promotion, the
// search for something to attack or heal, and bringing units into the world.

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thingptrlist.h"
#include "foundation/wholenumber.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/quadtree.h"
#include "world/simulation.h"
#include "world/unit.h"
#include "world/unitbroadcasts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::int32_t hero_aura_radius = 400;

// Wire order of NM_UHERO_STATS: the hero_levels slot each byte fills.
constexpr std::array<std::size_t, HERO_LEVEL_COUNT> wire_slot{0, 1, 9, 2, 8, 3, 4, 5, 6, 7};

// Rates of 0 or less would never let the hunger loops end.
bool hunger_rates_usable() {
    static std::atomic<bool> told{false};
    if (theGlobals.theFoodIntakeRate > 0 && theGlobals.theHungerDamageRate > 0) {
        told = false;
        return true;
    }
    if (!told.exchange(true))
        write_log("Error: (unit::eat) - food intake rate %i and hunger damage rate %i must be above 0; units do not "
                  "eat\n",
                  theGlobals.theFoodIntakeRate, theGlobals.theHungerDamageRate);
    return false;
}

// The health level's factor on health and maximum health.
double health_factor(std::int32_t level) { return 1.0 + level * theGlobals.theHeroBonuses[BONUS_HEALTH] * 0.01; }

bool alive(const scanrecord& member) { return whole(member.health) > 0 && member.state != US_INSIDE; }


} // namespace

void unit::eat(std::int32_t elapsed_ms) {
    player* owner_of_unit = owner_player();
    if (owner_of_unit == nullptr || !simulation_decides() || !hunger_rates_usable())
        return;
    const std::int32_t intake_rate = theGlobals.theFoodIntakeRate;
    const std::int32_t damage_rate = theGlobals.theHungerDamageRate;
    const std::int32_t meal = -std::min(std::abs(food_intake), INT_MAX);
    hunger_timer = static_cast<std::int32_t>(std::min<long long>(0LL + hunger_timer + std::max(elapsed_ms, 0), INT_MAX));
    if (starving && owner_of_unit->add_food(meal))
        starving = false;
    while (hunger_timer >= intake_rate && !starving) {
        hunger_timer -= intake_rate;
        if (!owner_of_unit->add_food(meal))
            starving = true;
    }
    const bool spared = (capabilities & (CAP_HARVEST | CAP_BUILD)) != 0;
    while (hunger_timer >= damage_rate && starving) {
        hunger_timer -= damage_rate;
        if (!spared && health > 0.0f)
            change_health(-1.0f, nullptr);
    }
}

void unit::update_aura() {
    player* owner_of_unit = owner_player();
    if (hero || owner_of_unit == nullptr || health <= 0.0f)
        return;
    // The best of every hero in reach, applied once, so several heroes or a hero coming and
    // going never compound the health change.
    herolevels best{};
    owner_of_unit->get_heroes().for_each([&](const unit& leader) {
        if (leader.category == category && leader.health >= 1.0f && distance_to(&leader) < leader.aura_radius) {
            for (std::size_t i = 0; i < best.size(); ++i)
                best[i] = std::max(best[i], leader.hero_levels[i]);
        }
        return true;
    });
    apply_levels(best);
}

void unit::take_aura(const unit& leader) {
    if (hero)
        return;
    herolevels raised = hero_levels;
    for (std::size_t i = 0; i < raised.size(); ++i)
        raised[i] = std::max(raised[i], leader.hero_levels[i]);
    apply_levels(raised);
}

void unit::clear_aura() {
    if (!hero)
        apply_levels(herolevels{});
}

void unit::apply_levels(const herolevels& levels) {
    if (levels == hero_levels)
        return;
    const std::int32_t old_health_level = hero_levels[HL_HEALTH];
    hero_levels = levels;
    if (levels[HL_HEALTH] != old_health_level && health > 0.0f) {
        // Health keeps its share of the maximum; losing an aura never kills.
        const double scaled = health * health_factor(levels[HL_HEALTH]) / health_factor(old_health_level);
        health = static_cast<float>(std::max(scaled, 1.0));
        note_scanned();
        settle_upkeep();
    }
    if (m_sight.added)
        update_sight(true);
}

void unit::promote() {
    // A second promotion would double the health again.
    if (hero)
        return;
    max_health = whole(2.0 * max_health);
    health = static_cast<float>(get_max_health());
    note_scanned();
    damage = whole(damage * 1.5);
    armor = whole(armor * 1.5);
    hero = true;
    regeneration = 1;
    aura_radius = hero_aura_radius;
    capabilities |= CAP_UPGRADER;
    note_type_change();
    settle_upkeep();
}

bool unit::find_target() {
    mission* current = theGlobals.theMission;
    if (current == nullptr || !simulation_decides())
        return false;
    // Kept between calls: every unit scans once a second, and a fresh list each time was a
    // heap allocation per unit.
    thread_local std::vector<scanrecord> near;
    current->get_quadtree().get_records_in_square(get_cell_x(), get_cell_y(), get_scan_radius(), near);
    const bool healer = (capabilities & CAP_HEAL) != 0;
    // A building cannot go after a target: it picks only what it can reach now.
    const bool reaches_only = move_speed < 1;
    unit* chosen = nullptr;
    std::int32_t chosen_distance = 0;
    bool chosen_armed = false;
    for (const scanrecord& record : near) {
        unit* candidate = record.member;
        if (candidate == this)
            continue;
        if (healer) {
            // Only the own side's wounded are read past their records.
            if (record.owner != owner || !alive(record) || (reaches_only && !in_range_of(candidate)) ||
                record.health >= static_cast<float>(candidate->get_max_health()))
                continue;
            const std::int32_t distance = distance_to(record);
            if (chosen == nullptr || distance < chosen_distance) {
                chosen = candidate;
                chosen_distance = distance;
            }
            continue;
        }
        // Every scanner looks at the whole crowd around it once a second, all in the same frame:
        // side, life and distance come from the records, and only a candidate that could beat
        // the choice so far (nearer than an armed choice, or armed after the first) has its
        // arms and the fog looked at.
        if (record.owner == owner || !alive(record) || (reaches_only && !in_range_of(candidate)))
            continue;
        const std::int32_t distance = distance_to(record);
        if (chosen_armed && distance >= chosen_distance)
            continue;
        const bool armed = candidate->get_damage() > 0.0;
        if (chosen != nullptr && !armed)
            continue;
        if (!is_visible_to(record, owner))
            continue;
        chosen = candidate;
        chosen_distance = distance;
        chosen_armed = armed;
    }
    if (chosen == nullptr)
        return false;
    m_queue.insert_target_command(healer ? CMD_HEAL : CMD_ATTACK, chosen);
    m_queue.set_started(false);
    return true;
}

std::int32_t unit::get_scan_radius() const { return std::max(get_sight(), get_range()); }

unit* find_unit_by_id(std::uint32_t id) {
    thingptrlist<unit>* units = theGlobals.theUnitList;
    if (units == nullptr)
        return nullptr;
    unit* found = nullptr;
    units->for_each([&](unit& member) {
        if (member.get_id() == id)
            found = &member;
        return found == nullptr;
    });
    return found;
}

nodeptr<unit> spawn_unit(unit& source, bool announce_it) {
    nodeptr<unit> at;
    thingptrlist<unit>* units = theGlobals.theUnitList;
    if (units == nullptr) {
        write_log("Error: (spawn_unit) - there is no unit list\n");
        return at;
    }
    // The copy sees for itself; whatever the prepared unit added goes back.
    source.update_sight(false);
    units->get_first(at);
    if (!units->add_copy(at, source)) {
        write_log("Error: (spawn_unit) - failed to add unit %u to the unit list\n", source.get_id());
        return nodeptr<unit>();
    }
    unit* spawned = units->get(at);
    mission* current = theGlobals.theMission;
    player* owner_of_unit = current != nullptr && spawned->get_owner() >= 0 ? current->get_player(spawned->get_owner()) : nullptr;
    if (owner_of_unit != nullptr)
        owner_of_unit->add_unit(spawned);
    spawned->enter_quadtree();
    spawned->update_sight(true);
    if (announce_it)
        broadcast_new_unit(*spawned);
    return at;
}

void unpack_hero_levels(herolevels& out, const std::uint8_t* in) {
    for (std::size_t i = 0; i < wire_slot.size(); ++i)
        out[wire_slot[i]] = in[i];
}

void pack_hero_levels(std::uint8_t* out, const herolevels& in) {
    for (std::size_t i = 0; i < wire_slot.size(); ++i)
        out[i] = static_cast<std::uint8_t>(std::clamp(in[wire_slot[i]], 0, 255));
}
