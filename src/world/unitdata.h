#pragma once
// What a unit is made of: what its type gives it and what this one unit is doing, with the
// states and animations both name. Kept apart from the unit's class so that code that only
// speaks of states, hero levels or animations need not be rebuilt with it.

#include "audio/unitsfx.h"
#include "graphics/advbinsprite.h"
#include "graphics/binsprite.h"
#include "platform/surface.h"

#include <array>
#include <cstdint>

// Unit states.
inline constexpr std::int32_t US_STAND = 0;    // idle or between actions
inline constexpr std::int32_t US_MOVE = 1;
inline constexpr std::int32_t US_ATTACK = 2;   // attacking, harvesting, building, repairing
inline constexpr std::int32_t US_DAMAGED = 3;  // no rule enters it
inline constexpr std::int32_t US_DYING = 4;    // health fell below 1; plays Dying once
inline constexpr std::int32_t US_DEAD = 5;     // a corpse
inline constexpr std::int32_t US_WORKING = 6;  // a building recruiting or upgrading; refuses orders
inline constexpr std::int32_t US_INSIDE = 7;   // being upgraded inside a building: not drawn, no target

// The seven animations of a unit type, in their settings order.
enum class unitanimation { standing, moving, attack, damaged, dying, dead, construction };
inline constexpr int UNIT_ANIMATION_COUNT = 7;

// The hero levels: Heroes carry their own, other units the best of the heroes whose aura
// covers them. Levels 8 and 9 are carried along; no rule reads them.
enum heroslot { HL_ARMOR, HL_ATTACK_SPEED, HL_DAMAGE, HL_HEALTH, HL_SPEED, HL_RANGE, HL_REGENERATION, HL_SIGHT };
inline constexpr int HERO_LEVEL_COUNT = 10;
using herolevels = std::array<std::int32_t, HERO_LEVEL_COUNT>;

// A corpse is no longer drawn once it has lain this long.
inline constexpr std::int32_t CORPSE_LIFETIME_MS = 60000;

// What a unit's type gives it (the units file's values and the type's pictures and sounds).
struct unittypedata {
    std::int32_t armor = 0;           // index into the armor table
    std::int32_t attack_delay = 0;    // ms between attacks, also between harvest, build and repair steps
    std::int32_t damage = 0;          // per hit; health restored by healers and repairers
    std::int32_t max_health = 0;
    std::int32_t move_speed = 0;      // pixels per second; 0 makes a building
    std::int32_t range = 0;           // tiles; below 2 the unit fights in melee
    std::int32_t regeneration = 0;
    std::int32_t sight = 0;           // cells
    std::int32_t food_capacity = 0;   // food a harvester carries; capacity a house adds
    std::int32_t build_speed = 0;     // progress per build or upgrade step
    std::int32_t cost = 0;            // gold
    std::int32_t type = 0;            // template index
    std::array<advbinsprite, UNIT_ANIMATION_COUNT> animations;
    binsprite portrait;
    platform::rect selection_rect;
    std::uint32_t tech = 0;           // upgrade building: the templates it turns units into, lowest bit first
    std::int32_t food_intake = 0;     // food eaten per intake period
    std::int32_t category = 0;
    std::int32_t base_unit = 0;       // the template an upgrade building accepts
    std::int32_t train_unit = 0;      // read by the computer player
    std::int32_t rank = 0;            // selection order
    std::int32_t size = 0;            // pixels; the ground marker's radius
    std::uint32_t capabilities = 0;   // CAP_ bits
    unitsfx sfx;
};

// What one unit is doing. A template holds these too, so a copy of it starts from them.
// What other units' scans read comes first, in one cache line.
struct unitinstancedata {
    std::int32_t owner = -1;          // player number; -1 for none
    float health = 0.0f;
    float x = 0.0f;                   // world pixels of the unit's foot point
    float y = 0.0f;
    std::int32_t state = US_STAND;
    float vx = 0.0f;                  // pixels per ms while moving
    float vy = 0.0f;
    std::int32_t facing = 4;          // 0-7 clockwise from north; a building site's stage 0-3
    std::int32_t action_timer = 0;    // ms until the unit may act again
    bool hero = false;
    std::int32_t aura_radius = 0;     // pixels
    herolevels hero_levels{};
    std::int32_t carried_food = 0;
    bool damaged = false;             // a building at or below half health shows Damaged
    std::int32_t progress = -1;       // -1 complete; else hundredths of max health built
    std::int32_t hunger_timer = 0;
    bool starving = false;
    std::int32_t corpse_time = 0;     // ms since death
    std::int32_t second_timer = 0;
    std::int32_t second_period = 1000;
};
