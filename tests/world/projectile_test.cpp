/*
 * Checks a projectile's flight from aim to impact, mostly by building one by hand and stepping
 * update with fixed millisecond frames until it is no longer alive. The shots get their speed,
 * homing flag and position before their target, because the velocity can be read as soon as the
 * target is set. Targets live in a ruleworld, and an impact is read back as lost health: a
 * hand-made shot carries 10 damage, so one hit takes a unit from 100 to 90.
 */
#include "ruleworld.h"

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "world/projectile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Takes the head of the global projectile list, which is where a shot just fired is expected. Call
// it only after something was fired, since the entry found is dereferenced at once.
projectile& newest_projectile() {
    nodeptr<projectile> first;
    theGlobals.theProjectileList->get_first(first);
    return *theGlobals.theProjectileList->get(first);
}

// The target is set last, so the aim is worked out from the final speed and position. The speed is
// cut to a whole number before it is stored.
projectile aimed(float speed, bool homing, int from_x, int from_y, unit* target) {
    projectile shot;
    shot.set_speed(static_cast<std::int32_t>(speed));
    shot.set_homing(homing);
    shot.set_position(from_x, from_y);
    shot.set_damage(10.0f);
    shot.set_target(target);
    return shot;
}

TEST(projectile, a_homing_projectile_follows_its_target_and_a_plain_one_lands_where_it_aimed) {
    for (const bool homing : {true, false}) {
        ruleworld world;
        unit& runner = world.spawn({.owner = 2, .x = 600.0f, .y = 300.0f});
        projectile shot = aimed(400.0f, homing, 300, 300, &runner);
        // The target runs north at a third of the projectile's speed.
        int frames = 0;
        // The frame limit ends the loop if the shot never lands, and the check after it then fails
        // instead of hanging.
        while (shot.is_alive() && frames < 200) {
            // In one 16 ms frame the runner moves 133 x 0.016, about 2.1 pixels, while the shot
            // covers 400 x 0.016 = 6.4, so a homing shot must catch up.
            runner.place_at(runner.get_x(), runner.get_y() - 133.0f * 0.016f);
            shot.update(16);
            ++frames;
        }
        EXPECT_FALSE(shot.is_alive()) << homing;
        // A plain projectile lands where the target stood when it was fired; the blow still
        // falls on its target, wherever that is now.
        EXPECT_EQ(runner.get_health(), 90) << homing;
        // The 8 pixels allowed to the homing shot are a little more than one frame's step of 6.4
        // pixels.
        if (homing)
            EXPECT_NEAR(shot.get_y(), runner.get_y(), 8.0f);
        else
            EXPECT_NEAR(shot.get_y(), 300.0f, 1.0f);
    }
}

TEST(projectile, an_axis_without_movement_does_not_count_toward_arrival) {
    ruleworld world;
    unit& below = world.spawn({.owner = 2, .x = 300.0f, .y = 500.0f});
    projectile shot = aimed(400.0f, false, 300, 300, &below);
    EXPECT_EQ(shot.get_vx(), 0.0f);
    EXPECT_EQ(shot.get_facing(), 4);
    below.place_at(900.0f, 500.0f); // x no longer matches; only y decides
    int frames = 0;
    while (shot.is_alive() && frames < 100) {
        shot.update(10);
        ++frames;
    }
    EXPECT_EQ(frames, 51); // 200 px at 4 px per frame, then the landing frame
    EXPECT_EQ(below.get_health(), 90);
}

TEST(projectile, points_off_the_map_are_ignored) {
    ruleworld world;
    unit& target = world.spawn({.owner = 2, .x = 500.0f, .y = 300.0f});
    projectile shot = aimed(400.0f, false, 300, 300, &target);
    const float vx = shot.get_vx();
    shot.set_target_point(-1, 300);
    // One pixel beyond the far edge of a map 64 tiles wide; the edge itself is accepted further
    // down.
    shot.set_target_point(300, 64 * ruleworld::tile + 1);
    EXPECT_EQ(shot.get_vx(), vx);
    shot.set_position(-5, 10);
    // A refused position changes nothing, so x is still the 300 given by aimed.
    EXPECT_EQ(shot.get_x(), 300);
    shot.set_position(64 * ruleworld::tile, 64 * ruleworld::tile); // the far edge is on the map
    EXPECT_EQ(shot.get_x(), 64 * ruleworld::tile);
}

