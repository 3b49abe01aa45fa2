/*
 * Draws the heads-up display into an off-screen frame and checks single pixels and texts against
 * the colours and places of the test layout. A test sets up units, player values or input in the
 * fixture's world, selects units where it needs them, draws one or more frames and then probes the
 * picture. A drawn frame also moves time on by 20 ms, which ages chat lines and the confirmation
 * mark, so the number of draws matters. Tests that install a server sink or switch to a network
 * game put these back themselves.
 */
#include "interfaceworld.h"

#include "foundation/globals.h"
#include "input/interfacecommands.h"
#include "interface/gameinterface.h"
#include "interface/serverlink.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "support/log_capture.h"
#include "world/mission.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

// Texts are found by drawing them again in the same style, so face, height and weight must match
// those of the detailed panel.
platform::text_style detail_font(std::uint32_t colour) {
    platform::text_style style;
    style.face = "Arial";
    style.height = 15;
    style.weight = 700;
    style.colour = colour;
    return style;
}

class display_test : public ::testing::Test {
protected:
    // The damage of 7 and the speed of 50 are what bring up the attack, guard and move buttons;
    // owner 2 makes it another player's unit.
    unit& soldier(float x = 300, float y = 200, int owner = 1) {
        unit& made = env.make_unit(0, owner, x, y);
        made.set_move_speed(50);
        made.set_damage(7);
        return made;
    }

    std::vector<unit*> soldiers(int count) {
        std::vector<unit*> units;
        for (int i = 0; i < count; ++i)
            units.push_back(&soldier(100.0f + i, 100));
        return units;
    }

    // Clearing first keeps pixels of an earlier frame from passing a check.
    void draw() {
        env.clear_frame();
        env.hud().draw(env.frame(), 20);
    }

    // Probes one point, 20 pixels in from the corner of the button's cell, and compares it with
    // the colour of that button. A section that is not in the list counts as not shown.
    bool button_shown(const char* section) {
        for (const buttonplace& place : button_places())
            if (std::string(place.section) == section)
                return env.pixel(layout::cell_x(place.column) + 20, layout::cell_y(place.row) + 20) ==
                       colours::button(place.colour_index);
        return false;
    }

    // The names come in the order of button_places(), so expected lists must be written in that
    // order.
    std::vector<std::string> buttons_shown() {
        std::vector<std::string> shown;
        for (const buttonplace& place : button_places())
            if (button_shown(place.section))
                shown.emplace_back(place.section);
        return shown;
    }

    // Whether the colour lies within radius pixels of (x, y).
    bool colour_near(int x, int y, int radius, std::uint32_t colour) {
        // Searches a square and not a disc: radius 2 covers 5 by 5 pixels, corners included.
        for (int j = -radius; j <= radius; ++j)
            for (int i = -radius; i <= radius; ++i)
                if (env.pixel(x + i, y + j) == colour)
                    return true;
        return false;
    }

    interfaceworld env;
};

TEST_F(display_test, one_selected_unit_fills_the_detailed_panel_and_its_order_buttons) {
    unit& u = soldier();
    u.set_health(50.0f);
    env.select({&u});
    draw();
    const int x = layout::window_x;
    const int y = layout::window_y;
    // The bar and the health text share this colour, but go through different conversions:
    // rgb_to_pixel for the frame and to_colorref for the text style.
    const rgb half = gameinterface::health_colour(50, 100);
    // The bar starts 22 pixels into the panel. At 50 of 100 its left half is filled, so offset 10
    // is coloured and offset 80 shows the panel.
    EXPECT_EQ(env.pixel(x + 22 + 10, y + 84), rgb_to_pixel(half)) << "filled half of the bar";
    EXPECT_EQ(env.pixel(x + 22 + 80, y + 84), colours::panel) << "empty half";
    EXPECT_EQ(env.pixel(x + 22 + 100, y + 84), rgb_to_pixel(half)) << "outline";
    EXPECT_TRUE(env.shows_text(x + 150, y + 6, "Health: 50/100", detail_font(half.to_colorref()), colours::panel));
    EXPECT_TRUE(env.shows_text(x + 150, y + 20, "Damage: 7", detail_font(0xFFFFFF), colours::panel));
    EXPECT_EQ(buttons_shown(), (std::vector<std::string>{"movebutton", "attackbutton", "guardbutton", "holdbutton",
                                                         "stopbutton"}));
    EXPECT_EQ(env.pixel(layout::screen_width - 5, layout::screen_height - 5), colours::background);
}

