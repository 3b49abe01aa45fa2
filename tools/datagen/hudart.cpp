/*
 * Draws the cursors, the panel and its fittings, the command buttons, the projectiles and the
 * loading screen in code, and queues each one in the plan as a path with a writer. Queuing draws
 * nothing: a picture is made when its writer is called with the full path. Each writer owns its
 * canvas, paints it from back to front with the small shape helpers and returns the result of the
 * save, so pictures share no drawing state. Sheets with several frames reuse the same drawing by
 * moving the placement or adding a cell offset.
 */
#include "datagen/hudart.h"

#include "datagen/buildingart.h"
#include "datagen/canvas.h"
#include "datagen/colour.h"
#include "datagen/plate.h"
#include "datagen/unitart.h"

#include <array>
#include <cmath>
#include <string>

namespace datagen {

namespace {

constexpr float pi = 3.14159265f;
// The one stone tone for the panel, the command square and the rims of their wells, which are
// shades of it, so a change here keeps them matched.
constexpr rgb stone_face = make_rgb(78, 72, 62);

// --- cursors -------------------------------------------------------------------------

void arrow_cursor(canvas& p) {
    // The tip is at (1, 1). The light polygon filled second lies inside this ink one, and what it
    // leaves uncovered becomes the dark rim.
    const std::vector<point> shape = {{1, 1}, {1, 23}, {7, 18}, {11, 27}, {15, 25}, {11, 17}, {18, 17}};
    p.fill_polygon(shape, ink);
    p.fill_polygon({{2.5f, 4.0f}, {2.5f, 20.0f}, {7.5f, 15.5f}, {11.5f, 24.0f}, {13.0f, 23.3f}, {9.0f, 15.0f}, {14.5f, 15.0f}},
                   make_rgb(244, 240, 232));
}

// The strokes run from 4 to 14 pixels off the centre, so they cross the ring, leave the middle
// open and end 2 pixels from the edge of a 32-pixel cell.
void crosshair(canvas& p, rgb colour) {
    p.ring(16.0f, 16.0f, 10.0f, 10.0f, 2.0f, ink);
    p.ring(16.0f, 16.0f, 9.0f, 9.0f, 1.2f, colour);
    for (int i = 0; i < 4; ++i) {
        // Quarter turns: i = 0 points right, and i = 1 points down from (16, 20) to (16, 30),
        // because y grows downwards.
        const float a = static_cast<float>(i) * pi / 2.0f;
        p.line({16.0f + std::cos(a) * 4.0f, 16.0f + std::sin(a) * 4.0f},
               {16.0f + std::cos(a) * 14.0f, 16.0f + std::sin(a) * 14.0f}, 1.5f, colour);
    }
}

// Everything scales with size around (x, y). With (16, 16) and size 22 the handle runs from (5,
// 29.2) up to (13.8, 18.2), where the blade begins.
void sickle(canvas& p, float x, float y, float size, rgb blade) {
    p.line({x - size * 0.5f, y + size * 0.6f}, {x - size * 0.1f, y + size * 0.1f}, size * 0.14f, wood);
    point previous{x - size * 0.1f, y + size * 0.1f};
    for (int i = 1; i <= 6; ++i) {
        // Six short lines stand in for a curve. The angle falls from about 172 degrees at i = 1 to
        // about 44 degrees at i = 6, which carries the blade from the left over the top to the
        // upper right; the sine is subtracted because y grows downwards.
        const float a = pi * 1.1f - static_cast<float>(i) * pi / 7.0f;
        const point next{x + std::cos(a) * size * 0.5f + size * 0.15f, y - std::sin(a) * size * 0.5f};
        p.line(previous, next, size * 0.12f, blade);
        previous = next;
    }
}

// size is half the width, and the point hangs 1.3 sizes below y. At y 14 and size 8 the shield
// reaches from 6 to 24.4. The face is inset by 1.5 pixels at the sides and top, so size must stay
// above 1.5 or the inner outline would turn over.
void shield(canvas& p, float x, float y, float size, rgb face) {
    const std::vector<point> outline = {{x - size, y - size}, {x + size, y - size}, {x + size, y},
                                        {x, y + size * 1.3f},   {x - size, y}};
    p.fill_polygon(outline, ink);
    p.fill_polygon({{x - size + 1.5f, y - size + 1.5f}, {x + size - 1.5f, y - size + 1.5f}, {x + size - 1.5f, y},
                    {x, y + size * 1.3f - 2.0f}, {x - size + 1.5f, y}},
                   face);
}

// from is the end of the grip and to is the tip. The blade is drawn over the full length first,
// then the crossguard, and the grip last so that it covers the first fifth of the steel. The two
// points must differ, because their distance is used as a divisor.
void sword(canvas& p, point from, point to, float width) {
    p.line(from, to, width, steel);
    const float dx = to.x - from.x, dy = to.y - from.y, length = std::sqrt(dx * dx + dy * dy);
    const point guard{from.x + dx * 0.2f, from.y + dy * 0.2f};
    // (-dy, dx) is at right angles to the blade. Dividing by the length and multiplying by 4 gives
    // a guard 8 pixels across, however long the sword is.
    const float nx = -dy / length * 4.0f, ny = dx / length * 4.0f;
    p.line({guard.x - nx, guard.y - ny}, {guard.x + nx, guard.y + ny}, width * 0.8f, brass);
    p.line(from, guard, width * 0.9f, wood);
}

void move_arrows(canvas& p) {
    for (int i = 0; i < 4; ++i) {
        const float a = static_cast<float>(i) * pi / 2.0f;
        // Each arrowhead has the middle of its base 10 pixels from the centre and its tip 5
        // further out. For i = 0 the corners are the tip (31, 16) and the base ends (26, 21) and
        // (26, 11); (-ty, tx) is the outward direction turned by a quarter.
        const float cx = 16.0f + std::cos(a) * 10.0f, cy = 16.0f + std::sin(a) * 10.0f;
        const float tx = std::cos(a) * 5.0f, ty = std::sin(a) * 5.0f;
        p.fill_polygon({{cx + tx, cy + ty}, {cx - ty, cy + tx}, {cx + ty, cy - tx}}, make_rgb(120, 230, 90));
    }
    p.fill_ellipse(16.0f, 16.0f, 2.0f, 2.0f, make_rgb(120, 230, 90));
}

enum class cursorkind { normal, harvest, move, attack, guard };

bool write_cursor(const std::string& path, cursorkind kind) {
    canvas p(32, 32, sheet_key);
    switch (kind) {
    case cursorkind::normal:
        arrow_cursor(p);
        break;
    case cursorkind::harvest:
        sickle(p, 16.0f, 16.0f, 22.0f, steel);
        p.fill_ellipse(16.0f, 16.0f, 1.5f, 1.5f, make_rgb(250, 230, 90));
        break;
    case cursorkind::move:
        move_arrows(p);
        break;
    case cursorkind::attack:
        crosshair(p, make_rgb(232, 60, 40));
        break;
    case cursorkind::guard:
        // The shield goes first so that the crosshair stays visible across it.
        shield(p, 16.0f, 14.0f, 8.0f, make_rgb(70, 110, 200));
        crosshair(p, make_rgb(110, 160, 240));
        break;
    }
    return p.save(path, artrule::plain);
}

// --- panel, button square, meter -------------------------------------------------------

void recess(canvas& p, int x, int y, int w, int h) {
    // x, y, w and h describe the inside of the well; the rim takes 2 more pixels on each side. The
    // dark block is laid first, the well is cut out of it, and the bottom strip is then repainted
    // lighter. Dark above and light below make the well look sunken, so the order matters.
    p.fill_rect(static_cast<float>(x - 2), static_cast<float>(y - 2), static_cast<float>(w + 4), static_cast<float>(h + 4),
                shade(stone_face, 0.55f));
    p.fill_rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h),
                make_rgb(30, 28, 26));
    p.fill_rect(static_cast<float>(x - 2), static_cast<float>(y + h), static_cast<float>(w + 4), 2.0f,
                shade(stone_face, 1.3f));
}

