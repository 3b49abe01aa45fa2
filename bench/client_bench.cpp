// The client's start-up to its first menu frame, and the load of a 256 x 256 mission, headless
// (run with SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy). Run from the game's root folder
// after the gamedata target has written the pictures and sounds: the benchmark makes a
// folder of its own that links to them, with the small generated world and a mission over it.

#include "clientprogram.h"
#include "foundation/globals.h"
#include "game/clientstartup.h"
#include "interface/gameinterface.h"
#include "world/missiongenerator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* large_mission = "missions/large.crp";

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
    for (const char* linked : {"gfx", "sfx", "music"})
        fs::create_directory_symlink(root / linked, folder / linked);
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(root / "settings", folder / "settings", options);
    fs::copy(root / "client" / "settings", folder / "client" / "settings", options);
    fs::current_path(folder);
    bool made = theGlobals.create_all(buildmode::client) && install_generated_world() &&
                generate_mission(sample_plan(2, 256, 256), large_mission);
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

// A client started for a whole benchmark; false (reported) when it did not start.
bool started(benchmark::State& state, clientprogram& program) {
    if (!have_folder(state))
        return false;
    if (!program.start_up()) {
        state.SkipWithError("start-up failed");
        return false;
    }
    return true;
}

void BM_StartUp(benchmark::State& state) { time_start_up(state, 0); }
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(10);

// Start-up and the first menu pass, whose last step is the menus' 20 ms rest.
void BM_StartUpToFirstMenuFrame(benchmark::State& state) { time_start_up(state, 1); }
BENCHMARK(BM_StartUpToFirstMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// The mission file alone: map, players, units, doodads, fog.
void BM_LoadMission256(benchmark::State& state) {
    clientprogram program;
    if (!started(state, program))
        return;
    for (auto _ : state) {
        if (!load_game_mission(large_mission))
            state.SkipWithError("load failed");
    }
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

} // namespace
