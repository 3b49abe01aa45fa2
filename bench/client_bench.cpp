// The client's start-up to its first menu frame, the load of a 256 x 256 mission, and the
// in-game pass with a crowd in view, headless (run with SDL_VIDEODRIVER=dummy
// SDL_AUDIODRIVER=dummy). Run from the game's root folder
// after the gamedata target has written the pictures and sounds: the benchmark makes a
// folder of its own that links to them, with the small generated world and a mission over it,
// and changes nothing in the game's folder.

#include "clientprogram.h"
#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "game/clientstartup.h"
#include "graphics/ddrawwrapper.h"
#include "interface/gameinterface.h"
#include "world/gameloop.h"
#include "world/map.h"
#include "world/missiongenerator.h"
#include "world/simulation.h"
#include "world/unit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr const char* large_mission = "missions/large.crp";
constexpr const char* small_mission = "missions/small.crp";

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's settings, naming the generated world's unit sounds.
std::string bench_settings(const fs::path& root) {
    std::string text = read_all(root / "settings" / "gamesettings.ini");
    const std::string line = "sound effects = settings/soundeffects.ini";
    const std::size_t at = text.find(line);
    if (at != std::string::npos)
        text.replace(at, line.size(), "sound effects = settings/unitsfx.ini");
    return text;
}

bool make_folder(const fs::path& root, const fs::path& folder) {
    if (!fs::exists(root / "gfx" / "datagen.stamp")) {
        std::fprintf(stderr, "Run from the game's root folder after building the gamedata target.\n");
        return false;
    }
    fs::create_directories(folder / "client");
    fs::create_directories(folder / "missions");
    for (const char* linked : {"sfx", "music"})
        fs::create_directory_symlink(root / linked, folder / linked);
    // The generated world's tile picture is written into gfx: the folder's own, its other
    // pictures linked one by one, so that the game's folder is left as it was.
    const fs::path tiles = std::string(GENERATED_TILESET) + ".bmp";
    fs::create_directories(folder / "gfx");
    for (const fs::directory_entry& picture : fs::directory_iterator(root / "gfx"))
        if (picture.path().filename() != tiles)
            fs::create_symlink(picture.path(), folder / "gfx" / picture.path().filename());
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(root / "settings", folder / "settings", options);
    fs::copy(root / "client" / "settings", folder / "client" / "settings", options);
    fs::current_path(folder);
    bool made = theGlobals.create_all(buildmode::client) && install_generated_world() &&
                generate_mission(sample_plan(2, 256, 256), large_mission) &&
                generate_mission(sample_plan(2, 64, 64), small_mission);
    theGlobals.destroy_all();
    std::ofstream(folder / "settings" / "gamesettings.ini", std::ios::binary) << bench_settings(root);
    return made;
}

