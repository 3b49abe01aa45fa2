/*
 * Restarts the interface from altered layouts and checks what it accepts, logs and paints. A test
 * takes a copy of the standard layout, changes or erases entries and hands it to env.restart,
 * whose result says whether the interface came up. The drawing tests then give a unit
 * capabilities, select it, draw a frame and read back pixels or tooltip text. The selection
 * decides which buttons are offered, so it is made before the draw, and the templates are given
 * before load so that the build and recruit buttons can use them.
 */
#include "interfaceworld.h"

#include "foundation/globals.h"
#include "interface/gameinterface.h"
#include "support/log_capture.h"
#include "world/mission.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr const char* layout_error =
    "Settings error in gameinterface.  Check the buttons.ini and settings.ini files for errors.";

class layout_test : public ::testing::Test {
protected:
    interfaceworld env;
};

// Erasing one key at a time shows that none of the listed keys has a fallback: restart fails and
// logs the error exactly once, whichever section is hit.
TEST_F(layout_test, each_required_key_missing_stops_start_up_with_the_layout_error) {
    const std::pair<const char*, const char*> removed[] = {
        {"normalcursor", "fps"},      {"guardcursor", "image"},     {"movebutton", "positionx"},
        {"cancelbutton", "directions"}, {"build7", "name"},         {"build#", "directions"},
        {"recruitherobutton", "num"}, {"upgradebutton", "name"},    {"menubutton", "directions"},
        {"buttonbackground", "name"}, {"panel", "unit selection window padding"},
        {"viewport", "height"},       {"confirm", "width"},         {"uniticon", "fps"},
    };
    for (const auto& [section, key] : removed) {
        SCOPED_TRACE(std::string(section) + " / " + key);
        // A fresh copy per row keeps the earlier erasures out, so a failure belongs to this row's
        // key alone.
        layoutfile file = interfaceworld::standard_layout();
        file[section].erase(key);
        log_capture log;
        EXPECT_FALSE(env.restart(file));
        EXPECT_EQ(log.count(layout_error), 1);
    }
}

// The name keys are still present here but point to an image that does not exist, which is milder
// than a missing key: start-up goes on and the loss is just logged. The chat and fametext sections
// are gone altogether, and that is tolerated too.
TEST_F(layout_test, missing_images_and_optional_sections_only_log) {
    layoutfile file = interfaceworld::standard_layout();
    file["movebutton"]["name"] = "gfx/nothing.bmp";
    file["panel"]["name"] = "gfx/nothing.bmp";
    file["buttonbackground"]["name"] = "gfx/nothing.bmp";
    file.erase("chat");
    file.erase("fametext");
    log_capture log;
    EXPECT_TRUE(env.restart(file));
    EXPECT_TRUE(log.contains("move button failed to load properly\n"));
    EXPECT_TRUE(log.contains("button background failed to load properly\n"));
    EXPECT_TRUE(log.contains("Error loading chat settings in (client) gameinterface::init ( x )\n"));
    EXPECT_TRUE(log.contains("error loading settings for the resourcemeter\n"));
    EXPECT_TRUE(log.contains("failed to initialize the food meter\n"));

    // A layout without chat still takes the chat command and draws a frame.
    chatfield& input = env.hud().get_chat_input();
    input.activate();
    env.hud().add_char('a');
    EXPECT_TRUE(env.hud().draw(env.frame(), 20));
    // The typed character leaves no text behind, although the field was activated before it.
    EXPECT_STREQ(input.get_text(), "");
    // The background is black where its image is missing.
    EXPECT_EQ(env.pixel(layout::screen_width - 1, layout::screen_height - 1), 0u);
}

