/*
 * Builds a small game world through process-wide globals and checks its bookkeeping. The
 * constructor makes the mission, then installs the unit list, projectile list and simulation in
 * theGlobals; spawning, counting and the fog check all go through those same globals. Because each
 * world overwrites and later nulls them, two ruleworld objects must not be alive at once. Messages
 * are recorded only after become_server, in a vector that the send callback shares with the
 * object.
 */
#include "ruleworld.h"

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "netmsg/netmsg.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/quadtree.h"
#include "world/simulation.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The values 0, 1 and 2 are used as bitmap indices, so their order must match the list given to
// make_bins in the constructor.
enum sheet { single, two_frames, three_frames };

// At 10 frames per second each frame lasts 100 ms. The offset is (16, 24) in a 32 x 32 frame:
// centred across, three quarters of the way down.
advbinsprite animation(int sheet_index, int frames) {
    advbinsprite made;
    made.set_bitmap_index(sheet_index);
    made.set_num_frames(frames);
    made.set_num_directions(1);
    made.set_fps(10);
    made.set_offset(ruleworld::frame / 2, ruleworld::frame * 3 / 4);
    return made;
}

// Visits the things in list order and ends at the first null, so an empty list calls visit not at
// all.
template <class T>
void for_each(thingptrlist<T>& list, auto visit) {
    nodeptr<T> at;
    list.get_first(at);
    for (T* thing = list.get(at); thing != nullptr; list.increment(at), thing = list.get(at))
        visit(*thing);
}

} // namespace

ruleworld::ruleworld(int players, int width, int height, std::uint64_t seed) : m_sent(new std::vector<netmsg>) {
    m_world.make_bins({{frame, frame}, {frame, 2 * frame}, {frame, 3 * frame}});
    m_mission = &m_world.make_mission(players, width, height);
    EXPECT_TRUE(m_mission->get_quadtree().init(width, height, 4));
    theGlobals.theUnitList = new thingptrlist<unit>;
    theGlobals.theProjectileList = new thingptrlist<projectile>;
    theGlobals.theSimulation = new simulation;
    theGlobals.theSimulation->start_game(seed);
    // Sight is a diamond in these worlds unless a test changes it; the destructor puts true back.
    theGlobals.theCircularSight = false;
    set_armor_table({0.0f});
}

ruleworld::~ruleworld() {
    // Projectiles point at units, and units sit in the quad-tree: both go first.
    delete theGlobals.theProjectileList;
    m_mission->get_quadtree().clear();
    delete theGlobals.theUnitList;
    delete theGlobals.theSimulation;
    theGlobals.theProjectileList = nullptr;
    theGlobals.theUnitList = nullptr;
    theGlobals.theSimulation = nullptr;
    // The callback holds the m_sent pointer, so it is dropped before that vector is deleted.
    theGlobals.theSendToAll = nullptr;
    theGlobals.theCircularSight = true;
    theGlobals.theFoodIntakeRate = 0;
    theGlobals.theHungerDamageRate = 0;
    delete m_sent;
}

// Sets up a free-standing unit from the spec; nothing here adds it to the unit list, which spawn
// does through spawn_unit.
unit ruleworld::make(const unitspec& spec) const {
    unit made;
    made.set_animation(unitanimation::standing, animation(single, 1));
    made.set_animation(unitanimation::moving, animation(two_frames, 2));
    made.set_animation(unitanimation::attack, animation(two_frames, 2));
    made.set_animation(unitanimation::damaged, animation(single, 1));
    made.set_animation(unitanimation::dying, animation(three_frames, 3));
    made.set_animation(unitanimation::dead, animation(single, 1));
    made.set_animation(unitanimation::construction, animation(single, 1));
    made.set_owner(spec.owner);
    made.set_max_health(spec.max_health);
    made.set_health(static_cast<float>(spec.max_health));
    made.set_damage(spec.damage);
    made.set_armor(spec.armor);
    made.set_range(spec.range);
    made.set_sight(spec.sight);
    made.set_move_speed(spec.move_speed);
    made.set_attack_delay(spec.attack_delay);
    made.set_capabilities(spec.capabilities);
    made.set_category(spec.category);
    made.set_food_intake(spec.food_intake);
    made.set_food_capacity(spec.food_capacity);
    made.place_at(spec.x, spec.y);
    return made;
}

unit& ruleworld::spawn(const unitspec& spec) {
    unit prepared = make(spec);
    nodeptr<unit> at = spawn_unit(prepared, false);
    // The caller gets the unit held in the list, not the local prepared one, which ends with this
    // call.
    unit* spawned = theGlobals.theUnitList->get(at);
    EXPECT_NE(spawned, nullptr);
    return *spawned;
}

