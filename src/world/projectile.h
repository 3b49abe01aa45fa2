#pragma once
// One missile of a ranged attack or a heal, and the projectile templates, one per projectile
// kind of the projectiles file. Every projectile starts as a copy of a template; the local
// player holds copies in its projectile colour.
//
// A projectile flies from its attacker toward a target point, or, homing, toward its target
// unit wherever it goes; the frame it has passed the point or the unit it lands and changes the
// target's health by its damage (negative damage heals). A spent projectile stays inactive
// until its list lets it go.

#include "graphics/rgb.h"
#include "graphics/sprite.h"

#include <cstdint>

class bitmap;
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

    // Flight. Points outside the map are ignored; a new target point re-aims the projectile.
    void set_position(std::int32_t x, std::int32_t y);
    void set_target_point(std::int32_t x, std::int32_t y);
    // Aims at the unit's present position.
    void set_target(unit* target);
    void set_attacker(unit* attacker) { m_attacker = attacker; }
    void set_damage(float damage) { m_damage = damage; }
    // Lands (when it has passed its point or its target) or flies on by the elapsed time.
    void update(std::int32_t elapsed_ms);
    // Draws a live projectile for a view whose top left is at (view_x, view_y) world pixels;
    // false for a spent one.
    bool draw(bitmap& dest, std::int32_t view_x, std::int32_t view_y, std::int32_t elapsed_ms);

    std::int32_t get_x() const;
    std::int32_t get_y() const;
    // Whether the sprite's frame, centred on the position, lies wholly and strictly inside the
    // rectangle (world pixels).
    bool is_inside(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) const;
    std::int32_t get_cell_x() const;
    std::int32_t get_cell_y() const;
    std::int32_t get_draw_x() const;
    std::int32_t get_draw_y() const;
    std::int32_t get_facing() const { return m_facing; }
    float get_vx() const { return m_vx; }
    float get_vy() const { return m_vy; }
    float get_damage() const { return m_damage; }
    unit* get_target() const { return m_target; }
    unit* get_attacker() const { return m_attacker; }
    std::int32_t get_speed() const { return m_speed; }
    bool is_homing() const { return m_homing; }
    std::int32_t get_radius() const { return m_radius; }
    bool is_alive() const { return m_alive; }
    sprite& get_sprite() { return m_sprite; }
    const sprite& get_sprite() const { return m_sprite; }

private:
    void recompute_flight();
    void set_facing(float nx, float ny);
    bool passed_target_point() const;
    bool passed_target() const;
    bool passed(float goal_x, float goal_y) const;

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
// Also forgets the plain shot.
void free_template_projectiles();
// A default-made shot, its picture read from disk once per game rather than once per arrow: for
// the shots of units whose owner has no projectile templates.
const projectile& plain_shot();
