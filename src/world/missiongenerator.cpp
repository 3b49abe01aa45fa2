/*
 * Writes a small data set to disk as ini text and bitmaps, then builds missions over it in memory
 * and saves them. The tables TILES and TYPES feed both halves: the same rows become settings
 * sections, tileset colours and preview pixels, so table order is the numbering the files use. The
 * data set has to be installed before a mission that uses its tileset is generated. Generating
 * borrows the global unit and doodad lists and the current mission pointer, and gives them back
 * before returning. A sample plan is plain data and touches no globals until it is generated.
 */
#include "world/missiongenerator.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/resourcebin.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "world/datafiles.h"
#include "world/doodad.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace {

// One row of TILES. The single corners value is written for all four quarters, so a generated tile
// is either walkable throughout or blocked throughout. The colour serves the tileset picture and
// the preview alike.
struct generatedtiledata {
    int corners;  // 1: every quarter walkable
    int food;     // most food a cell holds
    int height;   // 0, 1, 2
    int type;
    rgb colour;
};

// Rows must stay in the order of the generatedtile enumerators: the index is the section number in
// the tileset ini, the position in the picture strip and the value held in a plan's tiles.
constexpr std::array<generatedtiledata, GENERATED_TILE_COUNT> TILES{{
    {1, 0, 0, 0, make_rgb(60, 150, 50)},    // grass: the flat start tile of level 1
    {1, 40, 0, 1, make_rgb(200, 180, 70)},  // field
    {0, 0, 0, 2, make_rgb(40, 80, 200)},    // water
    {1, 0, 1, 0, make_rgb(130, 110, 90)},   // hill: the flat tile of level 2
}};

// One row of TYPES, filled by position. Nearly all the fields are plain ints, so two swapped
// numbers still compile. A move_speed of 0 is what marks a building when the animations are
// written.
struct generatedunittype {
    const char* name;
    int cost, attack_delay, max_health, damage, move_speed, range, sight, armor, food_capacity, food_intake;
    int capabilities, tech, category, base_unit, train_unit, rank, size, build_speed;
};

// Rows follow the generatedtype enumerators, and the index doubles as the picture number in the
// graphics bin. The name heads the unit's section and begins each of its animation sections, so
// both files take it from here.
constexpr std::array<generatedunittype, GENERATED_TYPE_COUNT> TYPES{{
    {"Soldier", 60, 1000, 120, 12, 70, 1, 5, 2, 0, 1, 0, 0, 2, 4, 0, 3, 12, 0},
    {"Archer", 70, 1500, 80, 9, 70, 5, 7, 1, 0, 1, 0, 0, 2, 4, 1, 2, 12, 0},
    {"Healer", 80, 2000, 70, 6, 60, 4, 6, 0, 0, 1, 0x200, 0, 2, 4, 2, 2, 12, 0},
    {"Harvester", 40, 1000, 60, 3, 80, 1, 4, 0, 10, 1, 0x0E, 0, 1, 4, 3, 1, 10, 10},
    {"Peasant", 20, 1000, 50, 2, 80, 1, 4, 0, 0, 1, 0x22, 0, 1, 4, 4, 0, 10, 0},
    {"Keep", 400, 1000, 1500, 0, 0, 1, 8, 4, GENERATED_KEEP_HOUSING, 0, 0xD1, 8, 0, 4, 3, 5, 40, 20},
}};

// animations_file compares against the text "Construction" to pick out the building stages, so a
// change to that entry has to be made there too.
constexpr const char* ANIMATIONS[] = {"Standing", "Moving", "Attack", "Damaged", "Dying", "Dead", "Construction"};

// The generated files, by their [settings files] keys.
constexpr std::array<std::pair<const char*, const char*>, 8> DATA_FILES{{
    {"units", "settings/units.ini"},
    {"unit animations", "settings/unitanimations.ini"},
    {"portraits", "settings/portraits.ini"},
    {"button icons", "settings/buttonicons.ini"},
    {"sound effects", "settings/unitsfx.ini"},
    {"armor table", "settings/armortable.ini"},
    {"hero fame table", "settings/herofametable.ini"},
    {"doodads", "settings/doodads.ini"},
}};

