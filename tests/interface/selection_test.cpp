/*
 * Checks what the player does with selected units and the view: control groups, clicks on the
 * selection window, scrolling, text capture, the change of mode when a game ends, and the placing
 * of buildings. Tests make units through the fixture, select them through env, act on env.hud()
 * and compare a snapshot of the selection, in order, with the units they expect. The units also
 * carry an is_selected flag that has to agree with the selection. A death or a win in the world
 * shows in the interface after the next update.
 */
#include "interfaceworld.h"

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "interface/gameinterface.h"
#include "pathfinding/pathfinding.h"
#include "world/mission.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class selection_test : public ::testing::Test {
protected:
    // Hero flag and rank decide a unit's place in the selection. Units made with the defaults tie
    // and keep the order in which they were selected, which the window tests rely on when they
    // index into make_many's result.
    unit& make(int type = 0, int rank = 0, bool hero = false) {
        unit& made = env.make_unit(type, 1, 100, 100);
        made.set_rank(rank);
        made.set_hero(hero);
        return made;
    }

    std::vector<unit*> make_many(int count, int type = 0) {
        std::vector<unit*> units;
        for (int i = 0; i < count; ++i)
            units.push_back(&make(type));
        return units;
    }

    std::vector<unit*> selection() { return snapshot(env.hud().get_selection()); }

    // The selection after the click, which must agree with the count.
    std::vector<unit*> after_click(int x1, int y1, int x0, int y0) {
        env.hud().click_selection_window(x1, y1, x0, y0);
        std::vector<unit*> units = selection();
        // Comparing here lets the tests of the selection window check the count along with the
        // units.
        EXPECT_EQ(env.hud().get_selection_count(), static_cast<int>(units.size()));
        return units;
    }

    interfaceworld env;
};

// A hero comes first whatever its rank, then the higher rank: the hero of rank 0 stands before
// rank 5, and that before rank 1, although they were selected in another order.
TEST_F(selection_test, groups_store_and_recall_the_selection_in_rank_order) {
    unit& low = make(0, 1);
    unit& high = make(0, 5);
    unit& hero = make(0, 0, true);
    env.select({&low, &high, &hero});
    env.hud().assign_group(3);
    // Selecting low alone must clear the flag on high without touching group 3, which keeps its
    // own record of the three units.
    env.select({&low});
    EXPECT_FALSE(high.is_selected());

    env.hud().recall_group(3);
    EXPECT_EQ(selection(), (std::vector<unit*>{&hero, &high, &low}));
    EXPECT_EQ(env.hud().get_selection_count(), 3);
    EXPECT_TRUE(high.is_selected() && hero.is_selected() && low.is_selected());

    // Other groups are untouched; an empty group empties the selection; others are ignored.
    env.hud().recall_group(4);
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(low.is_selected());
    EXPECT_EQ(env.hud().get_selection_count(), 0);
    env.hud().recall_group(3);
    // The numbers 10 and -1 name no group, so both calls must leave the selection of three as it
    // is.
    env.hud().assign_group(10);
    env.hud().recall_group(-1);
    EXPECT_EQ(selection().size(), 3u);
    // Load starts each game with no selection and no groups.
    env.hud().load();
    env.hud().recall_group(3);
    EXPECT_TRUE(selection().empty());
}

// A unit that dies leaves the selection and every control group in the next frame of the
// interface, whatever mode it is in: the panel, the orders and a recalled group never see it.
TEST_F(selection_test, the_dead_leave_the_selection_and_the_groups_at_once) {
    unit& living = make(0, 1);
    unit& dying = make(0, 2);
    env.select({&living, &dying});
    env.hud().assign_group(0);
    env.hud().assign_group(4);
    // The unit dies after it was stored in two groups, so they still hold it until the next
    // update.
    dying.set_health(0.0f);
    for (ifmode mode : {IFMODE_HUD, IFMODE_INGAME_MENU}) {
        // The first pass has already dropped the dying unit. It is selected again so that the
        // second mode has something to remove.
        env.select({&living, &dying});
        env.hud().set_mode(mode);
        env.hud().update(0);
        EXPECT_EQ(selection(), (std::vector<unit*>{&living})) << mode;
        EXPECT_EQ(env.hud().get_selection_count(), 1);
        EXPECT_FALSE(dying.is_selected());
    }
    for (int group : {0, 4}) {
        env.hud().recall_group(group);
        EXPECT_EQ(selection(), (std::vector<unit*>{&living})) << group;
    }
}

