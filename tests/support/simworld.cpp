/*
 * Builds a whole game inside the test's process from a plan and steps it by hand. The constructor
 * makes the engine objects and a plan without units or doodads, the test fills that plan, and
 * start writes it to a mission file and loads the file back. The engine objects sit in theGlobals,
 * which start, the stepping and the look-ups all go through, so two simworlds must not overlap:
 * the end of one destroys the objects of the other.
 */
#include "support/simworld.h"

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "pathfinding/pathfinding.h"
#include "world/fogofwar.h"
#include "world/gameloop.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/simulation.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

simworld::simworld(int players, int width, int height) {
    EXPECT_TRUE(theGlobals.create_all(buildmode::client));
    EXPECT_TRUE(install_generated_world());
    EXPECT_TRUE(install_generated_unit_pictures());
    m_plan = sample_plan(players, width, height);
    m_plan.units.clear();
    m_plan.doodads.clear();
}

simworld::~simworld() {
    // Goes before destroy_all, while the engine objects still exist. The flags set below are put
    // back so that a test that changed them leaves nothing to the next one.
    reset_game_loop();
    theGlobals.destroy_all();
    theGlobals.theNetworkGame = false;
    theGlobals.theBuildMode = buildmode::client;
}

// Only adds to the plan, which start reads once: a unit placed after start does not appear in the
// running game.
void simworld::place(std::int32_t owner, std::int32_t type, float x, float y) {
    m_plan.units.push_back({owner, type, x, y});
}

bool simworld::start() {
    if (!generate_mission(m_plan, "generated.mis")) {
        ADD_FAILURE() << "the mission was not generated";
        return false;
    }
    theGlobals.theMission = new mission;
    theGlobals.theMission->set_network_players(m_networkPlayers);
    if (!theGlobals.theMission->load("generated.mis")) {
        ADD_FAILURE() << "the generated mission did not load";
        return false;
    }
    if (theGlobals.thePathfinding == nullptr ||
        !theGlobals.thePathfinding->set_map(theGlobals.theMission->get_map())) {
        ADD_FAILURE() << "no path-finding grid";
        return false;
    }
    theGlobals.theSimulation->start_game(seed);
    reset_game_loop();
    return true;
}

mission& simworld::game() { return *theGlobals.theMission; }

player& simworld::side(std::int32_t index) { return *theGlobals.theMission->get_player_direct(index); }

unit* simworld::find(std::int32_t index, std::int32_t type, int nth) {
    const std::int32_t owner = side(index).get_number();
    for (unit* member : units()) {
        // The count drops only on a match of owner and type, as && stops before it otherwise: with
        // nth 1 the first match sees 1 and leaves 0, and the second is returned.
        if (member->get_owner() == owner && member->get_type() == type && nth-- == 0)
            return member;
    }
    return nullptr;
}

std::vector<unit*> simworld::units() const {
    std::vector<unit*> found;
    thingptrlist<unit>& list = *theGlobals.theUnitList;
    nodeptr<unit> at;
    list.get_first(at);
    for (unit* member = list.get(at); member != nullptr; list.increment(at), member = list.get(at))
        found.push_back(member);
    std::reverse(found.begin(), found.end());
    return found;
}

void simworld::run_frames(int frames) {
    for (int i = 0; i < frames; ++i) {
        update_units(frame_ms);
        update_projectiles(frame_ms);
        update_players(frame_ms);
    }
}

// Asks done before each frame and once more after the last, so max_frames 0 just tests the
// condition.
bool simworld::run_until(const std::function<bool()>& done, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
        if (done())
            return true;
        run_frames(1);
    }
    return done();
}

bool simworld::fog_matches_units() const {
    mission& current = *theGlobals.theMission;
    std::vector<std::vector<int>> before;
    for (std::int32_t p = 0; p < current.get_player_count(); ++p) {
        const fogofwar& fog = current.get_player_direct(p)->get_fog();
        before.emplace_back();
        for (int i = 0; i < fog.get_width() * fog.get_height(); ++i)
            before.back().push_back(fog.get_index(i));
    }
    const std::vector<unit*> all = units();
    auto seeing = [](const unit* member) { return member->get_health() >= 1 && member->get_state() != US_INSIDE; };
    // Takes every unit's sight away; a count still above zero then belongs to no unit. A cell seen
    // by two units but counted 3 is left at 1 and fails.
    for (unit* member : all)
        member->update_sight(false);
    bool matches = true;
    for (std::int32_t p = 0; p < current.get_player_count(); ++p) {
        const fogofwar& fog = current.get_player_direct(p)->get_fog();
        for (int i = 0; i < fog.get_width() * fog.get_height(); ++i)
            matches = matches && fog.get_index(i) <= 0;
    }
    for (unit* member : all) {
        // Only units that should see get their sight back, so sight still held by a dead unit or
        // one inside another shows up as a difference from the saved counts.
        if (seeing(member))
            member->update_sight(true);
    }
    for (std::int32_t p = 0; p < current.get_player_count(); ++p) {
        const fogofwar& fog = current.get_player_direct(p)->get_fog();
        for (int i = 0; i < fog.get_width() * fog.get_height(); ++i)
            matches = matches && fog.get_index(i) == before[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)];
    }
    return matches;
}
