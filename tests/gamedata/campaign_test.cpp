// The campaign as the game plays it: each mission written by the generator into the data
// root, loaded by the client's mission loader over the game's own data, with a keep, workers
// and food for every player and a way over the ground between every two starts.

#include "gamedata_root.h"

#include "ai/ai.h"
#include "datagen/campaign.h"
#include "datagen/terrainart.h"
#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "foundation/thingptrlist.h"
#include "pathfinding/pathfinding.h"
#include "support/log_capture.h"
#include "world/datafiles.h"
#include "world/gameloop.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/simulation.h"
#include "world/unit.h"

#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Unit type numbers, compared both with get_type of loaded units and with the types in a mission
// plan.
constexpr std::int32_t TYPE_SOLDIER = 0, TYPE_HARVESTER = 3, TYPE_PEASANT = 4, TYPE_KEEP = 5;
// A float, so that dividing a pixel position by it keeps the fraction of a cell.
constexpr float tile = datagen::tile_side;

std::string game_file(const char* key) { return datafile_store("settings/gamesettings.ini").text("settings files", key); }

// Binary mode keeps line ends as they are on disk, which a comparison byte by byte needs. A file
// that does not open gives an empty vector.
std::vector<char> bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh client world in the data root with the mission at path loaded and in play, and the
// path-finder's grid made from its map.
class playedmission {
public:
    // The order matters: create_all comes first because the later steps reach their objects
    // through theGlobals, and the path-finder gets its map only after the mission has loaded, as
    // && stops at a failed load. GoogleTest's ASSERT macros cannot be used in a constructor, so
    // the outcome is left in loaded for the test to assert.
    explicit playedmission(const std::string& path) {
        EXPECT_TRUE(theGlobals.create_all(buildmode::client));
        EXPECT_TRUE(world_settings()->load(GAME_SETTINGS_FILE));
        EXPECT_TRUE(theGlobals.theGraphicsBin->initialize(game_file("graphics bin").c_str()));
        EXPECT_TRUE(theGlobals.thePortraitBin->initialize(game_file("portrait bin").c_str()));
        EXPECT_TRUE(theGlobals.theDoodadBin->initialize(game_file("doodad bin").c_str()));
        theGlobals.theMission = new mission;
        loaded = theGlobals.theMission->load(path.c_str()) &&
                 theGlobals.thePathfinding->set_map(theGlobals.theMission->get_map());
    }
    ~playedmission() { theGlobals.destroy_all(); }
    // The world lives in theGlobals, not in this object, so a copy would call destroy_all a second
    // time on the same globals. For the same reason only one playedmission may exist at a time.
    playedmission(const playedmission&) = delete;
    playedmission& operator=(const playedmission&) = delete;

    mission& game() const { return *theGlobals.theMission; }

    // The pointers are borrowed from the world's unit list and must not be used after this object
    // is destroyed.
    std::vector<const unit*> units_of(const player& side, std::int32_t type) const {
        std::vector<const unit*> found;
        for (const unit* member : snapshot(*theGlobals.theUnitList))
            if (member->get_owner() == side.get_number() && member->get_type() == type)
                found.push_back(member);
        return found;
    }

    // Cells from the start point to the nearest food region's nearest cell.
    static float food_distance(const mission& game, const player& side) {
        const float sx = static_cast<float>(side.get_start_x()) / tile;
        const float sy = static_cast<float>(side.get_start_y()) / tile;
        // Stays this large when the map has no food region, so that a check against an upper limit
        // fails.
        float nearest = 1e9f;
        for (const foodregion& region : game.get_food_regions()) {
            // The gap along one axis, 0 when the start lies within the region's span. With x0 = 10
            // and x1 = 14, a start at 7.5 gives max(2.5, 0, -6.5) = 2.5, and one at 12 gives 0.
            const float dx = std::max({static_cast<float>(region.x0) - sx, 0.0f, sx - static_cast<float>(region.x1)});
            const float dy = std::max({static_cast<float>(region.y0) - sy, 0.0f, sy - static_cast<float>(region.y1)});
            nearest = std::min(nearest, std::hypot(dx, dy));
        }
        return nearest;
    }