// Errors from creating the directory are ignored because a directory that is really missing makes
// the open fail, which the last test catches. A bare name such as units.ini has an empty parent
// path and still works. Binary mode keeps the line ends exactly as given.
bool write_file(const std::string& path, const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffered text, so a full disk may show only here. The stream is
    // therefore tested after the close, not after the write.
    out.close();
    if (!out) {
        write_log("Error: (install_generated_world) - could not write %s\n", path.c_str());
        return false;
    }
    return true;
}

std::string key(const char* name, long long value) { return std::string(name) + " = " + std::to_string(value) + "\n"; }

// The paths listed here come from DATA_FILES, while install_generated_world spells out the paths
// it writes. The two must agree, or the settings name a file that was not made.
std::string game_settings() {
    std::string text = "[settings files]\n";
    for (const auto& [name, path] : DATA_FILES)
        text += std::string(name) + " = \"" + path + "\"\n";
    text += "[game]\n" + key("food regen rate", GENERATED_FOOD_REGEN_RATE) + key("food per buy", 100) +
            key("gold per buy", 50) + key("food per sell", 100) + key("gold per sell", 30) +
            key("circular sight", 1);
    return text;
}

// The type section maps numbers to names, for example 3 to Harvester, and each name then heads its
// own section. The selection box is twice the size on a side: a soldier of size 12 gets 24 x 24,
// which is also one direction of its picture.
std::string units_file() {
    std::string text = "[type]\n";
    for (std::size_t i = 0; i < TYPES.size(); ++i)
        text += std::to_string(i) + " = \"" + TYPES[i].name + "\"\n";
    for (const generatedunittype& t : TYPES) {
        text += std::string("[") + t.name + "]\n" + key("Cost", t.cost) + key("AttackDelay", t.attack_delay) +
                key("MaxHealth", t.max_health) + key("Damage", t.damage) + key("MoveSpeed", t.move_speed) +
                key("Range", t.range) + key("Sight", t.sight) + key("Armor", t.armor) +
                key("FoodCapacity", t.food_capacity) + key("FoodIntake", t.food_intake) + key("Regeneration", 0) +
                key("SelectionLeft", 0) + key("SelectionTop", 0) + key("SelectionRight", 2 * t.size) +
                key("SelectionBottom", 2 * t.size) + key("Capabilities", t.capabilities) + key("Tech", t.tech) +
                key("Category", t.category) + key("BaseUnit", t.base_unit) + key("TrainUnit", t.train_unit) +
                key("Rank", t.rank) + key("Size", t.size) + key("BuildSpeed", t.build_speed);
    }
    return text;
}

// Every animation of type i is drawn from graphics bin picture i; buildings face one way but
// show four stages while they go up.
std::string animations_file() {
    std::string text;
    for (std::size_t i = 0; i < TYPES.size(); ++i)
        for (const char* animation : ANIMATIONS) {
            // Only the keep has speed 0 in TYPES.
            const bool building = TYPES[i].move_speed == 0;
            const bool stages = building && std::string(animation) == "Construction";
            // A keep gets 4 directions for Construction and 1 for its other animations; the mobile
            // types get 8. The hotspot lies halfway across the selection box and three quarters
            // down: size 12 gives (12, 18), size 40 gives (40, 60).
            text += std::string("[") + TYPES[i].name + " " + animation + "]\n" + key("fps", 4) + key("num frames", 1) +
                    key("num directions", stages ? 4 : (building ? 1 : 8)) +
                    key("bitmap index", static_cast<long long>(i)) + key("SelectionLeft", 0) + key("SelectionTop", 0) +
                    key("SelectionRight", 2 * TYPES[i].size) + key("SelectionBottom", 2 * TYPES[i].size) +
                    key("hotspot x", TYPES[i].size) + key("hotspot y", TYPES[i].size * 3 / 2);
        }
    return text;
}

