// Blit, fill and present speed against a plain memcpy of the same bytes, measured in the
// same run: sprites are 32 x 32 cells, frames are 1024 x 768. The present runs on whatever
// video driver SDL picks (the dummy one headless, X11 under a display).

#include "graphics/bitmap.h"
#include "graphics/ddrawwrapper.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int frame_width = 1024;
constexpr int frame_height = 768;
constexpr int cell = 32;

// A sprite cell whose outline and every third pixel are the key colour, as in unit graphics.
bitmap sprite_cell(bool keyed) {
    // Both variants get the same pixels, so any difference in their timings comes from the colour
    // key alone.
    bitmap image;
    image.create(cell, cell);
    std::uint32_t* pixels = image.get_surface()->pixels();
    // Since 32 % 3 is 2, the key pixels move one column right on each row and form diagonals:
    // columns 0, 3, 6 on row 0, then 1, 4, 7 on row 1. The other values run up to 0x0020343F at i
    // = 1023, so none of them equals the key.
    for (int i = 0; i < cell * cell; ++i)
        pixels[i] = i % 3 == 0 ? 0x00FF00FF : 0x00203040 + static_cast<std::uint32_t>(i);
    image.draw_rect(0, 0, cell - 1, cell - 1, make_rgb(255, 0, 255));
    if (keyed)
        image.set_trans_color(make_rgb(255, 0, 255));
    return image;
}

bitmap frame() {
    bitmap image;
    image.create(frame_width, frame_height);
    return image;
}

// Call this after the timing loop, when iterations() is the final count; the library divides the
// total by the measured time.
void set_bytes(benchmark::State& state, long long bytes_per_iteration) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes_per_iteration);
}

void memcpy_bytes(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0));
    // Filling both vectors writes every byte, so their memory is already mapped before the timing
    // starts.
    std::vector<unsigned char> from(bytes, 1);
    std::vector<unsigned char> to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        // These two calls make the compiler treat the copied bytes as read; without them it could
        // drop the copy.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    set_bytes(state, static_cast<long long>(bytes));
}
// 4096 and 3145728 bytes, the sizes of a cell and a frame at four bytes a pixel, so each blit has
// a baseline of its own size.
BENCHMARK(memcpy_bytes)->Arg(cell * cell * 4)->Arg(frame_width * frame_height * 4);

void blit_cell(benchmark::State& state, bool keyed) {
    bitmap source = sprite_cell(keyed);
    bitmap dest = frame();
    for (auto _ : state) {
        // The cell ends at 531, 331, well inside the frame, so no edge cuts it.
        source.blit(dest, 500, 300);
        benchmark::DoNotOptimize(dest.get_surface()->pixels());
        benchmark::ClobberMemory();
    }
    // Key pixels count too, which keeps the keyed and unkeyed rates comparable per cell.
    set_bytes(state, cell * cell * 4);
}

void blit_32x32_unkeyed(benchmark::State& state) { blit_cell(state, false); }
void blit_32x32_keyed(benchmark::State& state) { blit_cell(state, true); }
BENCHMARK(blit_32x32_unkeyed);
BENCHMARK(blit_32x32_keyed);

void clear_1024x768(benchmark::State& state) {
    bitmap dest = frame();
    for (auto _ : state) {
        dest.clear(make_rgb(10, 20, 30));
        benchmark::DoNotOptimize(dest.get_surface()->pixels());
        benchmark::ClobberMemory();
    }
    set_bytes(state, frame_width * frame_height * 4);
}
BENCHMARK(clear_1024x768);

void blit_1024x768_unkeyed(benchmark::State& state) {
    bitmap source = frame();
    bitmap dest = frame();
    for (auto _ : state) {
        source.blit(dest, 0, 0);
        benchmark::DoNotOptimize(dest.get_surface()->pixels());
        benchmark::ClobberMemory();
    }
    set_bytes(state, frame_width * frame_height * 4);
}
BENCHMARK(blit_1024x768_unkeyed);

void present_1024x768(benchmark::State& state) {
    // Declared before the display, so it is destroyed after it.
    platform::window target;
    ddrawwrapper display;
    if (!target.create("DROSK", frame_width, frame_height, false, nullptr) ||
        !display.init(&target, frame_width, frame_height, 32, false)) {
        // SkipWithError does not leave the function, hence the return; run_benchmarks then gives
        // 1.
        state.SkipWithError("no window to present into");
        return;
    }
    for (auto _ : state) {
        // Event handling is inside the timed loop, so its cost is part of the figure.
        target.pump_events();
        display.flip(&target);
    }
    set_bytes(state, frame_width * frame_height * 4);
}
BENCHMARK(present_1024x768);

} // namespace