    // True only when the mission loaded and the path-finder took its map. Tests assert it before
    // they use game().
    bool loaded = false;

private:
    // As a member it is made before the constructor's body and destroyed after the destructor's,
    // so the loading and destroy_all both run while it is in force.
    in_gamedata_root m_here;
};

class campaign : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each; the tests share the files it
    // writes.
    static void SetUpTestSuite() { ASSERT_TRUE(generate()); }
};

TEST_F(campaign, has_three_missions_in_play_order_growing_in_size_and_players) {
    const std::vector<datagen::campaignmission> missions = datagen::campaign_missions();
    ASSERT_EQ(missions.size(), 3u);
    // Side of the map in cells, then number of players. One number serves for width and height, so
    // the maps must be square.
    const std::vector<std::pair<int, std::size_t>> expected{{64, 2}, {128, 3}, {256, 4}};
    for (std::size_t i = 0; i < missions.size(); ++i) {
        SCOPED_TRACE(missions[i].path);
        EXPECT_TRUE(missions[i].path.starts_with("missions/") && missions[i].path.ends_with(".crp"));
        EXPECT_EQ(missions[i].plan.width, expected[i].first);
        EXPECT_EQ(missions[i].plan.height, expected[i].first);
        EXPECT_EQ(missions[i].plan.players.size(), expected[i].second);
        EXPECT_FALSE(missions[i].plan.description.empty());
        // The campaign screen writes the description on one line, from x 430 to its frame's
        // inside edge at 789.
        platform::text_style menu_text;
        menu_text.face = "Arial";
        menu_text.height = 20;
        menu_text.weight = 500;
        EXPECT_EQ(missions[i].plan.description.find_first_of("\r\n"), std::string::npos);
        // The room is 789 - 430 = 359 pixels, measured in the text style set above.
        EXPECT_LE(platform::text_extent(missions[i].plan.description.c_str(), menu_text).width, 359);
        // Comparing neighbours with a strict less-than puts the whole list in order and also rules
        // out two equal paths or names.
        if (i > 0) {
            // The campaign screen lists the files sorted, and shows the names.
            EXPECT_LT(missions[i - 1].path, missions[i].path);
            EXPECT_LT(missions[i - 1].plan.name, missions[i].plan.name);
        }
    }
}

TEST_F(campaign, missions_are_the_same_bytes_on_every_run) {
    datagen::dataplan plan;
    datagen::plan_campaign(plan);
    for (const datagen::datafile& file : plan) {
        SCOPED_TRACE(file.path);
        // A second folder in the root, so that the writer finds the same data files.
        const std::filesystem::path again = gamedata_root() / "again" / std::filesystem::path(file.path).filename();
        // The first copy was written by SetUpTestSuite. The second keeps its file name and differs
        // only in its folder, so anything in the output that changes between runs shows up as a
        // difference.
        ASSERT_TRUE(file.write(again.string()));
        EXPECT_EQ(bytes_of(again), bytes_of(gamedata_root() / file.path));
    }
}

TEST_F(campaign, every_mission_loads_with_a_keep_workers_and_food_for_each_player) {
    for (const datagen::campaignmission& planned : datagen::campaign_missions()) {
        SCOPED_TRACE(planned.path);
        // Made before the world, so that errors logged while the bins and the mission load are
        // caught too.
        log_capture log;
        playedmission played(planned.path);
        ASSERT_TRUE(played.loaded);
        mission& game = played.game();
        EXPECT_EQ(game.get_map().get_width(), planned.plan.width);
        EXPECT_EQ(game.get_map().get_height(), planned.plan.height);
        EXPECT_EQ(game.get_name(), planned.plan.name);
        EXPECT_EQ(game.get_description(), planned.plan.description);
        ASSERT_EQ(game.get_player_count(), static_cast<std::int32_t>(planned.plan.players.size()));
        for (std::int32_t i = 0; i < game.get_player_count(); ++i) {
            SCOPED_TRACE(i);
            const player& side = *game.get_player_direct(i);
            const std::vector<const unit*> keeps = played.units_of(side, TYPE_KEEP);
            // Must stop the test here on failure, since the lines below read keeps[0].
            ASSERT_EQ(keeps.size(), 1u);
            // The start point is held in whole pixels, so the cast drops any fraction of the
            // keep's position before comparing.
            EXPECT_EQ(side.get_start_x(), static_cast<std::int32_t>(keeps[0]->get_x()));
            EXPECT_EQ(side.get_start_y(), static_cast<std::int32_t>(keeps[0]->get_y()));
            EXPECT_GE(played.units_of(side, TYPE_PEASANT).size(), 1u);
            EXPECT_GE(played.units_of(side, TYPE_HARVESTER).size(), 1u);
            EXPECT_GT(side.get_gold(), 0);
            // Near enough for the harvesters, and for a computer player to pick it.
            EXPECT_LE(playedmission::food_distance(game, side), 8.0f);
        }
        EXPECT_GT(theGlobals.theDoodadList->count(), 0);
        EXPECT_FALSE(log.contains("Error")) << log.text();
    }
}