// The window divides its area by the number of selected units. A click inside one cell keeps that
// cell's unit, while a drag across the border between two cells leaves the selection unchanged.
TEST_F(selection_test, clicks_on_the_selection_window_narrow_the_selection) {
    const int x = layout::window_x;
    const int y = layout::window_y;
    const int w = layout::window_width;
    std::vector<unit*> two = make_many(2);

    env.select(two);
    EXPECT_EQ(after_click(x + w / 2, y + 5, x + w / 2 + 3, y + 9), (std::vector<unit*>{two[1]})) << "right half";
    env.select(two);
    EXPECT_EQ(after_click(x + 5, y + 5, x + 9, y + 9), (std::vector<unit*>{two[0]})) << "left half";
    EXPECT_FALSE(two[1]->is_selected());
    env.select(two);
    EXPECT_EQ(after_click(x + 5, y + 5, x + w - 5, y + 9), two) << "across the middle";

    std::vector<unit*> three = make_many(3);
    const int q = w / 4;
    env.select(three);
    // With three units a column is a quarter of the width plus a gap of one pixel. The second
    // column starts at x + q + 1, and this click lies 3 to 8 pixels into it.
    EXPECT_EQ(after_click(x + q + 1 + 3, y + 5, x + q + 1 + 8, y + 40), (std::vector<unit*>{three[1]}));
    env.select(three);
    EXPECT_EQ(after_click(x + 3, y + 5, x + q + 10, y + 5), three) << "two columns";

    std::vector<unit*> twenty = make_many(20);
    const int cell = w / 14;
    const int row = layout::window_height / 2;
    env.select(twenty);
    // Twenty units stand in rows of 14, with one pixel between the cells. The click falls in
    // column 2 of row 1, and 1 x 14 + 2 = 16 gives the index.
    EXPECT_EQ(after_click(x + 2 * (cell + 1) + 2, y + row + 1 + 4, x + 2 * (cell + 1) + 3, y + row + 1 + 6),
              (std::vector<unit*>{twenty[16]}));
}

// These 31 units are shown by type in cells 64 pixels wide: twenty of type 0, ten of type 1, then
// a stray of type 0. A click chooses the type, so the stray is kept with the first cell although
// the farms stand between them.
TEST_F(selection_test, a_click_on_a_group_keeps_that_type_wherever_it_stands) {
    std::vector<unit*> units = make_many(20, 0);
    std::vector<unit*> farms = make_many(10, 1);
    units.insert(units.end(), farms.begin(), farms.end());
    unit& stray = make(0);
    units.push_back(&stray);
    const int x = layout::window_x;
    const int y = layout::window_y;

    env.select(units);
    std::vector<unit*> kept = farms;
    EXPECT_EQ(after_click(x + 64 + 10, y + 10, x + 64 + 20, y + 20), kept) << "the second cell";
    env.select(units);
    kept = std::vector<unit*>(units.begin(), units.begin() + 20);
    kept.push_back(&stray);
    EXPECT_EQ(after_click(x + 10, y + 10, x + 20, y + 20), kept) << "the first group takes its type's stray too";
}

// The map measures 64 x 32 = 2048 pixels each way and the viewport 800 by 450, so the view's
// corner can reach 1248 and 1598 at the most.
TEST_F(selection_test, the_view_stays_on_the_map) {
    const int max_x = 64 * 32 - 800;
    const int max_y = 64 * 32 - 450;
    env.hud().set_view(20, 30, true);
    EXPECT_EQ(env.hud().get_view_x(), 0.0f);
    EXPECT_EQ(env.hud().get_view_y(), 0.0f);
    // With true the point becomes the centre of the view: 1000 - 400 = 600 and 1000 - 225 = 775.
    // By the same sum (20, 30) above falls below zero and is held at 0.
    env.hud().set_view(1000, 1000, true);
    EXPECT_EQ(env.hud().get_view_x(), 600.0f);
    EXPECT_EQ(env.hud().get_view_y(), 775.0f);
    env.hud().set_view(99999, 99999, false);
    EXPECT_EQ(env.hud().get_view_x(), static_cast<float>(max_x));
    EXPECT_EQ(env.hud().get_view_y(), static_cast<float>(max_y));
    EXPECT_EQ(env.hud().get_view_rect().right, max_x + 800);

    // A viewport larger than the map does not scroll at all.
    layoutfile file = interfaceworld::standard_layout();
    // Here the largest corner, 2048 - 3000, would be negative, so the limit at 0 has to win over
    // it.
    file["viewport"]["width"] = "3000";
    file["viewport"]["height"] = "3000";
    ASSERT_TRUE(env.restart(file));
    env.hud().set_view(500, 500, false);
    EXPECT_EQ(env.hud().get_view_x(), 0.0f);
    EXPECT_EQ(env.hud().get_view_y(), 0.0f);
    env.clear_frame();
    EXPECT_TRUE(env.hud().draw(env.frame(), 20));
}

