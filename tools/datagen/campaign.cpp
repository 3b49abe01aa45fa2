#include "datagen/campaign.h"

#include "datagen/terrainart.h"
#include "foundation/buildmode.h"
#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "foundation/settings.h"
#include "world/datafiles.h"
#include "world/map.h"
#include "world/missionfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace datagen {

namespace {

constexpr std::int32_t TYPE_SOLDIER = 0, TYPE_ARCHER = 1, TYPE_HARVESTER = 3, TYPE_PEASANT = 4, TYPE_KEEP = 5;

// Tile types of the meadow tileset.
constexpr int FLAT = 0, DIRT = 37, WATER = 38, ROCK = 39, SAND = 40, FLOWERS = 41;

// The strip index of the first tile of that type (on that height, when one is given).
std::int32_t tile_index(int type, int height = -1) {
    static const std::vector<tileproperties> tiles = terrain_tiles();
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].type == type && (height < 0 || tiles[i].height == height))
            return static_cast<std::int32_t>(i);
    return 0;
}

// The pieces the hill painter lays for a lone hill from level 1 to 2: stamp entry k covers
// the cell (k mod 5 - 2, k / 5 - 1) from the hill's own; 0 is the plateau, -1 leaves the
// ground alone.
constexpr std::array<int, 20> lone_hill{-1, 5, 4, 1, -1, 9, 25, 0, 24, 8, 21, 13, 10, 12, 20, -1, 15, 18, 14, -1};

