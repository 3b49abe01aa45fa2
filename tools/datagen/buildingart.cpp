/*
 * Paints each building by laying flat shapes over one another at fixed pixel positions, with y
 * growing downward. There is no depth test: what is drawn later covers what is there, so the order
 * of calls decides what stands in front. draw_building picks one routine by look, and that routine
 * starts with the ground, then builds walls, roof and details from the shared helpers. Nothing is
 * remembered between calls; the frame number alone decides the pose, and frame 0 is the resting
 * one.
 */
#include "datagen/buildingart.h"

#include "datagen/colour.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr rgb ground_shadow = make_rgb(46, 54, 36);
constexpr rgb stone = make_rgb(152, 144, 128);
// Shared by the cones of the keep's towers and the roof of the barracks, so a change here
// recolours both.
constexpr rgb slate = make_rgb(88, 96, 122);
constexpr rgb timber = make_rgb(112, 76, 44);
constexpr rgb opening = make_rgb(48, 38, 30);
constexpr rgb lamp = make_rgb(240, 214, 126);
constexpr rgb smoke = make_rgb(150, 150, 150);

// How far the side of a wall recedes up the screen for each pixel of depth.
constexpr float slant = 0.6f;

// A box seen from the front right: its front face, its shaded right side and its lit top.
void block(canvas& p, float x, float bottom, float w, float h, float depth, rgb wall) {
    // The coordinates give the front face alone; the depth is added to the right and upward. The
    // keep's block (x 24, bottom 80, 48 by 30, depth 14) has its front top at 50, and its back
    // edge lies 14 to the right and 14 x 0.6 = 8.4 higher, at 41.6.
    const float top = bottom - h;
    const float back = depth * slant;
    p.fill_polygon({{x + w, bottom}, {x + w + depth, bottom - back}, {x + w + depth, top - back}, {x + w, top}},
                   shade(wall, 0.7f));
    p.fill_polygon({{x, top}, {x + w, top}, {x + w + depth, top - back}, {x + depth, top - back}}, shade(wall, 1.15f));
    p.fill_rect(x, top, w, h, wall);
}

// Courses of stone or planks on a front face: a slightly darker line every few pixels and a
// touch of variation per block.
void courses(canvas& p, float x, float top, float w, float h, rgb wall, float spacing, int seed) {
    int row = 0;
    // The band under the last line gets no joints or tints. On the keep's wall, top 50 and 30 high
    // with spacing 5, lines fall at 55 to 75 and the band from 75 to 80 stays plain.
    for (float y = top + spacing; y < top + h; y += spacing, ++row) {
        p.fill_rect(x, y, w, 1.0f, shade(wall, 0.8f));
        // Joints come every 7 pixels and start 2 or 5 in by turns, so those of neighbouring
        // courses do not line up.
        for (float bx = x + (row % 2 == 0 ? 2.0f : 5.0f); bx < x + w; bx += 7.0f) {
            p.fill_rect(bx, y - spacing + 1.0f, 1.0f, spacing - 1.0f, shade(wall, 0.86f));
            // The frame is not an input, so the pattern of the stones is not part of the
            // animation.
            const float tint = 0.92f + 0.16f * noise(static_cast<int>(bx), row, seed);
            // The width is cut off at the wall's right edge: with x 24 and w 48, the joint at 68
            // leaves 72 - 68 - 1 = 3 pixels instead of 5.
            p.fill_rect(bx + 1.0f, y - spacing + 1.0f, std::min(5.0f, x + w - bx - 1.0f), spacing - 1.0f,
                        shade(wall, tint));
        }
    }
}

// A roof whose ridge runs back from the front gable.
void gable_roof(canvas& p, float x, float top, float w, float depth, float rise, rgb roof) {
    const float back = depth * slant;
    const float mid = x + w / 2.0f;
    // The right slope, running from the ridge to an eave that hangs 2 pixels past the wall and 1
    // below its top. The gable drawn next shares its front edge.
    p.fill_polygon({{mid, top - rise}, {x + w + 2.0f, top + 1.0f}, {x + w + 2.0f + depth, top + 1.0f - back},
                    {mid + depth, top - rise - back}},
                   roof);
    p.fill_polygon({{x - 2.0f, top + 1.0f}, {mid, top - rise}, {x + w + 2.0f, top + 1.0f}}, shade(roof, 0.78f));
    for (float y = top - rise + 3.0f; y < top; y += 3.0f) {
        const float half = (y - (top - rise)) / rise * (w / 2.0f + 2.0f);
        p.fill_rect(mid - half, y, half * 2.0f, 0.8f, shade(roof, 0.66f));
    }
}

