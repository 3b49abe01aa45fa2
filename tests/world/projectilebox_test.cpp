/*
 * Checks the rectangle test of a projectile against the edges of its sprite frame, which is
 * centred on its position, so the sprite must be set before the question is asked.
 */
#include "ruleworld.h"

#include "graphics/bitmap.h"
#include "world/projectile.h"

#include <gtest/gtest.h>

namespace {

TEST(projectile_box, inside_means_the_whole_frame_strictly_within_the_rectangle) {
    ruleworld world;
    projectile shot;
    shot.set_position(300, 300);
    sprite bolt;
    bitmap picture;
    ASSERT_TRUE(picture.create(80, 10));  // 8 directions of 10 x 10: the frame spans 295 .. 305
    bolt.set_bitmap(picture);
    bolt.set_num_directions(8);
    shot.set_sprite(bolt);

    struct box_case {
        std::int32_t left, top, right, bottom;
        bool inside;
    };
    // The second to fifth rows each let one side touch the frame, which already counts as outside.
    // The last row uses the extreme integers, where arithmetic on the limits could overflow.
    const box_case cases[] = {
        {294, 294, 306, 306, true},
        {295, 294, 306, 306, false},
        {294, 295, 306, 306, false},
        {294, 294, 305, 306, false},
        {294, 294, 306, 305, false},
        {0, 0, 1000, 1000, true},
        {400, 400, 500, 500, false},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, true},
    };
    for (const box_case& c : cases)
        EXPECT_EQ(shot.is_inside(c.left, c.top, c.right, c.bottom), c.inside)
            << c.left << " " << c.top << " " << c.right << " " << c.bottom;
}

} // namespace