// The same number for the same cell and salt on every run and every platform.
std::uint32_t cell_hash(int x, int y, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u ^
                      static_cast<std::uint32_t>(salt) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

float cell_noise(int x, int y, int salt) { return static_cast<float>(cell_hash(x, y, salt) % 10000u) / 10000.0f; }

struct start {
    int x;  // the keep's cell
    int y;
    int dx;  // the side its field and workers lie on, toward the middle of the map
    int dy;
};

// What a player starts with: resources, workers, an army (soldiers, every third an archer) and a
// square field of food.
struct startkit {
    std::int32_t gold;
    std::int32_t food;
    int peasants;
    int harvesters;
    int soldiers;
    int field_side;
    std::int32_t field_food;
};

// The newcomer's side of the first mission, the weak enemy it meets there, and the sides of
// the later missions. A computer player sends its army once its side eats what its field
// grows: its field is made large enough, and its gold plenty, for an army of three or more
// to go within the first two minutes or so, the first enemy's army no larger than the
// newcomer's.
constexpr startkit newcomer{1250, 100, 3, 2, 5, 5, 60};
constexpr startkit first_enemy{600, 80, 2, 1, 0, 4, 40};
constexpr startkit leader{700, 100, 3, 2, 3, 5, 60};
constexpr startkit rival{1100, 100, 3, 2, 2, 5, 60};
constexpr startkit equal{600, 80, 3, 2, 2, 5, 60};

// A mission under construction: the map, then the players on it.
class missionbuilder {
public:
    missionbuilder(std::string name, std::string description, int side) {
        m_plan.name = std::move(name);
        m_plan.description = std::move(description);
        m_plan.tileset = tileset_name;
        m_plan.width = side;
        m_plan.height = side;
        m_plan.tiles.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), tile_index(FLAT, 0));
        m_plan.food.assign(m_plan.tiles.size(), NO_FOOD);
        m_taken.assign(m_plan.tiles.size(), false);
    }

    // Water in an ellipse, ringed by a beach; a little ragged so that it does not look drawn.
    void lake(int cx, int cy, float rx, float ry) {
        for_ellipse(cx, cy, rx + 1.5f, ry + 1.5f, [&](int x, int y, float d) {
            const float edge = 0.15f * cell_noise(x, y, 1);
            if (d <= 1.0f - edge - 1.5f / std::max(rx, ry) + 0.1f)
                set_tile(x, y, tile_index(WATER));
            else if (tile(x, y) != tile_index(WATER))
                set_tile(x, y, tile_index(SAND));
        });
    }

    // A river from (x0, y0) to (x1, y1), width cells wide, with beaches and fords left open.
    void river(int x0, int y0, int x1, int y1, int width, const std::vector<int>& fords) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int s = 0; s <= steps; ++s) {
            const bool ford = std::ranges::any_of(fords, [s](int f) { return std::abs(s - f) <= 2; });
            const int wiggle = static_cast<int>(2.0f * std::sin(static_cast<float>(s) / 9.0f));
            const int x = x0 + (x1 - x0) * s / steps + wiggle;
            const int y = y0 + (y1 - y0) * s / steps;
            for (int w = -1; w <= width; ++w) {
                const bool bank = w < 0 || w == width;
                if (ford || bank) {
                    if (tile(x + w, y) != tile_index(WATER))
                        set_tile(x + w, y, tile_index(SAND));
                } else {
                    set_tile(x + w, y, tile_index(WATER));
                }
            }
        }
    }

    void rocks(int cx, int cy, float rx, float ry) {
        for_ellipse(cx, cy, rx, ry, [&](int x, int y, float d) {
            if (d <= 1.0f - 0.3f * cell_noise(x, y, 2))
                set_tile(x, y, tile_index(ROCK));
        });
    }

    // A hill whose plateau is the cell (cx, cy); its stamp is five cells wide and four high.
    // Only on open level-1 grass, where no other feature is cut into.
    void hill(int cx, int cy) {
        for (int y = cy - 2; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x)
                if (tile(x, y) != tile_index(FLAT, 0) || near_start(x, y, 8))
                    return;
        for (std::size_t k = 0; k < lone_hill.size(); ++k) {
            if (lone_hill[k] < 0)
                continue;
            const int x = cx + static_cast<int>(k % 5) - 2;
            const int y = cy + static_cast<int>(k / 5) - 1;
            set_tile(x, y, lone_hill[k] == 0 ? tile_index(FLAT, 1) : tile_index(lone_hill[k]));
        }
    }

    // A field of flowers holding food.
    void field(int x0, int y0, int w, int h, std::int32_t amount) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (inside(x, y)) {
                    set_tile(x, y, tile_index(FLOWERS));
                    m_plan.food[cell(x, y)] = amount;
                }
    }

    void dirt(int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (inside(x, y))
                    set_tile(x, y, tile_index(DIRT, 0));
    }

    // A player with a keep at the start, the kit's workers and army beside it and its field
    // on the side toward the middle of the map, on dirt round the keep.
    void player(const start& at, rgb colour, const startkit& kit) {
        const auto index = static_cast<std::int32_t>(m_plan.players.size());
        const int fieldSide = kit.field_side;
        m_plan.players.push_back({colour, kit.gold, kit.food});
        m_starts.push_back(at);
        dirt(at.x - 2, at.y - 2, 5, 5);
        const int fx = at.x + at.dx * 5 - (at.dx < 0 ? fieldSide - 1 : 0);
        const int fy = at.y + at.dy * 3 - (at.dy < 0 ? fieldSide - 1 : 0);
        field(fx, fy, fieldSide, fieldSide, kit.field_food);
        place(index, TYPE_KEEP, at.x, at.y);
        for (int i = 0; i < kit.peasants; ++i)
            place(index, TYPE_PEASANT, at.x - 2 + i, at.y + 3 * at.dy);
        for (int i = 0; i < kit.harvesters; ++i)
            place(index, TYPE_HARVESTER, at.x + 3 * at.dx, at.y - i * at.dy);
        // The army waits behind the keep.
        for (int i = 0; i < kit.soldiers; ++i)
            place(index, i % 3 == 2 ? TYPE_ARCHER : TYPE_SOLDIER, at.x - 3 * at.dx - at.dx * (i / 3), at.y - 1 + i % 3);
    }

    // Woods where a slow noise runs high, and a few stones, wells and ruins about; nothing
    // within reach of a start, a field or the water's edge.
    void doodads(int salt) {
        for (int y = 2; y < m_plan.height - 4; ++y)
            for (int x = 2; x < m_plan.width - 4; ++x) {
                if (!open_ground(x, y))
                    continue;
                const float wood = cell_noise(x / 7, y / 7, salt);
                const float pick = cell_noise(x, y, salt + 1);
                if (wood > 0.72f && pick < 0.3f)
                    add_doodad(pick < 0.15f ? 0 : 1, x, y);
                else if (pick < 0.006f)
                    add_doodad(2 + static_cast<int>(cell_hash(x, y, salt + 2) % 6u), x, y);
            }
    }

    missionplan finish() {
        draw_preview();
        return std::move(m_plan);
    }