// A round tower: body, rounded foot and crown, with a cone roof.
void round_tower(canvas& p, float cx, float bottom, float radius, float h, rgb wall, rgb roof, float rise) {
    const float top = bottom - h;
    // Goes first so that the body hides its upper half and only the rounded foot shows below.
    p.fill_ellipse(cx, bottom, radius, radius * 0.4f, shade(wall, 0.8f));
    p.fill_rect(cx - radius, top, radius * 2.0f, h, wall);
    // The offset and the width add up to one radius, so the shaded strip ends flush with the
    // body's right edge.
    p.fill_rect(cx + radius * 0.35f, top, radius * 0.65f, h, shade(wall, 0.78f));
    p.fill_ellipse(cx, top, radius + 1.0f, radius * 0.4f, shade(wall, 1.12f));
    p.fill_polygon({{cx - radius - 2.0f, top}, {cx, top - rise}, {cx + radius + 2.0f, top}}, roof);
    p.fill_polygon({{cx, top - rise}, {cx + radius + 2.0f, top}, {cx + radius * 0.3f, top + 1.0f}}, shade(roof, 0.75f));
}

// A pennant in the team colour on a pole, its tip swinging with the frame.
void pennant(canvas& p, float x, float top, float size, int frame) {
    p.line({x, top}, {x, top + size * 1.6f}, 1.0f, timber);
    // Only odd or even matters here, so any number of frames swings between two poses. With size 6
    // the tip drops 1.8 pixels on odd frames.
    const float wave = frame % 2 == 0 ? 0.0f : size * 0.3f;
    p.fill_polygon({{x + 0.5f, top}, {x + size * 1.4f, top + size * 0.4f + wave}, {x + 0.5f, top + size * 0.8f}},
                   team(215));
    // The darker lower fold follows the tip by 0.7 of the swing, as it ends short of it.
    p.fill_polygon({{x + 0.5f, top + size * 0.4f}, {x + size * 0.9f, top + size * 0.55f + wave * 0.7f},
                    {x + 0.5f, top + size * 0.8f}},
                   team(150));
}

void banner(canvas& p, float x, float top, float w, float h, int frame) {
    const float sway = frame % 2 == 0 ? 0.0f : 1.0f;
    // The top corners stay fixed while the hem and its notch shift by the sway. The notch is cut w
    // / 2 deep, so h should be larger than that.
    p.fill_polygon({{x, top}, {x + w, top}, {x + w + sway, top + h}, {x + w / 2.0f + sway, top + h - w / 2.0f},
                    {x + sway, top + h}},
                   team(200));
    p.fill_rect(x, top, w, 1.5f, team(140));
}

void smoke_puffs(canvas& p, float x, float y, int frame) {
    for (int i = 0; i < 3; ++i) {
        // Puffs sit 5 pixels apart and climb 2.5 a frame, so in two frames one reaches the height
        // of the next. The rise never wraps; a high frame number carries the smoke on upward.
        const float rise = static_cast<float>(i) * 5.0f + static_cast<float>(frame) * 2.5f;
        p.fill_ellipse(x + static_cast<float>(i) * 1.5f, y - rise, 2.0f + static_cast<float>(i), 1.6f + static_cast<float>(i) * 0.8f,
                       shade(smoke, 1.0f - 0.1f * static_cast<float>(i)));
    }
}