// The panel spans the screen below the game view (800 x 150 at y 450): wells for the
// minimap, the food meter and the selection window; the command square covers its right end.
bool write_panel(const std::string& path) {
    canvas p(800, 150, magenta_key);
    draw_plate(p, 0, 0, 800, 150, stone_face, brass, 6);
    p.fill_rect(6.0f, 5.0f, 788.0f, 1.0f, shade(brass, 0.8f));
    recess(p, 8, 14, 128, 128);
    // The first well's rim ends at x 138, exactly where this one's begins. The inside is 16 x 132,
    // the size of the meter border picture.
    recess(p, 140, 12, 16, 132);
    // With its rim this well ends at x 588. The command square, 208 wide on an 800-pixel screen,
    // starts at 592, so widening the well by more than 4 pixels would push it underneath.
    recess(p, 162, 10, 424, 130);
    return p.save(path, artrule::magenta_key);
}

// The square behind the command buttons (208 x 208 in the bottom-right corner); the buttons
// sit in its well, 3 x 3 cells of 32 pixels and 4 apart.
bool write_button_background(const std::string& path) {
    canvas p(208, 208, magenta_key);
    draw_plate(p, 0, 0, 208, 208, stone_face, brass, 22);
    // 108 is three cells of 32 plus three gaps of 4. Starting at 98, the well ends at 206 and its
    // rim reaches the edge of the picture at 208.
    recess(p, 98, 98, 108, 108);
    // Each darker square is 34 wide at a step of 36: 99 to 133, 135 to 169 and 171 to 205. A
    // 32-pixel button centred in one starts at 100, 136 or 172, which gives the gap of 4.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            p.fill_rect(static_cast<float>(99 + i * 36), static_cast<float>(99 + j * 36), 34.0f, 34.0f,
                        make_rgb(44, 40, 36));
    draw_caption(p, "DROSK", 52, 40, 26, gold);
    p.place(28.0f, 56.0f, 0.55f, {0, 0, 208, 208});
    draw_building(p, look::keep, 0);
    // The tint works on what is already on the canvas, so it has to follow the building and come
    // before the save.
    p.tint_team(neutral_team);
    return p.save(path, artrule::magenta_key);
}

