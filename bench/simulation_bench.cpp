// The cost of one game tick (units, projectiles, players) on a generated 256 x 256 mission, by
// the number of units and what they do, headless at 16 ms frames; and an hour of play at a
// constant number of units, to show that what the game leaves behind (corpses, spent
// projectiles) does not slow every later tick.
//
// Each benchmark reports "per_unit", the time per unit per tick. Growth is linear when it stays
// flat from 100 to 5000 units.

#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "pathfinding/pathfinding.h"
#include "world/gameloop.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/missiongenerator.h"
#include "world/player.h"
#include "world/simulation.h"
#include "world/unit.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int MAP_SIDE = 256;
constexpr float TILE = GENERATED_TILE_SIDE;
constexpr std::uint32_t FRAME_MS = 16;

enum class scene { idle, battle, harvest };

// A scratch folder as the working directory, and a world made of the generated data set.
class benchworld {
public:
    benchworld() : m_previous(std::filesystem::current_path()) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_dir = std::filesystem::temp_directory_path() / ("drosk_simulation_bench_" + std::to_string(stamp));
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
        theGlobals.create_all(buildmode::client);
        install_generated_world();
        make_unit_pictures();
    }
    ~benchworld() {
        theGlobals.destroy_all();
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    benchworld(const benchworld&) = delete;
    benchworld& operator=(const benchworld&) = delete;

    bool start(const missionplan& plan) {
        if (!generate_mission(plan, "bench.mis"))
            return false;
        theGlobals.theMission = new mission;
        if (!theGlobals.theMission->load("bench.mis") || !theGlobals.thePathfinding->set_map(theGlobals.theMission->get_map()))
            return false;
        theGlobals.theSimulation->start_game(7);
        reset_game_loop();
        return true;
    }

    static void tick() {
        update_units(FRAME_MS);
        update_projectiles(FRAME_MS);
        update_players(FRAME_MS);
    }

private:
    // Units take their sizes from their pictures: type i draws from picture i.
    static void make_unit_pictures() {
        constexpr std::array<std::pair<int, int>, GENERATED_TYPE_COUNT> sheets{
            {{8 * 24, 24}, {8 * 24, 24}, {8 * 24, 24}, {8 * 20, 20}, {8 * 20, 20}, {80, 80}}};
        std::filesystem::create_directories("units");
        std::string bin = "[main]\nsize = " + std::to_string(sheets.size()) + "\ndirectory = \"units/\"\n[resources]\n";
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            bitmap picture;
            picture.create(sheets[i].first, sheets[i].second);
            picture.clear(make_rgb(64, 160, 224));
            picture.save("units/" + std::to_string(i) + ".bmp");
            bin += std::to_string(i) + " = \"" + std::to_string(i) + ".bmp\"\n";
        }
        std::ofstream("units.ini") << bin;
        theGlobals.theGraphicsBin->initialize("units.ini");
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_dir;
};

float centre(int cell) { return cell * TILE + TILE / 2; }

// Open grass with a band of fields, two keeps far apart, and count units placed as the scene
// wants them.
missionplan plan_for(scene kind, int count) {
    missionplan plan = sample_plan(2, MAP_SIDE, MAP_SIDE);
    plan.units.clear();
    plan.doodads.clear();
    plan.tiles.assign(plan.tiles.size(), TILE_GRASS);
    plan.food.assign(plan.food.size(), NO_FOOD);
    for (int y = 100; y < 156; ++y)
        for (int x = 20; x < 236; ++x) {
            plan.tiles[static_cast<std::size_t>(y * MAP_SIDE + x)] = TILE_FIELD;
            plan.food[static_cast<std::size_t>(y * MAP_SIDE + x)] = 40;
        }
    plan.units.push_back({0, TYPE_KEEP, centre(10), centre(10)});
    plan.units.push_back({1, TYPE_KEEP, centre(245), centre(245)});
    for (int i = 0; i < count; ++i) {
        switch (kind) {
        case scene::idle: {
            // One unit to every few cells over the whole map: nobody in anybody's way.
            const int across = 70;
            plan.units.push_back({0, TYPE_SOLDIER, centre(8 + (i % across) * 3), centre(20 + (i / across) * 3)});
            break;
        }
        case scene::battle: {
            // Two blocks face to face in the middle, close enough to see each other.
            const int side = i % 2;
            const int rank = i / 2;
            const int across = 50;
            const float x = 60 * TILE + static_cast<float>(rank % across) * 14.0f;
            const float y = 120 * TILE + static_cast<float>(rank / across) * 14.0f + (side == 0 ? 0.0f : 6 * TILE);
            plan.units.push_back({side, side == 0 ? TYPE_SOLDIER : TYPE_ARCHER, x, y});
            break;
        }
        case scene::harvest: {
            // Harvesters along the fields, keeps among them to take the food.
            const int across = 100;
            plan.units.push_back({0, TYPE_HARVESTER, centre(24 + (i % across) * 2), centre(102 + (i / across) * 1)});
            if (i % 100 == 0)
                plan.units.push_back({0, TYPE_KEEP, centre(24 + (i % across) * 2), centre(96)});
            break;
        }
        }
    }
    return plan;
}