// The row strings have two characters and two rows per tile: the 1 x 1 doodad has 2 x 2
// characters, the 2 x 2 doodad has 4 x 4. The number of doodads written here must match
// GENERATED_DOODAD_COUNT.
std::string doodads_file() {
    return "[Doodads]\nnumber of doodads = 2\nassumed tile size = 32\n"
           "[0]\nimage = 0\ndk_image = 1\nnum frames = 1\nfps = 1\nfootY = 28\ntile width = 1\ntile height = 1\n"
           "row0 = \"00\"\nrow1 = \"00\"\n"
           "[1]\nimage = 2\ndk_image = 3\nnum frames = 1\nfps = 1\nfootY = 60\ntile width = 2\ntile height = 2\n"
           "row0 = \"..00\"\nrow1 = \".000\"\nrow2 = \"0000\"\nrow3 = \"1001\"\n";
}

std::string tileset_file() {
    std::string text;
    for (std::size_t i = 0; i < TILES.size(); ++i) {
        const generatedtiledata& tile = TILES[i];
        text += "[" + std::to_string(i) + "]\n" + key("upper left", tile.corners) + key("upper right", tile.corners) +
                key("lower left", tile.corners) + key("lower right", tile.corners) + key("food", tile.food) +
                key("height", tile.height) + key("type", tile.type);
    }
    return text;
}

// Integer halving per channel: the field colour (200, 180, 70) becomes (100, 90, 35).
rgb darker(rgb colour) { return make_rgb(colour.r / 2, colour.g / 2, colour.b / 2); }

// The strip of lit tiles over their dark copies.
bool write_tileset_picture() {
    const int side = GENERATED_TILE_SIDE;
    const int count = GENERATED_TILE_COUNT;
    bitmap strip;
    // One tile wide and eight tiles high, 32 x 256 pixels. Tile i is lit at row 32 * i and dark at
    // 32 * (4 + i), so the field lies at rows 32 and 160.
    if (!strip.create(side, 2 * count * side))
        return false;
    for (int i = 0; i < count; ++i) {
        strip.draw_rect_filled(0, i * side, side, side, TILES[static_cast<std::size_t>(i)].colour);
        strip.draw_rect_filled(0, (count + i) * side, side, side, darker(TILES[static_cast<std::size_t>(i)].colour));
    }
    const std::string path = std::string("gfx/") + GENERATED_TILESET + ".bmp";
    std::error_code ignored;
    std::filesystem::create_directories("gfx", ignored);
    return strip.save(path);
}

// The plan's own preview, or a 128 x 128 picture of the map's tiles, as the editor's minimap
// shows it.
bool make_plan_preview(mission& generated, const missionplan& plan) {
    constexpr std::size_t side = MISSION_PREVIEW_SIDE;
    // The pixel loop indexes the plan's preview without further checks, so any size other than
    // empty or exactly 128 x 128 is refused first.
    if (!plan.preview.empty() && plan.preview.size() != side * side) {
        write_log("Error: (generate_mission) - the plan's preview is not %i pixels square\n", MISSION_PREVIEW_SIDE);
        return false;
    }
    bitmap minimap;
    if (!minimap.create(MISSION_PREVIEW_SIDE, MISSION_PREVIEW_SIDE))
        return false;
    for (int py = 0; py < MISSION_PREVIEW_SIDE; ++py)
        for (int px = 0; px < MISSION_PREVIEW_SIDE; ++px) {
            if (!plan.preview.empty()) {
                minimap.set_pixel(px, py, plan.preview[static_cast<std::size_t>(py) * side + static_cast<std::size_t>(px)]);
                continue;
            }
            // Scales by nearest cell. On a 64-cell map pixel 127 reads cell 63 and a cell covers 2
            // x 2 pixels; on a 512-cell map pixel 1 reads cell 4 and the cells between are
            // skipped. As px stays below 128, x stays below the width.
            const int x = px * plan.width / MISSION_PREVIEW_SIDE;
            const int y = py * plan.height / MISSION_PREVIEW_SIDE;
            // A plan may name another tileset whose tile numbers go past this table. The clamp
            // keeps the index inside TILES, so such tiles are drawn in the last colour.
            const std::int32_t tile = std::clamp(generated.get_map().get_tile(x, y), 0, GENERATED_TILE_COUNT - 1);
            minimap.set_pixel(px, py, TILES[static_cast<std::size_t>(tile)].colour);
        }
    return generated.make_preview(minimap, 0, 0);
}