bool write_meter_border(const std::string& path) {
    canvas p(16, 132, magenta_key);
    draw_plate(p, 0, 0, 16, 132, make_rgb(96, 70, 44), brass, 2);
    // The 2-pixel border leaves a channel of 12 x 128. The fill picture is 12 x 8, so sixteen of
    // them stacked would fill it exactly.
    p.fill_rect(2.0f, 2.0f, 12.0f, 128.0f, make_rgb(30, 26, 22));
    return p.save(path, artrule::magenta_key);
}

// The rows darken from a factor of 1.15 at the top by 0.05 each. The last row is then painted over
// with a fixed darker tone, which draws a line between fills stacked on each other.
bool write_meter_fill(const std::string& path) {
    canvas p(12, 8, magenta_key);
    for (int y = 0; y < 8; ++y)
        p.fill_rect(0.0f, static_cast<float>(y), 12.0f, 1.0f, shade(make_rgb(226, 186, 70), 1.15f - 0.05f * static_cast<float>(y)));
    p.fill_rect(0.0f, 7.0f, 12.0f, 1.0f, make_rgb(168, 130, 50));
    return p.save(path, artrule::magenta_key);
}

// --- command buttons --------------------------------------------------------------------

enum class symbol { move, attack, guard, hold, stop, build, buy, sell, cancel, harvest, deposit, upgrade };

// (x, y) is the centre of both bars, so the sign reaches 4 pixels each way.
void plus_sign(canvas& p, float x, float y, rgb colour) {
    p.fill_rect(x - 4.0f, y - 1.5f, 8.0f, 3.0f, colour);
    p.fill_rect(x - 1.5f, y - 4.0f, 3.0f, 8.0f, colour);
}

// The bright disc is smaller and sits half a pixel up and left, which leaves the dark rim thicker
// at the lower right, like a shadow.
void coin(canvas& p, float x, float y) {
    p.fill_ellipse(x, y, 5.0f, 5.0f, make_rgb(170, 130, 40));
    p.fill_ellipse(x - 0.5f, y - 0.5f, 4.0f, 4.0f, make_rgb(236, 196, 76));
}

// The sack is not centred on y: it reaches from y - 7 at the neck to y + 9 at the bottom. The neck
// overlaps the top of the body, and the tie goes last to cover the join.
void sack(canvas& p, float x, float y) {
    p.fill_ellipse(x, y + 2.0f, 7.0f, 7.0f, make_rgb(190, 160, 110));
    p.fill_rect(x - 2.5f, y - 7.0f, 5.0f, 4.0f, make_rgb(170, 140, 96));
    p.fill_rect(x - 3.5f, y - 4.0f, 7.0f, 1.5f, wood);
}

