#pragma once
// One missile of a ranged attack or a heal, and the projectile templates, one per projectile
// kind of the projectiles file. Every projectile starts as a copy of a template; the local
// player holds copies in its projectile colour. Flight and impact come with the simulation.

#include "graphics/rgb.h"
#include "graphics/sprite.h"

#include <cstdint>

class unit;

class projectile {
public:
    // A live projectile with the default bolt as its picture.
    projectile();
    virtual ~projectile() = default;
    projectile(const projectile&) = default;
    projectile& operator=(const projectile&) = default;

    // Back to a fresh projectile, for reuse (the default bolt is read again).
    void reset();

    // Only the magnitude counts.
    void set_speed(std::int32_t pixels_per_second);
    void set_homing(bool homes) { m_homing = homes; }
    // Only the magnitude counts.
    void set_radius(std::int32_t pixels);
    // The flight animation, 8 directions.
    void set_sprite(const sprite& animation) { m_sprite = animation; }
    // Tints the flight animation in a player's projectile colour.
    void set_color(rgb colour) { m_sprite.colorize(colour); }

    std::int32_t get_speed() const { return m_speed; }
    bool is_homing() const { return m_homing; }
    std::int32_t get_radius() const { return m_radius; }
    bool is_alive() const { return m_alive; }
    sprite& get_sprite() { return m_sprite; }
    const sprite& get_sprite() const { return m_sprite; }

private:
    std::int32_t m_speed = 0;       // pixels per second
    float m_damage = 0.0f;          // health taken from the target on impact; negative heals
    float m_x = 0.0f;               // world pixels
    float m_y = 0.0f;
    std::int32_t m_targetX = 0;     // the point it flies to
    std::int32_t m_targetY = 0;
    float m_vx = 0.0f;              // pixels per ms
    float m_vy = 0.0f;
    unit* m_target = nullptr;       // the unit aimed at
    unit* m_attacker = nullptr;     // the unit that fired it
    sprite m_sprite;
    std::int32_t m_radius = 0;      // carried along; impacts hit only the target
    std::int32_t m_facing = 0;      // 0-7, the sprite's direction
    bool m_homing = false;          // re-aims at the target every frame
    bool m_alive = true;            // in flight
};

// Builds the projectile templates from the projectiles file and gives the local player its
// coloured copies. On failure the templates stay as they were.
bool load_template_projectiles();
void free_template_projectiles();