bool paint_map(map& ground, const missionplan& plan) {
    const std::size_t cells = static_cast<std::size_t>(plan.width) * static_cast<std::size_t>(plan.height);
    // Both arrays are indexed by cell below, so a plan of the wrong size is turned away before the
    // map is touched.
    if (plan.tiles.size() != cells || plan.food.size() != cells) {
        write_log("Error: (generate_mission) - the plan's tiles and food do not cover its map\n");
        return false;
    }
    for (int y = 0; y < plan.height; ++y)
        for (int x = 0; x < plan.width; ++x) {
            // Row-major: cell (3, 2) on a map 64 wide is index 131. A food amount of 25 goes in as
            // a step of 26, and a negative amount leaves the cell without food.
            const std::size_t cell = static_cast<std::size_t>(y) * plan.width + x;
            if (!modify_tile_index(ground, x, y, plan.tiles[cell]))
                return false;
            // A new map holds no food: one positive step gives a food cell its amount.
            if (plan.food[cell] >= 0)
                ground.modify_tile_foodstuff(x, y, plan.food[cell] + 1);
        }
    return true;
}

// Puts the plan's units and doodads into the world lists; returns how many of each it added.
std::pair<int, int> place(mission& generated, const missionplan& plan) {
    // generate_mission has already checked both list pointers for null.
    thingptrlist<unit>& units = *theGlobals.theUnitList;
    thingptrlist<doodad>& doodads = *theGlobals.theDoodadList;
    int unitsAdded = 0;
    for (const missionplan::placedunit& planned : plan.units) {
        player* owner = generated.get_player_direct(planned.player);
        const unit* kind = owner != nullptr ? owner->get_unit_template(planned.type) : nullptr;
        // A unit whose player or type is not found is left out without a log line and is not
        // counted; the mission is still saved without it.
        if (kind == nullptr)
            continue;
        unit placed;
        placed = *kind;
        // Placing measures cells through theGlobals.theMission, so this function has to run while
        // that points at the mission being built.
        placed.place_at(planned.x, planned.y);
        // Stepping past the last node makes add_copy append. remove_last relies on that: it takes
        // the added things off the tail, so they must be the last ones in the list.
        nodeptr<unit> end;
        units.get_last(end);
        units.increment(end);
        // Only copies really added are counted; counting a failed one would later remove a thing
        // that was in the list before.
        unitsAdded += units.add_copy(end, placed) ? 1 : 0;
    }
    int doodadsAdded = 0;
    for (const missionplan::placeddoodad& planned : plan.doodads) {
        const doodad* kind = generated.get_map().get_doodad_template(planned.type);
        if (kind == nullptr)
            continue;
        doodad placed = *kind;
        placed.set_position(planned.x, planned.y);
        nodeptr<doodad> end;
        doodads.get_last(end);
        doodads.increment(end);
        doodadsAdded += doodads.add_copy(end, placed) ? 1 : 0;
    }
    return {unitsAdded, doodadsAdded};
}

// Takes the last count elements off the list.
template <class T>
void remove_last(thingptrlist<T>& list, int count) {
    // Matches place only while nothing else has been appended in between. A count of 0 leaves the
    // list alone.
    for (int i = 0; i < count; ++i) {
        nodeptr<T> last;
        list.get_last(last);
        list.remove(last);
    }
}

} // namespace