TEST_F(display_test, the_selection_window_changes_layout_with_the_selection_size) {
    const int x = layout::window_x;
    const int y = layout::window_y;
    const std::uint32_t full = rgb_to_pixel(gameinterface::health_colour(100, 100));
    std::vector<unit*> units = soldiers(30);

    // Two units split the window in halves, so the second bar is found half a window further
    // right.
    env.select({units[0], units[1]});
    draw();
    EXPECT_EQ(env.pixel(x + layout::window_width / 2 + 22 + 50, y + 84), full) << "second detailed panel";

    // Three units get a quarter of the window each, and the last quarter stays empty.
    env.select({units[0], units[1], units[2]});
    draw();
    for (int column : {0, 1, 2})
        EXPECT_EQ(env.pixel(x + column * (layout::window_width / 4) + 22 + 50, y + 84), full) << column;
    EXPECT_EQ(env.pixel(x + 3 * (layout::window_width / 4) + 22 + 50, y + 84), colours::panel);

    env.select(std::vector<unit*>(units.begin(), units.begin() + 28));
    draw();
    // Two full rows of 14 icons, each with its health bar under it.
    for (int k : {0, 13, 14, 27}) {
        const int icon_x = x + (k % 14) * 19;
        const int icon_y = y + (k / 14) * 19;
        EXPECT_EQ(env.pixel(icon_x + 8, icon_y + 8), colours::icon) << k;
        EXPECT_EQ(env.pixel(icon_x + 8, icon_y + 16), full) << k;
    }

    // 28 icons are the most that fit one by one; above that the first cell is no longer a plain
    // icon.
    env.select(units);
    draw();
    EXPECT_NE(env.pixel(x + 8, y + 8), colours::icon) << "30 units show as groups";
}

