// The first mission's harvesters as a player works them through the client's window: both
// boxed in and sent to the food, then a right-click on the field where they stand. They must
// spread over the field, each drawn where a click finds it, and keep harvesting.
//
// With DROSK_SHOTS naming a folder, the window's pixels once they harvest and after the second
// right-click are saved there as harvest_spread.bmp and harvest_again.bmp.

#include "bundledgame.h"
#include "clientprogram.h"
#include "foundation/globals.h"
#include "interface/gameinterface.h"
#include "scriptedplayer.h"
#include "viewpoints.h"
#include "world/command.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int game_pass_limit = 4000;  // over three minutes of game time

bool is_harvester(const unit& u) { return u.get_type() == HARVESTER; }

int food_under(const unit& member) {
    const map& world = theGlobals.theMission->get_map();
    const int tile_w = world.get_pixel_width() / world.get_width();
    const int tile_h = world.get_pixel_height() / world.get_height();
    return world.get_tile_foodstuff(static_cast<int>(member.get_x()) / tile_w, static_cast<int>(member.get_y()) / tile_h);
}

// Both harvesters boxed in and sent to the food, then a right-click where one stands.
void harvest_where_they_stand(clientprogram& program, scripted_player& you) {
    const std::int32_t you_number = theGlobals.theMission->get_player(0)->get_number();
    const std::vector<unit*> harvesters = units_of(you_number, is_harvester);
    ASSERT_EQ(harvesters.size(), 2u);
    unit& first = *harvesters[0];
    unit& second = *harvesters[1];

    ASSERT_TRUE(send_to_nearest_food(you, harvesters));
    ASSERT_TRUE(you.frames_until([&] { return first.get_carried_food() >= 2 && second.get_carried_food() >= 2; },
                                  game_pass_limit))
        << "the harvesters did not start harvesting";
    save_shot(program, "harvest_spread");

    // Two harvesters, two pictures: each stands clear of the other, where a click picks it.
    const float apart = std::hypot(first.get_x() - second.get_x(), first.get_y() - second.get_y());
    EXPECT_GE(apart, static_cast<float>(first.get_size() + second.get_size()))
        << "the harvesters stand on one another at " << first.get_x() << ", " << first.get_y();
    EXPECT_TRUE(on_screen(first).has_value() && on_screen(second).has_value());

    // The field where one stands: a harvest order for both, not an order to follow it.
    ASSERT_GT(food_under(first), 0);
    you.click(feet_of(first), SDL_BUTTON_RIGHT);
    ASSERT_TRUE(you.frames(2));
    for (unit* harvester : harvesters) {
        EXPECT_FALSE(has_command(*harvester, CMD_FOLLOW));
        EXPECT_TRUE(has_command(*harvester, CMD_HARVEST));
    }

    // Each goes on taking food, in the field's cells and to the Keep: twenty harvests each.
    std::map<unit*, int> harvested;
    std::map<unit*, int> carried;
    for (unit* harvester : harvesters)
        carried[harvester] = harvester->get_carried_food();
    const bool worked = you.frames_until(
        [&] {
            for (unit* harvester : harvesters) {
                if (harvester->get_carried_food() > carried[harvester])
                    harvested[harvester] += harvester->get_carried_food() - carried[harvester];
                carried[harvester] = harvester->get_carried_food();
            }
            return harvested[&first] >= 20 && harvested[&second] >= 20;
        },
        game_pass_limit);
    save_shot(program, "harvest_again");
    EXPECT_TRUE(worked) << "harvested " << harvested[&first] << " and " << harvested[&second]
                        << "; commands " << first.get_command_kind() << " and " << second.get_command_kind();
}

TEST(bundled_harvest, harvesters_sent_to_the_field_spread_over_it_and_a_click_where_they_stand_keeps_them_at_work) {
    const fs::path previous = fs::current_path();
    fs::current_path(bundled_game());
    clientprogram program;
    if (const std::unique_ptr<scripted_player> you = play_first_mission(program)) {
        harvest_where_they_stand(program, *you);
        program.shut_down();
    } else {
        ADD_FAILURE() << "the first mission did not start";
    }
    fs::current_path(previous);
}

} // namespace