// Coordinates are those of a single 32 x 32 cell. The caller's placement moves them to the right
// column, so no case needs to know which state it is drawing.
void draw_symbol(canvas& p, symbol what) {
    switch (what) {
    case symbol::move:
        p.fill_polygon({{6, 26}, {20, 12}, {14, 12}, {14, 8}, {26, 8}, {26, 20}, {22, 20}, {22, 14}, {8, 28}},
                       make_rgb(120, 220, 96));
        break;
    case symbol::attack:
        sword(p, {8.0f, 25.0f}, {25.0f, 7.0f}, 2.5f);
        break;
    case symbol::guard:
        shield(p, 16.0f, 13.0f, 9.0f, make_rgb(70, 110, 200));
        break;
    case symbol::hold:
        p.fill_rect(15.0f, 6.0f, 2.5f, 20.0f, wood);
        p.fill_polygon({{17.5f, 6.0f}, {27.0f, 10.0f}, {17.5f, 14.0f}}, make_rgb(220, 64, 48));
        // The mound is drawn after the pole to cover its foot at y 26.
        p.fill_ellipse(16.0f, 26.0f, 8.0f, 2.5f, make_rgb(96, 84, 66));
        break;
    case symbol::stop:
        p.fill_polygon({{11, 5}, {21, 5}, {27, 11}, {27, 21}, {21, 27}, {11, 27}, {5, 21}, {5, 11}}, make_rgb(200, 44, 36));
        p.fill_rect(10.0f, 14.5f, 12.0f, 3.0f, make_rgb(244, 240, 232));
        break;
    case symbol::build:
        p.line({9.0f, 26.0f}, {20.0f, 12.0f}, 3.0f, wood);
        // The head comes after the handle and hides its upper end at (20, 12).
        p.fill_polygon({{14, 8}, {24, 4}, {28, 12}, {20, 14}}, make_rgb(150, 150, 160));
        break;
    case symbol::buy:
        // Drawn left of the middle, the sack ends at x 20, where the plus sign's left arm begins.
        sack(p, 13.0f, 17.0f);
        plus_sign(p, 24.0f, 9.0f, make_rgb(120, 220, 96));
        break;
    case symbol::sell:
        coin(p, 12.0f, 20.0f);
        coin(p, 19.0f, 16.0f);
        plus_sign(p, 24.0f, 8.0f, make_rgb(236, 196, 76));
        break;
    case symbol::cancel:
        p.line({8.0f, 8.0f}, {24.0f, 24.0f}, 4.0f, make_rgb(210, 50, 40));
        p.line({24.0f, 8.0f}, {8.0f, 24.0f}, 4.0f, make_rgb(210, 50, 40));
        break;
    case symbol::harvest:
        sickle(p, 16.0f, 16.0f, 22.0f, steel);
        break;
    case symbol::deposit:
        sack(p, 16.0f, 19.0f);
        // The arrow's tip at y 11 stops just above the sack, whose neck starts at y 12.
        p.fill_polygon({{16, 11}, {10, 4}, {22, 4}}, make_rgb(120, 220, 96));
        break;
    case symbol::upgrade:
        p.fill_polygon({{16, 4}, {27, 16}, {20, 16}, {20, 28}, {12, 28}, {12, 16}, {5, 16}}, make_rgb(236, 196, 76));
        break;
    }
}

// x is the cell's left edge in pixels, not a column number.
void button_cell(canvas& p, int x, bool highlighted) {
    draw_plate(p, x, 0, 32, 32, highlighted ? make_rgb(112, 104, 88) : make_rgb(70, 64, 56),
               highlighted ? gold : make_rgb(140, 122, 84), 3);
}

bool write_action_button(const std::string& path, symbol what) {
    canvas p(64, 32, sheet_key);
    for (int column = 0; column < 2; ++column) {
        button_cell(p, column * 32, column == 1);
        // The offset moves the symbol's cell coordinates, while the clip is in canvas pixels. In
        // column 1 it spans x 34 to 62, which keeps a symbol off the outer 2 pixels of the button.
        p.place(static_cast<float>(column * 32), 0.0f, 1.0f, {column * 32 + 2, 2, column * 32 + 30, 30});
        draw_symbol(p, what);
    }
    return p.save(path, artrule::plain);
}