// Portraits are 100 x 46 and each kind has its own colour. For every selection size the
// panel draws inside its window only, no unit's figures run over another unit's portrait,
// every portrait shows whole, and the small pictures of larger selections show each unit's
// own portrait.
TEST_F(display_test, every_selection_size_stays_in_its_window_with_each_units_own_portrait) {
    constexpr int kinds = 4;
    // The step changes just the red part: types 0 to 3 give 0x18, 0x40, 0x68 and 0x90, so
    // portraits cannot be mistaken for each other.
    const auto portrait_colour = [](int type) { return 0x1860A0u + 0x280000u * static_cast<std::uint32_t>(type); };
    std::vector<unit*> units;
    // Types go round 0, 1, 2, 3, so the first four units are of different kinds and larger
    // selections hold all four.
    for (int i = 0; i < 40; ++i) {
        // Enemy units: no command buttons join the picture.
        unit& made = env.make_unit(i % kinds, 2, 300, 200);
        made.set_move_speed(50);
        made.set_damage(12);
        // Health of 999 out of 1000 makes long figures, the case in which a label could reach a
        // neighbour's portrait.
        made.set_max_health(1000);
        made.set_health(999.0f);
        env.give_portrait(made, 100, 46, portrait_colour(i % kinds));
        units.push_back(&made);
    }
    const platform::rect window{layout::window_x, layout::window_y, layout::window_x + layout::window_width,
                                layout::window_y + layout::window_height};
    const platform::rect minimap{layout::minimap_x, layout::minimap_y, layout::minimap_x + layout::minimap_size,
                                 layout::minimap_y + layout::minimap_size};
    const auto inside = [](const platform::rect& r, int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    // The panel left of the command square, with nothing selected.
    env.select({});
    draw();
    // The reference picture, row by row. The comparison below must walk the same area in the same
    // order.
    std::vector<std::uint32_t> bare;
    for (int y = 450; y < layout::screen_height; ++y)
        for (int x = 0; x < layout::screen_width - layout::background_size; ++x)
            bare.push_back(env.pixel(x, y));
    // Sizes on both sides of the layout changes: 4 and 5 for panels and icons, 14 for a full row,
    // 28 and 29 for icons and groups.
    for (int n : {1, 2, 3, 4, 5, 14, 28, 29, 40}) {
        SCOPED_TRACE(std::to_string(n) + " selected");
        env.select(std::vector<unit*>(units.begin(), units.begin() + n));
        draw();
        // Outside the window that panel stays as it was.
        int spilled = 0;
        // Moves on with each pixel visited, also those inside the window or the minimap, so it
        // stays in step with the reference.
        std::size_t index = 0;
        for (int y = 450; y < layout::screen_height; ++y)
            for (int x = 0; x < layout::screen_width - layout::background_size; ++x, ++index)
                if (!inside(window, x, y) && !inside(minimap, x, y) && env.pixel(x, y) != bare[index])
                    ++spilled;
        EXPECT_EQ(spilled, 0) << "drawn outside the selection window";
        if (n <= 4) {
            // Counts the pixels of each portrait colour in the window. A portrait has 100 * 46 =
            // 4600 pixels; less the see-through corner and one row of 100, at least 4499 must
            // show.
            std::vector<int> shown(kinds, 0);
            for (int y = window.top; y < window.bottom; ++y)
                for (int x = window.left; x < window.right; ++x)
                    for (int type = 0; type < kinds; ++type)
                        shown[static_cast<std::size_t>(type)] += env.pixel(x, y) == portrait_colour(type) ? 1 : 0;
            // Every pixel but the see-through corner; a label may touch the lowest row.
            for (int type = 0; type < n; ++type)
                EXPECT_GE(shown[static_cast<std::size_t>(type)], 100 * 46 - 1 - 100) << "portrait " << type;
        } else {
            // Up to 28 units have a cell each, above that there is one cell per kind, so 29 or 40
            // units give 4.
            const int cells = n <= 28 ? n : kinds;
            thingptrlist<unit>& selection = env.hud().get_selection();
            nodeptr<unit> at;
            selection.get_first(at);
            std::set<int> kinds_seen;
            int cell = 0;
            // Walks the HUD's own selection list, because the cells follow its order, and stops at
            // the end of the list or after the last expected cell.
            for (unit* u = selection.get(at); u != nullptr && cell < cells; selection.increment(at), u = selection.get(at)) {
                // In the grouped layout the first unit of a kind stands for its cell; later ones
                // are skipped without using up a cell.
                if (n > 28 && !kinds_seen.insert(u->get_type()).second)
                    continue;
                int x = 0;
                int y = 0;
                if (n <= 28) {
                    // The middle of an icon: cell 14 starts the second row, at 8 across and 19 + 8
                    // = 27 down.
                    x = layout::window_x + (cell % 14) * 19 + 8;
                    y = layout::window_y + (cell / 14) * 19 + 8;
                } else {
                    // Whole groups that fit across the window; the next one starts a new row.
                    const int columns = layout::window_width / gameinterface::group_width;
                    x = layout::window_x + (cell % columns) * gameinterface::group_width + 8;
                    y = layout::window_y + (cell / columns) * gameinterface::group_height + 4;
                }
                EXPECT_EQ(env.pixel(x, y), portrait_colour(u->get_type())) << "cell " << cell;
                ++cell;
            }
            // Fails if the list ended early, as the loop would then have checked too few cells.
            EXPECT_EQ(cell, cells);
        }
    }
}

TEST_F(display_test, order_buttons_follow_the_first_units_abilities_and_the_armed_order) {
    struct row {
        const char* name;
        std::uint32_t capabilities;
        int move_speed;
        int selected;
        int armed;
        std::vector<std::string> shown;
    };
    // Move, hold and stop need a speed, and a builder loses its build button as soon as two units
    // are selected. No damage is set in these rows, so attack and guard do not appear. An armed
    // order replaces the buttons with the cancel button.
    const std::vector<row> rows{
        {"builder alone", CAP_BUILD, 50, 1, icmd::NOTHING,
         {"movebutton", "holdbutton", "stopbutton", "buildbutton"}},
        {"two builders", CAP_BUILD, 50, 2, icmd::NOTHING, {"movebutton", "holdbutton", "stopbutton"}},
        {"storehouse", CAP_STOREHOUSE, 0, 1, icmd::NOTHING, {"buybutton", "sellbutton"}},
        {"barracks", CAP_RECRUIT, 0, 1, icmd::NOTHING, {"recruitbutton", "herobutton0"}},
        {"worker", CAP_HARVEST, 50, 1, icmd::NOTHING,
         {"movebutton", "holdbutton", "stopbutton", "harvestbutton", "depositbutton"}},
        {"upgrader", CAP_UPGRADER, 0, 1, icmd::NOTHING, {"upgradebutton"}},
        {"move armed", CAP_BUILD, 50, 1, icmd::MOVE, {"cancelbutton"}},
        {"attack armed", 0, 50, 1, icmd::ATTACK, {"cancelbutton"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<unit*> units;
        for (int i = 0; i < r.selected; ++i) {
            unit& u = env.make_unit(0, 1, 100, 100);
            u.set_move_speed(r.move_speed);
            u.set_capabilities(r.capabilities);
            units.push_back(&u);
        }
        env.select(units);
        // Set for each row, since the armed order stays in the input from one row to the next.
        env.hud().get_input().set_mode(r.armed);
        draw();
        EXPECT_EQ(buttons_shown(), r.shown);
    }
    // Another player's unit offers no orders.
    env.hud().get_input().set_mode(icmd::NOTHING);
    env.select({&soldier(100, 100, 2)});
    draw();
    EXPECT_TRUE(buttons_shown().empty());
    EXPECT_EQ(env.pixel(layout::screen_width - layout::background_size - 32 + 5,
                        layout::screen_height - layout::background_size + 5),
              colours::menu)
        << "the menu button always";
}

TEST_F(display_test, health_colour_runs_from_red_to_green_and_stays_in_range) {
    struct row {
        int health;
        int max;
        rgb colour;
    };
    // Green is the share of 255, cut to a whole number, and red the rest: 50 of 100 gives 127 and
    // 128. Health above the maximum counts as full, below zero as empty, and a maximum of 0 gives
    // red instead of a division by zero.
    const row rows[] = {
        {100, 100, make_rgb(0, 255, 0)}, {0, 100, make_rgb(255, 0, 0)},  {50, 100, make_rgb(128, 127, 0)},
        {200, 100, make_rgb(0, 255, 0)}, {-5, 100, make_rgb(255, 0, 0)}, {10, 0, make_rgb(255, 0, 0)},
    };
    for (const row& r : rows)
        EXPECT_EQ(gameinterface::health_colour(r.health, r.max), r.colour) << r.health << "/" << r.max;
}

TEST_F(display_test, selection_circles_ring_own_units_green_others_red_and_heroes_with_their_aura) {
    unit& own = soldier(300, 200, 1);
    unit& enemy = soldier(500, 200, 2);
    unit& hero = soldier(300, 350, 1);
    hero.set_hero(true);
    hero.set_aura_radius(40);
    // With the view at (100, 50) the unit at (300, 200) is drawn at (200, 150), the enemy at (400,
    // 150) and the hero at (200, 300).
    env.hud().set_view(100, 50, false);
    env.select({&own, &enemy, &hero});
    env.clear_frame();
    env.hud().draw_selection_circles(env.frame());
    // Centres on the screen: world position less the view.
    EXPECT_TRUE(colour_near(200 + 12, 150, 2, 0x00FF00));
    // The search reaches 4 pixels from the centre, well short of the ring at 12.
    EXPECT_FALSE(colour_near(200, 150, 4, 0x00FF00)) << "a ring, not a disc";
    EXPECT_TRUE(colour_near(400 + 12, 150, 2, 0xFF0000));
    // The hero's ring is found at its aura radius of 40 and not at 12.
    EXPECT_TRUE(colour_near(200 + 40, 300, 2, 0x0080FF));
}

// A selected unit that is inside a building being upgraded is not on the map: no ring stays
// on the ground where it stood.
TEST_F(display_test, a_selected_unit_inside_a_building_has_no_selection_circle) {
    unit& inside = soldier(300, 200, 1);
    unit& outside = soldier(500, 200, 1);
    inside.set_state(US_INSIDE);
    env.hud().set_view(100, 50, false);
    // Both stay selected; the second unit shows that circles are drawn at all, so the missing one
    // is not just an empty frame.
    env.select({&inside, &outside});
    env.clear_frame();
    env.hud().draw_selection_circles(env.frame());
    EXPECT_FALSE(colour_near(200 + 12, 150, 2, 0x00FF00));
    EXPECT_TRUE(colour_near(400 + 12, 150, 2, 0x00FF00));
}

TEST_F(display_test, the_minimap_shows_its_marks_and_the_view_box) {
    bitmap& minimap = env.hud().get_minimap_surface();
    minimap.draw_rect_filled(10, 20, 2, 2, make_rgb(200, 0, 0));
    // The fixture's map is 64 x 64 tiles of 32 pixels; the viewport 800 x 450.
    const int max_x = 64 * 32 - 800;
    const int max_y = 64 * 32 - 450;
    // The furthest view the map allows, 2048 - 800 = 1248 and 2048 - 450 = 1598, so the box sits
    // in the lower right corner of the minimap.
    env.hud().set_view(max_x, max_y, false);
    draw();
    EXPECT_EQ(env.pixel(layout::minimap_x + 10, layout::minimap_y + 20), 0xC80000u);
    // The minimap shows the whole map, and the box the viewport's share of it.
    const double scale_x = layout::minimap_size / static_cast<double>(max_x + 800);
    const double scale_y = layout::minimap_size / static_cast<double>(max_y + 450);
    // Cut to whole pixels after the minimap's offset is added, so the box's corner can be probed
    // exactly.
    const int box_x = static_cast<int>(scale_x * max_x + layout::minimap_x);
    const int box_y = static_cast<int>(scale_y * max_y + layout::minimap_y);
    EXPECT_EQ(env.pixel(box_x, box_y), 0x00FF00u);
    // The box's last column and row lie at its size less one.
    EXPECT_EQ(env.pixel(box_x + static_cast<int>(800 * scale_x) - 1, box_y + 5), 0x00FF00u);
    EXPECT_EQ(env.pixel(box_x + 5, box_y + static_cast<int>(450 * scale_y) - 1), 0x00FF00u);
    EXPECT_EQ(env.pixel(box_x + 5, box_y + 5), 0u) << "see-through inside";
    EXPECT_EQ(env.pixel(box_x - 1, box_y + 5), 0u);

    env.hud().set_view(0, 0, false);
    draw();
    // At view (0, 0) the corner of the box falls on the minimap's first pixel.
    EXPECT_EQ(env.pixel(layout::minimap_x, layout::minimap_y), 0x00FF00u);
}

TEST_F(display_test, the_meter_shows_gold_food_and_fame_and_fills_the_gauge_by_food) {
    player& local = *env.world().get_player(0);
    local.set_gold(1234);
    local.set_food(50);
    local.set_fame(7);
    draw();
    // The row just below the meter, so bottom - 1 is its lowest row and bottom - 48 the highest
    // one filled at half.
    const int bottom = layout::meter_y + layout::meter_height;
    // 50 of 100 fills 48 of 96 pixels: two whole tiles and one more tile's worth on top.
    EXPECT_EQ(env.pixel(710, bottom - 1), colours::tile);
    EXPECT_EQ(env.pixel(710, bottom - 48), colours::tile);
    EXPECT_EQ(env.pixel(710, bottom - 49), colours::border);
    platform::text_style text;
    text.colour = 0x11EDFF;
    EXPECT_TRUE(env.shows_text(470, 10, "Gold: 1234", text, 0, true));
    text.colour = 0x72D900;
    EXPECT_TRUE(env.shows_text(470, 30, "Food: 50 / 100", text, 0, true));
    text.colour = 0xFF4000;
    EXPECT_TRUE(env.shows_text(470, 50, "Fame: 7", text, 0, true));

    local.set_food(100);
    draw();
    // At full food the tiles reach the meter's top row, and the pixel above still shows the
    // border.
    EXPECT_EQ(env.pixel(710, layout::meter_y), colours::tile) << "full";
    EXPECT_EQ(env.pixel(710, layout::meter_y - 1), colours::border);
    local.set_food(0);
    draw();
    EXPECT_EQ(env.pixel(710, bottom - 1), colours::border) << "empty";
}

TEST_F(display_test, a_meter_tile_without_height_is_refused_and_nothing_hangs) {
    layoutfile file = interfaceworld::standard_layout();
    // A fill that steps by the tile's height would not get anywhere with 0, so the setting has to
    // be refused on loading.
    file["meter sprites"]["height"] = "0";
    log_capture log;
    // The restart still succeeds: a refused meter is logged and left out, the rest of the
    // interface comes up.
    EXPECT_TRUE(env.restart(file));
    EXPECT_TRUE(log.contains("error loading settings for the resourcemeter\n"));
    env.world().get_player(0)->set_food(60);
    draw();
    // Black and not the border colour, so no part of the meter was drawn although there is food to
    // show.
    EXPECT_EQ(env.pixel(710, layout::meter_y + layout::meter_height - 1), 0u);
    // Nor does a player without food capacity.
    env.world().get_player(0)->change_food_capacity(-100);
    // Back to the usual layout, so that the meter is drawn again and has to cope with food but no
    // capacity.
    ASSERT_TRUE(env.restart(interfaceworld::standard_layout()));
    draw();
    EXPECT_EQ(env.pixel(710, layout::meter_y + layout::meter_height - 1), colours::border);
}

TEST_F(display_test, chat_lines_stack_upwards_and_expire_with_their_life) {
    const std::string first = "hello";
    const std::string second = "world";
    // The text is passed as a length and bytes, without a closing zero being counted.
    env.hud().add_chat_line(static_cast<std::uint32_t>(first.size()), reinterpret_cast<const std::uint8_t*>(first.data()));
    env.hud().add_chat_line(static_cast<std::uint32_t>(second.size()), reinterpret_cast<const std::uint8_t*>(second.data()));
    draw();
    platform::text_style plain;
    EXPECT_TRUE(env.shows_text(layout::chat_x, layout::chat_y - layout::chat_height, "world", plain, 0));
    EXPECT_TRUE(env.shows_text(layout::chat_x, layout::chat_y - 2 * layout::chat_height, "hello", plain, 0));

    // Under the in-game menu the lines neither show nor age.
    env.hud().set_mode(IFMODE_INGAME_MENU);
    for (int i = 0; i < 10; ++i)
        draw();
    EXPECT_EQ(env.hud().get_chat_lines().count(), 2);
    env.hud().set_mode(IFMODE_HUD);
    // A life of 100 ms at 20 ms a frame: the first frame above and three more leave 20 ms.
    for (int i = 0; i < 3; ++i)
        draw();
    EXPECT_EQ(env.hud().get_chat_lines().count(), 2);
    // The fifth counted frame uses up the last 20 ms of both lines.
    draw();
    EXPECT_EQ(env.hud().get_chat_lines().count(), 0);
}

TEST_F(display_test, a_finished_chat_entry_goes_to_the_server_as_one_message) {
    theGlobals.theNetworkGame = true;
    std::vector<std::vector<std::uint8_t>> sent;
    // Holds a reference to the local list, so the sink is cleared before the test ends.
    set_server_sink([&sent](const netmsg& message) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(message.get_size()));
        message.serialize(bytes.data());
        sent.push_back(bytes);
        return true;
    });
    chatfield& input = env.hud().get_chat_input();
    input.activate();
    for (char c : std::string("hi"))
        env.hud().add_char(c);
    draw();
    draw();  // a field shows what it held before the frame's typing
    // Typed characters alone send nothing; the message waits for enter.
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(env.shows_text(layout::chat_x, layout::chat_y, "hi", platform::text_style{}, 0));
    // The last character and enter arrive in one frame, and the "!" must still be part of the
    // message.
    env.hud().add_char('!');
    env.hud().add_char('\r');
    draw();
    set_server_sink(nullptr);
    netmsg expected;
    ASSERT_TRUE(netmsg_chat_all(&expected, 3, "hi!"));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(expected.get_size()));
    expected.serialize(bytes.data());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], bytes);
    EXPECT_FALSE(input.is_active());
    EXPECT_EQ(env.hud().get_chat_lines().count(), 0) << "the server's echo brings the line";
    // This fixture has no destructor that resets the global, and a later test would otherwise
    // start in a network game.
    theGlobals.theNetworkGame = false;
}

