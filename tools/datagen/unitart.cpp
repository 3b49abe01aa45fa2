/*
 * Unit pictures are planned here as a list of file-writing jobs: animation sheets, a portrait and
 * an icon for each unit kind. A sheet is a grid with one row per frame; its columns are facings
 * for figures and building stages for construction. Figures are drawn straight into their cell
 * through the canvas placement, which must be set before each drawing. Buildings are first drawn
 * whole on a scratch canvas and measured, so that they can be cut, sunk or overlaid when copied
 * into the cell. Portraits and icons reuse the same drawing routines at other scales.
 */
#include "datagen/unitart.h"

#include "datagen/buildingart.h"
#include "datagen/colour.h"
#include "datagen/figureart.h"

#include <algorithm>

namespace datagen {

namespace {

constexpr rgb dust = make_rgb(184, 168, 140);
// Portraits and icons show a figure turned a little aside at the end of its blow, its tools
// clear of its face.
constexpr pose facing_three_quarters{action::strike, 1.0f, 3, 1.0f};

// The extent of a drawn building inside its frame.
struct extent {
    // Edges are pixels within the frame, not the sheet, so users add the cell's origin.
    int left = 0;
    int top = 0;
    // Right and bottom lie one past the last drawn pixel, so right - left is the width.
    int right = 0;
    int bottom = 0;
};

// The box starts inside out, with left and top at the far edges, so the first drawn pixel sets
// each side. A frame with nothing drawn keeps that state and yields a negative width and height.
extent drawn_extent(canvas& frame) {
    extent box{frame.width(), frame.height(), 0, 0};
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) != sheet_key) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// Copies the drawn pixels of frame into the cell at (x, y), moved down by shift, keeping only
// the rows from fromRow on and nothing below the frame's foot line when sinking.
void copy_drawn(canvas& frame, canvas& sheet, int x, int y, int fromRow, int shift, int floorRow) {
    for (int row = std::max(fromRow, 0); row < frame.height(); ++row) {
        // The source row is tested after the shift: with a shift of 10 and a floor at 60, row 49
        // lands on 59 and is kept, while row 50 is dropped.
        const int to = row + shift;
        if (to >= floorRow || to >= frame.height())
            continue;
        for (int column = 0; column < frame.width(); ++column) {
            const rgb colour = frame.pixel(column, row);
            // Skipping the key colour lets what is already in the cell, such as a foundation, show
            // around the building.
            if (colour != sheet_key)
                sheet.plot(x + column, y + to, colour);
        }
    }
}

// Maps figure units to the cell so that the point (16, 24), the feet, lands at the middle of its
// width and three quarters down. Stretching and squashing work around that point, so a sinking
// figure keeps its footing. In a 32 by 32 cell at the origin, a squash of 0.34 moves the figure's
// top from 0 to 15.84. The cell bounds keep a widened figure out of its neighbours.
void place_figure(canvas& sheet, const unitkind& kind, int x, int y, float stretchX, float squashY) {
    const float scale = static_cast<float>(kind.frameWidth) / 32.0f;
    const float footX = static_cast<float>(x) + static_cast<float>(kind.frameWidth) / 2.0f;
    const float footY = static_cast<float>(y) + static_cast<float>(kind.frameHeight) * 0.75f;
    sheet.place(footX - 16.0f * scale * stretchX, footY - 24.0f * scale * squashY, scale * stretchX, scale * squashY,
                {x, y, x + kind.frameWidth, y + kind.frameHeight});
}

void draw_figure_cell(canvas& sheet, const unitkind& kind, motion animation, int frame, int facing, int x, int y) {
    pose how;
    how.facing = facing;
    float stretchX = 1.0f, squashY = 1.0f;
    switch (animation) {
    case motion::moving:
        how.act = action::walk;
        how.phase = static_cast<float>(frame) / 4.0f;
        break;
    case motion::attack:
        how.act = action::strike;
        how.phase = static_cast<float>(frame) / 2.0f;
        break;
    case motion::dying:
        // Sinks and darkens, then lies.
        how.act = frame < 3 ? action::stand : action::lie;
        // Frames 0 to 2 widen the figure to 1.12, 1.24 and 1.36 while its height falls to 0.78,
        // 0.56 and 0.34. From frame 3 on the lying pose is drawn at full size, as it is already
        // flat.
        stretchX = frame < 3 ? 1.0f + 0.12f * static_cast<float>(frame + 1) : 1.0f;
        squashY = frame < 3 ? 1.0f - 0.22f * static_cast<float>(frame + 1) : 1.0f;
        // Dims by 0.08 a frame, reaching 0.68 at frame 3, close to the 0.62 of the dead pose, so
        // the change of animation shows little.
        how.dim = 1.0f - 0.08f * static_cast<float>(frame + 1);
        break;
    case motion::dead:
        how.act = action::lie;
        how.dim = 0.62f;
        break;
    default:
        how.act = action::stand;
        how.phase = static_cast<float>(frame) / 2.0f;
        break;
    }
    place_figure(sheet, kind, x, y, stretchX, squashY);
    draw_figure(sheet, kind.style, how);
}

// Top is a row within the cell, like the box, and marks how high the poles reach. Drawing needs
// the placement at scale 1, since the cell's origin is added here.
void scaffolding(canvas& sheet, const extent& box, int top, int x, int y) {
    constexpr rgb pole = make_rgb(150, 112, 66);
    const float bottom = static_cast<float>(box.bottom);
    for (float px : {static_cast<float>(box.left) + 3.0f, static_cast<float>(box.left + box.right) / 2.0f,
                     static_cast<float>(box.right) - 4.0f})
        sheet.fill_rect(static_cast<float>(x) + px, static_cast<float>(y + top), 1.5f, bottom - static_cast<float>(top), pole);
    // Planks are spaced upwards from the ground, so they stay put as the building grows. With the
    // bottom at 60 and top at 36 they lie at 54 and 45; the next, at 36, is no longer below the
    // pole tops.
    for (float py = bottom - 6.0f; py > static_cast<float>(top); py -= 9.0f)
        sheet.fill_rect(static_cast<float>(x + box.left + 2), static_cast<float>(y) + py,
                        static_cast<float>(box.right - box.left - 4), 1.5f, shade(pole, 1.15f));
}

void foundation(canvas& sheet, const unitkind& kind, const extent& box, int x, int y) {
    const float cx = static_cast<float>(x) + static_cast<float>(kind.frameWidth) / 2.0f;
    const float cy = static_cast<float>(y) + static_cast<float>(kind.frameHeight) * 0.75f;
    // The radius follows the finished building's drawn width, not the frame's: a building 50
    // pixels wide gets a radius of 24, so the site fits what will stand on it.
    const float rx = static_cast<float>(box.right - box.left) * 0.48f;
    sheet.fill_ellipse(cx, cy, rx, rx * 0.3f, make_rgb(150, 116, 78));
    sheet.ring(cx, cy, rx, rx * 0.3f, 1.0f, make_rgb(120, 92, 60));
    for (float side : {-1.0f, 1.0f}) {
        sheet.fill_rect(cx + side * rx * 0.8f, cy - 6.0f, 1.5f, 6.0f, make_rgb(150, 112, 66));
        sheet.fill_rect(cx + side * rx * 0.4f, cy - rx * 0.25f - 4.0f, 1.5f, 5.0f, make_rgb(150, 112, 66));
    }
}

// Positions are fractions of the drawn box, so the damage sits on the walls whatever the
// building's size. The cracks stay fixed between frames; only the fire and smoke move.
void cracks_and_fire(canvas& sheet, const extent& box, int frame, int x, int y) {
    const float w = static_cast<float>(box.right - box.left);
    const float h = static_cast<float>(box.bottom - box.top);
    const float left = static_cast<float>(x + box.left);
    const float top = static_cast<float>(y + box.top);
    for (int i = 0; i < 3; ++i) {
        const float cx = left + w * (0.25f + 0.25f * static_cast<float>(i));
        const float cy = top + h * (0.45f + 0.1f * static_cast<float>(i % 2));
        sheet.line({cx, cy}, {cx + 2.0f, cy + 4.0f}, 1.0f, make_rgb(40, 34, 28));
        sheet.line({cx + 2.0f, cy + 4.0f}, {cx - 1.0f, cy + 8.0f}, 1.0f, make_rgb(40, 34, 28));
    }
    const float fx = left + w * 0.62f, fy = top + h * 0.35f;
    const float flicker = frame == 0 ? 1.0f : 1.3f;
    sheet.fill_ellipse(fx, fy, 3.0f * flicker, 4.0f * flicker, make_rgb(236, 110, 30));
    sheet.fill_ellipse(fx, fy + 1.0f, 1.6f * flicker, 2.2f * flicker, make_rgb(250, 214, 70));
    for (int i = 0; i < 3; ++i) {
        // Puffs are 5 pixels apart and climb 2 more with each frame, which makes the smoke drift
        // upwards.
        const float rise = static_cast<float>(i) * 5.0f + static_cast<float>(frame) * 2.0f;
        sheet.fill_ellipse(fx + static_cast<float>(i), fy - 6.0f - rise, 2.5f + static_cast<float>(i), 2.0f + static_cast<float>(i),
                           make_rgb(110, 108, 104));
    }
}

// Five clouds lie along the foot line, growing by 1.5 a frame. The outer ones sit higher and
// darker: i * i lifts them 0, 1 and 4 pixels from the middle outwards.
void dust_clouds(canvas& sheet, const unitkind& kind, const extent& box, int frame, int x, int y) {
    const float cy = static_cast<float>(y) + static_cast<float>(kind.frameHeight) * 0.75f;
    const float spread = static_cast<float>(box.right - box.left) * 0.5f;
    const float cx = static_cast<float>(x) + static_cast<float>(kind.frameWidth) / 2.0f;
    for (int i = -2; i <= 2; ++i) {
        const float size = 3.0f + static_cast<float>(frame) * 1.5f;
        sheet.fill_ellipse(cx + static_cast<float>(i) * spread * 0.4f, cy - 2.0f - static_cast<float>(i * i), size,
                           size * 0.7f, shade(dust, 1.0f - 0.05f * static_cast<float>(i * i)));
    }
}

void rubble(canvas& sheet, const unitkind& kind, const extent& box, int x, int y) {
    const float cx = static_cast<float>(x) + static_cast<float>(kind.frameWidth) / 2.0f;
    const float cy = static_cast<float>(y) + static_cast<float>(kind.frameHeight) * 0.75f;
    const float rx = static_cast<float>(box.right - box.left) * 0.42f;
    sheet.fill_ellipse(cx, cy, rx, rx * 0.35f, make_rgb(104, 94, 82));
    for (int i = 0; i < 14; ++i) {
        // The second argument of noise differs for position, radii and shade, so that these do not
        // vary in step. Subtracting 0.5 spreads the stones to both sides of the centre.
        const float sx = cx + (noise(i, 1, 7) - 0.5f) * rx * 1.7f;
        const float sy = cy + (noise(i, 2, 7) - 0.5f) * rx * 0.5f;
        sheet.fill_ellipse(sx, sy, 2.0f + noise(i, 3, 7) * 2.0f, 1.5f + noise(i, 4, 7) * 1.5f,
                           shade(make_rgb(150, 140, 124), 0.7f + noise(i, 5, 7) * 0.4f));
    }
    sheet.line({cx - rx * 0.6f, cy - 3.0f}, {cx + rx * 0.2f, cy - 7.0f}, 1.6f, make_rgb(54, 40, 30));
    sheet.line({cx - rx * 0.1f, cy + 1.0f}, {cx + rx * 0.7f, cy - 4.0f}, 1.6f, make_rgb(54, 40, 30));
    // A torn banner keeps the owner's colour on the ruin.
    sheet.fill_polygon({{cx + 2.0f, cy - 4.0f}, {cx + 8.0f, cy - 3.0f}, {cx + 6.0f, cy + 1.0f}, {cx + 1.0f, cy}},
                       team(170));
}

// The building is drawn and measured in full even when little or none of it will show, because the
// foundation, dust and rubble take their width from it. The column matters only for construction.
void draw_building_cell(canvas& sheet, const unitkind& kind, motion animation, int frame, int column, int x, int y) {
    canvas whole(kind.frameWidth, kind.frameHeight, sheet_key);
    // Pose 0 is the building at rest, so the first attack frame already uses pose 1.
    const int pose = animation == motion::attack ? frame + 1 : 0;
    draw_building(whole, kind.style, pose);
    const extent box = drawn_extent(whole);
    const int floorRow = kind.frameHeight;
    // The pieces below are drawn in sheet pixels, kept inside the cell.
    sheet.place(0.0f, 0.0f, 1.0f, {x, y, x + kind.frameWidth, y + kind.frameHeight});
    switch (animation) {
    case motion::construction: {
        // Order sets the depth: the foundation lies behind the building and the scaffolding stands
        // before it. Column 0 stops at the bare foundation.
        foundation(sheet, kind, box, x, y);
        if (column == 0)
            break;
        const float built = column == 1 ? 0.35f : column == 2 ? 0.7f : 1.0f;
        // The building grows from the ground up, so the cut is measured from the bottom. For a box
        // from row 10 to 60, column 1 shows 17 rows and cuts at 43; the scaffolding then starts 4
        // rows higher, at 39.
        const int cut = box.bottom - static_cast<int>(static_cast<float>(box.bottom - box.top) * built);
        copy_drawn(whole, sheet, x, y, cut, 0, floorRow);
        scaffolding(sheet, box, std::max(cut - 4, box.top), x, y);
        break;
    }
    case motion::dying: {
        // Multiplying before dividing keeps the steps even: a height of 50 sinks by 8, 16 and 25
        // rows, where dividing first would give 24 for the third.
        const int sink = (frame + 1) * (box.bottom - box.top) / 6;
        // The floor is the building's own bottom, not the frame's, so rows pushed past it vanish
        // into the ground instead of sliding down the cell.
        copy_drawn(whole, sheet, x, y, 0, sink, box.bottom);
        dust_clouds(sheet, kind, box, frame, x, y);
        break;
    }
    case motion::dead:
        rubble(sheet, kind, box, x, y);
        break;
    case motion::damaged:
        copy_drawn(whole, sheet, x, y, 0, 0, floorRow);
        cracks_and_fire(sheet, box, frame, x, y);
        break;
    default:
        copy_drawn(whole, sheet, x, y, 0, 0, floorRow);
        break;
    }
}

bool write_sheet(const std::string& path, const unitkind& kind, const sheetkind& sheet) {
    canvas picture(kind.frameWidth * sheet.columns, kind.frameHeight * sheet.frames, sheet_key);
    for (int frame = 0; frame < sheet.frames; ++frame)
        for (int column = 0; column < sheet.columns; ++column) {
            // With 64 by 64 frames, frame 2 of column 3 starts at (192, 128).
            const int x = column * kind.frameWidth, y = frame * kind.frameHeight;
            if (is_building(kind.style))
                draw_building_cell(picture, kind, sheet.animation, frame, column, x, y);
            else
                draw_figure_cell(picture, kind, sheet.animation, frame, column, x, y);
        }
    return picture.save(path, artrule::team_colour);
}

// A building scaled to fit the box (x, y, w, h), centred, standing on its bottom.
void place_building(canvas& picture, const unitkind& kind, float x, float y, float w, float h) {
    // The smaller ratio keeps the whole frame inside the box without distorting it. A 64 by 64
    // frame in the portrait's 96 by 44 box gets a scale of 0.6875 and is 44 wide, leaving 26
    // pixels on each side.
    const float scale = std::min(w / static_cast<float>(kind.frameWidth), h / static_cast<float>(kind.frameHeight));
    const float left = x + (w - static_cast<float>(kind.frameWidth) * scale) / 2.0f;
    const float top = y + (h - static_cast<float>(kind.frameHeight) * scale) / 2.0f;
    picture.place(left, top, scale,
                  {static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w), static_cast<int>(y + h)});
}