// Buttons that show a unit: the build buttons and the recruit buttons, with a mark.
enum class unitmark { none, plus, crown };

// Column 0 is the normal state and column 1 the highlighted one, as in the action buttons. The
// icon takes its own x offset, so the placement is set only for the mark, which must be drawn
// after the icon to lie on top.
bool write_unit_button(const std::string& path, const unitkind& kind, unitmark mark) {
    canvas p(64, 32, sheet_key);
    for (int column = 0; column < 2; ++column) {
        draw_unit_icon(p, kind, column * 32, 0, 32, column == 1);
        p.place(static_cast<float>(column * 32), 0.0f, 1.0f, {column * 32, 0, column * 32 + 32, 32});
        if (mark == unitmark::plus) {
            // An ink copy one pixel right and down acts as a shadow and keeps the green sign
            // readable over the icon.
            plus_sign(p, 25.0f, 25.0f, ink);
            plus_sign(p, 24.0f, 24.0f, make_rgb(120, 220, 96));
        } else if (mark == unitmark::crown) {
            p.fill_polygon({{18, 10}, {18, 3}, {21, 6}, {24, 2}, {27, 6}, {30, 3}, {30, 10}}, make_rgb(236, 196, 76));
        }
    }
    return p.save(path, artrule::plain);
}

bool write_menu_button(const std::string& path) {
    canvas p(128, 24, sheet_key);
    for (int column = 0; column < 2; ++column) {
        draw_plate(p, column * 64, 0, 64, 24, column == 1 ? make_rgb(112, 104, 88) : make_rgb(70, 64, 56),
                   column == 1 ? gold : brass, 4);
        // The caption is given the middle of its half: (32, 12), then (96, 12).
        draw_caption(p, "Menu", column * 64 + 32, 12, 14, column == 1 ? gold : parchment);
    }
    return p.save(path, artrule::plain);
}

// --- small pictures ---------------------------------------------------------------------

bool write_confirm(const std::string& path) {
    canvas p(32, 128, sheet_key);
    for (int frame = 0; frame < 4; ++frame) {
        // The radii are 13, 10, 7 and 4, so the ring closes in over the four stacked frames. Its
        // height is 0.6 of its width, which makes it look flat on the ground. A larger start would
        // run into the sides of the 32-pixel frame.
        const float radius = 13.0f - static_cast<float>(frame) * 3.0f;
        p.ring(16.0f, static_cast<float>(frame * 32) + 16.0f, radius, radius * 0.6f, 2.0f, make_rgb(120, 232, 90));
    }
    return p.save(path, artrule::plain);
}

// The cell of the selection window's grid (a unit without a portrait shows this figure):
// 14 cells and their gaps fill the window's width, two rows its height.
bool write_unit_marker(const std::string& path) {
    canvas p(27, 40, sheet_key);
    draw_plate(p, 0, 0, 27, 40, make_rgb(70, 64, 56), make_rgb(140, 122, 84), 3);
    p.fill_ellipse(13.5f, 12.0f, 5.0f, 5.0f, make_rgb(226, 182, 140));
    p.fill_ellipse(13.5f, 27.0f, 8.0f, 8.0f, make_rgb(150, 156, 168));
    return p.save(path, artrule::plain);
}

