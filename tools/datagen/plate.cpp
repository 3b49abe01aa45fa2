/*
 * Draws plates pixel by pixel and centres captions by measuring them first; both write straight
 * onto the caller's canvas.
 */
#include "datagen/plate.h"

#include "datagen/colour.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// Whether (px, py) of a w x h box lies outside its rounded corners.
bool cut_corner(int px, int py, int w, int h, int radius) {
    // The nearest corner centre is found by clamping; along the straight sides the distance stays
    // within the radius. With radius 8, pixel (2, 2) gives 36 + 36 = 72 > 64 and is cut, while (3,
    // 2) gives 61 and stays.
    const int cx = px < radius ? radius : px >= w - radius ? w - radius - 1 : px;
    const int cy = py < radius ? radius : py >= h - radius ? h - radius - 1 : py;
    const int dx = px - cx, dy = py - cy;
    return dx * dx + dy * dy > radius * radius;
}

} // namespace

void draw_plate(canvas& picture, int x, int y, int w, int h, rgb face, rgb rim, int radius) {
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            if (cut_corner(px, py, w, h, radius))
                continue;
            // Testing again with a larger radius carries the rim around the corners, where the
            // straight two-pixel tests miss it.
            const bool edge = cut_corner(px, py, w, h, radius + 2) || px < 2 || py < 2 || px >= w - 2 || py >= h - 2;
            rgb colour = face;
            if (edge)
                colour = rim;
            else if (px < 4 || py < 4)
                colour = shade(face, 1.25f);
            else if (px >= w - 4 || py >= h - 4)
                colour = shade(face, 0.72f);
            else
                colour = shade(face, 0.96f + 0.08f * noise(px / 2, py / 2, 77));
            picture.plot(x + px, y + py, colour);
        }
}

void draw_caption(canvas& picture, const std::string& text, int cx, int cy, int height, rgb colour) {
    platform::text_style style;
    style.face = "Arial";
    style.height = height;
    // Weight must be set before measuring, since bold text is wider.
    style.weight = 700;
    const platform::text_size size = canvas::measure(text, style);
    const int x = cx - size.width / 2, y = cy - size.height / 2;
    style.colour = ink.to_colorref();
    picture.text(x + 1, y + 1, text, style);
    style.colour = colour.to_colorref();
    picture.text(x, y, text, style);
}

} // namespace datagen