// A single-player game has no server to echo the line: it shows in the chat area at once,
// where a received line would, and lives as long.
TEST_F(display_test, a_finished_chat_entry_in_a_single_player_game_shows_as_a_chat_line) {
    bool sent = false;
    // The assignment is meant: it records the call and returns true as the sink's answer.
    set_server_sink([&sent](const netmsg&) { return sent = true; });
    env.hud().get_chat_input().activate();
    for (char c : std::string("hello\r"))
        env.hud().add_char(c);
    draw();
    draw();
    set_server_sink(nullptr);
    EXPECT_FALSE(sent);
    ASSERT_EQ(env.hud().get_chat_lines().count(), 1);
    EXPECT_TRUE(env.shows_text(layout::chat_x, layout::chat_y - layout::chat_height, "hello", platform::text_style{}, 0));
    // Runs frames for a full life, five for 100 ms, so the line is gone however much the two draws
    // above used up.
    for (int ms = 0; ms < layout::chat_life; ms += 20)
        draw();
    EXPECT_EQ(env.hud().get_chat_lines().count(), 0);
}

TEST_F(display_test, the_confirmation_plays_once_where_the_order_was_given) {
    env.hud().set_view(100, 100, false);
    // Given in world coordinates: (300, 300) less the view of (100, 100) is pixel (200, 200).
    env.hud().place_confirm(300, 300);
    draw();
    EXPECT_EQ(env.pixel(200, 200), colours::confirm);
    // Two frames at 10 frames a second last 200 ms.
    for (int i = 0; i < 10; ++i)
        draw();
    EXPECT_NE(env.pixel(200, 200), colours::confirm);
}

} // namespace