// Portraits show the head and shoulders of a figure, or the whole building, before a
// landscape; the game tints them per player like the unit sheets.
bool write_portrait(const std::string& path, const unitkind& kind) {
    constexpr int width = 100, height = 46;
    canvas picture(width, height, sheet_key);
    // The landscape is painted before any placement is set, as its coordinates are plain pixels.
    // Row 0, the last row and the outer columns stay in the key colour as a border; sky turns to
    // land at row 30.
    for (int y = 1; y < height - 1; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(height);
        const rgb sky = mix(make_rgb(118, 160, 206), make_rgb(196, 214, 226), t);
        const rgb land = mix(make_rgb(104, 142, 72), make_rgb(78, 112, 54), t);
        picture.fill_rect(1.0f, static_cast<float>(y), width - 2.0f, 1.0f, y < height * 2 / 3 ? sky : land);
    }
    if (is_building(kind.style)) {
        place_building(picture, kind, 2.0f, 1.0f, width - 4.0f, height - 2.0f);
        draw_building(picture, kind.style, 0);
    } else {
        constexpr float scale = 2.6f;
        // Puts figure point (16, 11) at (50, 25). At this scale the feet would fall near row 59,
        // below the picture, so only the upper body remains.
        picture.place(50.0f - 16.0f * scale, 25.0f - 11.0f * scale, scale, {1, 1, width - 1, height - 1});
        draw_figure(picture, kind.style, facing_three_quarters);
    }
    return picture.save(path, artrule::team_colour);
}

