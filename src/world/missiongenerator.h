#pragma once
// Missions made by program rather than in the editor: a small data set of the world's files (a
// tileset of four tiles, six unit types, two doodads, the tables and the game settings that
// name them) and a writer that builds a mission over it in memory and saves it with
// mission::save. Tests, the fuzz targets' seeds and the bundled missions come from here.

#include "graphics/rgb.h"

#include <cstdint>
#include <string>
#include <vector>

// The generated data set.
inline constexpr const char* GENERATED_TILESET = "generated";
inline constexpr int GENERATED_TILE_SIDE = 32;
inline constexpr std::int32_t GENERATED_FOOD_REGEN_RATE = 5;
// Tiles of the generated tileset.
enum generatedtile : std::int32_t { TILE_GRASS, TILE_FIELD, TILE_WATER, TILE_HILL, GENERATED_TILE_COUNT };
// Unit types of the generated units file; the keep is the main building and houses food.
enum generatedtype : std::int32_t { TYPE_SOLDIER, TYPE_ARCHER, TYPE_HEALER, TYPE_HARVESTER, TYPE_PEASANT, TYPE_KEEP };
inline constexpr std::int32_t GENERATED_TYPE_COUNT = 6;
inline constexpr std::int32_t GENERATED_KEEP_HOUSING = 50;
inline constexpr std::int32_t GENERATED_DOODAD_COUNT = 2;

// Writes the data set under the working directory ("settings/...", "gfx/...") and reads its
// game settings into the world's settings store, as the client's start-up reads the game's
// own. False when a file could not be written or read.
bool install_generated_world();
// Writes the generated units' pictures ("units/<type>.bmp" and "units.ini") and loads them into
// the graphics bin. Units take their sizes from their pictures, and sizes drive reach, radius,
// arrival and placement: type i draws from picture i, 8 directions wide for a mobile unit, one
// for a building. False when a picture could not be made, written or loaded.
bool install_generated_unit_pictures();

struct missionplan {
    struct side {
        rgb colour;
        std::int32_t gold = 0;
        std::int32_t food = 0;
    };
    struct placedunit {
        std::int32_t player = 0;  // array index
        std::int32_t type = 0;
        float x = 0.0f;
        float y = 0.0f;
    };
    struct placeddoodad {
        std::int32_t type = 0;
        std::int32_t x = 0;
        std::int32_t y = 0;
    };

    std::string name;
    std::string description;
    std::string tileset = GENERATED_TILESET;
    int width = 64;
    int height = 64;
    std::vector<std::int32_t> tiles;  // width x height, row-major
    std::vector<std::int32_t> food;   // width x height, NO_FOOD for none
    std::vector<side> players;
    std::vector<placedunit> units;
    std::vector<placeddoodad> doodads;
    // The 128 x 128 preview, row-major; empty to draw it from the generated tileset's tiles.
    std::vector<rgb> preview;
};

// A playable mission of that many players (1 .. 8) on a map of width x height cells (64, 128,
// 256 or 512): grass with a lake, a hill and fields of food, each player with a keep, a
// harvester and a soldier near its own corner, and two doodads.
missionplan sample_plan(int players, int width = 64, int height = 64);

// Builds the plan's mission over the installed data set (or the game's, by the plan's tileset)
// and saves it at path. The world lists
// (theUnitList, theDoodadList) must exist; what the generator puts into them it takes out
// again, and theGlobals.theMission is left as it was.
bool generate_mission(const missionplan& plan, const char* path);
