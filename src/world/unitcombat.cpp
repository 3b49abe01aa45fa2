// Attacks, heals and every change of a unit's health in play.

#include "world/unit.h"

bool unit::attack(unit* target, std::int32_t /*elapsed_ms*/) { return act_on(target, false); }

bool unit::heal(unit* target, std::int32_t /*elapsed_ms*/) { return act_on(target, true); }

bool unit::act_on(unit* target, bool /*healing*/) { return target != nullptr && action_timer <= 0; }

void unit::fire_projectile(unit* /*target*/, float /*carried_damage*/) {}

void unit::change_health(float amount, unit* /*attacker*/) {
    if (health > 0.0f)
        health += amount;
}

void unit::fight_back(unit* /*attacker*/) {}

void unit::die(unit* /*attacker*/) {}