private:
    std::size_t cell(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_plan.width) + static_cast<std::size_t>(x);
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_plan.width && y < m_plan.height; }
    std::int32_t tile(int x, int y) const { return inside(x, y) ? m_plan.tiles[cell(x, y)] : -1; }
    void set_tile(int x, int y, std::int32_t index) {
        if (inside(x, y))
            m_plan.tiles[cell(x, y)] = index;
    }

    void for_ellipse(int cx, int cy, float rx, float ry, const std::function<void(int, int, float)>& visit) {
        for (int y = cy - static_cast<int>(ry) - 1; y <= cy + static_cast<int>(ry) + 1; ++y)
            for (int x = cx - static_cast<int>(rx) - 1; x <= cx + static_cast<int>(rx) + 1; ++x) {
                const float u = static_cast<float>(x - cx) / rx;
                const float v = static_cast<float>(y - cy) / ry;
                const float d = std::sqrt(u * u + v * v);
                if (d <= 1.0f && inside(x, y))
                    visit(x, y, d);
            }
    }

    void place(std::int32_t owner, std::int32_t type, int x, int y) {
        const float side = static_cast<float>(tile_side);
        m_plan.units.push_back({owner, type, static_cast<float>(x) * side + side / 2, static_cast<float>(y) * side + side / 2});
    }

    bool near_start(int x, int y, int reach) const {
        return std::ranges::any_of(m_starts, [=](const start& at) {
            return std::abs(x - at.x) <= reach && std::abs(y - at.y) <= reach;
        });
    }

    // Plain level-1 grass with the same all round and no doodad near, away from every start.
    bool open_ground(int x, int y) const {
        if (near_start(x, y, 10))
            return false;
        for (int dy = -1; dy <= 2; ++dy)
            for (int dx = -1; dx <= 2; ++dx)
                if (tile(x + dx, y + dy) != tile_index(FLAT, 0) || m_taken[cell(x + dx, y + dy)])
                    return false;
        return true;
    }

    // A doodad covers up to two by two tiles from its cell; the tiles round it stay free, so
    // that woods never close up into walls.
    void add_doodad(int type, int x, int y) {
        m_plan.doodads.push_back({type, x * tile_side, y * tile_side});
        m_taken[cell(x, y)] = true;
    }

    rgb preview_colour(int x, int y) const {
        static const std::vector<tileproperties> tiles = terrain_tiles();
        if (m_plan.food[cell(x, y)] >= 0)
            return make_rgb(226, 196, 82);
        const tileproperties& ground = tiles[static_cast<std::size_t>(tile(x, y))];
        switch (ground.type) {
        case DIRT: return make_rgb(136, 104, 66);
        case WATER: return make_rgb(44, 90, 162);
        case ROCK: return make_rgb(122, 116, 106);
        case SAND: return make_rgb(216, 198, 140);
        default: break;
        }
        return ground.height == 0 ? make_rgb(72, 132, 52) : make_rgb(112, 156, 70);
    }

    // The minimap: the ground, woods darker, and each start as a square of its player's colour.
    void draw_preview() {
        const int side = MISSION_PREVIEW_SIDE;
        m_plan.preview.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), rgb{});
        for (int py = 0; py < side; ++py)
            for (int px = 0; px < side; ++px)
                m_plan.preview[static_cast<std::size_t>(py * side + px)] =
                    preview_colour(px * m_plan.width / side, py * m_plan.height / side);
        for (const missionplan::placeddoodad& tree : m_plan.doodads) {
            const int px = tree.x / tile_side * side / m_plan.width;
            const int py = tree.y / tile_side * side / m_plan.height;
            m_plan.preview[static_cast<std::size_t>(py * side + px)] = make_rgb(34, 80, 30);
        }
        for (std::size_t i = 0; i < m_starts.size(); ++i) {
            const int cx = m_starts[i].x * side / m_plan.width;
            const int cy = m_starts[i].y * side / m_plan.height;
            for (int py = std::max(0, cy - 3); py <= std::min(side - 1, cy + 3); ++py)
                for (int px = std::max(0, cx - 3); px <= std::min(side - 1, cx + 3); ++px)
                    m_plan.preview[static_cast<std::size_t>(py * side + px)] = m_plan.players[i].colour;
        }
    }

    missionplan m_plan;
    std::vector<start> m_starts;
    std::vector<bool> m_taken;  // cells holding a doodad
};

constexpr rgb RED = make_rgb(200, 40, 40);
constexpr rgb BLUE = make_rgb(40, 80, 210);
constexpr rgb YELLOW = make_rgb(220, 190, 40);
constexpr rgb GREEN = make_rgb(40, 160, 70);

// A meadow of two keeps. The enemy starts with few workers and no army, the player with an
// army of its own: a first game to learn the rules on, with a first attack to meet.
missionplan first_harvest() {
    missionbuilder build("1 - First Harvest",
                         "Harvest, then take the enemy keep.",
                         64);
    build.lake(32, 31, 6.0f, 4.0f);
    build.rocks(45, 45, 4.0f, 3.0f);
    build.rocks(17, 17, 3.0f, 3.0f);
    build.hill(27, 55);
    build.hill(38, 8);
    build.player({12, 50, 1, -1}, RED, newcomer);
    build.player({51, 13, -1, 1}, BLUE, first_enemy);
    build.doodads(11);
    return build.finish();
}