void draw_keep(canvas& p, int frame) {
    p.fill_ellipse(48.0f, 75.0f, 44.0f, 10.0f, ground_shadow);
    block(p, 24.0f, 80.0f, 48.0f, 30.0f, 14.0f, stone);
    // Must match the front face of the block above: same x and width, and top 50 = bottom 80 -
    // height 30.
    courses(p, 24.0f, 50.0f, 48.0f, 30.0f, stone, 5.0f, 1);
    for (float x = 24.0f; x < 72.0f; x += 6.0f)
        p.fill_rect(x, 46.0f, 3.0f, 4.0f, shade(stone, 1.1f));
    p.fill_rect(42.0f, 64.0f, 12.0f, 16.0f, opening);
    // Centred on the top edge of the doorway, so its upper half forms the arch.
    p.fill_ellipse(48.0f, 64.0f, 6.0f, 4.0f, opening);
    banner(p, 43.0f, 51.0f, 10.0f, 10.0f, frame);
    // Drawn after the wall, because the towers overlap both its ends and the right one covers the
    // block's shaded side.
    for (float cx : {16.0f, 80.0f}) {
        round_tower(p, cx, 82.0f, 9.0f, 44.0f, shade(stone, 1.05f), slate, 14.0f);
        p.fill_rect(cx - 1.0f, 52.0f, 2.0f, 5.0f, opening);
        pennant(p, cx, 12.0f, 6.0f, frame);
    }
}

void draw_house(canvas& p, int frame) {
    static constexpr rgb plaster = make_rgb(214, 196, 160);
    p.fill_ellipse(32.0f, 50.0f, 26.0f, 7.0f, ground_shadow);
    block(p, 14.0f, 54.0f, 28.0f, 16.0f, 10.0f, plaster);
    p.fill_rect(14.0f, 38.0f, 28.0f, 1.5f, timber);
    p.fill_rect(14.0f, 38.0f, 1.5f, 16.0f, timber);
    p.fill_rect(40.5f, 38.0f, 1.5f, 16.0f, timber);
    p.fill_rect(37.0f, 21.0f, 4.0f, 10.0f, make_rgb(140, 70, 50));
    gable_roof(p, 14.0f, 38.0f, 28.0f, 10.0f, 12.0f, make_rgb(170, 74, 46));
    p.fill_rect(26.0f, 44.0f, 6.0f, 10.0f, team(175));
    p.fill_rect(26.0f, 44.0f, 6.0f, 1.0f, team(120));
    p.fill_rect(17.0f, 42.0f, 5.0f, 5.0f, lamp);
    if (frame > 0)
        smoke_puffs(p, 39.0f, 17.0f, frame);
}

void draw_barracks(canvas& p, int frame) {
    static constexpr rgb wall = make_rgb(142, 122, 98);
    p.fill_ellipse(40.0f, 56.0f, 38.0f, 9.0f, ground_shadow);
    block(p, 8.0f, 62.0f, 54.0f, 20.0f, 14.0f, wall);
    courses(p, 8.0f, 42.0f, 54.0f, 20.0f, wall, 4.0f, 2);
    gable_roof(p, 8.0f, 42.0f, 54.0f, 14.0f, 10.0f, slate);
    p.fill_rect(30.0f, 48.0f, 10.0f, 14.0f, opening);
    // Crossed swords over the door.
    p.line({29.0f, 45.0f}, {41.0f, 35.0f}, 1.6f, make_rgb(210, 214, 222));
    // Mirrors the line above, crossing it at (35, 40) over the middle of the door. Both have to
    // follow the roof, whose gable would cover their upper parts.
    p.line({41.0f, 45.0f}, {29.0f, 35.0f}, 1.6f, make_rgb(210, 214, 222));
    banner(p, 13.0f, 44.0f, 7.0f, 12.0f, frame);
    banner(p, 50.0f, 44.0f, 7.0f, 12.0f, frame);
    if (frame > 0)
        smoke_puffs(p, 60.0f, 26.0f, frame);
}

void target(canvas& p, float cx, float cy) {
    // The legs start inside the disc, which is painted over them and hides their upper ends.
    p.line({cx - 3.0f, cy + 4.0f}, {cx - 5.0f, cy + 10.0f}, 1.2f, timber);
    p.line({cx + 3.0f, cy + 4.0f}, {cx + 5.0f, cy + 10.0f}, 1.2f, timber);
    p.fill_ellipse(cx, cy, 6.0f, 6.0f, make_rgb(230, 224, 206));
    p.fill_ellipse(cx, cy, 4.2f, 4.2f, make_rgb(200, 52, 40));
    p.fill_ellipse(cx, cy, 2.0f, 2.0f, make_rgb(236, 200, 62));
}

