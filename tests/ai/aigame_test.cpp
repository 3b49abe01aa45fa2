// Whole games between two computer players on a generated mission, headless at the world
// tests' fixed frame step and seed.

#include "ai/ai.h"
#include "ai/aithread.h"

#include "support/simworld.h"
#include "aiworld.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "foundation/thread.h"
#include "foundation/threadmsgids.h"
#include "platform/clock.h"
#include "world/command.h"
#include "world/map.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

// A game is decided well within this.
constexpr int GAME_MINUTES = 10;
constexpr int GAME_FRAMES = GAME_MINUTES * 60 * 1000 / static_cast<int>(simworld::frame_ms);
// Computer players decide every 40 ms.
constexpr std::uint32_t DECISION_MS = 40;
constexpr float tile = GENERATED_TILE_SIDE;

float at(int cell) { return cell * tile + tile / 2; }

// What one side was seen doing.
struct sideprogress {
    bool harvested = false;
    bool built = false;
    bool trained = false;
    bool attacked = false;
};

// The state a game ends in: every unit's id, type, owner, place, health and state, and every
// side's gold and food.
using unitrecord = std::tuple<std::uint32_t, std::int32_t, std::int32_t, float, float, std::int32_t, std::int32_t>;
struct endstate {
    int frames = 0;
    int winner = -1;
    std::vector<unitrecord> units;
    std::vector<std::int32_t> resources;
    bool operator==(const endstate&) const = default;
};

// Two sides facing each other across the map, each with a keep, a harvester, two peasants and a
// small field of six cells. The data set gains a barracks that trains peasants into soldiers
// and two hero types; workers eat nothing. The keeps are weakened so that a few soldiers can
// take one.
class aigame {
public:
    aigame() : m_world(2) {
        missionplan& plan = m_world.plan();
        std::fill(plan.food.begin(), plan.food.end(), NO_FOOD);
        std::replace(plan.tiles.begin(), plan.tiles.end(), static_cast<std::int32_t>(TILE_FIELD),
                     static_cast<std::int32_t>(TILE_GRASS));
        constexpr std::array<int, 2> keep_column{8, 55};
        for (int side = 0; side < 2; ++side) {
            const int column = keep_column[static_cast<std::size_t>(side)];
            for (int y = 14; y < 17; ++y)
                for (int x = column - 1; x < column + 1; ++x) {
                    plan.tiles[static_cast<std::size_t>(y * plan.width + x)] = TILE_FIELD;
                    plan.food[static_cast<std::size_t>(y * plan.width + x)] = 30;
                }
            plan.players[static_cast<std::size_t>(side)].gold = 1500 + 100 * side;
            m_world.place(side, TYPE_KEEP, at(column), at(8));
            m_world.place(side, TYPE_HARVESTER, at(column + 2), at(10));
            m_world.place(side, TYPE_PEASANT, at(column - 2), at(10));
            m_world.place(side, TYPE_PEASANT, at(column - 1), at(11));
        }
        EXPECT_TRUE(m_world.start());
        // An army of 3 for a six-cell field: (5 x 6) / (2 x 5).
        theGlobals.theFoodIntakeRate = 5000;
        for (int side = 0; side < 2; ++side) {
            add_barracks(m_world.side(side));
            unit* keep = m_world.find(side, TYPE_KEEP);
            keep->set_build_speed(1000);
            keep->set_health(400.0f);
        }
    }

    player& side(int index) { return m_world.side(index); }
    int winner() { return side(0).has_won() ? 0 : (side(1).has_won() ? 1 : -1); }
    void run_frame() { m_world.run_frames(1); }