// Three keeps either side of a river that three fords cross.
missionplan river_fords() {
    missionbuilder build("2 - The River Fords",
                         "Hold the fords; break both keeps.",
                         128);
    build.river(63, 0, 63, 127, 3, {30, 64, 100});
    build.lake(40, 25, 7.0f, 5.0f);
    build.lake(40, 100, 6.0f, 6.0f);
    build.lake(92, 64, 5.0f, 8.0f);
    build.rocks(20, 36, 4.0f, 3.0f);
    build.rocks(22, 94, 3.0f, 4.0f);
    build.rocks(112, 64, 3.0f, 6.0f);
    build.player({20, 64, 1, -1}, RED, leader);
    build.player({104, 24, -1, 1}, BLUE, rival);
    build.player({104, 104, -1, -1}, YELLOW, rival);
    for (const auto& [x, y] : std::array<std::pair<int, int>, 7>{{{30, 82}, {48, 50}, {85, 40}, {85, 88}, {116, 46}, {48, 78}, {30, 46}}})
        build.hill(x, y);
    build.field(60, 62, 8, 6, 40);
    build.doodads(23);
    return build.finish();
}

// Four keeps in the corners of a wide land round a great lake.
missionplan four_corners() {
    missionbuilder build("3 - The Four Corners",
                         "Be the last of four keeps standing.",
                         256);
    build.lake(128, 128, 18.0f, 14.0f);
    build.lake(128, 40, 10.0f, 6.0f);
    build.lake(128, 215, 10.0f, 6.0f);
    build.lake(40, 128, 6.0f, 10.0f);
    build.lake(215, 128, 6.0f, 10.0f);
    for (const auto& [x, y] : std::array<std::pair<int, int>, 4>{{{80, 80}, {176, 80}, {80, 176}, {176, 176}}})
        build.rocks(x, y, 6.0f, 4.0f);
    build.player({28, 28, 1, 1}, RED, equal);
    build.player({227, 28, -1, 1}, BLUE, equal);
    build.player({28, 227, 1, -1}, YELLOW, equal);
    build.player({227, 227, -1, -1}, GREEN, equal);
    for (int y = 20; y < 240; y += 23)
        for (int x = 20 + y % 3 * 7; x < 240; x += 31)
            build.hill(x, y);
    for (const auto& [x, y] : std::array<std::pair<int, int>, 4>{{{100, 100}, {150, 100}, {100, 150}, {150, 150}}})
        build.field(x, y, 6, 6, 50);
    build.doodads(37);
    return build.finish();
}

// The world as the game sets it up for a mission: its settings, and the bins of the unit
// pictures (which give the units their sizes), the portraits and the doodads.
bool open_game_world() {
    return theGlobals.create_all(buildmode::client) && world_settings()->load(GAME_SETTINGS_FILE) &&
           theGlobals.theGraphicsBin->initialize(data_file_name("graphics bin").c_str()) &&
           theGlobals.thePortraitBin->initialize(data_file_name("portrait bin").c_str()) &&
           theGlobals.theDoodadBin->initialize(data_file_name("doodad bin").c_str());
}

bool write_mission(const missionplan& plan, const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path = fs::absolute(file, error);
    fs::create_directories(path.parent_path(), error);
    const fs::path before = fs::current_path(error);
    // The mission writer reads the game's data files by their paths from the root.
    fs::current_path(path.parent_path().parent_path(), error);
    if (error)
        return false;
    const buildmode mode = theGlobals.theBuildMode;
    const bool ownWorld = theGlobals.theUnitList == nullptr;
    bool ok = !ownWorld || open_game_world();
    ok = ok && generate_mission(plan, path.string().c_str());
    if (ownWorld) {
        theGlobals.destroy_all();
        theGlobals.theBuildMode = mode;
    }
    fs::current_path(before, error);
    return ok;
}

} // namespace

std::vector<campaignmission> campaign_missions() {
    return {{"missions/01-first-harvest.crp", first_harvest()},
            {"missions/02-river-fords.crp", river_fords()},
            {"missions/03-four-corners.crp", four_corners()}};
}

void plan_campaign(dataplan& plan) {
    for (campaignmission& entry : campaign_missions())
        plan.push_back({entry.path, [plan = std::move(entry.plan)](const std::string& path) {
                            return write_mission(plan, path);
                        }});
}

} // namespace datagen