TEST(projectile, less_than_a_pixel_to_go_lands_on_the_next_frame) {
    ruleworld world;
    unit& target = world.spawn({.owner = 2, .x = 300.5f, .y = 300.0f});
    projectile shot = aimed(400.0f, false, 300, 300, &target);
    EXPECT_TRUE(shot.is_alive());
    shot.update(16); // passed its point already (both velocity parts 0)
    EXPECT_FALSE(shot.is_alive());
    EXPECT_EQ(target.get_health(), 90);
    shot.update(16); // spent: nothing more
    EXPECT_EQ(target.get_health(), 90);
}

TEST(projectile, a_fired_projectile_leaves_the_attackers_body) {
    ruleworld world;
    unit& archer = world.spawn({.owner = 1, .x = 300.0f, .y = 300.0f, .range = 5});
    unit& target = world.spawn({.owner = 2, .x = 500.0f, .y = 300.0f});
    ASSERT_TRUE(archer.attack(&target, 16));
    projectile& shot = newest_projectile();
    EXPECT_EQ(shot.get_x(), 316); // radius 16: 40 ms at 400 pixels per second
    EXPECT_EQ(shot.get_y(), 300);
    EXPECT_EQ(shot.get_facing(), 2);
    EXPECT_TRUE(shot.is_homing());
    EXPECT_EQ(shot.get_speed(), 400);
    EXPECT_EQ(shot.get_target(), &target);
}

TEST(projectile, impacts_spare_units_inside_buildings_and_change_nothing_on_a_client) {
    ruleworld world;
    unit& inside = world.spawn({.owner = 2, .x = 310.0f, .y = 300.0f});
    inside.set_state(US_INSIDE);
    projectile shot = aimed(400.0f, false, 300, 300, &inside);
    // The target is 10 pixels away and a frame covers 6.4, so ten frames are more than enough to
    // land.
    for (int frame = 0; frame < 10; ++frame)
        shot.update(16);
    EXPECT_FALSE(shot.is_alive());
    EXPECT_EQ(inside.get_health(), 100);

    // The unit stands again, so only the network flag can explain why the second shot does no
    // harm.
    inside.set_state(US_STAND);
    theGlobals.theNetworkGame = true;
    projectile shown = aimed(400.0f, false, 300, 300, &inside);
    for (int frame = 0; frame < 10; ++frame)
        shown.update(16);
    EXPECT_FALSE(shown.is_alive());
    EXPECT_EQ(inside.get_health(), 100);
}

TEST(projectile, only_live_projectiles_are_drawn_centred_on_their_position) {
    ruleworld world;
    unit& target = world.spawn({.owner = 2, .x = 500.0f, .y = 300.0f});
    projectile shot = aimed(400.0f, false, 300, 300, &target);
    sprite bolt;
    bitmap picture;
    ASSERT_TRUE(picture.create(80, 10)); // 8 directions of 10 x 10
    bolt.set_bitmap(picture);
    bolt.set_num_directions(8);
    shot.set_sprite(bolt);
    // Half of the 10 pixel frame is taken off the position: 300 - 5 = 295.
    EXPECT_EQ(shot.get_draw_x(), 295);
    EXPECT_EQ(shot.get_draw_y(), 295);
    EXPECT_EQ(shot.get_cell_x(), 300 / ruleworld::tile);
    bitmap screen;
    ASSERT_TRUE(screen.create(64, 64));
    EXPECT_TRUE(shot.draw(screen, 280, 280, 16));
    // The 200 pixels to the target take about 32 frames at 6.4 pixels each, so the shot is spent
    // well before the loop ends.
    for (int frame = 0; frame < 100; ++frame)
        shot.update(16);
    EXPECT_FALSE(shot.draw(screen, 280, 280, 16));
}

} // namespace