bool install_generated_world() {
    // In the lines that follow the write stands left of "&& ok", so it runs even after an earlier
    // failure and each file that fails gets its own log line.
    bool ok = write_file("settings/gamesettings.ini", game_settings());
    ok = write_file("settings/units.ini", units_file()) && ok;
    ok = write_file("settings/unitanimations.ini", animations_file()) && ok;
    ok = write_file("settings/portraits.ini", "; no portraits\n") && ok;
    ok = write_file("settings/buttonicons.ini", "; no button icons\n") && ok;
    ok = write_file("settings/unitsfx.ini", "; no unit sounds\n") && ok;
    ok = write_file("settings/armortable.ini",
                    "[armor table]\n0 = 0.0\n1 = 10.0\n2 = 20.0\n3 = 30.0\n4 = 50.0\n") && ok;
    ok = write_file("settings/herofametable.ini", "[hero fame table]\n0 = 100\n1 = 300\n2 = 600\n") && ok;
    ok = write_file("settings/doodads.ini", doodads_file()) && ok;
    ok = write_file(std::string("settings/") + GENERATED_TILESET + ".ini", tileset_file()) && ok;
    ok = write_tileset_picture() && ok;
    settings* store = world_settings();
    // The settings are loaded last, and only when all files were written, so the store does not
    // take up a partly written set.
    return ok && store != nullptr && store->load(GAME_SETTINGS_FILE);
}

bool install_generated_unit_pictures() {
    // One sheet per type in TYPES order. A mobile type has 8 directions side by side, each twice
    // its size: 8 * 24 by 24 for size 12. The keep has a single 80 x 80 picture for size 40. A
    // change of size in TYPES needs the same change here.
    constexpr std::array<std::pair<int, int>, GENERATED_TYPE_COUNT> sheets{
        {{8 * 24, 24}, {8 * 24, 24}, {8 * 24, 24}, {8 * 20, 20}, {8 * 20, 20}, {80, 80}}};
    std::error_code ignored;
    std::filesystem::create_directories("units", ignored);
    std::string bin = "[main]\nsize = " + std::to_string(sheets.size()) + "\ndirectory = \"units/\"\n[resources]\n";
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        bitmap picture;
        // Unlike the settings files, the first picture that fails ends the work; those already
        // saved stay on disk.
        if (!picture.create(sheets[i].first, sheets[i].second))
            return false;
        picture.clear(make_rgb(64, 160, 224));
        picture.set_pixel(0, 0, make_rgb(0, 0, 0));
        if (!picture.save("units/" + std::to_string(i) + ".bmp"))
            return false;
        bin += std::to_string(i) + " = \"" + std::to_string(i) + ".bmp\"\n";
    }
    // The list has to be on disk before the bin is initialized from it, and the order of the
    // operands ensures that.
    return write_file("units.ini", bin) && theGlobals.theGraphicsBin != nullptr &&
           theGlobals.theGraphicsBin->initialize("units.ini");
}