// A projectile sheet: one frame, eight directions from north clockwise.
bool write_projectile(const std::string& path, int cell, bool arrow) {
    canvas p(cell * 8, cell, sheet_key);
    for (int facing = 0; facing < 8; ++facing) {
        const float a = static_cast<float>(facing) * pi / 4.0f;
        // Sine and negated cosine turn the facing into a direction with north up: facing 0 gives
        // (0, -1) and facing 2 gives (1, 0).
        const float dx = std::sin(a), dy = -std::cos(a);
        const float c = static_cast<float>(cell) / 2.0f, half = static_cast<float>(cell) * 0.42f;
        // The clip matters here: in a 16-pixel cell an arrow facing east has its head at 14.72,
        // and the dot of radius 1.5 would spill into the next direction's frame.
        p.place(static_cast<float>(facing * cell), 0.0f, 1.0f, {facing * cell, 0, (facing + 1) * cell, cell});
        const point tail{c - dx * half, c - dy * half}, head{c + dx * half, c + dy * half};
        if (arrow) {
            p.line(tail, head, 1.2f, make_rgb(204, 170, 110));
            p.fill_ellipse(head.x, head.y, 1.5f, 1.5f, make_rgb(150, 150, 160));
            // The fletching takes the shooter's colour.
            p.line(tail, {tail.x + dx * 3.0f, tail.y + dy * 3.0f}, 2.4f, team(220));
        } else {
            // A thin, nearly white core over a wider blue stroke makes the bolt glow, so the wide
            // one has to go first.
            p.line(tail, head, 3.0f, make_rgb(150, 200, 250));
            p.line(tail, head, 1.2f, make_rgb(240, 248, 255));
        }
    }
    // Only the arrow contains team shades, in its fletching, so only it is saved under the team
    // colour rule.
    return p.save(path, arrow ? artrule::team_colour : artrule::plain);
}

// --- loading screen ----------------------------------------------------------------------

bool write_loading_picture(const std::string& path) {
    constexpr int w = 670, h = 330;
    canvas p(w, h, make_rgb(0, 0, 0));
    // The factor 1.3 brings the sky to its full warm tone at about y 254 rather than at the
    // bottom. The ratio passes 1 below that, but the first ridge never dips under y 252 and covers
    // those rows.
    for (int y = 0; y < h; ++y)
        p.fill_rect(0.0f, static_cast<float>(y), w, 1.0f,
                    mix(make_rgb(36, 54, 96), make_rgb(214, 150, 96), static_cast<float>(y) / static_cast<float>(h) * 1.3f));
    // The ridges go from far to near. Each is 30 pixels lower and lighter than the one before,
    // with shades of 0.55, 0.75 and 0.95, and covers its lower part. The phase step of 1.7 keeps
    // their crests from lining up.
    for (int i = 0; i < 3; ++i) {
        const float base = 230.0f + static_cast<float>(i) * 30.0f;
        std::vector<point> hills{{0.0f, static_cast<float>(h)}};
        for (int x = 0; x <= w; x += 10)
            hills.push_back({static_cast<float>(x),
                             base - 22.0f * std::sin(static_cast<float>(x) * 0.011f + static_cast<float>(i) * 1.7f)});
        // Together with the first point this corner closes the shape along the bottom edge. The
        // width is a multiple of 10, so the last crest point lies exactly on the right edge;
        // another width would leave a slanted side.
        hills.push_back({static_cast<float>(w), static_cast<float>(h)});
        p.fill_polygon(hills, shade(make_rgb(60, 96, 52), 0.55f + 0.2f * static_cast<float>(i)));
    }
    p.place(420.0f, 110.0f, 1.6f, {0, 0, w, h});
    draw_building(p, look::keep, 0);
    // Undoes the keep's offset and scale of 1.6, which would otherwise apply to later drawing.
    p.place_whole();
    draw_caption(p, "DROSK", 190, 110, 72, gold);
    draw_caption(p, "harvest - build - conquer", 190, 170, 20, parchment);
    p.tint_team(neutral_team);
    return p.save(path, artrule::plain);
}

bool write_loading_animation(const std::string& path) {
    canvas p(32, 128, sheet_key);
    for (int frame = 0; frame < 4; ++frame)
        for (int dot = 0; dot < 8; ++dot) {
            const float a = static_cast<float>(dot) * pi / 4.0f;
            // Two opposite dots light up in each frame: dots 1 and 5 in frame 1, for example. Four
            // frames make half a turn, and because the pair is symmetrical the loop runs on from
            // frame 3 to frame 0 without a jump.
            const bool lit = dot % 4 == frame;
            p.fill_ellipse(16.0f + std::cos(a) * 10.0f, static_cast<float>(frame * 32) + 16.0f + std::sin(a) * 10.0f,
                           lit ? 3.0f : 2.0f, lit ? 3.0f : 2.0f, lit ? gold : shade(brass, 0.6f));
        }
    return p.save(path, artrule::plain);
}

} // namespace

