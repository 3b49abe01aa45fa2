// The bundled game played from the first screen to the last, through the same path a
// player's keyboard and mouse take: system events go into the window's event queue, and the
// client program reads them frame by frame. The script logs in, opens the campaign, plays
// its first mission to a win (harvest, a house, then the army against the enemy),
// returns to the menus and quits.
//
// The game runs on a fixed step of the world clock, so it plays as fast as the machine
// allows; the computer player thinks on wall-clock time and so gets fewer turns than in a
// real game.

#include "bundledgame.h"
#include "clientprogram.h"
#include "foundation/globals.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "interface/gameinterface.h"
#include "scriptedplayer.h"
#include "viewpoints.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/simulation.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int game_pass_limit = 40000;  // over half an hour of game time

gameinterface& hud() { return *theGlobals.theInterface; }

class bundled_campaign : public ::testing::Test {
protected:
    bundled_campaign() : m_previous(fs::current_path()) { fs::current_path(bundled_game()); }
    ~bundled_campaign() override { fs::current_path(m_previous); }

    fs::path m_previous;
};

TEST_F(bundled_campaign, first_mission_is_won_by_scripted_play_and_the_program_quits) {
    clientprogram program;
    ASSERT_TRUE(program.start_up());
    theGlobals.theSimulation->get_clock().set_fixed_step(game_step_ms);
    scripted_player you(program);
    ASSERT_TRUE(you.frames(5));

    ASSERT_TRUE(start_first_mission(you, program));
    ASSERT_NE(theGlobals.theMission, nullptr);
    EXPECT_EQ(std::string(theGlobals.theMission->get_name()), "1 - First Harvest");
    // Player number 0 stands for the local player; the other one is the enemy.
    player& you_in_game = *theGlobals.theMission->get_player(0);
    player* other = theGlobals.theMission->get_player_direct(0);
    if (other == &you_in_game)
        other = theGlobals.theMission->get_player_direct(1);
    ASSERT_NE(other, nullptr);
    player& enemy = *other;
    ASSERT_TRUE(you.frames(10));
    const std::int32_t you_number = you_in_game.get_number();
    const std::int32_t enemy_number = enemy.get_number();

    // The harvesters, boxed in, are sent to the nearest food.
    std::vector<unit*> harvesters = units_of(you_number, [](const unit& u) { return u.get_type() == HARVESTER; });
    ASSERT_FALSE(harvesters.empty());
    auto [low, high] = box_around(harvesters);
    you.drag(low, high);
    ASSERT_TRUE(selected_only([](const unit& u) { return u.get_type() == HARVESTER; })) << "the box took more than the harvesters";
    const std::optional<point> food = nearest_food(*harvesters.front());
    ASSERT_TRUE(food.has_value());
    you.click(*food, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(you.frames(2));
    for (unit* harvester : harvesters)
        EXPECT_TRUE(has_command(*harvester, CMD_HARVEST));

    // One peasant builds a house: chosen from its build buttons, placed on free ground.
    std::vector<unit*> peasants = units_of(you_number, [](const unit& u) { return u.get_type() == PEASANT; });
    ASSERT_FALSE(peasants.empty());
    unit& builder = *peasants.front();
    you.click(*on_screen(builder));
    ASSERT_TRUE(selected_only([](const unit& u) { return u.get_type() == PEASANT; }));
    ASSERT_TRUE(place_building(you, you_in_game, builder, HOUSE));
    ASSERT_TRUE(you.frames_until([&] { return !units_of(you_number, [](const unit& u) { return u.get_type() == HOUSE; }).empty(); }, 400));

    // The army (soldiers and archers) against the enemy while the house goes up: first whoever
    // fights back, nearest first, then the buildings, until none stands. Orders are given again
    // every few seconds, as a player watching the fight would. The computer player thinks on
    // the wall clock, so on a slow machine it gets more turns for each second of the game: an
    // army that waited for the house would meet whatever those turns built.
    const auto is_army = [](const unit& u) { return u.get_type() == SOLDIER || u.get_type() == ARCHER; };
    std::vector<unit*> army = units_of(you_number, is_army);
    ASSERT_FALSE(army.empty());
    you.click(minimap_point(army.front()->get_x(), army.front()->get_y()));
    you.frames(2);
    std::tie(low, high) = box_around(army);
    you.drag(low, high);
    ASSERT_TRUE(selected_only(is_army)) << "the box took more than the army";
    ASSERT_EQ(hud().get_selection().count(), static_cast<int>(army.size()));
    int passes = 0;
    while (!you_in_game.has_won() && !you_in_game.has_lost() && passes < game_pass_limit) {
        army = units_of(you_number, is_army);
        ASSERT_FALSE(army.empty()) << "the army fell after " << passes << " frames";
        unit* target = nearest(*army.front(), units_of(enemy_number, [](const unit& u) {
                                   return u.get_status().can_move && u.get_status().can_attack;
                               }));
        if (target == nullptr)
            target = nearest(*army.front(), units_of(enemy_number, [](const unit& u) { return !u.get_status().can_move; }));
        if (target != nullptr) {
            // Over the minimap to the target, then the order on it in the view; one standing
            // behind another unit's picture is fought by an attack on the ground beside it.
            you.click(minimap_point(target->get_x(), target->get_y()));
            you.frames(2);
            if (std::optional<point> at = on_screen(*target)) {
                you.click(*at, SDL_BUTTON_RIGHT);
            } else if (std::optional<point> ground = ground_near(*target)) {
                you.key(SDL_SCANCODE_A);
                you.click(*ground);
            }
        }
        ASSERT_TRUE(you.frames(100));
        passes += 100;
    }
    ASSERT_TRUE(you_in_game.has_won()) << "after " << passes << " frames";
    EXPECT_TRUE(enemy.has_lost());
    EXPECT_TRUE(std::ranges::any_of(units_of(you_number, [](const unit& u) { return u.get_type() == HOUSE; }),
                                    [](const unit* house) { return house->is_complete(); }))
        << "the house was not finished";

    // The win screen leads back to the campaign screen; from there to the main menu, and quit.
    you.frames(5);
    you.click(button_centre("client/settings/screens/win.ini", "continue"));
    ASSERT_TRUE(you.frames_until([&] { return program.get_state() == GAMESTATE_MENU; }, 200));
    you.frames(5);
    you.click(button_centre("client/settings/screens/campaign.ini", "back"));
    you.frames(3);
    you.click(button_centre("client/settings/screens/main.ini", "quit"));
    ASSERT_FALSE(you.frames(20)) << "the program did not quit";
    program.shut_down();
}

} // namespace
