// The bundled missions' computer opponents, played headless against a player who does
// nothing: each one builds an army and sends it to attack within the first minutes, and on the
// four corners every side keeps harvesting and growing for ten minutes. The computer players
// decide on the test's thread every 40 ms of game time, as their threads do in a game, so the
// game runs as fast as the machine allows and always the same way. Each mission is played at
// two frame lengths, as a game's frames are of no fixed length: an army that came together
// only at one of them would be luck.

#include "ai/ai.h"
#include "bundledgame.h"
#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "game/clientstartup.h"
#include "game/mainsettings.h"
#include "pathfinding/pathfinding.h"
#include "startuploading.h"
#include "world/gameloop.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/refusal.h"
#include "world/simulation.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t decision_ms = 40;
constexpr std::uint32_t minute_ms = 60 * 1000;
constexpr std::uint32_t attack_by_ms = 5 * minute_ms;

// One computer player on the test's thread, told what its player's thread would be posted.
struct opponent {
    explicit opponent(std::uint64_t seed) : computer(seed) {}
    ai computer;
    std::set<unit*> known;
    std::set<unit*> incomplete;
    std::uint32_t attacked_at = 0;  // 0: not yet
    int first_wave = 0;

    void possess(player& played) {
        for (unit* member : snapshot(played.get_units()))
            known.insert(member);
        computer.possess(&played);
    }

    void decide(std::uint32_t now) {
        for (unit* member : snapshot(computer.get_player()->get_units())) {
            if (known.insert(member).second)
                computer.file_new_unit(member);
            if (!member->is_complete())
                incomplete.insert(member);
            else if (incomplete.erase(member) != 0)
                computer.unit_completed(member);
        }
        computer.decide();
        const int attackers = computer.get_attackers().count();
        if (attacked_at == 0 && attackers > 0) {
            attacked_at = now;
            first_wave = attackers;
        }
    }
};

// A mission and the length of its frames in ms.
class bundled_opponents : public ::testing::TestWithParam<std::tuple<const char*, std::uint32_t>> {
protected:
    bundled_opponents() : m_previous(fs::current_path()) { fs::current_path(bundled_game()); }
    ~bundled_opponents() override {
        clear_game_world();
        theGlobals.destroy_all();
        fs::current_path(m_previous);
    }

    fs::path m_previous;
};

// The mission loaded and started at the frame length, as the client starts a game, with the
// computer playing every player but 1, the person at the keyboard, who does nothing here.
void start_mission(const std::string& mission_file, std::uint32_t frame_ms,
                   std::vector<std::unique_ptr<opponent>>& opponents) {
    ASSERT_TRUE(theGlobals.create_all(buildmode::client));
    ASSERT_TRUE(load_main_settings());
    ASSERT_TRUE(load_bitmap_bins());
    ASSERT_TRUE(load_game_mission(("missions/" + mission_file).c_str()));
    ASSERT_TRUE(load_template_projectiles());
    mission& world = *theGlobals.theMission;
    ASSERT_TRUE(theGlobals.thePathfinding->set_map(world.get_map()));
    theGlobals.theSimulation->get_clock().set_fixed_step(frame_ms);
    theGlobals.theSimulation->start_game(12345);
    reset_game_loop();
    for (std::int32_t number = 2; number <= world.get_player_count(); ++number) {
        opponents.push_back(std::make_unique<opponent>(1000 + static_cast<std::uint64_t>(number)));
        opponents.back()->possess(*world.get_player(number));
    }
    ASSERT_FALSE(opponents.empty());
}

// One frame of the game, and the computer players' decisions that fall due in it.
void play_frame(std::uint32_t now, std::uint32_t frame_ms, std::uint32_t& since_decision,
                std::vector<std::unique_ptr<opponent>>& opponents) {
    update_units(frame_ms);
    update_projectiles(frame_ms);
    update_players(frame_ms);
    theGlobals.theMission->regrow_food(frame_ms);
    for (since_decision += frame_ms; since_decision >= decision_ms; since_decision -= decision_ms)
        for (auto& side : opponents)
            side->decide(now + frame_ms);
}

TEST_P(bundled_opponents, every_opponent_attacks_with_an_army_within_five_minutes) {
    const auto [mission_file, frame_ms] = GetParam();
    std::vector<std::unique_ptr<opponent>> opponents;
    ASSERT_NO_FATAL_FAILURE(start_mission(mission_file, frame_ms, opponents));

    // The game ends once every opponent has attacked: only the first attack is judged.
    const auto all_attacked = [&] {
        return std::ranges::all_of(opponents, [](const auto& side) { return side->attacked_at != 0; });
    };
    std::uint32_t since_decision = 0;
    for (std::uint32_t now = 0; now < attack_by_ms && !all_attacked(); now += frame_ms)
        play_frame(now, frame_ms, since_decision, opponents);
    for (std::size_t i = 0; i < opponents.size(); ++i) {
        const opponent& side = *opponents[i];
        SCOPED_TRACE("computer player " + std::to_string(i + 2));
        std::cout << mission_file << " at " << frame_ms << " ms a frame, player " << i + 2 << ": attack at " << side.attacked_at / 1000.0 << " s with "
                  << side.first_wave << ", army limit " << side.computer.get_army_limit() << ", workers "
                  << side.computer.get_worker_count() << " of " << side.computer.get_worker_limit() << ", gold "
                  << side.computer.get_player()->get_gold() << ", food " << side.computer.get_player()->get_food()
                  << ", training building " << (side.computer.get_training_building() != nullptr) << "\n";
        EXPECT_GT(side.attacked_at, 0u) << "no attack within five minutes";
        EXPECT_GE(side.first_wave, 3) << "an attack is an army, not a straggler";
    }
}

