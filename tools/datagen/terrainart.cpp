#include "datagen/terrainart.h"

#include "datagen/canvas.h"
#include "datagen/colour.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace datagen {

namespace {

enum class ground { grass, dirt, water, rock, sand, flowers };

struct flattile {
    ground surface;
    int type;
    int level;
    int food;
    bool walkable;
};

// Flat ground. The painter fills a new map with the last type-0 tile of a level, so each
// level has exactly one.
constexpr std::array<flattile, 10> flat_tiles{{
    {ground::grass, 0, 1, 50, true},
    {ground::grass, 0, 2, 40, true},
    {ground::grass, 0, 3, 30, true},
    {ground::dirt, 37, 1, 0, true},
    {ground::dirt, 37, 2, 0, true},
    {ground::dirt, 37, 3, 0, true},
    {ground::water, 38, 1, 0, false},
    {ground::rock, 39, 1, 0, false},
    {ground::sand, 40, 1, 0, true},
    {ground::flowers, 41, 1, 80, true},
}};

// A hill is a diamond four tiles wide and two high around the centre of the cell it is
// stamped on; hills sit on a lattice where a neighbour lies (4, 0) or (2, 1) cells away, so
// that neighbouring diamonds close up into one plateau. Each edge piece is the tile cut from
// the first arrangement the painter lays it in: the cell of its stamp entry (entry k covers
// the cell (k mod 5 - 2, k / 5 - 1) from the stamped one) with the listed neighbour hills.
struct cell {
    int column;
    int row;
};

struct hillpiece {
    bool upper;   // the piece belongs to the upper level of the step
    int entry;
    int hillCount;
    std::array<cell, 2> neighbours;
};

// Pieces of types 1 to 36, in type order.
constexpr std::array<hillpiece, 36> hill_pieces{{
    {false, 3, 0, {}},                      // 1
    {true, 8, 1, {{{2, 1}}}},               // 2
    {false, 9, 1, {{{2, 1}}}},              // 3
    {false, 2, 0, {}},                      // 4
    {false, 1, 0, {}},                      // 5
    {true, 6, 1, {{{-2, 1}}}},              // 6
    {false, 5, 1, {{{-2, 1}}}},             // 7
    {false, 9, 0, {}},                      // 8
    {false, 5, 0, {}},                      // 9
    {true, 12, 0, {}},                      // 10
    {true, 9, 2, {{{2, -1}, {4, 0}}}},      // 11
    {false, 13, 0, {}},                     // 12
    {false, 11, 0, {}},                     // 13
    {false, 18, 0, {}},                     // 14
    {false, 16, 0, {}},                     // 15
    {false, 17, 1, {{{-2, 1}}}},            // 16
    {false, 17, 1, {{{2, 1}}}},             // 17
    {false, 17, 0, {}},                     // 18
    {false, 14, 1, {{{4, 0}}}},             // 19
    {false, 14, 0, {}},                     // 20
    {false, 10, 0, {}},                     // 21
    {false, 13, 2, {{{0, 2}, {-2, 1}}}},    // 22
    {false, 1, 1, {{{0, -2}}}},             // 23
    {true, 8, 0, {}},                       // 24
    {true, 6, 0, {}},                       // 25
    {true, 5, 2, {{{-2, -1}, {-2, 1}}}},    // 26
    {true, 9, 2, {{{2, -1}, {2, 1}}}},      // 27
    {true, 2, 1, {{{0, -2}}}},              // 28
    {false, 9, 1, {{{4, 0}}}},              // 29
    {true, 12, 1, {{{2, 1}}}},              // 30
    {false, 12, 1, {{{-2, 1}}}},            // 31
    {true, 13, 1, {{{2, 1}}}},              // 32
    {true, 11, 1, {{{-2, 1}}}},             // 33
    {true, 9, 2, {{{4, 0}, {2, 1}}}},       // 34
    {false, 18, 1, {{{2, 3}}}},             // 35
    {false, 16, 1, {{{-2, 3}}}},            // 36
}};

constexpr std::array<std::array<int, 2>, 2> steps{{{1, 2}, {2, 3}}};
constexpr float cliff_height = 24.0f;

rgb grass_pixel(int level, int x, int y) {
    const rgb base = level == 1 ? make_rgb(72, 132, 52) : level == 2 ? make_rgb(98, 148, 62) : make_rgb(130, 152, 86);
    const float n = noise(x, y, level);
    if (n < 0.12f)
        return shade(base, 0.82f);
    if (n > 0.92f)
        return shade(base, 1.16f);
    return shade(base, 0.95f + 0.1f * noise(x / 2, y / 3, 11 + level));
}

rgb ground_pixel(ground surface, int level, int x, int y) {
    const float n = noise(x, y, 20 + static_cast<int>(surface));
    switch (surface) {
    case ground::grass:
        return grass_pixel(level, x, y);
    case ground::dirt: {
        const rgb base = shade(make_rgb(136, 104, 66), 1.0f + 0.06f * static_cast<float>(level - 1));
        return n > 0.95f ? make_rgb(166, 152, 128) : shade(base, 0.9f + 0.18f * noise(x / 2, y / 2, 31));
    }
    case ground::water: {
        const bool crest = (x + 3 * (y / 4)) % 11 == 0 && noise(x / 4, y, 5) > 0.45f;
        return crest ? make_rgb(100, 150, 206) : shade(make_rgb(44, 90, 162), 0.92f + 0.12f * noise(x / 3, y / 3, 6));
    }
    case ground::rock: {
        const rgb base = make_rgb(122, 116, 106);
        return n > 0.96f ? make_rgb(70, 66, 60) : shade(base, 0.84f + 0.26f * noise(x / 4, y / 4, 9));
    }
    case ground::sand:
        return n > 0.9f ? make_rgb(190, 170, 116) : shade(make_rgb(216, 198, 140), 0.95f + 0.08f * noise(x / 2, y, 12));
    case ground::flowers: {
        if (noise(x / 2, y / 2, 13) > 0.9f) {
            const float kind = noise(x / 2, y / 2, 14);
            return kind < 0.4f ? make_rgb(242, 218, 80) : kind < 0.7f ? make_rgb(238, 236, 226) : make_rgb(212, 72, 60);
        }
        return grass_pixel(1, x, y);
    }
    }
    return {};
}

// Where a piece's pixel lies on the hill arrangement: on a plateau, on the cliff below one,
// or on the lower ground; for the cliff also how far down the face.
struct hillpoint {
    bool plateau = false;
    bool lip = false;
    float cliff = -1.0f;  // 0 at the top of the face to 1 at its foot; -1 when not on it
};

// A pixel at (x, y) lies on a plateau when its centre does; with slack, when any point of its
// row within slack of the centre does.
bool on_plateau(const hillpiece& piece, float x, float y, float slack = 0.0f) {
    auto inside = [x, y, slack](cell hill) {
        const float cx = static_cast<float>(hill.column * tile_side + tile_side / 2);
        const float cy = static_cast<float>(hill.row * tile_side + tile_side / 2);
        return std::max(std::fabs(x - cx) - slack, 0.0f) / 64.0f + std::fabs(y - cy) / 32.0f <= 1.0f;
    };
    if (inside({0, 0}))
        return true;
    for (int i = 0; i < piece.hillCount; ++i)
        if (inside(piece.neighbours[static_cast<std::size_t>(i)]))
            return true;
    return false;
}

hillpoint locate(const hillpiece& piece, int px, int py) {
    const float x = static_cast<float>((piece.entry % 5 - 2) * tile_side + px) + 0.5f;
    const float y = static_cast<float>((piece.entry / 5 - 1) * tile_side + py) + 0.5f;
    hillpoint point;
    point.plateau = on_plateau(piece, x, y);
    if (point.plateau) {
        point.lip = !on_plateau(piece, x, y + 2.0f);
        return point;
    }
    // The face hangs from every column the plateau reaches into, so the faces below two
    // diamonds whose points meet close up instead of leaving a column of ground between.
    for (float drop = 1.0f; drop <= cliff_height; drop += 1.0f)
        if (on_plateau(piece, x, y - drop, 0.5f)) {
            point.cliff = drop / cliff_height;
            break;
        }
    return point;
}

rgb hill_pixel(const hillpiece& piece, int lower, int upper, int px, int py) {
    const hillpoint point = locate(piece, px, py);
    if (point.plateau)
        return point.lip ? shade(grass_pixel(upper, px, py), 1.18f) : grass_pixel(upper, px, py);
    if (point.cliff >= 0.0f) {
        const rgb face = make_rgb(128, 102, 76);
        const float strata = (py + px / 3) % 5 == 0 ? 0.86f : 1.0f;
        return shade(face, (1.08f - 0.4f * point.cliff) * strata * (0.94f + 0.1f * noise(px / 2, py, 40)));
    }
    return grass_pixel(lower, px, py);
}

// A quarter is walkable unless the cliff fills much of it.
bool quarter_free(const hillpiece& piece, int quarter) {
    const int x0 = quarter % 2 * tile_side / 2, y0 = quarter / 2 * tile_side / 2;
    int cliff = 0;
    for (int y = y0; y < y0 + tile_side / 2; ++y)
        for (int x = x0; x < x0 + tile_side / 2; ++x)
            if (locate(piece, x, y).cliff >= 0.0f)
                ++cliff;
    return cliff * 10 < (tile_side / 2) * (tile_side / 2) * 4;
}

// Tile i of the strip: the flat tiles, then the pieces of each step.
struct tileplace {
    const flattile* flat = nullptr;
    const hillpiece* piece = nullptr;
    int type = 0;
    int lower = 0;
    int upper = 0;
};

std::vector<tileplace> strip_order() {
    std::vector<tileplace> order;
    for (const flattile& flat : flat_tiles)
        order.push_back({&flat, nullptr, flat.type, flat.level, flat.level});
    for (const auto& step : steps)
        for (std::size_t t = 0; t < hill_pieces.size(); ++t)
            order.push_back({nullptr, &hill_pieces[t], static_cast<int>(t) + 1, step[0], step[1]});
    return order;
}

rgb tile_pixel(const tileplace& tile, int x, int y) {
    if (tile.flat != nullptr)
        return ground_pixel(tile.flat->surface, tile.flat->level, x, y);
    return hill_pixel(*tile.piece, tile.lower, tile.upper, x, y);
}

bool write_tileset(const std::string& path) {
    const std::vector<tileplace> order = strip_order();
    const int count = static_cast<int>(order.size());
    canvas strip(tile_side, tile_side * count * 2, make_rgb(0, 0, 0));
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < tile_side; ++y)
            for (int x = 0; x < tile_side; ++x) {
                const rgb lit = tile_pixel(order[static_cast<std::size_t>(i)], x, y);
                strip.plot(x, i * tile_side + y, lit);
                // Ground seen before but not now is shown darkened.
                strip.plot(x, (count + i) * tile_side + y, shade(lit, 0.5f));
            }
    return strip.save(path, artrule::plain);
}