void order_harvest() {
    thingptrlist<unit>& units = *theGlobals.theUnitList;
    nodeptr<unit> at;
    units.get_first(at);
    for (unit* member = units.get(at); member != nullptr; units.increment(at), member = units.get(at)) {
        if (member->get_type() == TYPE_HARVESTER)
            member->order_point(CMD_HARVEST, static_cast<std::int32_t>(member->get_x()),
                                static_cast<std::int32_t>(member->get_y()) + 3 * GENERATED_TILE_SIDE, false);
    }
}

void run_scene(benchmark::State& state, scene kind) {
    const int count = static_cast<int>(state.range(0));
    benchworld world;
    if (!world.start(plan_for(kind, count))) {
        state.SkipWithError("the mission did not load");
        return;
    }
    if (kind == scene::harvest)
        order_harvest();
    // A few seconds first, so that paths are planned and fights begun.
    for (int i = 0; i < 120; ++i)
        benchworld::tick();
    for (auto _ : state)
        benchworld::tick();
    state.counters["units"] = count;
    state.counters["per_unit"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_TickIdle(benchmark::State& state) { run_scene(state, scene::idle); }
void BM_TickBattle(benchmark::State& state) { run_scene(state, scene::battle); }
void BM_TickHarvest(benchmark::State& state) { run_scene(state, scene::harvest); }

BENCHMARK(BM_TickIdle)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickBattle)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickHarvest)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The living units of each side, and reinforcements for the side that has fewer than it began
// with, so that the fight goes on at the same size all hour.
void reinforce(std::int32_t per_side) {
    mission& current = *theGlobals.theMission;
    for (std::int32_t side = 0; side < 2; ++side) {
        player& owner = *current.get_player_direct(side);
        std::int32_t living = 0;
        thingptrlist<unit>& units = owner.get_units();
        nodeptr<unit> at;
        units.get_first(at);
        for (unit* member = units.get(at); member != nullptr; units.increment(at), member = units.get(at))
            living += member->get_health() > 0 && member->get_type() != TYPE_KEEP ? 1 : 0;
        const std::int32_t type = side == 0 ? TYPE_SOLDIER : TYPE_ARCHER;
        for (std::int32_t k = living; k < per_side; ++k) {
            unit fresh;
            fresh = *owner.get_unit_template(type);
            fresh.set_owner(owner.get_number());
            fresh.place_at(60 * TILE + static_cast<float>(k % 40) * 14.0f,
                           (side == 0 ? 116 : 130) * TILE + static_cast<float>(k / 40) * 14.0f);
            spawn_unit(fresh, false);
        }
    }
}

// An hour of battle at a constant size: the mean tick of the last simulated minute against the
// second (the first is the armies' first clash).
void BM_HourOfBattle(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    benchworld world;
    if (!world.start(plan_for(scene::battle, count))) {
        state.SkipWithError("the mission did not load");
        return;
    }
    constexpr int ticks_per_minute = 60000 / FRAME_MS;
    constexpr int minutes = 60;
    double start_minute = 0.0;
    double last_minute = 0.0;
    for (auto _ : state) {
        for (int minute = 0; minute < minutes; ++minute) {
            const auto begin = std::chrono::steady_clock::now();
            for (int t = 0; t < ticks_per_minute; ++t) {
                benchworld::tick();
                if (t % 62 == 0)
                    reinforce(count / 2);
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (minute == 1)
                start_minute = seconds;
            last_minute = seconds;
        }
    }
    state.counters["units"] = count;
    state.counters["start_us_per_tick"] = start_minute * 1e6 / ticks_per_minute;
    state.counters["end_us_per_tick"] = last_minute * 1e6 / ticks_per_minute;
    state.counters["end_over_start"] = last_minute / start_minute;
}

BENCHMARK(BM_HourOfBattle)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
