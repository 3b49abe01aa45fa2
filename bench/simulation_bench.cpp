// The cost of game ticks (units, projectiles, players, food regrowth), headless at 16 ms frames:
// a simulated minute per scene by the number of units, and an hour of play on a 256 x 256
// mission at a constant number of units, to show that what the game leaves behind (corpses,
// spent projectiles) does not slow every later tick.
//
// The BM_Minute benchmarks play one simulated minute per scene on a 512 x 512 mission, a whole
// minute per iteration, and time every tick: a player feels the worst tick, not the mean. They
// report p50_ms, p99_ms and worst_ms over the minute's ticks and ns_per_unit, the mean tick per
// unit; the figures do not depend on how many iterations run. Beside them, what the units were
// doing, once a simulated second: moving_share and alive_share, per unit placed (keeps and
// recruits are alive too), and crowd, the mean number of living units within one cell of a
// living unit.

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
#include "world/quadtree.h"
#include "world/simulation.h"
#include "world/unit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace {

constexpr int MAP_SIDE = 256;
constexpr float TILE = GENERATED_TILE_SIDE;
constexpr std::uint32_t FRAME_MS = 16;

enum class scene { idle, battle, harvest, mixed };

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
        install_generated_unit_pictures();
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
        theGlobals.theMission->regrow_food(static_cast<std::int32_t>(FRAME_MS));
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_dir;
};

float centre(int cell) { return cell * TILE + TILE / 2; }

// The hour of battle: open grass, two keeps far apart, and two blocks of count units face to
// face in the middle, close enough to see each other.
missionplan hour_plan(int count) {
    missionplan plan = sample_plan(2, MAP_SIDE, MAP_SIDE);
    plan.units.clear();
    plan.doodads.clear();
    plan.tiles.assign(plan.tiles.size(), TILE_GRASS);
    plan.food.assign(plan.food.size(), NO_FOOD);
    plan.units.push_back({0, TYPE_KEEP, centre(10), centre(10)});
    plan.units.push_back({1, TYPE_KEEP, centre(245), centre(245)});
    for (int i = 0; i < count; ++i) {
        const int side = i % 2;
        const int rank = i / 2;
        const int across = 50;
        const float x = 60 * TILE + static_cast<float>(rank % across) * 14.0f;
        const float y = 120 * TILE + static_cast<float>(rank / across) * 14.0f + (side == 0 ? 0.0f : 6 * TILE);
        plan.units.push_back({side, side == 0 ? TYPE_SOLDIER : TYPE_ARCHER, x, y});
    }
    return plan;
}

// ---- a simulated minute per scene, 512 x 512 ----

constexpr int BIG_SIDE = 512;

// Every scene on open grass with a wide band of fields and the two sides' keeps in far corners.
missionplan big_plan() {
    missionplan plan = sample_plan(2, BIG_SIDE, BIG_SIDE);
    plan.units.clear();
    plan.doodads.clear();
    plan.tiles.assign(plan.tiles.size(), TILE_GRASS);
    plan.food.assign(plan.food.size(), NO_FOOD);
    for (int y = 100; y < 420; ++y)
        for (int x = 20; x < 492; ++x) {
            plan.tiles[static_cast<std::size_t>(y * BIG_SIDE + x)] = TILE_FIELD;
            plan.food[static_cast<std::size_t>(y * BIG_SIDE + x)] = 40;
        }
    for (missionplan::side& side : plan.players) {
        side.gold = 1000000;
        side.food = 1000;
    }
    plan.units.push_back({0, TYPE_KEEP, centre(10), centre(10)});
    plan.units.push_back({1, TYPE_KEEP, centre(BIG_SIDE - 11), centre(BIG_SIDE - 11)});
    return plan;
}

// Units spread one to every few cells over the map: nobody in anybody's way.
void place_idle(missionplan& plan, int count) {
    const int across = 150;
    for (int i = 0; i < count; ++i)
        plan.units.push_back({0, TYPE_SOLDIER, centre(30 + (i % across) * 3), centre(30 + (i / across) * 3)});
}

// Two blocks face to face, each growing away from the other, close enough to see each other.
void place_battle(missionplan& plan, int count, float front_y) {
    const int across = 100;
    for (int i = 0; i < count; ++i) {
        const int side = i % 2;
        const int rank = i / 2;
        const float x = 40 * TILE + static_cast<float>(rank % across) * 14.0f;
        const float depth = static_cast<float>(rank / across) * 14.0f;
        const float y = side == 0 ? front_y - depth : front_y + 6 * TILE + depth;
        plan.units.push_back({side, side == 0 ? TYPE_SOLDIER : TYPE_ARCHER, x, y});
    }
}

// Harvesters in rows over the fields from row top, a keep for every hundred of them in rows
// above the band to take the food.
void place_harvest(missionplan& plan, int count, int top) {
    const int across = 200;
    for (int i = 0; i < count; ++i)
        plan.units.push_back({0, TYPE_HARVESTER, centre(24 + (i % across) * 2), centre(top + i / across)});
    for (int k = 0; k <= count / 100; ++k)
        plan.units.push_back({0, TYPE_KEEP, centre(24 + (k % 50) * 8), centre(top - 4 - (k / 50) * 4)});
}

missionplan minute_plan(scene kind, int count) {
    missionplan plan = big_plan();
    switch (kind) {
    case scene::idle:
        place_idle(plan, count);
        break;
    case scene::battle:
        place_battle(plan, count, 300 * TILE);
        break;
    case scene::harvest:
        place_harvest(plan, count, 110);
        break;
    case scene::mixed:
        // Half fight at the bottom, half harvest at the top; some harvesters build keeps and
        // every keep recruits (see start_mixed).
        place_battle(plan, count / 2, 330 * TILE);
        place_harvest(plan, count - count / 2, 110);
        break;
    }
    return plan;
}