TEST_F(campaign, every_start_can_walk_to_every_other) {
    for (const datagen::campaignmission& planned : datagen::campaign_missions()) {
        SCOPED_TRACE(planned.path);
        playedmission played(planned.path);
        ASSERT_TRUE(played.loaded);
        mission& game = played.game();
        pathfinding& finder = *theGlobals.thePathfinding;
        // Takes each pair once, from the lower index to the higher: two players give 1 path, three
        // give 3 and four give 6.
        for (std::int32_t from = 0; from < game.get_player_count(); ++from)
            for (std::int32_t to = from + 1; to < game.get_player_count(); ++to) {
                SCOPED_TRACE(testing::Message() << from << " to " << to);
                const player& a = *game.get_player_direct(from);
                const player& b = *game.get_player_direct(to);
                ASSERT_TRUE(finder.plan_path(a.get_start_x(), a.get_start_y(), b.get_start_x(), b.get_start_y()));
                ASSERT_FALSE(finder.get_waypoints().empty());
                // The last waypoint must be the goal itself; a path that ends at some nearer point
                // fails here. The check for an empty list comes first because back() needs an
                // element.
                EXPECT_EQ(finder.get_waypoints().back(), (waypoint{b.get_start_x(), b.get_start_y()}));
            }
    }
}