// Writes a set of two flat tiles, index 0 at height 0 and index 1 at height 2, then reloads the
// map from it at its present size. The files must exist before init reads them. A failed assertion
// leaves this function only, not the calling test.
void ruleworld::raise_cells(const std::vector<std::pair<int, int>>& cells) {
    m_world.write("settings/hills.ini", "[0]\nupper left = 1\nupper right = 1\nlower left = 1\nlower right = 1\n"
                                        "food = 0\nheight = 0\ntype = 0\n"
                                        "[1]\nupper left = 1\nupper right = 1\nlower left = 1\nlower right = 1\n"
                                        "food = 0\nheight = 2\ntype = 1\n");
    m_world.write_picture("gfx/hills.bmp", tile, 4 * tile);
    map& ground = m_mission->get_map();
    ASSERT_TRUE(ground.init(ground.get_width(), ground.get_height(), 1, "hills"));
    for (const auto& [column, row] : cells)
        ASSERT_TRUE(modify_tile_index(ground, column, row, 1));
}

void ruleworld::set_armor_table(const std::vector<float>& entries) {
    // The old table must be null or come from new[], since it is freed here before the copy is
    // made.
    delete[] theGlobals.theArmorTable;
    theGlobals.theArmorTable = new float[entries.size()];
    std::copy(entries.begin(), entries.end(), theGlobals.theArmorTable);
    theGlobals.theArmorTableSize = static_cast<std::int32_t>(entries.size());
}

void ruleworld::become_server() {
    theGlobals.theBuildMode = buildmode::server;
    // Captures the vector's pointer rather than this, and stores a copy of each message.
    theGlobals.theSendToAll = [sent = m_sent](const netmsg& message) { sent->push_back(message); };
}

int ruleworld::sent_count(int id) const {
    int count = 0;
    for (const netmsg& message : *m_sent)
        count += message.get_id() == id ? 1 : 0;
    return count;
}

// Adds up, for each player, how many of its units see each cell and compares that with the fog's
// own count. It stops at the first mismatch by player, then row, then column; why is left
// untouched when everything agrees.
bool ruleworld::fog_matches_recount(std::string& why) const {
    const map& ground = m_mission->get_map();
    for (int index = 0; index < m_mission->get_player_count(); ++index) {
        player* side = m_mission->get_player_direct(index);
        std::vector<int> expected(static_cast<std::size_t>(ground.get_width() * ground.get_height()), 0);
        for_each(*theGlobals.theUnitList, [&](unit& member) {
            if (member.get_owner() != side->get_number() || member.get_state() == US_DEAD)
                return;
            const int cx = member.get_cell_x();
            const int cy = member.get_cell_y();
            const int reach = member.get_sight();
            for (int j = -reach; j <= reach; ++j)
                for (int i = -reach; i <= reach; ++i) {
                    // With reach 3 the offset (2, 2) is inside the circle, as 8 <= 9, but outside
                    // the diamond, as 4 > 3. A reach of 0 still counts the unit's own cell.
                    const bool inside = theGlobals.theCircularSight ? i * i + j * j <= reach * reach
                                                                    : std::abs(i) + std::abs(j) <= reach;
                    const int x = cx + i;
                    const int y = cy + j;
                    // Cells off the map are skipped; without the x test, one past the right edge
                    // would be counted in the next row.
                    if (inside && x >= 0 && y >= 0 && x < ground.get_width() && y < ground.get_height())
                        ++expected[static_cast<std::size_t>(y * ground.get_width() + x)];
                }
        });
        for (int y = 0; y < ground.get_height(); ++y)
            for (int x = 0; x < ground.get_width(); ++x) {
                // Fog values below zero count as unseen, the same as a recount of 0.
                const int seen = std::max(side->get_fog().get(x, y), 0);
                const int counted = expected[static_cast<std::size_t>(y * ground.get_width() + x)];
                if (seen != counted) {
                    why = "player " + std::to_string(side->get_number()) + " cell (" + std::to_string(x) + ", " +
                          std::to_string(y) + "): fog " + std::to_string(seen) + ", recount " + std::to_string(counted);
                    return false;
                }
            }
    }
    return true;
}

int ruleworld::projectile_count(bool alive_only) const {
    int count = 0;
    // The condition groups as (!alive_only || is_alive()), so with alive_only false dead
    // projectiles still in the list count too.
    for_each(*theGlobals.theProjectileList, [&](projectile& shot) { count += !alive_only || shot.is_alive() ? 1 : 0; });
    return count;
}
