// The bundled missions' computer opponents, played headless against a player who does
// nothing: each one builds an army and sends it to attack within the first minutes. The
// computer players decide on the test's thread every 40 ms of game time, as their threads
// do in a game, so the game runs as fast as the machine allows and always the same way. Each
// mission is played at two frame lengths, as a game's frames are of no fixed length: an army
// that came together only at one of them would be luck.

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
#include "world/simulation.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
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

TEST_P(bundled_opponents, every_opponent_attacks_with_an_army_within_five_minutes) {
    ASSERT_TRUE(theGlobals.create_all(buildmode::client));
    ASSERT_TRUE(load_main_settings());
    ASSERT_TRUE(load_bitmap_bins());
    const auto [mission_file, frame_ms] = GetParam();
    ASSERT_TRUE(load_game_mission((std::string("missions/") + mission_file).c_str()));
    ASSERT_TRUE(load_template_projectiles());
    mission& world = *theGlobals.theMission;
    ASSERT_TRUE(theGlobals.thePathfinding->set_map(world.get_map()));
    theGlobals.theSimulation->get_clock().set_fixed_step(frame_ms);
    theGlobals.theSimulation->start_game(12345);
    reset_game_loop();

    // Player 1 is the person at the keyboard, who does nothing here; the computer plays 2 and up.
    std::vector<std::unique_ptr<opponent>> opponents;
    for (std::int32_t number = 2; number <= world.get_player_count(); ++number) {
        opponents.push_back(std::make_unique<opponent>(1000 + static_cast<std::uint64_t>(number)));
        opponents.back()->possess(*world.get_player(number));
    }
    ASSERT_FALSE(opponents.empty());

    // The game ends once every opponent has attacked: only the first attack is judged.
    const auto all_attacked = [&] {
        return std::ranges::all_of(opponents, [](const auto& side) { return side->attacked_at != 0; });
    };
    std::uint32_t since_decision = 0;
    for (std::uint32_t now = 0; now < attack_by_ms && !all_attacked(); now += frame_ms) {
        update_units(frame_ms);
        update_projectiles(frame_ms);
        update_players(frame_ms);
        world.regrow_food(frame_ms);
        for (since_decision += frame_ms; since_decision >= decision_ms; since_decision -= decision_ms)
            for (auto& side : opponents)
                side->decide(now + frame_ms);
    }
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

} // namespace