void draw_range(canvas& p, int frame) {
    p.fill_ellipse(40.0f, 56.0f, 37.0f, 12.0f, make_rgb(150, 124, 84));
    for (float x = 6.0f; x < 76.0f; x += 7.0f)
        p.fill_rect(x, 34.0f, 1.5f, 9.0f, timber);
    p.fill_rect(6.0f, 36.0f, 70.0f, 1.2f, shade(timber, 1.2f));
    block(p, 6.0f, 52.0f, 20.0f, 14.0f, 8.0f, make_rgb(150, 104, 60));
    // The hut's awning is the team colour.
    p.fill_polygon({{4.0f, 39.0f}, {28.0f, 39.0f}, {34.0f, 34.0f}, {10.0f, 34.0f}}, team(190));
    p.fill_rect(4.0f, 39.0f, 24.0f, 2.0f, team(130));
    p.fill_rect(13.0f, 44.0f, 5.0f, 8.0f, opening);
    target(p, 50.0f, 42.0f);
    target(p, 66.0f, 48.0f);
    // The arrow has two positions, one for frame 0 and one for all others. In the second its tip
    // is at (46, 44), within the first target's disc, so it must be drawn after the target.
    const float flight = frame == 0 ? 0.0f : 1.0f;
    p.line({30.0f + flight * 10.0f, 50.0f - flight * 4.0f}, {36.0f + flight * 10.0f, 48.0f - flight * 4.0f}, 0.9f,
           make_rgb(230, 210, 160));
}

void draw_tower(canvas& p, int frame) {
    static constexpr rgb wall = make_rgb(162, 152, 138);
    p.fill_ellipse(24.0f, 62.0f, 20.0f, 6.0f, ground_shadow);
    p.fill_ellipse(24.0f, 64.0f, 12.0f, 4.0f, shade(wall, 0.8f));
    p.fill_rect(12.0f, 18.0f, 24.0f, 46.0f, wall);
    p.fill_rect(27.0f, 18.0f, 9.0f, 46.0f, shade(wall, 0.76f));
    // Only 15 wide, so the courses stop at x = 27 where the shaded strip begins.
    courses(p, 12.0f, 18.0f, 15.0f, 46.0f, wall, 5.0f, 3);
    p.fill_rect(9.0f, 12.0f, 30.0f, 7.0f, shade(wall, 1.1f));
    for (float x = 9.0f; x < 39.0f; x += 6.0f)
        p.fill_rect(x, 8.0f, 3.5f, 4.0f, shade(wall, 1.1f));
    p.fill_rect(18.0f, 28.0f, 2.0f, 6.0f, opening);
    p.fill_rect(18.0f, 44.0f, 2.0f, 6.0f, opening);
    p.fill_rect(19.0f, 56.0f, 8.0f, 8.0f, opening);
    // The pole is 5 x 1.6 = 8 pixels long, so its foot meets the top of the battlements at y = 8.
    pennant(p, 24.0f, 0.0f, 5.0f, frame);
    if (frame > 0) {
        p.fill_ellipse(32.0f, 11.0f, 4.0f, 3.0f, make_rgb(250, 226, 120));
        p.fill_ellipse(32.0f, 11.0f, 2.0f, 1.5f, make_rgb(255, 250, 220));
    }
}