INSTANTIATE_TEST_SUITE_P(campaign, bundled_opponents,
                         ::testing::Combine(::testing::Values("01-first-harvest.crp", "02-river-fords.crp",
                                                              "03-four-corners.crp"),
                                            ::testing::Values(50u, 33u)),
                         [](const ::testing::TestParamInfo<bundled_opponents::ParamType>& played) {
                             std::string name = std::get<0>(played.param);
                             name.erase(name.find('.'));
                             std::ranges::replace(name, '-', '_');
                             return name + "_at_" + std::to_string(std::get<1>(played.param)) + "_ms";
                         });


// What a side did in each minute of a game.
constexpr int game_minutes = 10;
struct sideminutes {
    std::array<int, game_minutes> new_units{};
    // Food brought home: the food it gained, and the gold a full granary turns it into.
    std::array<long long, game_minutes> stored{};
    std::array<int, game_minutes> keep_busy{};
};

class four_corners : public bundled_opponents {};

// Two of the four corners have their field north of the keep, away from its door, where the
// harvesters the keep makes come out and see no food. Left standing there, those sides stopped
// storing food within the first minutes, and with it gold and new units; a side refused an order
// it could not pay, holding back every other, stopped as well; and workers sent again and again
// to a busy keep were each told it was busy thousands of times.
TEST_P(four_corners, every_computer_player_keeps_storing_food_and_gaining_units_for_ten_minutes) {
    const std::uint32_t frame_ms = std::get<1>(GetParam());
    std::vector<std::unique_ptr<opponent>> opponents;
    ASSERT_NO_FATAL_FAILURE(start_mission(std::get<0>(GetParam()), frame_ms, opponents));
    std::map<std::int32_t, sideminutes> seen;
    int minute = 0;
    set_refusal_notice([&](std::int32_t number, const std::string& why) {
        if (why == "The Keep is busy.")
            ++seen[number].keep_busy[static_cast<std::size_t>(minute)];
    });
    std::set<std::uint32_t> known;
    const auto count_new_units = [&] {
        for (auto& side : opponents) {
            player& played = *side->computer.get_player();
            for (unit* member : snapshot(played.get_units()))
                if (known.insert(member->get_id()).second && minute > 0)
                    ++seen[played.get_number()].new_units[static_cast<std::size_t>(minute - 1)];
        }
    };
    count_new_units();
    std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> before;
    for (auto& side : opponents)
        before[side->computer.get_player()->get_number()] = {side->computer.get_player()->get_food(),
                                                           side->computer.get_player()->get_gold()};

    std::uint32_t since_decision = 0;
    for (std::uint32_t now = 0; now < game_minutes * minute_ms; now += frame_ms) {
        minute = static_cast<int>(now / minute_ms);
        play_frame(now, frame_ms, since_decision, opponents);
        for (auto& side : opponents) {
            const player& played = *side->computer.get_player();
            auto& [food, gold] = before[played.get_number()];
            seen[played.get_number()].stored[static_cast<std::size_t>(minute)] +=
                std::max(0, played.get_food() - food) + std::max(0, played.get_gold() - gold);
            food = played.get_food();
            gold = played.get_gold();
        }
        if ((now + frame_ms) / minute_ms != now / minute_ms) {
            minute = static_cast<int>((now + frame_ms) / minute_ms);
            count_new_units();
        }
    }
    set_refusal_notice(nullptr);

    for (auto& side : opponents) {
        const player& played = *side->computer.get_player();
        const sideminutes& did = seen[played.get_number()];
        const unit* keep = side->computer.get_main_building();
        std::cout << "four corners at " << frame_ms << " ms a frame, player " << played.get_number() << " (keep at "
                  << (keep != nullptr ? keep->get_cell_x() : -1) << ", " << (keep != nullptr ? keep->get_cell_y() : -1)
                  << "), by minute:\n  new units";
        for (const int units : did.new_units)
            std::cout << " " << units;
        std::cout << "\n  food stored";
        for (const long long food : did.stored)
            std::cout << " " << food;
        std::cout << "\n  \"The Keep is busy.\"";
        for (const int told : did.keep_busy)
            std::cout << " " << told;
        std::cout << "\n";
        SCOPED_TRACE("player " + std::to_string(played.get_number()));
        // Each minute: the first two are spent on the start's gold and food.
        for (int after = 2; after < game_minutes; ++after)
            EXPECT_GT(did.stored[static_cast<std::size_t>(after)], 0) << "no food stored in minute " << after + 1;
        EXPECT_GT(std::accumulate(did.new_units.begin() + 3, did.new_units.end(), 0), 0) << "no new units after minute 3";
        // A worker waiting for the keep is told once; a few come each minute.
        EXPECT_LE(std::accumulate(did.keep_busy.begin(), did.keep_busy.end(), 0), 10 * game_minutes);
    }
}

INSTANTIATE_TEST_SUITE_P(campaign, four_corners,
                         ::testing::Combine(::testing::Values("03-four-corners.crp"), ::testing::Values(50u, 33u)),
                         [](const ::testing::TestParamInfo<four_corners::ParamType>& played) {
                             return "at_" + std::to_string(std::get<1>(played.param)) + "_ms";
                         });

} // namespace
