// Frame times of the 3D layer on whatever OpenGL the machine has (llvmpipe on CI), against
// the 2D layer in the same run: 1,000 keyed 64 x 64 sprites per 1024 x 768 frame drawn by
// sprite3d and blitted by the software bitmaps, 1,000 sprites of one pixel (what each draw
// costs beside its pixels), and a lit, textured mesh of 10,000 triangles with four materials.
// The mesh and the pictures are generated here.

#include "graphics/bitmap.h"
#include "graphics3d/d3dwrapper.h"
#include "graphics3d/mesh3d.h"
#include "graphics3d/sprite3d.h"
#include "platform/bmpfile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <system_error>

namespace {

constexpr int frame_width = 1024;
constexpr int frame_height = 768;
constexpr int cell = 64;
constexpr int sprites = 1000;
constexpr int frames = 4;

namespace fs = std::filesystem;

// The generated pictures and mesh, in a folder made on first use and removed as the program
// ends.
class scratch_folder {
public:
    scratch_folder() : m_path(fs::temp_directory_path() / "drosk_graphics3d_bench") { fs::create_directories(m_path); }
    ~scratch_folder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

fs::path work_folder() {
    static const scratch_folder folder;
    return folder.path();
}

// A keyed sprite cell: a magenta border and every third pixel magenta, the rest a colour
// that changes with the frame.
platform::surface_ptr sprite_sheet() {
    platform::surface_ptr sheet = platform::make_surface(cell, cell * frames);
    for (int y = 0; y < cell * frames; ++y)
        for (int x = 0; x < cell; ++x) {
            const bool border = x == 0 || y % cell == 0 || x == cell - 1 || y % cell == cell - 1;
            sheet->row(y)[x] = border || (x + y) % 3 == 0 ? 0xFF00FFu : 0x203040u + static_cast<std::uint32_t>(y / cell) * 0x300000u;
        }
    return sheet;
}

std::string write_bmp_file(const std::string& name, const platform::surface& picture) {
    const std::string path = (work_folder() / name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    platform::write_bmp(file, picture);
    std::fclose(file);
    return path;
}

// Where sprite i stands in the frame.
int sprite_x(int i) { return (i * 97) % (frame_width - cell); }
int sprite_y(int i) { return (i * 61) % (frame_height - cell); }

using clock_type = std::chrono::steady_clock;

// Wall time: the OpenGL driver renders on threads of its own, so the benchmark thread's
// processor time says little.
void set_ms_per_frame(benchmark::State& state, clock_type::time_point start) {
    const double ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
    state.counters["ms_per_frame"] = state.iterations() > 0 ? ms / static_cast<double>(state.iterations()) : 0;
}

// Frames of 1,000 sprites of the sheet (frames pictures tall), each its own draw, on the
// device made for the benchmark; the wall time the frames took.
double sprite_frames_ms(benchmark::State& state, const platform::surface& sheet, int pictures) {
    if (!d3d.init(nullptr, frame_width, frame_height, 32, false)) {
        state.SkipWithError("no OpenGL device");
        return 0;
    }
    state.SetLabel(d3d.get_device()->description());
    sprite3d unit;
    unit.load_sheet(write_bmp_file("sheet" + std::to_string(sheet.width()) + ".bmp", sheet), pictures, 1);
    unit.set_fps(10);
    unit.set_loops(-1);
    d3d.setup_2d();
    const clock_type::time_point start = clock_type::now();
    for (auto _ : state) {
        d3d.begin_frame();
        for (int i = 0; i < sprites; ++i) {
            unit.set_position(sprite_x(i), sprite_y(i));
            unit.draw(1);
        }
        d3d.get_device()->finish();
    }
    const double ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
    d3d.release();
    return state.iterations() > 0 ? ms / static_cast<double>(state.iterations()) : 0;
}

void sprite3d_1000_keyed_64x64(benchmark::State& state) {
    state.counters["ms_per_frame"] = sprite_frames_ms(state, *sprite_sheet(), frames);
}
BENCHMARK(sprite3d_1000_keyed_64x64)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sprites of a single pixel: nearly all of a draw's time is what the device does around it.
void BM_Sprite3dTiny(benchmark::State& state) {
    platform::surface_ptr dot = platform::make_surface(1, 1);
    dot->pixels()[0] = 0x80C040u;
    state.counters["us_per_draw"] = sprite_frames_ms(state, *dot, 1) * 1000.0 / sprites;
}
BENCHMARK(BM_Sprite3dTiny)->Unit(benchmark::kMillisecond)->UseRealTime();

void bitmap_blit_1000_keyed_64x64(benchmark::State& state) {
    bitmap sheet;
    sheet.create(cell, cell * frames);
    platform::surface_ptr pixels = sprite_sheet();
    std::copy(pixels->pixels(), pixels->pixels() + cell * cell * frames, sheet.get_surface()->pixels());
    sheet.set_trans_color(make_rgb(255, 0, 255));
    bitmap back_buffer;
    back_buffer.create(frame_width, frame_height);
    const clock_type::time_point start = clock_type::now();
    for (auto _ : state) {
        back_buffer.clear(make_rgb(0, 0, 0));
        for (int i = 0; i < sprites; ++i) {
            const platform::rect area{0, (i % frames) * cell, cell, (i % frames + 1) * cell};
            sheet.blit(back_buffer, sprite_x(i), sprite_y(i), &area);
        }
        benchmark::DoNotOptimize(back_buffer.get_surface()->pixels());
        benchmark::ClobberMemory();
    }
    set_ms_per_frame(state, start);
}
BENCHMARK(bitmap_blit_1000_keyed_64x64)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sphere of stacks x slices quads (two triangles each), its four quarters of slices in four
// materials, each with its own texture.
std::string sphere_x_file(int stacks, int slices) {
    std::string textures[4];
    for (int m = 0; m < 4; ++m) {
        platform::surface_ptr picture = platform::make_surface(64, 64);
        for (int i = 0; i < 64 * 64; ++i)
            picture->pixels()[i] = ((i / 8 + i / 512) % 2 == 0 ? 0xF0F0F0u : 0x404040u) ^ (0x3F0000u >> (m * 6));
        textures[m] = write_bmp_file("texture" + std::to_string(m) + ".bmp", *picture);
    }
    const std::string path = (work_folder() / "sphere.x").string();
    std::ofstream out(path);
    const int columns = slices + 1, vertices = (stacks + 1) * columns, quads = stacks * slices;
    out << "xof 0302txt 0064\nMesh sphere {\n" << vertices << ";\n";
    for (int s = 0; s <= stacks; ++s)
        for (int l = 0; l <= slices; ++l) {
            const double theta = std::numbers::pi * s / stacks, phi = 2 * std::numbers::pi * l / slices;
            out << std::sin(theta) * std::cos(phi) << ";" << std::cos(theta) << ";" << std::sin(theta) * std::sin(phi)
                << (s == stacks && l == slices ? ";;\n" : ";,\n");
        }
    out << quads * 2 << ";\n";
    for (int s = 0; s < stacks; ++s)
        for (int l = 0; l < slices; ++l) {
            const int a = s * columns + l, b = a + 1, c = a + columns, d = c + 1;
            out << "3;" << a << "," << b << "," << d << ";,\n3;" << a << "," << d << "," << c << ";"
                << (s == stacks - 1 && l == slices - 1 ? ";\n" : ",\n");
        }
    out << "MeshTextureCoords {\n" << vertices << ";\n";
    for (int s = 0; s <= stacks; ++s)
        for (int l = 0; l <= slices; ++l)
            out << 4.0 * l / slices << ";" << 2.0 * s / stacks << (s == stacks && l == slices ? ";;\n" : ";,\n");
    out << "}\nMeshMaterialList {\n4;\n" << quads * 2 << ";\n";
    for (int q = 0; q < quads * 2; ++q)
        out << (q / 2 % slices) * 4 / slices << (q + 1 == quads * 2 ? ";\n" : ",\n");
    for (int m = 0; m < 4; ++m)
        out << "Material {\n" << 0.5 + 0.15 * m << ";0.8;" << 1.0 - 0.2 * m << ";1.0;;\n8.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n"
            << "TextureFilename {\n\"" << textures[m] << "\";\n}\n}\n";
    out << "}\n}\n";
    return path;
}

void mesh3d_lit_textured_10000_triangles(benchmark::State& state) {
    if (!d3d.init(nullptr, frame_width, frame_height, 32, false)) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    mesh3d sphere;
    if (!sphere.create(d3d.get_device(), sphere_x_file(50, 100))) {
        state.SkipWithError("the generated mesh did not load");
        return;
    }
    float angle = 0;
    const clock_type::time_point start = clock_type::now();
    for (auto _ : state) {
        d3d.begin_frame();
        d3d.setup_3d(1.0f);
        d3d.get_device()->set_wireframe(false);
        sphere.render(0, -0.5f, 0, 0.3f, angle += 0.01f, 0);
        d3d.get_device()->finish();
    }
    state.counters["triangles"] = 10000;
    set_ms_per_frame(state, start);
    d3d.release();
}
BENCHMARK(mesh3d_lit_textured_10000_triangles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
