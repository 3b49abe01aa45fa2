// What the generated pictures must keep: the colour rules of the player tint, the team colour
// on every unit, units that look their own, a tileset the map and the editor's hill painter
// can use, and doodads whose templates build from the doodads file and bin.

#include "datagen/terrainart.h"
#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "gamedata_root.h"
#include "graphics/bitmap.h"
#include "support/log_capture.h"
#include "world/map.h"
#include "world/tileset.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace {

bool tints(std::uint32_t pixel) {
    const std::uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    return r == b && g != b;
}

bool team_shade(std::uint32_t pixel) { return tints(pixel) && (pixel >> 8 & 0xFF) == 0; }

// Calls visit(pixel) for every pixel of the cell of picture.
template <class Visit>
void each_pixel(bitmap& picture, const platform::rect& cell, Visit visit) {
    bitmap::lockedview view;
    ASSERT_TRUE(picture.lock(view));
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
            visit(view.pixels[y * view.pitch + x] & 0xFFFFFFu);
    picture.unlock();
}

platform::rect whole(const bitmap& picture) { return {0, 0, picture.get_width(), picture.get_height()}; }

bitmap picture(const std::string& path) {
    in_gamedata_root here;
    bitmap loaded;
    EXPECT_TRUE(loaded.load(path)) << path;
    return loaded;
}

std::string game_file(const char* key) { return datafile_store("settings/gamesettings.ini").text("settings files", key); }

TEST(generated_art, no_picture_trips_the_player_tint_by_accident) {
    ASSERT_TRUE(generate({"gfx/", "morvik/gfx/"}));
    // Unit graphics and portraits are tinted per player, and the local player's arrows.
    auto team_allowed = [](const std::string& path) {
        return path.starts_with("gfx/units/") || path.starts_with("gfx/portraits/") ||
               path == "gfx/projectiles/arrow.bmp";
    };
    // The game keys these with magenta itself.
    const std::set<std::string> magenta_keyed = {
        "gfx/interface/panel.bmp",        "gfx/interface/buttonbg.bmp",     "gfx/interface/meter_border.bmp",
        "gfx/interface/meter_fill.bmp",   "gfx/foodhigh.bmp",               "gfx/foodmed.bmp",
        "gfx/foodlow.bmp",                "gfx/foodgone.bmp",               "morvik/gfx/morvik/selection.bmp",
        "morvik/gfx/morvik/brush.bmp"};
    int checked = 0;
    for (const char* folder : {"gfx", "morvik/gfx"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(gamedata_root() / folder)) {
            if (entry.path().extension() != ".bmp")
                continue;
            const std::string path = std::filesystem::relative(entry.path(), gamedata_root()).generic_string();
            const bool magenta = magenta_keyed.contains(path) || path.starts_with("gfx/doodads/icons/");
            bitmap loaded = picture(path);
            int accidental = 0, team = 0;
            each_pixel(loaded, whole(loaded), [&](std::uint32_t pixel) {
                if (team_shade(pixel) && team_allowed(path))
                    ++team;
                else if (tints(pixel) && !(magenta && pixel == 0xFF00FFu))
                    ++accidental;
            });
            EXPECT_EQ(accidental, 0) << path;
            if (path.starts_with("gfx/units/")) {
                EXPECT_GT(team, 0) << path << " shows no team colour";
            }
            ++checked;
        }
    EXPECT_GT(checked, 150);
}

// The square behind the command buttons wears a keep in the neutral team's colour; its cut
// corners are the see-through key and must stay so, or they show as coloured blots.
TEST(generated_art, the_command_square_keeps_its_cut_corners_see_through) {
    ASSERT_TRUE(generate({"gfx/interface/"}));
    bitmap square = picture("gfx/interface/buttonbg.bmp");
    ASSERT_EQ(square.get_width(), 208);
    int keep_pixels = 0;
    each_pixel(square, whole(square), [&](std::uint32_t pixel) { keep_pixels += pixel == 0xFF00FFu ? 0 : 1; });
    EXPECT_GT(keep_pixels, 0);
    // The well of the buttons reaches into the bottom right corner, which the screen's edge hides.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {207, 0}, {0, 207}})
        EXPECT_EQ(rgb_to_pixel(square.get_pixel(x, y)), 0xFF00FFu) << "corner " << x << "," << y;
}

// A unit's standing frame, the one facing the viewer.
struct standing_frame {
    std::string name;
    bitmap sheet;
    platform::rect cell;
};

TEST(generated_art, every_unit_shows_its_team_colour_in_every_facing_and_looks_its_own) {
    ASSERT_TRUE(generate({"gfx/units/"}));
    const datafile_store units(game_file("units"));
    const datafile_store anims(game_file("unit animations"));
    const datafile_store bin(game_file("graphics bin"));
    const std::string folder = bin.text("main", "directory");
    const std::vector<std::string> sheets = bin.list("resources");
    std::vector<standing_frame> frames;
    for (const std::string& name : units.list("type")) {
        for (const char* animation : {"Standing", "Moving", "Attack"}) {
            const std::string section = name + " " + animation;
            bitmap sheet = picture(folder + sheets.at(static_cast<std::size_t>(anims.number(section, "bitmap index"))));
            const int columns = anims.number(section, "num directions");
            const int rows = anims.number(section, "num frames");
            const int w = sheet.get_width() / columns, h = sheet.get_height() / rows;
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column) {
                    int team = 0;
                    each_pixel(sheet, {column * w, row * h, (column + 1) * w, (row + 1) * h},
                               [&team](std::uint32_t pixel) { team += team_shade(pixel) ? 1 : 0; });
                    EXPECT_GE(team, 4) << section << " frame " << row << " facing " << column;
                }
            if (std::string(animation) == "Standing") {
                const int column = columns == 8 ? 4 : 0;
                frames.push_back({name, sheet, {column * w, 0, (column + 1) * w, h}});
            }
        }
    }
    // No two types of one frame size share a picture: at least a quarter of their drawn
    // pixels differ.
    for (std::size_t a = 0; a < frames.size(); ++a)
        for (std::size_t b = a + 1; b < frames.size(); ++b) {
            const platform::rect& ca = frames[a].cell;
            const platform::rect& cb = frames[b].cell;
            if (ca.right - ca.left != cb.right - cb.left || ca.bottom - ca.top != cb.bottom - cb.top)
                continue;
            const std::uint32_t key = rgb_to_pixel(frames[a].sheet.get_pixel(0, 0));
            int drawn = 0, different = 0;
            for (int y = 0; y < ca.bottom - ca.top; ++y)
                for (int x = 0; x < ca.right - ca.left; ++x) {
                    const std::uint32_t pa = rgb_to_pixel(frames[a].sheet.get_pixel(ca.left + x, ca.top + y));
                    const std::uint32_t pb = rgb_to_pixel(frames[b].sheet.get_pixel(cb.left + x, cb.top + y));
                    if (pa == key && pb == key)
                        continue;
                    ++drawn;
                    different += pa != pb ? 1 : 0;
                }
            EXPECT_GT(different * 4, drawn) << frames[a].name << " and " << frames[b].name << " look alike";
        }
}

