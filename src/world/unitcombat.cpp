// Attacks, heals and every change of a unit's health in play.

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thingptrlist.h"
#include "foundation/wholenumber.h"
#include "world/facing.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/simulation.h"
#include "world/tables.h"
#include "world/unit.h"
#include "world/unitbroadcasts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <optional>

namespace {

// A projectile leaves the attacker's body as if it had flown this fast, whatever its speed.
constexpr std::int32_t launch_speed = 400;

// The share of damage armor lets through. Entries are percentages absorbed, held within 0-100
// so that no armor heals or doubles a hit.
double armor_factor(std::int32_t armor) {
    // Told once each time the table goes missing, not at every blow.
    static std::atomic<bool> told{false};
    const std::optional<float> absorbed = armor_absorption(armor);
    if (!absorbed) {
        if (!told.exchange(true))
            write_log("Error: (unit::attack) - no armor table, attacks deal no damage\n");
        return 0.0;
    }
    told = false;
    return 1.0 - std::clamp(static_cast<double>(*absorbed), 0.0, 100.0) * 0.01;
}

// The whole map as the view, so a unit's sounds pan by where it stands on the map.
sound_origin sound_at(float x) {
    const mission* current = theGlobals.theMission;
    return sound_origin{x, 0, current != nullptr ? current->get_map().get_pixel_width() : 0};
}


} // namespace

bool unit::attack(unit* target, std::int32_t /*elapsed_ms*/) { return act_on(target, false); }

bool unit::heal(unit* target, std::int32_t /*elapsed_ms*/) { return act_on(target, true); }

bool unit::act_on(unit* target, bool healing) {
    if (target == nullptr || action_timer > 0)
        return false;
    action_timer = whole(get_attack_delay());
    broadcast_unit_attack(*this, *target);
    if (get_display_speed() > 0) {
        put_state(US_ATTACK);
        get_animation(unitanimation::attack).set_loops(1);
    }
    // A client shows heals as they come but leaves damage to the server's word.
    double amount = get_damage();
    if (!healing)
        amount = simulation_decides() ? amount * armor_factor(target->get_armor()) : 0.0;
    const double dx = static_cast<double>(target->x) - x;
    const double dy = static_cast<double>(target->y) - y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (distance >= 1.0)
        facing = facing_toward(static_cast<float>(dx / distance), static_cast<float>(dy / distance));
    const float change = static_cast<float>(healing ? amount : -amount);
    if (get_range() < 2) {
        if (simulation_decides())
            target->change_health(change, this);
    } else {
        fire_projectile(target, -change);
    }
    sfx.play_attack(sound_at(x));
    return true;
}

void unit::fire_projectile(unit* target, float carried_damage) {
    const player* owner_of_unit = owner_player();
    const bool has_own = owner_of_unit != nullptr && !owner_of_unit->get_projectile_templates().empty();
    // Copied straight from a template: a default-made shot reads its picture from disk.
    projectile shot = has_own ? owner_of_unit->get_projectile_templates().front() : plain_shot();
    if (!has_own) {
        shot.set_speed(launch_speed);
        shot.set_homing(true);
    }
    shot.set_position(whole(x), whole(y));
    shot.set_target(target);
    shot.set_damage(carried_damage);
    shot.set_attacker(this);
    shot.update(get_radius() * 1000 / launch_speed);
    thingptrlist<projectile>* flying = theGlobals.theProjectileList;
    if (flying == nullptr)
        return;
    nodeptr<projectile> front;
    flying->get_first(front);
    flying->add_copy(front, shot);
}

void unit::change_health(float amount, unit* attacker) {
    if (health <= 0.0f)
        return;
    const std::int32_t before = get_health();
    health = std::min(health + amount, static_cast<float>(get_max_health()));
    if (health < 1.0f)
        health = 0.0f;
    note_scanned();
    settle_upkeep();
    if (amount < 0.0f && attacker != nullptr && damage > 0 && attacker->owner != owner && simulation_decides())
        fight_back(attacker);
    if (move_speed < 1)
        damaged = health <= static_cast<float>(max_health / 2);
    if (health <= 0.0f)
        die(attacker);
    if (get_health() != before)
        broadcast_unit_health(*this);
}

void unit::fight_back(unit* attacker) {
    const command* head = m_queue.get_head();
    const std::int32_t head_kind = head != nullptr ? head->kind : -1;
    const bool fighting = head_kind == CMD_ATTACK_UNIT || head_kind == CMD_ATTACK_AREA;
    if (!fighting && (head != nullptr || owner == 0))
        sfx.play_distress(owner, sound_at(x));
    switch (head_kind) {
    case CMD_HOLD:
        static_cast<targetcommand*>(m_queue.get_head())->target = attacker;
        break;
    case CMD_FOLLOW:
    case CMD_MOVE:
    case CMD_ATTACK_UNIT:
        break;
    default:
        order_target(CMD_ATTACK, attacker, false);
        break;
    }
}

void unit::die(unit* attacker) {
    corpse_time = world_random(1000) - 500;
    get_animation(unitanimation::dying).set_loops(1);
    put_state(US_DYING);
    // Straight to the queue: a unit killed in the middle of an upgrade or a forced move must
    // still let go of what it was doing.
    const command* head = m_queue.get_head();
    if (head != nullptr && head->kind == CMD_DO_UPGRADE) {
        unit* inside = static_cast<const targetcommand*>(head)->target;
        if (inside != nullptr && inside->state == US_INSIDE) {
            inside->put_state(US_STAND);
            inside->m_queue.clear();
        }
    }
    m_queue.clear();
    damaged = false;
    player* owner_of_unit = owner_player();
    if (simulation_decides()) {
        player* scorer = attacker != nullptr ? attacker->owner_player() : nullptr;
        if (scorer != nullptr)
            scorer->add_fame(attacker->owner == owner ? -1 : 1);
        // Only a finished house ever added its capacity.
        if (owner_of_unit != nullptr && (capabilities & CAP_HOUSING) != 0 && is_complete())
            owner_of_unit->change_food_capacity(-food_capacity);
    }
    if (owner_of_unit != nullptr)
        owner_of_unit->update_food_upkeep();
}