bool write_food_overlay(const std::string& path, int stalks) {
    canvas overlay(tile_side, tile_side, magenta_key);
    for (int i = 0; i < 9; ++i) {
        const float x = 4.0f + static_cast<float>(i % 3) * 10.0f + noise(i, 0, 50) * 4.0f;
        const float y = 10.0f + static_cast<float>(i / 3) * 8.0f + noise(i, 1, 50) * 3.0f;
        if (i < stalks) {
            overlay.line({x, y + 8.0f}, {x + 1.0f, y}, 1.0f, make_rgb(178, 150, 56));
            overlay.fill_ellipse(x + 1.0f, y - 1.0f, 1.4f, 2.6f, make_rgb(226, 194, 82));
        } else {
            overlay.line({x, y + 8.0f}, {x + 0.5f, y + 5.0f}, 1.0f, make_rgb(150, 120, 64));
        }
    }
    return overlay.save(path, artrule::magenta_key);
}

} // namespace

std::vector<tileproperties> terrain_tiles() {
    std::vector<tileproperties> tiles;
    for (const tileplace& tile : strip_order()) {
        tileproperties properties;
        properties.type = tile.type;
        if (tile.flat != nullptr) {
            properties.height = tile.flat->level - 1;
            properties.food = tile.flat->food;
            properties.free.fill(tile.flat->walkable);
        } else {
            properties.height = (tile.piece->upper ? tile.upper : tile.lower) - 1;
            for (int q = 0; q < 4; ++q)
                properties.free[static_cast<std::size_t>(q)] = quarter_free(*tile.piece, q);
        }
        tiles.push_back(properties);
    }
    return tiles;
}

void plan_terrain_art(dataplan& plan) {
    plan.push_back({std::string("gfx/") + tileset_name + ".bmp", write_tileset});
    constexpr std::array<const char*, 4> overlays{"foodhigh", "foodmed", "foodlow", "foodgone"};
    constexpr std::array<int, 4> stalks{9, 6, 3, 0};
    for (std::size_t level = 0; level < overlays.size(); ++level) {
        const int count = stalks[level];
        plan.push_back({std::string("gfx/") + overlays[level] + ".bmp",
                        [count](const std::string& path) { return write_food_overlay(path, count); }});
    }
}

} // namespace datagen