TEST_F(campaign, the_ground_has_water_rock_and_hills_laid_with_their_edge_pieces) {
    // The plan's tiles are indices into this list, so a cell's type and height are found by
    // looking its index up here.
    const std::vector<datagen::tileproperties> tiles = datagen::terrain_tiles();
    for (const datagen::campaignmission& planned : datagen::campaign_missions()) {
        SCOPED_TRACE(planned.path);
        auto has = [&](auto&& wanted) {
            return std::ranges::any_of(planned.plan.tiles, [&](std::int32_t index) {
                return wanted(tiles[static_cast<std::size_t>(index)]);
            });
        };
        EXPECT_TRUE(has([](const datagen::tileproperties& t) { return t.type == 38; }));  // water
        EXPECT_TRUE(has([](const datagen::tileproperties& t) { return t.type == 39; }));  // rock
        // Height counts from 0 here, so this is flat ground one step up, which the loaded tileset
        // reports as level 2.
        EXPECT_TRUE(has([](const datagen::tileproperties& t) { return t.type == 0 && t.height == 1; }));
        EXPECT_TRUE(has([](const datagen::tileproperties& t) { return t.type >= 1 && t.type <= 36; }));
        // Every plateau cell is ringed by hill pieces or more plateau, never by bare lowland.
        const int w = planned.plan.width;
        // The outermost rows and columns are left out so that all four neighbours of a cell exist.
        // Cells are stored row by row: on a map 64 wide, x 3, y 2 is index 2 * 64 + 3 = 131, and
        // the cell above it is 67.
        for (int y = 1; y + 1 < planned.plan.height; ++y)
            for (int x = 1; x + 1 < w; ++x) {
                const auto& here = tiles[static_cast<std::size_t>(planned.plan.tiles[static_cast<std::size_t>(y * w + x)])];
                if (here.type != 0 || here.height != 1)
                    continue;
                for (const auto& [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
                    const auto& next =
                        tiles[static_cast<std::size_t>(planned.plan.tiles[static_cast<std::size_t>((y + dy) * w + x + dx)])];
                    EXPECT_TRUE(next.type >= 1 && next.type <= 36) << x << "," << y;
                }
            }
    }
}

TEST_F(campaign, the_first_mission_starts_the_computer_player_weaker) {
    const missionplan first = datagen::campaign_missions().front().plan;
    ASSERT_EQ(first.players.size(), 2u);
    // Counts everything a player starts with except keeps, so workers are included.
    auto army = [&](std::int32_t owner) {
        return std::ranges::count_if(first.units, [owner](const missionplan::placedunit& u) {
            return u.player == owner && u.type != TYPE_KEEP;
        });
    };
    // Strictly more than double: against 4 units, 8 would fail and 9 would pass.
    EXPECT_GT(army(0), 2 * army(1));
    EXPECT_GT(first.players[0].gold, 2 * first.players[1].gold);
    EXPECT_TRUE(std::ranges::any_of(first.units, [](const missionplan::placedunit& u) {
        return u.player == 0 && u.type == TYPE_SOLDIER;
    }));
}

// Both sides of the first mission in the hands of computer players for a few minutes of game
// time, headless at a fixed frame step: each finds its keep and a field, and sets its workers
// harvesting, and nothing goes wrong on the way.
TEST_F(campaign, computer_players_play_the_first_mission) {
    constexpr std::uint32_t frame_ms = 16;
    constexpr std::uint32_t decision_ms = 40;
    // Three minutes are 180000 ms, which at 16 ms a frame makes 11250 frames.
    constexpr int frames = 3 * 60 * 1000 / static_cast<int>(frame_ms);
    log_capture log;
    playedmission played(datagen::campaign_missions().front().path);
    ASSERT_TRUE(played.loaded);
    // The rates of eating, as the client's start-up reads them.
    const datafile_store rules("settings/gamesettings.ini");
    theGlobals.theFoodIntakeRate = rules.number("game", "food intake rate");
    theGlobals.theHungerDamageRate = rules.number("game", "hunger damage rate");
    theGlobals.theSimulation->start_game(12345);
    reset_game_loop();
    std::array<ai, 2> computers{ai(7), ai(8)};
    // Units each computer player has already met. Those present at the start go in before possess
    // is called, so file_new_unit is called only for units that turn up during play.
    std::array<std::set<unit*>, 2> known;
    std::array<bool, 2> harvested{};
    for (std::size_t i = 0; i < computers.size(); ++i) {
        player& side = *played.game().get_player_direct(static_cast<std::int32_t>(i));
        for (unit* member : snapshot(side.get_units()))
            known[i].insert(member);
        computers[i].possess(&side);
    }
    std::uint32_t since_decision = 0;
    for (int frame = 0; frame < frames; ++frame) {
        // The world moves on first and the computer players decide afterwards, so they judge the
        // state at the end of the frame.
        update_units(frame_ms);
        update_projectiles(frame_ms);
        update_players(frame_ms);
        played.game().regrow_food(static_cast<std::int32_t>(frame_ms));
        since_decision += frame_ms;
        if (since_decision < decision_ms)
            continue;
        // Carrying the remainder over keeps the average at 40 ms. The sum reaches 48 on the third
        // frame and leaves 8, then reaches 40 on the fifth and leaves 0: two decisions in five
        // frames, where resetting to 0 would give one in three. A plain if is enough because a
        // frame is shorter than the interval.
        since_decision -= decision_ms;
        for (std::size_t i = 0; i < computers.size(); ++i) {
            player& side = *computers[i].get_player();
            for (unit* member : snapshot(side.get_units())) {
                // The second member of insert's result is true only if the unit was not in the set
                // yet.
                if (known[i].insert(member).second)
                    computers[i].file_new_unit(member);
                // Stays true once any unit has been seen with food, since the workers may be
                // carrying none when the run ends.
                harvested[i] = harvested[i] || member->get_carried_food() > 0;
            }
            computers[i].decide();
        }
    }
    for (std::size_t i = 0; i < computers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(computers[i].get_main_building(), nullptr);
        EXPECT_GT(computers[i].get_food_area(), 0);
        EXPECT_TRUE(harvested[i]);
    }
    EXPECT_FALSE(log.contains("Error")) << log.text();
}

} // namespace
