// Orders the rules turn down, given as a player gives them in the bundled first mission:
// each says why in the chat area, once.
//
// With DROSK_SHOTS naming a folder, the window with the refusal lines is saved there as
// refusals.bmp.

#include "bundledgame.h"
#include "clientprogram.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "interface/gameinterface.h"
#include "scriptedplayer.h"
#include "viewpoints.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

gameinterface& hud() { return *theGlobals.theInterface; }

long said(const std::string& line) { return std::ranges::count(chat_lines(), line); }

class bundled_refusals : public ::testing::Test {
protected:
    bundled_refusals() : m_previous(fs::current_path()) { fs::current_path(bundled_game()); }
    ~bundled_refusals() override { fs::current_path(m_previous); }

    void SetUp() override {
        you = play_first_mission(program);
        ASSERT_NE(you, nullptr);
        own = theGlobals.theMission->get_player(0);
    }

    void TearDown() override { program.shut_down(); }

    void set_purse(std::int32_t gold, std::int32_t fame) {
        global_lock_guard guard;
        own->set_gold(gold);
        own->set_fame(fame);
    }

    void set_food(std::int32_t food, std::int32_t capacity) {
        global_lock_guard guard;
        own->change_food_capacity(capacity - own->get_food_capacity());
        own->set_food(food);
    }

    // A finished unit of the player's own, of the type, standing at the point; a hero type
    // comes as a hero, as the Keep recruits one.
    unit& place(std::int32_t type, float x, float y) {
        global_lock_guard guard;
        unit made;
        made = *own->get_unit_template(type);
        made.set_owner(own->get_number());
        made.set_hero(made.get_status().hero_type);
        made.place_at(x, y);
        return *theGlobals.theUnitList->get(spawn_unit(made, false));
    }

    // Clicks the unit, after bringing it into view.
    void select(unit& wanted) {
        you->click(minimap_point(wanted.get_x(), wanted.get_y()));
        you->frames(2);
        ASSERT_TRUE(on_screen(wanted).has_value());
        you->click(*on_screen(wanted));
        you->frames();
    }

    // Said within a few seconds of the game, and said once.
    bool told(const std::string& line) {
        if (!you->frames_until([&] { return said(line) > 0; }, 400))
            return false;
        you->frames(5);
        return said(line) == 1;
    }

    fs::path m_previous;
    clientprogram program;
    std::unique_ptr<scripted_player> you;
    player* own = nullptr;
};

TEST_F(bundled_refusals, every_refused_order_says_why_once) {
    const std::int32_t you_number = own->get_number();
    unit& keep = *units_of(you_number, [](const unit& u) { return u.get_type() == KEEP; }).at(0);

    // A hero without the fame, then with the fame and the gold but no building to train it.
    // The Keep trains peasants into harvesters; the others train the heroes' kinds.
    const auto upgraders = [&] {
        return units_of(you_number, [](const unit& u) { return u.get_status().upgrader && u.get_type() != KEEP; });
    };
    {
        global_lock_guard guard;
        for (unit* trainer : upgraders())
            trainer->set_health(0);
    }
    ASSERT_TRUE(you->frames_until([&] { return upgraders().empty(); }, 200));
    set_purse(5000, 3);
    select(keep);
    ASSERT_TRUE(selected_only([&](const unit& u) { return &u == &keep; }));
    you->click(command_button("recruithero0"));
    EXPECT_TRUE(told("Not enough fame."));
    set_purse(1090, 11);
    you->click(command_button("recruithero0"));
    EXPECT_TRUE(told("A Barracks is needed."));

    // Buying food the granary has no room for, then selling food the player does not have.
    // The units all eat at once every ten seconds and the harvesters bring food in: the room
    // left stays well below a buy's 100 food, and the food well below a sale's 100.
    set_food(390, 400);
    you->click(command_button("buybutton"));
    EXPECT_TRUE(told("The granary has no room for that much food."));
    set_food(12, 400);
    you->click(command_button("sellbutton"));
    EXPECT_TRUE(told("Not enough food."));

    // Trading while the Keep recruits; pressing again at once is not said twice.
    you->click(command_button("recruitbutton"));
    ASSERT_TRUE(you->frames_until([&] { return keep.get_state() == US_WORKING; }, 100));
    you->click(command_button("buybutton"));
    you->key(SDL_SCANCODE_Y);
    EXPECT_TRUE(told("The Keep is busy."));

    // A Keep placed without the gold for it: the peasant goes to the site, and says so there.
    set_purse(370, 0);
    const std::vector<unit*> peasants = units_of(you_number, [](const unit& u) { return u.get_type() == PEASANT; });
    ASSERT_FALSE(peasants.empty());
    unit& builder = *peasants.front();
    select(builder);
    you->key(SDL_SCANCODE_B);
    you->frames();
    you->click(command_cell(0, 0));
    ASSERT_EQ(hud().get_build_state(), 2);
    ASSERT_EQ(hud().get_build_template()->get_type(), KEEP);
    // Over the Keep there is no room: said, and the placement goes on.
    ASSERT_TRUE(on_screen(keep).has_value());
    you->click(*on_screen(keep));
    EXPECT_TRUE(told("Cannot build there."));
    ASSERT_EQ(hud().get_build_state(), 2);
    EXPECT_FALSE(has_command(builder, CMD_CONSTRUCT));
    for (int tries = 0; tries < 20 && !has_command(builder, CMD_CONSTRUCT); ++tries) {
        const std::optional<point> ground = ground_near(keep);
        ASSERT_TRUE(ground.has_value());
        you->click({ground->x + 40 * (tries % 5) - 80, ground->y + 30 * (tries / 5) - 60});
        you->frames();
    }
    ASSERT_TRUE(has_command(builder, CMD_CONSTRUCT)) << "no place for the Keep was taken";
    EXPECT_TRUE(told("Not enough gold."));
    EXPECT_FALSE(has_command(builder, CMD_CONSTRUCT));
    EXPECT_TRUE(units_of(you_number, [](const unit& u) { return u.get_type() == KEEP; }).size() == 1);

    // A hero's Upgrade aimed at a Barracks: a Champion is not a unit that can be upgraded.
    unit& barracks = place(BARRACKS, keep.get_x() + 160.0f, keep.get_y() - 40.0f);
    unit& champion = place(CHAMPION, keep.get_x() + 160.0f, keep.get_y() + 60.0f);
    select(champion);
    ASSERT_TRUE(selected_only([&](const unit& u) { return &u == &champion; }));
    you->key(SDL_SCANCODE_U);
    ASSERT_TRUE(on_screen(barracks).has_value());
    you->click(*on_screen(barracks));
    EXPECT_TRUE(told("The Champion cannot be upgraded."));
    EXPECT_FALSE(has_command(champion, CMD_UPGRADE));
    save_shot(program, "refusals");
}

} // namespace
