#include "editor_world.h"

#include "foundation/globals.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <array>

namespace {

constexpr int W = VIEW_WIDTH;
constexpr int H = VIEW_HEIGHT;
constexpr rgb GREEN = make_rgb(0, 255, 0);
constexpr rgb BLACK = make_rgb(0, 0, 0);
constexpr rgb FOOD = make_rgb(250, 200, 10);

struct buttonpicture {
    const char* file;
    rgb colour;
};

// Each tool button picture in a colour of its own.
constexpr std::array<buttonpicture, 6> BUTTONS{{
    {"morvik/gfx/morvik/brush_up.bmp", make_rgb(200, 0, 0)},
    {"morvik/gfx/morvik/brush_down.bmp", make_rgb(100, 0, 0)},
    {"morvik/gfx/morvik/iso_up.bmp", make_rgb(0, 0, 200)},
    {"morvik/gfx/morvik/iso_down.bmp", make_rgb(0, 0, 100)},
    {"morvik/gfx/morvik/select_up.bmp", make_rgb(200, 200, 0)},
    {"morvik/gfx/morvik/select_down.bmp", make_rgb(100, 100, 0)},
}};
constexpr rgb BRUSH_UP = BUTTONS[0].colour;
constexpr rgb BRUSH_DOWN = BUTTONS[1].colour;
constexpr rgb ISO_UP = BUTTONS[2].colour;
constexpr rgb ISO_DOWN = BUTTONS[3].colour;
constexpr rgb SELECT_UP = BUTTONS[4].colour;

struct sample {
    int x;
    int y;
    rgb colour;
};

class editor_frames : public editor_world {
protected:
    void SetUp() override {
        editor_world::SetUp();
        for (const buttonpicture& button : BUTTONS)
            write_picture(button.file, 32, button.colour);
        write_picture("gfx/foodhigh.bmp", 32, FOOD);
        ASSERT_TRUE(edit.init());
    }

    void open_mission() {
        ASSERT_TRUE(edit.new_mission("frame", MEADOW, 64, 64, 1, 2));
        ASSERT_TRUE(modify_tile_index(edit.get_mission()->get_map(), 0, 0, 9));
        edit.update_minimap();
    }

    void place_selected_unit(float x, float y) {
        unit placed;
        placed = *edit.get_mission()->get_player_direct(0)->get_unit_template(0);
        placed.place_at(x, y);
        nodeptr<unit> at;
        theGlobals.theUnitList->get_first(at);
        ASSERT_TRUE(theGlobals.theUnitList->add_copy(at, placed));
        nodeptr<unit> selected;
        edit.get_selected_units().get_first(selected);
        edit.get_selected_units().add(selected, theGlobals.theUnitList->get(at));
    }