void plan_hud_art(dataplan& plan) {
    const std::array<std::pair<const char*, cursorkind>, 5> cursors{{{"normal", cursorkind::normal},
                                                                      {"harvest", cursorkind::harvest},
                                                                      {"move", cursorkind::move},
                                                                      {"attack", cursorkind::attack},
                                                                      {"guard", cursorkind::guard}}};
    for (const auto& [name, which] : cursors) {
        // A plain copy, because lambdas cannot capture structured bindings before C++20. Capturing
        // it by value also keeps it valid after the loop, when the writer runs.
        const cursorkind kind = which;
        plan.push_back({std::string("gfx/interface/cursor_") + name + ".bmp",
                        [kind](const std::string& path) { return write_cursor(path, kind); }});
    }
    plan.push_back({"gfx/interface/panel.bmp", write_panel});
    plan.push_back({"gfx/interface/buttonbg.bmp", write_button_background});
    plan.push_back({"gfx/interface/meter_border.bmp", write_meter_border});
    plan.push_back({"gfx/interface/meter_fill.bmp", write_meter_fill});
    plan.push_back({"gfx/interface/confirm.bmp", write_confirm});
    plan.push_back({"gfx/interface/uniticon.bmp", write_unit_marker});
    plan.push_back({"gfx/interface/menubutton.bmp", write_menu_button});

    const std::array<std::pair<const char*, symbol>, 12> buttons{{{"move", symbol::move},
                                                                   {"attack", symbol::attack},
                                                                   {"guard", symbol::guard},
                                                                   {"hold", symbol::hold},
                                                                   {"stop", symbol::stop},
                                                                   {"build", symbol::build},
                                                                   {"buy", symbol::buy},
                                                                   {"sell", symbol::sell},
                                                                   {"cancel", symbol::cancel},
                                                                   {"harvest", symbol::harvest},
                                                                   {"deposit", symbol::deposit},
                                                                   {"upgrade", symbol::upgrade}}};
    for (const auto& [name, which] : buttons) {
        const symbol what = which;
        plan.push_back({std::string("gfx/interface/buttons/") + name + ".bmp",
                        [what](const std::string& path) { return write_action_button(path, what); }});
    }

    // Recruiting makes type 4; the hero buttons offer categories 2 and 3: the champion and the
    // ranger.
    const std::vector<unitkind>& kinds = unit_kinds();
    // The writers keep references into this list and run after the function has returned, so the
    // list must outlive the plan and must not be reallocated. It needs at least 14 entries, since
    // index 13 is used below.
    plan.push_back({"gfx/interface/buttons/recruit.bmp",
                    [&kinds](const std::string& path) { return write_unit_button(path, kinds[4], unitmark::plus); }});
    plan.push_back({"gfx/interface/buttons/recruithero0.bmp",
                    [&kinds](const std::string& path) { return write_unit_button(path, kinds[12], unitmark::crown); }});
    plan.push_back({"gfx/interface/buttons/recruithero1.bmp",
                    [&kinds](const std::string& path) { return write_unit_button(path, kinds[13], unitmark::crown); }});
    // Build slots 0-6 offer the buildings (types 5-11), slot 7 the soldier.
    for (int slot = 0; slot < 8; ++slot) {
        // kind refers to the list's own entry, not to a copy inside the loop, so the reference
        // captured below stays good after the iteration. Slot 3, for example, takes entry 8.
        const unitkind& kind = kinds[static_cast<std::size_t>(slot < 7 ? slot + 5 : 0)];
        plan.push_back({"gfx/interface/buttons/build" + std::to_string(slot) + ".bmp",
                        [&kind](const std::string& path) { return write_unit_button(path, kind, unitmark::none); }});
    }

    // The number is the cell size, which gives sheets of 96 x 12 for the bolt and 128 x 16 for the
    // arrow; the flag picks the style and the save rule.
    plan.push_back({"gfx/bolt.bmp", [](const std::string& path) { return write_projectile(path, 12, false); }});
    plan.push_back({"gfx/projectiles/arrow.bmp", [](const std::string& path) { return write_projectile(path, 16, true); }});
    plan.push_back({"gfx/interface/loading.bmp", write_loading_picture});
    plan.push_back({"gfx/interface/loadanim.bmp", write_loading_animation});
}

} // namespace datagen