TEST(generated_art, the_tileset_loads_with_every_tile_the_map_and_the_hill_painter_need) {
    ASSERT_TRUE(generate({"gfx/meadow", "gfx/food"}));
    in_gamedata_root here;
    log_capture log;
    tileset tiles;
    ASSERT_TRUE(tiles.load(datagen::tileset_name));
    EXPECT_EQ(log.text(), "");
    const std::vector<datagen::tileproperties> drawn = datagen::terrain_tiles();
    ASSERT_EQ(tiles.get_tile_count(), static_cast<int>(drawn.size())) << "the file describes every tile drawn";
    EXPECT_EQ(tiles.get_tile_width(), datagen::tile_side);

    std::map<std::pair<int, int>, int> byTypeAndLevel; // (type, level) -> tiles
    for (int i = 0; i < tiles.get_tile_count(); ++i) {
        const tiledata* tile = tiles.get_tile(i);
        const datagen::tileproperties& want = drawn[static_cast<std::size_t>(i)];
        const int corners = (want.free[0] ? TILE_UPPER_LEFT : 0) | (want.free[1] ? TILE_UPPER_RIGHT : 0) |
                            (want.free[2] ? TILE_LOWER_LEFT : 0) | (want.free[3] ? TILE_LOWER_RIGHT : 0);
        EXPECT_EQ(tile->get_bits() & 15, corners) << "tile " << i;
        EXPECT_EQ(tile->get_height_level(), want.height + 1) << "tile " << i;
        EXPECT_EQ(tile->get_type(), want.type) << "tile " << i;
        EXPECT_EQ(tile->get_food_max(), want.food) << "tile " << i;
        EXPECT_TRUE(tile->get_type() >= 0 && tile->get_type() <= 55) << "the painter refuses other types";
        ++byTypeAndLevel[{tile->get_type(), tile->get_height_level()}];
    }
    // One flat tile per level (a new map is filled with it), walkable and growing food; a
    // type-37 tile per level; and every edge piece for the steps 1 to 2 and 2 to 3.
    for (int level = 1; level <= 3; ++level) {
        EXPECT_EQ((byTypeAndLevel[{0, level}]), 1) << "level " << level;
        EXPECT_EQ((byTypeAndLevel[{37, level}]), 1) << "level " << level;
    }
    for (int type = 1; type <= 36; ++type) {
        const int pieces = byTypeAndLevel[{type, 1}] + byTypeAndLevel[{type, 2}] + byTypeAndLevel[{type, 3}];
        EXPECT_EQ(pieces, 2) << "edge piece " << type;
    }
    for (int i = 0; i < tiles.get_tile_count(); ++i)
        if (tiles.get_tile(i)->get_type() == 0) {
            EXPECT_EQ(tiles.get_tile(i)->get_bits() & 15, 15);
            EXPECT_GT(tiles.get_tile(i)->get_food_max(), 0);
        }

    for (const char* overlay : {"gfx/foodhigh.bmp", "gfx/foodmed.bmp", "gfx/foodlow.bmp", "gfx/foodgone.bmp"}) {
        bitmap loaded = picture(overlay);
        EXPECT_EQ(loaded.get_width(), datagen::tile_side) << overlay;
        EXPECT_EQ(loaded.get_height(), datagen::tile_side) << overlay;
    }
}