    endstate end(int frames) {
        endstate state;
        state.frames = frames;
        state.winner = winner();
        for (unit* member : m_world.units())
            state.units.emplace_back(member->get_id(), member->get_type(), member->get_owner(), member->get_x(),
                                     member->get_y(), member->get_health(), member->get_state());
        for (int i = 0; i < 2; ++i) {
            state.resources.push_back(side(i).get_gold());
            state.resources.push_back(side(i).get_food());
        }
        return state;
    }

private:
    // Quick to build and to train in, and cheap, with builders that build and workers that
    // eat nothing.
    static void add_barracks(player& owner) {
        add_test_types(owner);
        owner.get_unit_template(TYPE_PEASANT)->set_build_speed(200);
        owner.get_unit_template(TYPE_PEASANT)->set_food_intake(0);
        owner.get_unit_template(TYPE_HARVESTER)->set_food_intake(0);
        unit& barracks = *owner.get_unit_template(TYPE_BARRACKS);
        barracks.set_cost(100);
        barracks.set_max_health(200);
        barracks.set_build_speed(1000);
    }

    simworld m_world;
};

// A computer player on the test's thread, told before each decision what its player would post
// to its thread: TM_NEW_UNIT for every unit the player has gained, TM_UNIT_COMPLETED for every
// one that has become complete.
class toldcomputer {
public:
    toldcomputer(std::uint64_t seed, player& played) : m_computer(seed), m_played(played) {
        for (unit* member : snapshot(played.get_units()))
            m_known.insert(member);
        m_computer.possess(&played);
    }

    void decide() {
        for (unit* member : snapshot(m_played.get_units())) {
            if (m_known.insert(member).second)
                m_computer.file_new_unit(member);
            if (!member->is_complete())
                m_incomplete.insert(member);
            else if (m_incomplete.erase(member) != 0)
                m_computer.unit_completed(member);
        }
        m_computer.decide();
    }

    ai& computer() { return m_computer; }

private:
    ai m_computer;
    player& m_played;
    std::set<unit*> m_known;
    std::set<unit*> m_incomplete;
};

// Both computer players on the test's thread, deciding every 40 ms of game time, in the same
// order.
class synchronousgame : public aigame {
public:
    explicit synchronousgame(std::uint64_t seed)
        : m_computers{toldcomputer(seed, side(0)), toldcomputer(seed + 1, side(1))} {}

    endstate play() {
        std::uint32_t since_decision = 0;
        for (int frame = 0; frame < GAME_FRAMES; ++frame) {
            if (winner() >= 0)
                return end(frame);
            run_frame();
            since_decision += simworld::frame_ms;
            if (since_decision < DECISION_MS)
                continue;
            since_decision -= DECISION_MS;
            for (int i = 0; i < 2; ++i) {
                m_computers[static_cast<std::size_t>(i)].decide();
                note(i);
            }
        }
        return end(GAME_FRAMES);
    }

    const sideprogress& progress(int index) const { return m_progress[static_cast<std::size_t>(index)]; }

private:
    void note(int index) {
        ai& computer = m_computers[static_cast<std::size_t>(index)].computer();
        sideprogress& seen = m_progress[static_cast<std::size_t>(index)];
        // No side starts with a soldier: every one has come out of the barracks.
        for (unit* member : snapshot(side(index).get_units())) {
            seen.harvested = seen.harvested || member->get_carried_food() > 0;
            seen.trained = seen.trained || member->get_type() == TYPE_SOLDIER;
        }
        const unit* trainer = computer.get_training_building();
        seen.built = seen.built || (trainer != nullptr && trainer->is_complete());
        seen.attacked = seen.attacked || computer.get_attackers().count() > 0;
    }

    std::array<toldcomputer, 2> m_computers;
    std::array<sideprogress, 2> m_progress;
};

TEST(ai_game, two_computer_players_harvest_build_train_attack_and_one_wins) {
    synchronousgame game(7);
    const endstate ended = game.play();
    ASSERT_GE(ended.winner, 0) << "no winner within " << GAME_MINUTES << " minutes";
    EXPECT_TRUE(game.side(1 - ended.winner).has_lost());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(game.progress(i).harvested);
        EXPECT_TRUE(game.progress(i).built);
        EXPECT_TRUE(game.progress(i).trained);
        EXPECT_TRUE(game.progress(i).attacked);
    }
}