missionplan sample_plan(int players, int width, int height) {
    missionplan plan;
    plan.name = "Generated";
    plan.description = "A generated mission\r\nfor " + std::to_string(players) + " players";
    plan.width = width;
    plan.height = height;
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    plan.tiles.assign(cells, TILE_GRASS);
    plan.food.assign(cells, NO_FOOD);
    // Fills a half-open rectangle, x1 and y1 excluded, in both tiles and food. It does not clip,
    // so the rectangles must lie inside the map; those below fit the smallest map of 64 x 64.
    auto fill = [&](int x0, int y0, int x1, int y1, std::int32_t tile, std::int32_t food) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                plan.tiles[static_cast<std::size_t>(y) * width + x] = tile;
                plan.food[static_cast<std::size_t>(y) * width + x] = food;
            }
    };
    // On a 64 x 64 map the lake covers cells 28 to 35 both ways.
    fill(width / 2 - 4, height / 2 - 4, width / 2 + 4, height / 2 + 4, TILE_WATER, NO_FOOD);
    // Measured from the bottom edge: with a height of 64 the hill covers columns 4 to 9 and rows
    // 50 to 57.
    fill(4, height - 14, 10, height - 6, TILE_HILL, NO_FOOD);
    // An L of fields along the top and down the left, and a patch in the middle of the right.
    fill(12, 6, width - 12, 9, TILE_FIELD, 25);
    // Starts at row 9, where the top strip ends, so the two arms of the L meet without painting a
    // cell twice.
    fill(12, 9, 15, height / 2, TILE_FIELD, 30);
    fill(width - 10, height / 2 - 3, width - 6, height / 2 + 3, TILE_FIELD, 40);

    constexpr std::array<rgb, 8> colours{make_rgb(220, 30, 30),  make_rgb(30, 90, 220),  make_rgb(30, 180, 60),
                                         make_rgb(230, 210, 40), make_rgb(150, 40, 200), make_rgb(240, 130, 20),
                                         make_rgb(20, 200, 200), make_rgb(240, 240, 240)};
    const float right = static_cast<float>(width * GENERATED_TILE_SIDE);
    const float bottom = static_cast<float>(height * GENERATED_TILE_SIDE);
    for (int i = 0; i < players; ++i) {
        // Starting stock grows with the index: player 3 gets 800 gold and 75 food.
        plan.players.push_back({colours[static_cast<std::size_t>(i % 8)], 500 + 100 * i, 60 + 5 * i});
        // Corners first, then the middles of the sides.
        const float across = (i % 4 == 1 || i % 4 == 2) ? right - 300.0f : 300.0f;
        // For the first four players the corners run clockwise from the top left, 300 pixels in
        // from both edges. On a 64 x 64 map, 2048 pixels a side, player 2 starts at (1748, 1748).
        const float down = i % 4 >= 2 ? bottom - 300.0f : 300.0f;
        const float x = i >= 4 ? right / 2 : across;
        const float y = i >= 4 ? (i % 2 == 0 ? 300.0f : bottom - 300.0f) : down;
        plan.units.push_back({i, TYPE_KEEP, x, y});
        plan.units.push_back({i, TYPE_HARVESTER, x + 70.0f, y + 10.5f});
        // Quarters and halves are exact in binary floating point, so x = 300 gives exactly 239.75.
        plan.units.push_back({i, TYPE_SOLDIER, x - 60.25f, y + 40.0f});
    }
    // Doodad positions are whole pixels: cell (20, 24) becomes (640, 768).
    plan.doodads.push_back({0, 20 * GENERATED_TILE_SIDE, 24 * GENERATED_TILE_SIDE});
    plan.doodads.push_back({1, (width - 20) * GENERATED_TILE_SIDE, (height - 16) * GENERATED_TILE_SIDE});
    return plan;
}

bool generate_mission(const missionplan& plan, const char* path) {
    // Tested before anything is changed, so this early return has nothing to undo.
    if (theGlobals.theUnitList == nullptr || theGlobals.theDoodadList == nullptr) {
        write_log("Error: (generate_mission) - there are no world lists\n");
        return false;
    }
    mission generated;
    // Units measure their cells by the current mission's tileset.
    mission* previous = theGlobals.theMission;
    // From here on there is a single way out, because the pointer must be put back before the
    // local mission is destroyed.
    theGlobals.theMission = &generated;
    // The order matters: init makes the map that paint_map fills, and the preview reads the
    // painted tiles. The first step that fails stops the rest.
    bool ok = generated.init(plan.name, plan.tileset, plan.width, plan.height, 1,
                             static_cast<int>(plan.players.size())) &&
              paint_map(generated.get_map(), plan) && make_plan_preview(generated, plan);
    // Stays at zero when an earlier step fails, so the removal below then takes nothing from the
    // lists.
    std::pair<int, int> added{0, 0};
    if (ok) {
        generated.set_name(plan.name);
        generated.set_description(plan.description);
        for (std::size_t i = 0; i < plan.players.size(); ++i) {
            // init was given this same player count, which is what the direct dereference rests
            // on.
            player& side = *generated.get_player_direct(static_cast<std::int32_t>(i));
            side.set_color(plan.players[i].colour);
            side.set_gold(plan.players[i].gold);
            side.set_food(plan.players[i].food);
        }
        added = place(generated, plan);
        // Saving comes after placing and before the removal, while the plan's units and doodads
        // are still in the world lists.
        ok = generated.save(path);
    }
    // Runs whether or not the save succeeded, so a failed save also leaves the lists as they were
    // found.
    remove_last(*theGlobals.theUnitList, added.first);
    remove_last(*theGlobals.theDoodadList, added.second);
    theGlobals.theMission = previous;
    return ok;
}
