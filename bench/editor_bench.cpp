// Typing into an editor dialog at 30 keys a second through the system's event queue: how far
// behind the editor is when the last key comes (key_to_screen_ms), and how many keys it lost.
// The baseline takes the same keys in a bare window that draws nothing. Run from the game's
// root folder; on a real display (DISPLAY set, SDL_VIDEODRIVER unset) frames wait for the
// refresh, which is where a loop that draws too often falls behind.

#include "dialogresources.h"
#include "editor.h"
#include "editorprogram.h"

#include "foundation/globals.h"
#include "graphics/bitmap.h"
#include "graphics/ddrawwrapper.h"
#include "platform/window.h"
#include "platform/windowmessages.h"
#include "world/missiongenerator.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int KEYS = 30;
constexpr auto KEY_INTERVAL = std::chrono::microseconds(1000000 / 30);
constexpr auto KEY_HELD = std::chrono::milliseconds(10);

SDL_Event key_event(Uint32 window, Uint32 type, SDL_Keycode key) {
    SDL_Event event{};
    event.type = type;
    event.key.windowID = window;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event text_event(Uint32 window, char c) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window;
    event.text.text[0] = c;
    return event;
}

// Types KEYS letters at 30 a second, then Enter, as the system would report them; the time
// Enter went in.
clock_type::time_point type_keys(platform::window& target) {
    const Uint32 id = SDL_GetWindowID(target.sdl_window());
    const clock_type::time_point start = clock_type::now();
    for (int k = 0; k < KEYS; ++k) {
        std::this_thread::sleep_until(start + k * KEY_INTERVAL);
        SDL_Event down = key_event(id, SDL_KEYDOWN, SDLK_a);
        SDL_Event text = text_event(id, 'a');
        SDL_PushEvent(&down);
        SDL_PushEvent(&text);
        std::this_thread::sleep_until(start + k * KEY_INTERVAL + KEY_HELD);
        SDL_Event up = key_event(id, SDL_KEYUP, SDLK_a);
        SDL_PushEvent(&up);
    }
    std::this_thread::sleep_until(start + KEYS * KEY_INTERVAL);
    SDL_Event enter = key_event(id, SDL_KEYDOWN, SDLK_RETURN);
    const clock_type::time_point entered = clock_type::now();
    SDL_PushEvent(&enter);
    return entered;
}

double ms_since(clock_type::time_point from) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - from).count();
}

// The editor's settings and the meadow tileset's file, from the game's root.
constexpr std::array<const char*, 7> EDITOR_FILES{
    "morvik/settings/morvik.ini",     "morvik/settings/units.ini",     "morvik/settings/unitanimations.ini",
    "settings/meadow.ini",            "morvik/settings/portraitbin.ini", "morvik/settings/doodadbin.ini",
    "morvik/settings/filelist.ini"};

// A folder of the editor's settings and the generated world, with a solid "meadow" strip; it
// is the working folder once made. False, with a line saying why, when the game's root lacks
// a file.
bool make_folder(const fs::path& root, const fs::path& folder) {
    for (const char* file : EDITOR_FILES)
        if (!fs::exists(root / file)) {
            std::fprintf(stderr, "Run from the game's root folder: %s is missing.\n", file);
            return false;
        }
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder / "morvik", error);
    fs::current_path(folder, error);
    if (error || !theGlobals.create_all(buildmode::editor) || !install_generated_world())
        return false;
    for (const char* file : EDITOR_FILES) {
        fs::create_directories(fs::path(file).parent_path(), error);
        if (!fs::copy_file(root / file, file, fs::copy_options::overwrite_existing, error))
            return false;
    }
    bitmap strip;
    if (!strip.create(32, 2 * 82 * 32))
        return false;
    for (int i = 0; i < 82; ++i)
        strip.draw_rect_filled(0, i * 32, 32, 32, make_rgb(static_cast<std::uint8_t>(i), 90, 200));
    return strip.save("gfx/meadow.bmp");
}

// The folder for one benchmark; at its end the run goes back to the game's root and removes it.
struct bench_folder {
    fs::path root = fs::current_path();
    fs::path folder = fs::temp_directory_path() / "drosk_editor_bench";
    bool made = make_folder(root, folder);

    ~bench_folder() {
        std::error_code ignored;
        fs::current_path(root, ignored);
        fs::remove_all(folder, ignored);
    }
};

void BM_typing_into_a_dialog(benchmark::State& state) {
    const bench_folder here;
    if (!here.made) {
        state.SkipWithError("no editor folder");
        theGlobals.destroy_all();
        return;
    }
    editor edit;
    editorprogram program(edit);
    if (!program.start() || !edit.new_mission("typed", "meadow", 128, 128, 2, 4)) {
        state.SkipWithError("the editor did not start");
        program.shutdown();
        theGlobals.destroy_all();
        return;
    }
    double worst = 0.0;
    int lost = 0;
    for (auto _ : state) {
        // The Mission dialog's controls, run by the program's own dialog loop; Enter ends it.
        dialog box = mission_dialog();
        box.set_procedures(nullptr, [](dialog& self, int id, dialognotice) {
            if (id == IDOK || id == IDCANCEL)
                self.end(id);
        });
        clock_type::time_point entered;
        std::thread typist([&] { entered = type_keys(program.window()); });
        program.run_dialog(box);
        const double behind = ms_since(entered);
        typist.join();
        worst = std::max(worst, behind);
        lost += KEYS - static_cast<int>(box.get_text(IDC_MISSION_NAME).size());
    }
    state.counters["key_to_screen_ms"] = worst;
    state.counters["keys_lost"] = lost;
    program.shutdown();
    theGlobals.destroy_all();
}
BENCHMARK(BM_typing_into_a_dialog)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_typing_into_a_bare_window(benchmark::State& state) {
    platform::window target;
    if (!target.create("bench", 320, 200, false, nullptr)) {
        state.SkipWithError("no window");
        return;
    }
    double worst = 0.0;
    for (auto _ : state) {
        clock_type::time_point entered;
        std::thread typist([&] { entered = type_keys(target); });
        for (platform::window_message message = target.get_message();
             message.id != platform::MSG_KEY_DOWN || message.wparam != platform::KEY_ENTER;
             message = target.get_message()) {
        }
        worst = std::max(worst, ms_since(entered));
        typist.join();
    }
    state.counters["key_to_screen_ms"] = worst;
    target.destroy();
}
BENCHMARK(BM_typing_into_a_bare_window)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