std::string sheet_path(const unitkind& kind, const sheetkind& sheet) {
    return std::string("gfx/units/") + kind.stem + "_" + sheet.suffix + ".bmp";
}

std::string portrait_path(const unitkind& kind) { return std::string("gfx/portraits/") + kind.stem + ".bmp"; }

std::string icon_path(const unitkind& kind) { return std::string("gfx/icons/") + kind.stem + ".bmp"; }

// Saved as a plain picture, unlike sheets and portraits, because the icon has already been given
// the neutral team's colours.
bool write_icon(const std::string& path, const unitkind& kind) {
    canvas picture(32, 32, sheet_key);
    draw_unit_icon(picture, kind, 0, 0, 32, false);
    return picture.save(path, artrule::plain);
}

} // namespace

// Works on a canvas of its own so that the placement and the team tint do not touch the rest of
// the picture.
void draw_unit_icon(canvas& picture, const unitkind& kind, int x, int y, int size, bool highlighted) {
    canvas icon(size, size, sheet_key);
    const float s = static_cast<float>(size);
    const rgb plate = highlighted ? make_rgb(104, 98, 84) : make_rgb(70, 64, 56);
    // Two overlapping bars leave the four corner pixels unpainted, which rounds the plate.
    icon.fill_rect(1.0f, 0.0f, s - 2.0f, s, shade(plate, 1.4f));
    icon.fill_rect(0.0f, 1.0f, s, s - 2.0f, shade(plate, 1.4f));
    icon.fill_rect(1.0f, 1.0f, s - 2.0f, s - 2.0f, plate);
    icon.fill_rect(2.0f, 2.0f, s - 4.0f, s - 4.0f, shade(plate, 1.15f));
    if (is_building(kind.style)) {
        place_building(icon, kind, 2.0f, 2.0f, s - 4.0f, s - 4.0f);
        draw_building(icon, kind.style, 0);
    } else {
        // Figure point (16, 13) goes to the centre. At size 32 the scale is about 1.19 and the
        // feet reach row 29, just inside the 2 pixel rim.
        const float scale = s / 27.0f;
        icon.place(s / 2.0f - 16.0f * scale, s / 2.0f - 13.0f * scale, scale, {2, 2, size - 2, size - 2});
        draw_figure(icon, kind.style, facing_three_quarters);
    }
    icon.tint_team(neutral_team);
    // The full square is copied, corners included, replacing what the picture held there.
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
            picture.plot(x + column, y + row, icon.pixel(column, row));
}

void plan_unit_art(dataplan& plan) {
    // Jobs hold their own copies of the kind and sheet, since they outlive the loop variables.
    for (const unitkind& kind : unit_kinds()) {
        for (const sheetkind& sheet : sheets_of(kind))
            plan.push_back({sheet_path(kind, sheet),
                            [kind, sheet](const std::string& path) { return write_sheet(path, kind, sheet); }});
        plan.push_back({portrait_path(kind), [kind](const std::string& path) { return write_portrait(path, kind); }});
        plan.push_back({icon_path(kind), [kind](const std::string& path) { return write_icon(path, kind); }});
    }
}

} // namespace datagen