// Every harvester to the fields; in the mixed scene one in fifty builds a keep beside its row
// first, and every keep recruits.
void start_minute(scene kind) {
    if (kind != scene::harvest && kind != scene::mixed)
        return;
    thingptrlist<unit>& units = *theGlobals.theUnitList;
    std::lock_guard guard(units);
    nodeptr<unit> at;
    units.get_first(at);
    int harvesters = 0;
    for (unit* member = units.get(at); member != nullptr; units.increment(at), member = units.get(at)) {
        const auto x = static_cast<std::int32_t>(member->get_x());
        const auto y = static_cast<std::int32_t>(member->get_y());
        if (member->get_type() == TYPE_HARVESTER) {
            if (kind == scene::mixed && harvesters % 50 == 0) {
                player& owner = *theGlobals.theMission->get_player(member->get_owner());
                member->order_build(CMD_CONSTRUCT, owner.get_unit_template(TYPE_KEEP), x + 3 * GENERATED_TILE_SIDE,
                                    y + 3 * GENERATED_TILE_SIDE, false);
                member->order_point(CMD_HARVEST, x, y + 3 * GENERATED_TILE_SIDE, true);
            } else {
                member->order_point(CMD_HARVEST, x, y + 3 * GENERATED_TILE_SIDE, false);
            }
            ++harvesters;
        } else if (kind == scene::mixed && member->get_type() == TYPE_KEEP) {
            member->order_recruit(CMD_RECRUIT, 0, false);
        }
    }
}

// What the units of a scene were doing, sampled between ticks: the same scene at another size
// is another game (a small battle is mostly over within the minute, a large one still walks),
// and a crowd makes every scan of the neighbours longer. Read from the quad-tree's records,
// which hold every living unit, so the sample leaves the unit objects alone.
class census {
public:
    void sample(int count) {
        thread_local std::vector<scanrecord> living;
        const quadtree& tree = theGlobals.theMission->get_quadtree();
        tree.get_records_in_square(tree.get_width() / 2, tree.get_height() / 2, std::max(tree.get_width(), tree.get_height()), living);
        std::unordered_map<std::int64_t, int> per_cell;
        per_cell.reserve(living.size());
        const auto cell_of = [](float at) { return static_cast<std::int64_t>(at / TILE); };
        const auto key = [](std::int64_t x, std::int64_t y) { return x * BIG_SIDE * 4 + y; };
        for (const scanrecord& record : living)
            ++per_cell[key(cell_of(record.x), cell_of(record.y))];
        long long near = 0;
        for (const scanrecord& record : living) {
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dx = -1; dx <= 1; ++dx) {
                    const auto found = per_cell.find(key(cell_of(record.x) + dx, cell_of(record.y) + dy));
                    near += found != per_cell.end() ? found->second : 0;
                }
            --near;
            m_moving += record.state == US_MOVE ? 1 : 0;
        }
        m_living += static_cast<double>(living.size());
        m_near += static_cast<double>(near);
        m_units += count;
    }
    void report(benchmark::State& state) const {
        if (m_units == 0)
            return;
        state.counters["moving_share"] = m_moving / m_units;
        state.counters["alive_share"] = m_living / m_units;
        state.counters["crowd"] = m_living > 0 ? m_near / m_living : 0.0;
    }

private:
    double m_units = 0;
    double m_living = 0;
    double m_moving = 0;
    double m_near = 0;
};

double percentile(const std::vector<double>& sorted, double fraction) {
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

// Every tick of every iteration counts: an iteration is a whole minute from the same start, so
// the figures do not depend on how many iterations the library runs.
void run_minute(benchmark::State& state, scene kind) {
    const int count = static_cast<int>(state.range(0));
    constexpr int ticks_per_minute = 60000 / FRAME_MS;
    constexpr int ticks_per_second = 1000 / FRAME_MS;
    std::vector<double> ticks_ms;
    census seen;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<benchworld>();
        if (!world->start(minute_plan(kind, count))) {
            state.SkipWithError("the mission did not load");
            return;
        }
        start_minute(kind);
        state.ResumeTiming();
        for (int t = 0; t < ticks_per_minute; ++t) {
            const auto begin = std::chrono::steady_clock::now();
            benchworld::tick();
            ticks_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
            if (t % ticks_per_second == 0)
                seen.sample(count);
        }
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    if (ticks_ms.empty())
        return;
    const double total_ms = std::accumulate(ticks_ms.begin(), ticks_ms.end(), 0.0);
    std::sort(ticks_ms.begin(), ticks_ms.end());
    state.counters["units"] = count;
    state.counters["p50_ms"] = percentile(ticks_ms, 0.5);
    state.counters["p99_ms"] = percentile(ticks_ms, 0.99);
    state.counters["worst_ms"] = ticks_ms.back();
    state.counters["ns_per_unit"] = total_ms * 1e6 / static_cast<double>(ticks_ms.size()) / count;
    seen.report(state);
}

void BM_MinuteIdle(benchmark::State& state) { run_minute(state, scene::idle); }
void BM_MinuteBattle(benchmark::State& state) { run_minute(state, scene::battle); }
void BM_MinuteHarvest(benchmark::State& state) { run_minute(state, scene::harvest); }
void BM_MinuteMixed(benchmark::State& state) { run_minute(state, scene::mixed); }

BENCHMARK(BM_MinuteIdle)->Arg(1000)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinuteBattle)->Arg(1000)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinuteHarvest)->Arg(1000)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinuteMixed)->Arg(1000)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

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
    if (!world.start(hour_plan(count))) {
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