    static void expect_samples(const std::vector<sample>& samples, const char* what) {
        for (const sample& each : samples)
            EXPECT_EQ(frame_pixel(each.x, each.y), each.colour) << what << " at " << each.x << "," << each.y;
    }
};

TEST_F(editor_frames, without_a_mission_the_view_is_grey) {
    edit.render();
    expect_samples({{0, 0, make_rgb(128, 128, 128)}, {W - 1, H - 1, make_rgb(128, 128, 128)}}, "no mission");
}

TEST_F(editor_frames, a_new_mission_shows_the_map_the_iso_tool_bar_and_the_minimap) {
    open_mission();
    unit marker;
    marker = *edit.get_mission()->get_player_direct(1)->get_unit_template(0);
    marker.place_at(1000.0f, 1000.0f);  // minimap pixel 62 of a 2048-pixel map on 128
    nodeptr<unit> at;
    theGlobals.theUnitList->get_first(at);
    ASSERT_TRUE(theGlobals.theUnitList->add_copy(at, marker));
    const rgb second = edit.get_mission()->get_player_direct(1)->get_color();

    edit.render();
    const int bar = W - EDITOR_TOOLBAR_WIDTH;
    const int mini = H - EDITOR_MINIMAP_SIDE;
    expect_samples(
        {
            // Map cells at the scroll origin.
            {5, 5, meadow_colour(9)},
            {40, 5, meadow_colour(0)},
            {bar - 1, 200, meadow_colour(0)},
            // The tool bar's black ground; the ISO tool's buttons at y 32, its own pressed.
            {bar + 2, 200, BLACK},
            {W - 100, 40, BRUSH_UP},
            {W - 70, 40, ISO_DOWN},
            {W - 40, 40, SELECT_UP},
            // The chosen prefab, then the six prefabs in two rows of three.
            {W - 70, 140, meadow_colour(0)},
            {bar + 16, 272, meadow_colour(0)},
            {bar + 48, 272, meadow_colour(1)},
            {bar + 80, 272, meadow_colour(2)},
            {bar + 16, 304, meadow_colour(3)},
            {bar + 48, 304, meadow_colour(4)},
            {bar + 80, 304, meadow_colour(5)},
            {bar + 112, 272, BLACK},
            // The minimap, two pixels a cell, under the view's green outline.
            {bar + 1, mini + 1, meadow_colour(9)},
            {bar + 3, mini + 1, meadow_colour(0)},
            {bar, mini + 10, GREEN},
            {bar + 10, mini, GREEN},
            {bar + 31, mini + 10, GREEN},
            {bar + 10, mini + 29, GREEN},
            {bar + 40, mini + 40, meadow_colour(0)},
            // The unit's mark in its owner's colour, on the frame only.
            {bar + 62, mini + 62, second},
            {bar + 61, mini + 61, second},
            {bar + 63, mini + 63, meadow_colour(0)},
        },
        "iso frame");
    EXPECT_EQ(edit.get_minimap().get_pixel(62, 62), meadow_colour(0));
}

TEST_F(editor_frames, the_brush_tool_shows_the_palette_of_each_layer) {
    open_mission();
    const int bar = W - EDITOR_TOOLBAR_WIDTH;
    struct layercase {
        int menu;
        std::vector<sample> samples;
    };
    const std::array<layercase, 3> cases{{
        // Brush pressed, at the height of its picture; then the brush tile and the tileset,
        // four 32-pixel tiles a row.
        {EDITOR_MENU_TERRAIN,
         {{W - 100, 40, BRUSH_DOWN},
          {W - 70, 40, ISO_UP},
          {W - 40, 40, SELECT_UP},
          {W - 70, 140, meadow_colour(0)},
          {bar + 16, 272, meadow_colour(0)},
          {bar + 48, 304, meadow_colour(5)},
          {bar + 112, 304, meadow_colour(7)}}},
        // No ISO button off the terrain layer.
        {EDITOR_MENU_UNITS, {{W - 100, 40, BRUSH_DOWN}, {W - 70, 40, BLACK}, {W - 40, 40, SELECT_UP}}},
        // Food is chosen: its icon, and the food cell first in the palette.
        {EDITOR_MENU_DOODADS, {{W - 70, 140, FOOD}, {bar + 16, 272, FOOD}}},
    }};
    for (const layercase& layer : cases) {
        edit.set_layer(layer.menu);
        ASSERT_EQ(edit.get_tool(), EDITORTOOL_BRUSH);
        edit.render();
        expect_samples(layer.samples, std::to_string(layer.menu).c_str());
    }
}

// At 640 x 480 two rows of four tiles fit between the palette's top (256) and the pager strip
// (320 to 336) above the minimap: the 82 tiles are shown a page at a time.
TEST_F(editor_frames, a_terrain_palette_longer_than_the_tool_bar_pages_up_and_down) {
    open_mission();
    edit.set_layer(EDITOR_MENU_TERRAIN);
    const int bar = W - EDITOR_TOOLBAR_WIDTH;
    auto page = [&](bool down) { edit.mouse(down ? bar + 96 : bar + 32, 328, 0, false); };
    page(true);
    edit.render();
    expect_samples({{bar + 16, 272, meadow_colour(8)}, {bar + 112, 304, meadow_colour(15)}}, "second page");
    // A drag across the strip turns no page; a click on a tile chooses the tile shown there.
    edit.mouse(bar + 96, 328, 0, true);
    edit.mouse(bar + 48, 272, 0, false);
    edit.render();
    expect_samples({{bar + 16, 272, meadow_colour(8)}, {W - 70, 140, meadow_colour(9)}}, "chosen");

    for (int i = 0; i < 20; ++i)
        page(true);
    edit.mouse(bar + 48, 304, 0, false);
    edit.render();
    // The last page ends with the last row: tiles 76 .. 81.
    expect_samples({{bar + 16, 272, meadow_colour(76)},
                    {bar + 48, 304, meadow_colour(81)},
                    {bar + 80, 304, BLACK},
                    {W - 70, 140, meadow_colour(81)}},
                   "last page");
    page(false);
    edit.render();
    expect_samples({{bar + 16, 272, meadow_colour(68)}}, "a page back");
}

TEST_F(editor_frames, selected_units_are_outlined_inside_the_map_area) {
    open_mission();
    const int bar = W - EDITOR_TOOLBAR_WIDTH;
    // The soldier's selection box is (-10, -22) to (10, 4) around its position.
    place_selected_unit(5.0f, 100.0f);
    place_selected_unit(static_cast<float>(bar - 5), 100.0f);
    edit.render();
    expect_samples(
        {
            {0, 90, GREEN},        // cut at the left edge
            {15, 90, GREEN},
            {8, 78, GREEN},
            {bar - 15, 90, GREEN},
            {bar - 1, 90, GREEN},  // cut at the tool bar
            {bar - 3, 104, GREEN},
            {bar + 2, 90, BLACK},
        },
        "outlines");
}

} // namespace