TEST_F(layout_test, buttons_stand_in_their_grid_cells_with_their_tooltips) {
    env.clear_frame();
    unit& worker = env.make_unit(0, 1, 100, 100);
    worker.set_move_speed(50);
    worker.set_damage(5);
    worker.set_capabilities(CAP_STOREHOUSE | CAP_RECRUIT | CAP_HARVEST | CAP_UPGRADER | CAP_BUILD);
    env.select({&worker});
    env.hud().draw(env.frame(), 0);
    for (const buttonplace& place : button_places()) {
        SCOPED_TRACE(place.section);
        if (std::string(place.section) == "cancelbutton")
            continue;  // offered only while an order waits
        EXPECT_EQ(env.pixel(layout::cell_x(place.column) + 5, layout::cell_y(place.row) + 5),
                  colours::button(place.colour_index));
    }
    // Cell (3, 3) is the screen's corner: x = screen width, y = screen height.
    layoutfile file = interfaceworld::standard_layout();
    // At the corner the stop button lies wholly outside the frame, yet start-up accepts the
    // position. Its usual cell (1, 1) must then show plain background, which proves that the
    // position comes from the file.
    file["stopbutton"]["positionx"] = "3";
    file["stopbutton"]["positiony"] = "3";
    ASSERT_TRUE(env.restart(file));
    env.clear_frame();
    env.select({&worker});
    env.hud().draw(env.frame(), 0);
    EXPECT_EQ(env.pixel(layout::cell_x(1) + 5, layout::cell_y(1) + 5), colours::background);
    // The menu button stands left of the background's top.
    EXPECT_EQ(env.pixel(layout::screen_width - layout::background_size - 32 + 5,
                        layout::screen_height - layout::background_size + 5),
              colours::menu);
}

TEST_F(layout_test, build_tooltips_carry_the_cost_of_the_slot_template) {
    env.give_templates(12);
    env.hud().load();
    env.clear_frame();
    unit& builder = env.make_unit(0, 1, 100, 100);
    builder.set_move_speed(50);
    builder.set_capabilities(CAP_BUILD);
    // Tech bits pick templates by index: bits 5 and 0 release slots 0 and 7. The slots between
    // them are left out, and the two close up into the first two cells.
    builder.set_tech(1u << 5 | 1u << 0);
    env.select({&builder});
    env.hud().set_build_state(1);
    // Slot 0 holds template 5 (cost 60), slot 7 template 0 (cost 10). The cursor rests on
    // slot 7's cell, the second, so its tooltip shows above it, moved left to stay on the
    // screen.
    const auto [x, y] = env.move_cursor_to(layout::cell_x(1) + 24, layout::cell_y(0) + 24);
    // The tooltip depends on where the cursor really ended up, so the test stops here if that is
    // outside cell (1, 0).
    ASSERT_TRUE(x >= layout::cell_x(1) && x < layout::cell_x(2) && y >= layout::cell_y(0) && y < layout::cell_y(1));
    env.hud().draw(env.frame(), 0);
    platform::text_style tip;
    tip.colour = 0xAAAAAA;
    const int width = platform::text_extent("Building7: 10 gold", tip).width;
    // The tooltip ends one pixel inside the screen: its left edge is the screen width less the
    // text width less 1, and its top lies 15 pixels above the cell.
    EXPECT_TRUE(env.shows_text(layout::screen_width - width - 1, layout::cell_y(0) - 15, "Building7: 10 gold", tip, 0));
    // Highlighted, a one-column button keeps its image.
    EXPECT_EQ(env.pixel(layout::cell_x(0) + 10, layout::cell_y(0) + 10), colours::button(20));
    // Build slot n is painted in colour 20 + n, so 27 in the second cell shows that slot 7 moved
    // up behind slot 0.
    EXPECT_EQ(env.pixel(layout::cell_x(1) + 5, layout::cell_y(0) + 5), colours::button(27));
    EXPECT_EQ(env.pixel(layout::cell_x(2) + 10, layout::cell_y(2) + 10), colours::button(8)) << "cancel";
}

