#include "datagen/doodadart.h"

#include "datagen/canvas.h"
#include "datagen/colour.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace datagen {

namespace {

constexpr int tile = 32;

struct doodadkind {
    const char* stem;
    int tilesWide;
    int tilesHigh;
    int frames;
};
constexpr rgb bark = make_rgb(104, 70, 40);
constexpr rgb leaf = make_rgb(52, 104, 42);
constexpr rgb needle = make_rgb(38, 86, 58);
constexpr rgb boulder = make_rgb(136, 130, 120);
constexpr rgb ground_shadow = make_rgb(40, 56, 32);

void stone(canvas& p, float x, float y, float rx, float ry) {
    p.fill_ellipse(x, y, rx, ry, shade(boulder, 0.72f));
    p.fill_ellipse(x - rx * 0.15f, y - ry * 0.2f, rx * 0.85f, ry * 0.75f, boulder);
    p.fill_ellipse(x - rx * 0.35f, y - ry * 0.45f, rx * 0.35f, ry * 0.25f, shade(boulder, 1.2f));
}

void draw_oak(canvas& p, int) {
    p.fill_ellipse(16.0f, 58.0f, 12.0f, 4.0f, ground_shadow);
    p.fill_rect(13.0f, 36.0f, 6.0f, 22.0f, bark);
    p.fill_rect(17.0f, 36.0f, 2.0f, 22.0f, shade(bark, 0.75f));
    for (int i = 0; i < 7; ++i) {
        const float a = static_cast<float>(i) * 0.9f;
        p.fill_ellipse(16.0f + std::cos(a) * 7.0f, 22.0f + std::sin(a) * 8.0f, 8.0f, 7.0f, shade(leaf, 0.8f));
    }
    p.fill_ellipse(16.0f, 22.0f, 12.0f, 13.0f, leaf);
    for (int i = 0; i < 10; ++i)
        p.fill_ellipse(8.0f + noise(i, 0, 60) * 16.0f, 12.0f + noise(i, 1, 60) * 18.0f, 2.5f, 2.0f,
                       shade(leaf, 1.25f));
}

void draw_pine(canvas& p, int) {
    p.fill_ellipse(16.0f, 59.0f, 10.0f, 3.5f, ground_shadow);
    p.fill_rect(14.0f, 46.0f, 4.0f, 13.0f, bark);
    for (int layer = 0; layer < 4; ++layer) {
        const float top = 4.0f + static_cast<float>(layer) * 10.0f;
        const float half = 6.0f + static_cast<float>(layer) * 3.0f;
        p.fill_polygon({{16.0f, top}, {16.0f + half, top + 16.0f}, {16.0f - half, top + 16.0f}}, needle);
        p.fill_polygon({{16.0f, top}, {16.0f + half, top + 16.0f}, {16.0f, top + 16.0f}}, shade(needle, 0.75f));
    }
}

void draw_rock(canvas& p, int) {
    p.fill_ellipse(16.0f, 25.0f, 13.0f, 4.0f, ground_shadow);
    stone(p, 15.0f, 18.0f, 11.0f, 9.0f);
}

void draw_boulders(canvas& p, int) {
    p.fill_ellipse(32.0f, 25.0f, 28.0f, 5.0f, ground_shadow);
    stone(p, 16.0f, 18.0f, 11.0f, 8.0f);
    stone(p, 40.0f, 17.0f, 13.0f, 10.0f);
    stone(p, 54.0f, 22.0f, 7.0f, 5.0f);
}

void draw_bush(canvas& p, int) {
    p.fill_ellipse(16.0f, 26.0f, 12.0f, 3.5f, ground_shadow);
    p.fill_ellipse(16.0f, 18.0f, 12.0f, 8.0f, shade(leaf, 0.85f));
    p.fill_ellipse(14.0f, 16.0f, 9.0f, 6.0f, shade(leaf, 1.1f));
    for (int i = 0; i < 6; ++i)
        p.fill_ellipse(7.0f + noise(i, 0, 61) * 18.0f, 12.0f + noise(i, 1, 61) * 10.0f, 1.3f, 1.3f,
                       make_rgb(200, 40, 52));
}

void draw_ruin(canvas& p, int) {
    constexpr rgb wall = make_rgb(170, 160, 140);
    p.fill_ellipse(32.0f, 56.0f, 30.0f, 8.0f, ground_shadow);
    p.fill_polygon({{4.0f, 56.0f}, {4.0f, 30.0f}, {10.0f, 26.0f}, {14.0f, 34.0f}, {22.0f, 32.0f}, {24.0f, 56.0f}}, wall);
    p.fill_polygon({{40.0f, 58.0f}, {40.0f, 40.0f}, {48.0f, 36.0f}, {56.0f, 44.0f}, {60.0f, 58.0f}}, shade(wall, 0.9f));
    for (float y = 34.0f; y < 56.0f; y += 5.0f) {
        p.fill_rect(4.0f, y, 20.0f, 1.0f, shade(wall, 0.75f));
        p.fill_rect(40.0f, y + 6.0f, 20.0f, 1.0f, shade(wall, 0.7f));
    }
    p.fill_rect(28.0f, 14.0f, 7.0f, 40.0f, shade(wall, 1.1f));
    p.fill_rect(33.0f, 14.0f, 2.0f, 40.0f, shade(wall, 0.8f));
    p.fill_rect(26.0f, 12.0f, 11.0f, 3.0f, wall);
    stone(p, 18.0f, 58.0f, 4.0f, 3.0f);
    stone(p, 36.0f, 60.0f, 3.0f, 2.0f);
}

void draw_campfire(canvas& p, int frame) {
    p.fill_ellipse(16.0f, 26.0f, 11.0f, 4.0f, ground_shadow);
    for (int i = 0; i < 7; ++i) {
        const float a = static_cast<float>(i) * 0.9f;
        stone(p, 16.0f + std::cos(a) * 9.0f, 24.0f + std::sin(a) * 3.5f, 2.2f, 1.8f);
    }
    p.line({9.0f, 25.0f}, {22.0f, 21.0f}, 2.5f, bark);
    p.line({10.0f, 21.0f}, {23.0f, 25.0f}, 2.5f, shade(bark, 0.8f));
    const float flicker = 1.0f + 0.15f * static_cast<float>(frame % 3) - 0.1f * static_cast<float>(frame == 1);
    p.fill_polygon({{10.0f, 23.0f}, {16.0f, 23.0f - 14.0f * flicker}, {22.0f, 23.0f}}, make_rgb(232, 100, 30));
    p.fill_polygon({{12.5f, 23.0f}, {16.0f + static_cast<float>(frame - 1), 23.0f - 9.0f * flicker}, {19.5f, 23.0f}},
                   make_rgb(248, 200, 64));
}

void draw_well(canvas& p, int) {
    p.fill_ellipse(16.0f, 27.0f, 13.0f, 4.0f, ground_shadow);
    p.fill_rect(5.0f, 16.0f, 22.0f, 10.0f, boulder);
    p.fill_ellipse(16.0f, 26.0f, 11.0f, 3.0f, shade(boulder, 0.8f));
    p.fill_ellipse(16.0f, 16.0f, 11.0f, 3.5f, shade(boulder, 1.15f));
    p.fill_ellipse(16.0f, 16.0f, 8.0f, 2.5f, make_rgb(30, 40, 60));
    p.fill_rect(6.0f, 4.0f, 2.0f, 13.0f, bark);
    p.fill_rect(24.0f, 4.0f, 2.0f, 13.0f, bark);
    p.fill_polygon({{3.0f, 6.0f}, {16.0f, 0.0f}, {29.0f, 6.0f}}, make_rgb(150, 74, 48));
}

struct doodaddesign {
    doodadkind kind;
    void (*paint)(canvas&, int frame);
};

const std::vector<doodaddesign>& designs() {
    static const std::vector<doodaddesign> all = {
        {{"oak", 1, 2, 1}, draw_oak},           {{"pine", 1, 2, 1}, draw_pine},
        {{"rock", 1, 1, 1}, draw_rock},         {{"boulders", 2, 1, 1}, draw_boulders},
        {{"bush", 1, 1, 1}, draw_bush},         {{"ruin", 2, 2, 1}, draw_ruin},
        {{"campfire", 1, 1, 3}, draw_campfire}, {{"well", 1, 1, 1}, draw_well},
    };
    return all;
}

canvas doodad_sheet(const doodaddesign& design) {
    const doodadkind& kind = design.kind;
    const int w = kind.tilesWide * tile, h = kind.tilesHigh * tile;
    canvas sheet(w, h * kind.frames, sheet_key);
    for (int frame = 0; frame < kind.frames; ++frame) {
        sheet.place(0.0f, static_cast<float>(frame * h), 1.0f, {0, frame * h, w, (frame + 1) * h});
        design.paint(sheet, frame);
    }
    return sheet;
}

bool write_picture(const std::string& path, const doodaddesign& design, bool dark) {
    canvas sheet = doodad_sheet(design);
    if (dark)
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                if (sheet.pixel(x, y) != sheet_key)
                    sheet.plot(x, y, shade(sheet.pixel(x, y), 0.45f));
    return sheet.save(path, artrule::plain);
}

// The editor keys its icons with magenta.
bool write_icon(const std::string& path, const doodaddesign& design) {
    const doodadkind& kind = design.kind;
    canvas sheet = doodad_sheet(design);
    canvas icon(tile, tile, magenta_key);
    const int w = kind.tilesWide * tile, h = kind.tilesHigh * tile;
    const int side = std::max(w, h);
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) {
            const int sx = x * side / tile - (side - w) / 2, sy = y * side / tile - (side - h) / 2;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h || sheet.pixel(sx, sy) == sheet_key)
                continue;
            icon.plot(x, y, sheet.pixel(sx, sy));
        }
    return icon.save(path, artrule::magenta_key);
}

std::string doodad_path(const doodadkind& kind, bool dark) {
    return std::string("gfx/doodads/") + kind.stem + (dark ? "_dark.bmp" : ".bmp");
}

std::string doodad_icon_path(const doodadkind& kind) { return std::string("gfx/doodads/icons/") + kind.stem + ".bmp"; }

} // namespace

void plan_doodad_art(dataplan& plan) {
    for (const doodaddesign& design : designs()) {
        for (bool dark : {false, true})
            plan.push_back({doodad_path(design.kind, dark), [&design, dark](const std::string& path) {
                                return write_picture(path, design, dark);
                            }});
        plan.push_back({doodad_icon_path(design.kind),
                        [&design](const std::string& path) { return write_icon(path, design); }});
    }
}

} // namespace datagen
