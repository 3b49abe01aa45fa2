/*
 * Gives world tests a temporary folder as working directory and fills it with generated settings
 * and pictures. Pixel colours come from strip_pixel and overlay_pixel, so a test can work out
 * which pixel or overlay it is looking at. A tileset needs both its ini file and its strip under
 * the same name, and write_tileset produces the pair.
 */
#include "world_fixture.h"

#include "graphics/bitmap.h"
#include "world/missionfile.h"

#include <gtest/gtest.h>

std::string tile_section(int index, int upperLeft, int upperRight, int lowerLeft, int lowerRight, int food, int height,
                         int type) {
    return "[" + std::to_string(index) + "]\nupper left = " + std::to_string(upperLeft) +
           "\nupper right = " + std::to_string(upperRight) + "\nlower left = " + std::to_string(lowerLeft) +
           "\nlower right = " + std::to_string(lowerRight) + "\nfood = " + std::to_string(food) +
           "\nheight = " + std::to_string(height) + "\ntype = " + std::to_string(type) + "\n";
}

// The old directory is recorded before the switch, so the destructor can go back to it.
world_dir::world_dir() : m_previous(std::filesystem::current_path()) { std::filesystem::current_path(m_dir.path()); }

// This body runs before the members are destroyed, so the temporary folder is no longer the
// working directory when m_dir goes.
world_dir::~world_dir() { std::filesystem::current_path(m_previous); }

std::string world_dir::write(const std::string& name, const std::string& content) const { return m_dir.write(name, content); }

namespace {

void save(bitmap& picture, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(picture.save(path)) << path;
}

} // namespace

void world_dir::write_strip(const std::string& name, int width, int height) const {
    bitmap strip;
    ASSERT_TRUE(strip.create(width, height));
    bitmap::lockedview view;
    ASSERT_TRUE(strip.lock(view));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            view.pixels[y * view.pitch + x] = strip_pixel(x, y);
    strip.unlock();
    save(strip, file("gfx/" + name + ".bmp"));
}

void world_dir::write_food_overlays(int side) const {
    const char* names[4] = {"foodhigh", "foodmed", "foodlow", "foodgone"};
    for (int level = 0; level < 4; ++level) {
        bitmap overlay;
        ASSERT_TRUE(overlay.create(side, side));
        overlay.clear(make_rgb(255, 0, 255));
        // One pixel at (1, 1) carries the colour of the level, which tells the four overlays
        // apart.
        overlay.set_pixel(1, 1, rgb_from_pixel(overlay_pixel(level)));
        save(overlay, file(std::string("gfx/") + names[level] + ".bmp"));
    }
}

void world_dir::write_tileset(const std::string& name, int count) const {
    std::string ini;
    for (int i = 0; i < count; ++i)
        ini += tile_section(i, 1, 1, 1, 1, 10 * i, 0, i);
    write("settings/" + name + ".ini", ini);
    // Every tile takes 64 rows of the strip, so 3 tiles make a picture of 32 x 192.
    write_strip(name, 32, 64 * count);
}

std::string world_dir::written(const std::function<bool(missionwriter&)>& save) const {
    const std::string path = file("written.crp");
    missionwriter out;
    // The steps stop at the first failure and give an empty string. The file is read back only
    // after commit has succeeded.
    if (!out.open(path.c_str()) || !save(out) || !out.commit())
        return {};
    return read_text(path);
}