namespace {

// A whole game frame in the order the game draws it: the map, the circles under the
// selection, then the interface. DROSK_FRAME_DUMP names a BMP file to keep the frame in.
TEST_F(display_test, an_in_game_frame_layers_map_circles_and_the_heads_up_display) {
    mission& current = env.world();
    player& local = *current.get_player(0);
    fogofwar& fog = local.get_fog();
    ASSERT_TRUE(fog.init(64, 64));
    // Reveals 20 by 12 tiles of 32 pixels, the area up to 640 by 384. The point (300, 420) probed
    // below lies under it and must stay black.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            fog.reveal(x, y);
    local.set_gold(250);
    local.set_food(70);
    local.set_fame(12);
    unit& first = soldier(300, 200);
    unit& second = soldier(360, 220);
    second.set_health(30.0f);
    soldier(500, 150, 2);
    env.select({&first, &second});
    // What the minimap thread paints: the ground, and a dot per unit.
    bitmap& minimap = env.hud().get_minimap_surface();
    // Two minimap pixels per tile of 32, so one stands for 16 world pixels; the unit at (300, 200)
    // gets its dot at (18, 12).
    minimap.draw_rect_filled(0, 0, 20 * 2, 12 * 2, make_rgb(0x40, 0x60, 0x20));
    minimap.draw_rect_filled(300 / 16, 200 / 16, 2, 2, make_rgb(0, 0, 255));
    // In screen pixels: x = 600 is the left edge of the box, and 620 is inside it, where the
    // ground must show through.
    env.hud().set_drag_rect({600, 100, 700, 180});

    env.clear_frame();
    const platform::rect view = env.hud().get_view_rect();
    // The map goes first, as it would paint over circles and interface if drawn later.
    ASSERT_TRUE(current.get_map().draw(env.frame(), view.left, view.top, view.right - view.left,
                                       view.bottom - view.top, fog));
    env.hud().draw_selection_circles(env.frame());
    env.hud().draw(env.frame(), 20);
    // Without the variable getenv returns null and no picture is saved.
    if (const char* dump = std::getenv("DROSK_FRAME_DUMP"))
        env.frame().save(dump);

    EXPECT_EQ(env.pixel(100, 100), 0x406020u) << "seen ground";
    EXPECT_EQ(env.pixel(300, 420), 0u) << "ground never seen";
    EXPECT_TRUE(colour_near(312, 200, 2, 0x00FF00));
    EXPECT_EQ(env.pixel(600, 140), 0xFFFF00u) << "drag box";
    EXPECT_EQ(env.pixel(620, 140), 0x406020u);
    // The dot lies inside the view box, so it also shows that the box leaves its inside uncovered.
    EXPECT_EQ(env.pixel(layout::minimap_x + 300 / 16, layout::minimap_y + 200 / 16), 0x0000FFu);
    EXPECT_EQ(env.pixel(layout::minimap_x, layout::minimap_y), 0x00FF00u) << "view box";
    EXPECT_EQ(env.pixel(710, layout::meter_y + layout::meter_height - 1), colours::tile);
    EXPECT_EQ(env.pixel(20, 460), colours::panel);
}

} // namespace