// The recruit buttons say what recruiting costs: twice the peasant's (template 4, cost 50)
// for peasants, five times for a hero, with the fame the next hero needs.
TEST_F(layout_test, recruit_tooltips_carry_the_price_and_the_fame) {
    env.give_templates(12);
    env.hud().load();
    unit& keep = env.make_unit(0, 1, 100, 100);
    keep.set_capabilities(CAP_RECRUIT);
    env.select({&keep});
    platform::text_style tip;
    tip.colour = 0xAAAAAA;
    // Negative columns lie to the left of the grid's column 0. The prices follow from the
    // peasant's 50: 2 x 50 = 100 and 5 x 50 = 250.
    const struct {
        int column;
        int row;
        const char* text;
    } cases[] = {{-1, 0, "recruitbutton: 100 gold"}, {-2, 1, "herobutton0: 250 gold, 0 fame"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        env.move_cursor_to(layout::cell_x(c.column) + 10, layout::cell_y(c.row) + 10);
        env.clear_frame();
        env.hud().draw(env.frame(), 0);
        // Moved left to stay on the screen.
        const int x = std::min(layout::cell_x(c.column), layout::screen_width - platform::text_extent(c.text, tip).width - 1);
        EXPECT_TRUE(env.shows_text(x, layout::cell_y(c.row) - 15, c.text, tip, 0));
    }
}

// Three templates have the indexes 0 to 2. Slot 0 wants template 5 and drops out, while slot 7
// wants template 0 and stays.
TEST_F(layout_test, too_few_templates_for_the_build_slots_leave_those_slots_out) {
    env.give_templates(3);
    log_capture log;
    env.hud().load();
    unit& builder = env.make_unit(0, 1, 100, 100);
    builder.set_move_speed(50);
    builder.set_capabilities(CAP_BUILD);
    // With all tech bits set, a slot that does not show is missing for want of a template and not
    // of tech.
    builder.set_tech(0xFFFFFFFFu);
    env.select({&builder});
    env.hud().set_build_state(1);
    env.clear_frame();
    env.hud().draw(env.frame(), 0);
    // Only slot 7 (template 0) exists: it takes the first cell.
    EXPECT_EQ(env.pixel(layout::cell_x(0) + 5, layout::cell_y(0) + 5), colours::button(27));
    EXPECT_EQ(env.pixel(layout::cell_x(2) + 5, layout::cell_y(2) + 5), colours::button(8)) << "cancel";
    EXPECT_EQ(env.pixel(layout::cell_x(2) + 5, layout::cell_y(0) + 5), colours::background) << "no third slot";
}

TEST_F(layout_test, hero_buttons_follow_their_count_and_stop_at_a_missing_section) {
    layoutfile file = interfaceworld::standard_layout();
    file["recruitherobutton"]["num"] = "3";
    log_capture log;
    // The count asks for three hero buttons, but the standard layout has a section for button 0
    // alone. Loading stops at button 1, so no message names button 2, and start-up still succeeds.
    EXPECT_TRUE(env.restart(file));
    EXPECT_TRUE(log.contains("settings error for recruit hero button 1\n"));
    EXPECT_FALSE(log.contains("settings error for recruit hero button 2\n"));

    // Zero and a negative count both mean no hero buttons, and the plain recruit button must not
    // suffer from either.
    for (const char* count : {"0", "-4"}) {
        file["recruitherobutton"]["num"] = count;
        EXPECT_TRUE(env.restart(file)) << count;
        unit& barracks = env.make_unit(0, 1, 100, 100);
        barracks.set_capabilities(CAP_RECRUIT);
        env.select({&barracks});
        env.clear_frame();
        env.hud().draw(env.frame(), 0);
        EXPECT_EQ(env.pixel(layout::cell_x(-1) + 5, layout::cell_y(0) + 5), colours::button(9)) << "recruit";
        EXPECT_EQ(env.pixel(layout::cell_x(-2) + 5, layout::cell_y(1) + 5), colours::background) << "no hero button";
    }
}

} // namespace