TEST(ai_game, the_same_seed_plays_the_same_game) {
    const endstate first = synchronousgame(7).play();
    const endstate again = synchronousgame(7).play();
    EXPECT_EQ(first.winner, again.winner);
    EXPECT_EQ(first.frames, again.frames);
    EXPECT_TRUE(first == again);
}

// The real set-up: each computer player on its own thread, told by its player, deciding every
// 40 ms of wall-clock time while the test's thread runs the world's frames.
TEST(ai_game, computer_players_on_their_own_threads_play_until_one_wins) {
    aigame game;
    // This data set's workers eat nothing, so a computer player recruits for as long as it has
    // gold, and six cells of field bring little back. How the gold splits between recruits and
    // soldiers depends on when each decision lands, which on wall-clock time differs from run to
    // run: a game could end with both sides broke after their first armies fell, a dead end of
    // the data set, not of the threads. Gold to spare keeps the test about the threads.
    for (int i = 0; i < 2; ++i)
        game.side(i).set_gold(1000000);
    std::array<std::unique_ptr<thread>, 2> computers;
    for (int i = 0; i < 2; ++i) {
        computers[static_cast<std::size_t>(i)] = std::make_unique<thread>();
        ASSERT_TRUE(computers[static_cast<std::size_t>(i)]->start(ai_thread_entry));
        game.side(i).set_ai_thread(computers[static_cast<std::size_t>(i)].get());
        player* played = &game.side(i);
        computers[static_cast<std::size_t>(i)]->post(TM_POSSESS, sizeof played, &played);
    }
    // Four frames to a millisecond at most, about 64 times as fast as played: the computer
    // players still decide every few seconds of the game.
    // They think on wall-clock time, so on a busy machine they get fewer turns per game
    // minute and the game runs longer; it still ends as soon as one side wins.
    constexpr int threaded_game_minutes = 3 * GAME_MINUTES;
    constexpr int threaded_game_frames = 3 * GAME_FRAMES;
    for (int frame = 0; frame < threaded_game_frames && game.winner() < 0; ++frame) {
        game.run_frame();
        if (frame % 4 == 3)
            platform::sleep_ms(1);
    }
    for (int i = 0; i < 2; ++i) {
        computers[static_cast<std::size_t>(i)]->stop();
        game.side(i).set_ai_thread(nullptr);
    }
    EXPECT_GE(game.winner(), 0) << "no winner within " << threaded_game_minutes << " minutes";
}

// One side against a bystander's keep on grass, with a small field below its own keep: a
// computer player plays it for a game minute, deciding every 40 ms of game time.
class oneside {
public:
    static constexpr int keep_column = 8;

    oneside() : m_world(2) {
        missionplan& plan = m_world.plan();
        std::fill(plan.food.begin(), plan.food.end(), NO_FOOD);
        std::replace(plan.tiles.begin(), plan.tiles.end(), static_cast<std::int32_t>(TILE_FIELD),
                     static_cast<std::int32_t>(TILE_GRASS));
        std::replace(plan.tiles.begin(), plan.tiles.end(), static_cast<std::int32_t>(TILE_WATER),
                     static_cast<std::int32_t>(TILE_GRASS));
        for (int y = 14; y < 17; ++y)
            for (int x = keep_column - 1; x < keep_column + 1; ++x) {
                plan.tiles[cell(x, y)] = TILE_FIELD;
                plan.food[cell(x, y)] = 30;
            }
        plan.players[0].gold = 5000;
        m_world.place(0, TYPE_KEEP, at(keep_column), at(8));
        m_world.place(1, TYPE_KEEP, at(55), at(8));
    }