// The folder for the whole run, working folder from the first call on. At exit the run goes back
// to the game's root and removes the folder (its links to the pictures and sounds, not what they
// point to).
struct run_folder {
    fs::path root = fs::current_path();
    fs::path folder = fs::temp_directory_path() / ("drosk-client-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    bool made = make_folder(root, folder);

    ~run_folder() {
        std::error_code ignored;
        fs::current_path(root, ignored);
        fs::remove_all(folder, ignored);
    }
};

bool bench_folder() {
    static const run_folder run;
    return run.made;
}

bool have_folder(benchmark::State& state) {
    if (!bench_folder())
        state.SkipWithError("no game folder");
    return bench_folder();
}

// Each iteration starts a client, runs the given number of passes, and shuts it down untimed.
void time_start_up(benchmark::State& state, int passes) {
    if (!have_folder(state))
        return;
    for (auto _ : state) {
        clientprogram program;
        bool ok = program.start_up();
        for (int i = 0; ok && i < passes; ++i)
            ok = program.run_pass();
        if (!ok)
            state.SkipWithError("start-up failed");
        state.PauseTiming();
        program.shut_down();
        state.ResumeTiming();
    }
}

// A client started for a whole benchmark, its start-up loading over as before the first game;
// false (reported) when it did not start.
bool started(benchmark::State& state, clientprogram& program) {
    if (!have_folder(state))
        return false;
    if (!program.start_up()) {
        state.SkipWithError("start-up failed");
        return false;
    }
    program.wait_for_startup_loading();
    return true;
}

void BM_StartUp(benchmark::State& state) { time_start_up(state, 0); }
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(10);

// Start-up and the first menu pass, whose last step is the menus' 20 ms rest.
void BM_StartUpToFirstMenuFrame(benchmark::State& state) { time_start_up(state, 1); }
BENCHMARK(BM_StartUpToFirstMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// Loads the mission at path, adding the milliseconds it took to total_ms. False when the load
// failed.
bool add_load_ms(const char* path, double& total_ms) {
    const clock_type::time_point start = clock_type::now();
    const bool loaded = load_game_mission(path);
    total_ms += ms_since(start);
    return loaded;
}

// The mission file alone: map, players, units, doodads, fog. load_ms is the 256 x 256 mission;
// small_load_ms, beside it in each iteration, the same players, units and doodads on 64 x 64,
// so the difference is what the map's size costs. Each loads where there is no mission, as the
// first game does: the one before is freed untimed. The first loads of a process also take fresh
// memory from the system, at three to six times a later load's cost, so both missions are loaded
// once untimed before the figures start.
void BM_LoadMission256(benchmark::State& state) {
    clientprogram program;
    if (!started(state, program))
        return;
    if (!load_game_mission(small_mission) || !load_game_mission(large_mission)) {
        state.SkipWithError("load failed");
        return;
    }
    double load_ms = 0;
    double small_load_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        theGlobals.theMission.destroy();
        const bool small_loaded = add_load_ms(small_mission, small_load_ms);
        theGlobals.theMission.destroy();
        state.ResumeTiming();
        if (!add_load_ms(large_mission, load_ms) || !small_loaded)
            state.SkipWithError("load failed");
    }
    const auto loads = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["load_ms"] = load_ms / loads;
    state.counters["small_load_ms"] = small_load_ms / loads;
    program.shut_down();
}
BENCHMARK(BM_LoadMission256)->Unit(benchmark::kMillisecond)->Iterations(10);

// The whole loading pass of the main loop: loading screen, mission, projectiles, minimap
// thread, interface; the game is left again between iterations.
void BM_LoadGamePass256(benchmark::State& state) {
    clientprogram program;
    if (!started(state, program))
        return;
    gameinterface& hud = *theGlobals.theInterface;
    for (auto _ : state) {
        state.PauseTiming();
        hud.set_mission_file(large_mission);
        hud.set_state(GAMESTATE_LOAD_GAME);
        program.run_pass();  // the menu pass that takes the request
        state.ResumeTiming();
        program.run_pass();
        state.PauseTiming();
        if (program.get_state() != GAMESTATE_IN_GAME)
            state.SkipWithError("load failed");
        hud.set_state(GAMESTATE_END_GAME);
        program.set_state(GAMESTATE_END_GAME);
        program.run_pass();
        state.ResumeTiming();
    }
    program.shut_down();
}
BENCHMARK(BM_LoadGamePass256)->Unit(benchmark::kMillisecond)->Iterations(10);

// The settings with the screen at 1024 x 768 for as long as it lives.
class largescreen {
public:
    largescreen() : m_saved(read_all(path)) {
        std::string text = m_saved;
        for (const auto& [from, to] : {std::pair{"width = 800", "width = 1024"}, std::pair{"height = 600", "height = 768"}})
            if (const std::size_t at = text.find(from); at != std::string::npos)
                text.replace(at, std::string(from).size(), to);
        std::ofstream(path, std::ios::binary) << text;
    }
    ~largescreen() { std::ofstream(path, std::ios::binary) << m_saved; }
    largescreen(const largescreen&) = delete;
    largescreen& operator=(const largescreen&) = delete;

private:
    static constexpr const char* path = "settings/gamesettings.ini";
    std::string m_saved;
};

// count idle units of the first player on open grass, spread over the 800 x 450 view at the
// map's corner, the keeps far from them.
missionplan crowd_plan(int count) {
    missionplan plan = sample_plan(2, 64, 64);
    plan.units.clear();
    plan.doodads.clear();
    plan.tiles.assign(plan.tiles.size(), TILE_GRASS);
    plan.food.assign(plan.food.size(), NO_FOOD);
    plan.units.push_back({0, TYPE_KEEP, 1500, 1500});
    plan.units.push_back({1, TYPE_KEEP, 1900, 1900});
    constexpr float width = 720, height = 370, margin = 40;
    const int across = static_cast<int>(std::ceil(std::sqrt(count * width / height)));
    const float gap = width / static_cast<float>(across);
    for (int i = 0; i < count; ++i)
        plan.units.push_back({0, i % 2 == 0 ? TYPE_SOLDIER : TYPE_PEASANT, margin + static_cast<float>(i % across) * gap,
                              margin + static_cast<float>(i / across) * gap});
    return plan;
}

// The in-game pass of the client with that many units in view on a 1024 x 768 software display:
// one 16 ms tick, the visible lists, drawing and the present. pass_ms is the whole pass;
// draw_ms, beside it in each iteration, draws and presents the same frame again from lists
// built untimed, so the difference is what the tick and the lists cost.
void BM_GamePass(benchmark::State& state) {
    if (!have_folder(state))
        return;
    const largescreen screen;
    clientprogram program;
    const std::string file = "missions/crowd" + std::to_string(state.range(0)) + ".crp";
    if (!started(state, program))
        return;
    if (!generate_mission(crowd_plan(static_cast<int>(state.range(0))), file.c_str())) {
        state.SkipWithError("no mission");
        return;
    }
    gameinterface& hud = *theGlobals.theInterface;
    hud.set_mission_file(file.c_str());
    hud.set_state(GAMESTATE_LOAD_GAME);
    program.run_pass();
    program.run_pass();
    if (program.get_state() != GAMESTATE_IN_GAME) {
        state.SkipWithError("load failed");
        return;
    }
    theGlobals.theSimulation->get_clock().set_fixed_step(16);
    // At the corner the view cannot scroll away from the crowd.
    hud.set_view(0, 0, false);
    program.run_pass();
    int in_view = 0;
    for (unit& member : theGlobals.theUnitList->locked())
        in_view += member.in_screen_rect(get_view_rect()) ? 1 : 0;
    double pass_ms = 0;
    double draw_ms = 0;
    for (auto _ : state) {
        clock_type::time_point start = clock_type::now();
        program.run_pass();
        pass_ms += ms_since(start);
        state.PauseTiming();
        update_units(0);
        update_projectiles(0);
        build_visible_doodad_list();
        start = clock_type::now();
        draw_game_frame(program.get_back_buffer(), &ddraw, &program.get_window(), 0);
        draw_ms += ms_since(start);
        state.ResumeTiming();
    }
    const auto frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["pass_ms"] = pass_ms / frames;
    state.counters["draw_ms"] = draw_ms / frames;
    state.counters["units_in_view"] = in_view;
    program.shut_down();
}
BENCHMARK(BM_GamePass)->Arg(100)->Arg(400)->Arg(1600)->Arg(6400)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