void draw_temple(canvas& p, int frame) {
    static constexpr rgb marble = make_rgb(228, 224, 210);
    p.fill_ellipse(40.0f, 62.0f, 37.0f, 9.0f, ground_shadow);
    // The dome comes before the beam and the gable, which cover its middle and leave its cap
    // showing above them.
    p.fill_ellipse(40.0f, 28.0f, 16.0f, 14.0f, make_rgb(222, 190, 88));
    p.fill_ellipse(36.0f, 24.0f, 9.0f, 7.0f, make_rgb(240, 214, 120));
    // Each step is 3 pixels higher and 3 narrower on either side. The third starts at x 14, is 48
    // wide and has its top at 57, which is where the floor slab below rests; the columns in turn
    // stand on the slab's top at 54.
    for (int step = 0; step < 3; ++step)
        block(p, 8.0f + static_cast<float>(step) * 3.0f, 66.0f - static_cast<float>(step) * 3.0f,
              60.0f - static_cast<float>(step) * 6.0f, 3.0f, 8.0f, shade(marble, 0.9f));
    block(p, 14.0f, 57.0f, 48.0f, 3.0f, 8.0f, marble);
    for (int i = 0; i < 4; ++i) {
        const float x = 17.0f + static_cast<float>(i) * 13.0f;
        p.fill_rect(x, 34.0f, 5.0f, 20.0f, marble);
        p.fill_rect(x + 3.5f, 34.0f, 1.5f, 20.0f, shade(marble, 0.8f));
    }
    // Hangs in the gap between the columns that end at 35 and begin at 43; even swayed, its hem
    // reaches only 42.5.
    banner(p, 35.5f, 35.0f, 6.0f, 14.0f, frame);
    block(p, 14.0f, 34.0f, 48.0f, 4.0f, 8.0f, marble);
    p.fill_polygon({{12.0f, 30.0f}, {40.0f, 20.0f}, {68.0f, 30.0f}}, shade(marble, 0.95f));
    p.fill_polygon({{19.0f, 29.0f}, {40.0f, 22.5f}, {61.0f, 29.0f}}, shade(marble, 0.82f));
    // The halo is centred on the top of the dome, 28 - 14 = 14.
    if (frame > 0)
        p.ring(40.0f, 14.0f, 12.0f, 4.0f, 1.2f, make_rgb(255, 240, 170));
}

void draw_storehouse(canvas& p, int frame) {
    static constexpr rgb planks = make_rgb(160, 110, 60);
    p.fill_ellipse(40.0f, 50.0f, 36.0f, 8.0f, ground_shadow);
    block(p, 12.0f, 54.0f, 44.0f, 20.0f, 12.0f, planks);
    for (float x = 15.0f; x < 56.0f; x += 4.0f)
        p.fill_rect(x, 34.0f, 0.8f, 20.0f, shade(planks, 0.78f));
    gable_roof(p, 12.0f, 34.0f, 44.0f, 12.0f, 11.0f, make_rgb(122, 84, 52));
    // The two trim strips follow the gable's edges, from the eaves at (10, 35) and (58, 35) to the
    // ridge at (34, 23). These are worked out from the roof's arguments above, so they have to
    // move with it.
    p.fill_polygon({{10.0f, 35.0f}, {34.0f, 23.0f}, {34.0f, 25.5f}, {10.0f, 37.5f}}, team(200));
    p.fill_polygon({{34.0f, 23.0f}, {58.0f, 35.0f}, {58.0f, 37.5f}, {34.0f, 25.5f}}, team(200));
    // Opening adds 3 pixels on each side, 14 to 20 wide, and the cross braces are left out.
    const float open = frame == 0 ? 0.0f : 3.0f;
    p.fill_rect(27.0f - open, 40.0f, 14.0f + open * 2.0f, 14.0f, opening);
    if (frame == 0) {
        p.line({27.0f, 40.0f}, {41.0f, 54.0f}, 1.0f, timber);
        p.line({41.0f, 40.0f}, {27.0f, 54.0f}, 1.0f, timber);
    }
    for (int i = 0; i < 3; ++i)
        p.fill_ellipse(10.0f + static_cast<float>(i) * 5.0f, 55.0f, 3.0f, 3.5f, make_rgb(214, 196, 150));
    for (int i = 0; i < 2; ++i) {
        const float x = 60.0f + static_cast<float>(i) * 7.0f;
        p.fill_ellipse(x, 54.0f, 3.0f, 4.0f, make_rgb(120, 78, 44));
        // As wide as the ellipse at its middle (radius 3), so the band runs from edge to edge.
        p.fill_rect(x - 3.0f, 53.0f, 6.0f, 1.0f, make_rgb(72, 52, 32));
    }
}

} // namespace

void draw_building(canvas& picture, look which, int frame) {
    switch (which) {
    case look::keep:
        draw_keep(picture, frame);
        break;
    case look::house:
        draw_house(picture, frame);
        break;
    case look::barracks:
        draw_barracks(picture, frame);
        break;
    case look::range:
        draw_range(picture, frame);
        break;
    case look::tower:
        draw_tower(picture, frame);
        break;
    case look::temple:
        draw_temple(picture, frame);
        break;
    // Any look without a case of its own, not just the storehouse, is drawn as a storehouse, so a
    // new building needs a case here.
    default:
        draw_storehouse(picture, frame);
        break;
    }
}

} // namespace datagen