    missionplan& plan() { return m_world.plan(); }
    std::size_t cell(int x, int y) { return static_cast<std::size_t>(y * m_world.plan().width + x); }
    void place(std::int32_t type, int x, int y) { m_world.place(0, type, at(x), at(y)); }
    bool start() {
        if (!m_world.start())
            return false;
        add_test_types(m_world.side(0));
        return true;
    }
    player& side() { return m_world.side(0); }
    simworld& world() { return m_world; }

    // A game minute; after each decision, what is given.
    void play_minute(toldcomputer& computer, const std::function<void()>& after_decision) {
        std::uint32_t since_decision = 0;
        for (int frame = 0; frame < 60 * 1000 / static_cast<int>(simworld::frame_ms); ++frame) {
            m_world.run_frames(1);
            since_decision += simworld::frame_ms;
            if (since_decision < DECISION_MS)
                continue;
            since_decision -= DECISION_MS;
            computer.decide();
            after_decision();
        }
    }

private:
    simworld m_world;
};

// A worker on its way to the keep to be made a harvester there holds no recruiting back: it may
// never get there. Ringed by water, the peasant here never does; held back by it, the keep
// recruited nobody for good.
TEST(ai_rules, a_peasant_that_cannot_reach_the_keep_holds_back_no_recruits) {
    oneside game;
    constexpr int island_x = 30;
    constexpr int island_y = 30;
    for (int y = island_y - 3; y <= island_y + 3; ++y)
        for (int x = island_x - 3; x <= island_x + 3; ++x)
            if (std::max(std::abs(x - island_x), std::abs(y - island_y)) >= 2)
                game.plan().tiles[game.cell(x, y)] = TILE_WATER;
    game.place(TYPE_PEASANT, island_x, island_y);
    ASSERT_TRUE(game.start());
    unit* islander = game.world().find(0, TYPE_PEASANT);
    ASSERT_NE(islander, nullptr);
    const float start_x = islander->get_x();
    const float start_y = islander->get_y();
    toldcomputer computer(3, game.side());
    std::set<unit*> units;
    bool sent = false;
    game.play_minute(computer, [&] {
        sent = sent || islander->get_command_kind() == CMD_UPGRADE;
        for (unit* member : snapshot(game.side().get_units()))
            units.insert(member);
    });
    // It was sent, and is still on its island, a peasant.
    EXPECT_TRUE(sent);
    EXPECT_EQ(islander->get_type(), TYPE_PEASANT);
    EXPECT_LT(std::hypot(islander->get_x() - start_x, islander->get_y() - start_y), 2 * tile);
    // The keep and the peasant, and the recruits.
    EXPECT_GT(units.size(), 2u) << "the keep recruited nobody";
}

// A harvester takes its harvest to the nearest storehouse of its side, whichever it is: a side
// whose first keep has fallen keeps harvesting for its second one.
TEST(ai_rules, harvesters_are_sent_out_while_any_storehouse_of_the_side_stands) {
    oneside game;
    game.place(TYPE_KEEP, oneside::keep_column, 22);
    game.place(TYPE_HARVESTER, oneside::keep_column + 3, 15);
    game.place(TYPE_HARVESTER, oneside::keep_column + 3, 16);
    ASSERT_TRUE(game.start());
    toldcomputer computer(5, game.side());
    unit* first_keep = computer.computer().get_main_building();
    ASSERT_NE(first_keep, nullptr);
    {
        global_lock_guard guard;
        first_keep->set_health(0.0f);
    }
    // What the side gains: food brought home, and the gold a full granary turns it into.
    long long stored = 0;
    std::int32_t food = game.side().get_food();
    std::int32_t gold = game.side().get_gold();
    game.play_minute(computer, [&] {
        stored += std::max(0, game.side().get_food() - food) + std::max(0, game.side().get_gold() - gold);
        food = game.side().get_food();
        gold = game.side().get_gold();
    });
    EXPECT_GT(stored, 0) << "nothing harvested for the second keep";
}

} // namespace