TEST(generated_art, the_cliff_faces_of_two_hills_meeting_point_to_point_close_up) {
    ASSERT_TRUE(generate({"gfx/meadow"}));
    tileset tiles;
    {
        in_gamedata_root here;
        ASSERT_TRUE(tiles.load(datagen::tileset_name));
    }
    bitmap strip = picture("gfx/meadow.bmp");
    // Two hills side by side touch at their points, at the middle of the tile of type 29 (the
    // cell between them), the faces below running on into the tile of type 19 under it. The
    // two columns at the point must be face, not ground showing through between the faces.
    struct below {
        int type;
        int top;
        int bottom;
    };
    int checked = 0;
    for (const below each : {below{29, 18, 32}, below{19, 0, 7}})
        for (int i = 0; i < tiles.get_tile_count(); ++i) {
            if (tiles.get_tile(i)->get_type() != each.type)
                continue;
            ++checked;
            const int top = i * datagen::tile_side;
            each_pixel(strip, {15, top + each.top, 17, top + each.bottom}, [&](std::uint32_t pixel) {
                EXPECT_GT(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF) << "ground between the faces in tile " << i;
            });
        }
    EXPECT_EQ(checked, 4);
}

TEST(generated_art, doodad_templates_build_from_the_doodads_file_on_the_doodad_bin) {
    ASSERT_TRUE(generate({"gfx/doodads/"}));
    in_gamedata_root here;
    const std::string file = game_file("doodads");
    settings store;
    ASSERT_TRUE(store.load(file.c_str()));
    resourcebin<bitmap> doodadBin;
    log_capture log;
    ASSERT_TRUE(doodadBin.initialize(game_file("doodad bin").c_str()));
    theGlobals.theDoodadBin = &doodadBin;
    map ground;
    ground.load_doodad_templates(store, file.c_str());
    theGlobals.theDoodadBin = nullptr;
    EXPECT_EQ(log.text(), "") << "a doodad lacks a key, a row or its pictures";

    const int count = store.get_int(file.c_str(), "Doodads", "number of doodads").value_or(0);
    ASSERT_GE(count, 6);
    ASSERT_EQ(ground.get_doodad_template_count(), count);
    EXPECT_EQ(store.get_int(file.c_str(), "Doodads", "assumed tile size"), datagen::tile_side);
    for (int i = 0; i < count; ++i) {
        const doodad* made = ground.get_doodad_template(i);
        const std::string section = std::to_string(i);
        SCOPED_TRACE(section);
        EXPECT_EQ(made->get_picture_width(), made->get_width() * datagen::tile_side);
        EXPECT_EQ(made->get_picture_height(), made->get_height() * datagen::tile_side);
        const int image = store.get_int(file.c_str(), section.c_str(), "image").value_or(-1);
        const int dark = store.get_int(file.c_str(), section.c_str(), "dk_image").value_or(-1);
        EXPECT_TRUE(image >= 0 && image < doodadBin.size() && dark >= 0 && dark < doodadBin.size());
        EXPECT_EQ(doodadBin[image].get_width(), doodadBin[dark].get_width());
        EXPECT_EQ(doodadBin[image].get_height(), doodadBin[dark].get_height());
        // The editor's palette shows each doodad by its icon.
        const std::optional<std::string> icon = store.get_string(file.c_str(), section.c_str(), "icon");
        ASSERT_TRUE(icon.has_value());
        bitmap loaded = picture(*icon);
        EXPECT_EQ(loaded.get_width(), datagen::tile_side);
    }
}

} // namespace