TEST_F(selection_test, typed_characters_go_to_the_capture_owner_only) {
    gameinterface& hud = env.hud();
    hud.set_capture(true, 7);
    for (int i = 0; i < 50; ++i)
        hud.add_char(static_cast<char>('a' + i % 26));
    // Asking as the wrong owner gives null and must not end the capture, because owner 7 still
    // gets the text on the next line.
    EXPECT_EQ(hud.take_text(8), nullptr);
    const char* text = hud.take_text(7);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text).size(), 49u) << "the 50th character is dropped";
    // Taking the text ended the capture, so this character is lost, but the owner can still read
    // the 49 characters.
    hud.add_char('z');
    EXPECT_EQ(std::string(hud.take_text(7)).size(), 49u) << "capture is off once taken";
}

TEST_F(selection_test, the_game_ends_in_the_lose_or_win_menu) {
    gameinterface& hud = env.hud();
    EXPECT_EQ(hud.update(20), GAMESTATE_IN_GAME);
    EXPECT_EQ(hud.get_mode(), IFMODE_HUD);
    // The chat is open when the win arrives, which shows that the change to the end menu closes
    // it.
    hud.get_chat_input().activate();
    env.world().get_player(0)->set_won();
    hud.update(20);
    EXPECT_EQ(hud.get_mode(), IFMODE_WON);
    EXPECT_FALSE(hud.get_chat_input().is_active());
    hud.set_mode(IFMODE_HUD);
    env.world().get_player(0)->set_lost();
    hud.update(20);
    EXPECT_EQ(hud.get_mode(), IFMODE_LOST);

    // A single-player load switches to the game display; a network game waits for its start.
    hud.set_state(GAMESTATE_LOAD_GAME);
    EXPECT_EQ(hud.get_mode(), IFMODE_LOADING);
    // The update returns the same state in both cases, so the mode is what tells them apart: a
    // network game stays on the loading display until the flag is cleared.
    theGlobals.theNetworkGame = true;
    EXPECT_EQ(hud.update(20), GAMESTATE_LOAD_GAME);
    EXPECT_EQ(hud.get_mode(), IFMODE_LOADING);
    theGlobals.theNetworkGame = false;
    EXPECT_EQ(hud.update(20), GAMESTATE_LOAD_GAME);
    EXPECT_EQ(hud.get_mode(), IFMODE_HUD);
    // Quitting leaves the mode alone, whereas ending the game below goes to the menu.
    hud.set_state(GAMESTATE_QUIT);
    EXPECT_EQ(hud.get_mode(), IFMODE_HUD);
    hud.set_state(GAMESTATE_END_GAME);
    EXPECT_EQ(hud.get_mode(), IFMODE_MENU);
}

} // namespace

namespace {

TEST_F(selection_test, a_building_fits_on_free_ground_clear_of_living_units_but_its_builder) {
    ASSERT_TRUE(theGlobals.thePathfinding->set_map(env.world().get_map()));
    unit building;
    env.give_picture(building, 64, 64);
    env.hud().set_build_template(&building);
    unit& builder = make();
    env.give_picture(builder, 32, 32);
    builder.place_at(230, 230);
    unit& other = make();
    env.give_picture(other, 32, 32);
    other.place_at(400, 400);
    nodeptr<unit> end;
    theGlobals.theVisibleUnitList->get_first(end);
    // No frame is drawn in this test, so the units are put on the visible list by hand.
    theGlobals.theVisibleUnitList->add(end, &builder);
    theGlobals.theVisibleUnitList->add(end, &other);
    env.select({&builder});

    // The same spot passes with 0 and fails with 1 as the last argument: the unit standing there
    // is excused in the first case alone.
    EXPECT_TRUE(env.hud().can_place_building(200, 200, 0)) << "over its own builder";
    EXPECT_FALSE(env.hud().can_place_building(200, 200, 1)) << "over another unit";
    EXPECT_FALSE(env.hud().can_place_building(380, 380, 0)) << "over a living unit";
    other.set_health(0.0f);
    EXPECT_TRUE(env.hud().can_place_building(380, 380, 0)) << "over a dead one";
    EXPECT_FALSE(env.hud().can_place_building(8, 200, 0)) << "the blocked edge of the map";
    EXPECT_FALSE(env.hud().can_place_building(-200, 200, 0)) << "off the map";
    // This x lies on the 2048-pixel map but beyond the 800-pixel viewport, so being on the map is
    // not enough.
    EXPECT_FALSE(env.hud().can_place_building(900, 200, 0)) << "outside the viewport";
    env.hud().set_build_template(nullptr);
    EXPECT_FALSE(env.hud().can_place_building(200, 200, 0));
    // The list is reached through the globals and would otherwise go on holding this test's units.
    theGlobals.theVisibleUnitList->clear();
}

} // namespace
