/*
 * Feeds scripted mouse and key events to the game interface and checks the selection, the unit
 * orders and the view that follow. The fixture places units in a small world and in the global
 * list of visible units, which the clicks and boxes are tested against. A test then changes the
 * state of the input devices and runs a frame, in which the interface acts on that input. Results
 * are read back from the command queues, the selection list and the view position. Since the
 * cursor moves in steps of 1.8 pixels, the pointing helpers return the pixel really reached, and
 * many expectations are built from it.
 */
#include "interfaceworld.h"

#include "foundation/globals.h"
#include "input/keymap_files.h"
#include "interface/gameinterface.h"
#include "pathfinding/pathfinding.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <vector>

namespace {

// What a unit has been told to do: one entry of its command queue.
struct order {
    // The defaults stand for whatever a command does not carry, so an expected {CMD_BUY} compares
    // equal to an order without point or target. Targets compare by address: the order must name
    // that very unit, not one like it.
    int kind = CMD_STOP;
    int x = 0;
    int y = 0;
    const unit* target = nullptr;
    friend bool operator==(const order&, const order&) = default;
};

// GoogleTest finds this through argument-dependent lookup and prints the fields when a comparison
// of orders fails, in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const order& o) {
    return out << "{kind " << o.kind << " at " << o.x << "," << o.y << " target " << o.target << "}";
}

// Copies the queue from its head on, so a comparison also checks the sequence of the orders and
// that there is none too many.
std::vector<order> orders_of(unit& member) {
    std::vector<order> orders;
    for (const command* c = member.get_queue().get_head(); c != nullptr; c = c->next) {
        order o{c->kind};
        if (const auto* point = dynamic_cast<const pointcommand*>(c)) {
            o.x = point->x;
            o.y = point->y;
        } else if (const auto* aimed = dynamic_cast<const targetcommand*>(c)) {
            o.target = aimed->target;
        } else if (const auto* recruit = dynamic_cast<const recruitcommand*>(c)) {
            // A recruit order has no place on the map; the index of the unit template goes into x,
            // and tests write it as {CMD_RECRUIT_HERO, 2}.
            o.x = recruit->index;
        } else if (const auto* site = dynamic_cast<const buildcommand*>(c)) {
            o.x = site->x;
            o.y = site->y;
            // For a construction the target is the template of the building, since the building
            // itself does not stand yet.
            o.target = site->unit_template;
        }
        orders.push_back(o);
    }
    return orders;
}

constexpr int hotspot_x = 2;  // every cursor of the fixture's layout points from (2, 3)
constexpr int hotspot_y = 3;
// The map is 2048 pixels each way, so with a view of 800 x 450 the top left corner of the view
// goes at most to 1248 and 1598.
constexpr int max_view_x = 64 * 32 - 800;  // the fixture's map: 64 x 64 cells of 32 pixels
constexpr int max_view_y = 64 * 32 - 450;
constexpr int frame_ms = 20;
// 16 pixels: the distance the view scrolls in one frame of 20 ms.
constexpr float scroll_step = 800 * frame_ms * 0.001f;  // the fixture's scroll rate

// The mouse count that brings the cursor, from the clamp at the screen's edge, nearest to the
// pointing pixel p; the cursor moves 1.8 pixels per count.
int counts_to(int p, int hotspot) {
    int best = 0;
    int best_miss = 1 << 30;
    // Rounding down twice can put the best count beside the plain quotient, so its neighbours are
    // tried too. For p = 310 and hotspot 2 the quotient is 172; 172 counts reach 309 and 173 reach
    // 311, both one pixel off, and the strict comparison keeps the smaller count.
    for (int k = static_cast<int>(p / 1.8f) - 2; k <= static_cast<int>(p / 1.8f) + 2; ++k) {
        const int reached = static_cast<int>(static_cast<float>(-hotspot) + static_cast<float>(k) * 1.8f) + hotspot;
        if (std::abs(reached - p) < best_miss) {
            best_miss = std::abs(reached - p);
            best = k;
        }
    }
    return best;
}

class inputprocessor_test : public ::testing::Test {
protected:
    // The pathfinder is a global object, so each test hands it the map of its own world. A
    // constructor cannot use the fatal ASSERT macros, hence EXPECT.
    inputprocessor_test() { EXPECT_TRUE(theGlobals.thePathfinding->set_map(env.world().get_map())); }
    // The visible list is global and was given the addresses of this test's units. The body of the
    // destructor runs before env is destroyed, so the list is emptied while the world still
    // stands, and the next test starts with none of them.
    ~inputprocessor_test() override { theGlobals.theVisibleUnitList->clear(); }

    gameinterface& hud() { return env.hud(); }
    platform::input_devices& devices() { return hud().get_input().devices(); }
    player& local() { return *env.world().get_player(0); }

    // A soldier (or, at speed 0, a building) of the owner whose 32 x 32 picture hangs from its
    // foot point at (x, y), in view. The local player is number 1, the enemy 2.
    unit& place(int owner, float x, float y, std::uint32_t capabilities = 0, int speed = 50) {
        unit& made = env.make_unit(0, owner, x, y);
        made.set_move_speed(speed);
        made.set_damage(5);
        made.set_capabilities(capabilities);
        env.give_picture(made, 32, 32);
        // The position is moved past the last unit before adding, which puts the new one behind
        // those placed earlier. That order matters where pictures overlap, because a click can
        // depend on it.
        nodeptr<unit> end;
        theGlobals.theVisibleUnitList->get_last(end);
        theGlobals.theVisibleUnitList->increment(end);
        theGlobals.theVisibleUnitList->add(end, &made);
        return made;
    }

    // One frame of the game after the scripted input.
    void frame(int elapsed_ms = 0) { hud().update(elapsed_ms); }
    // Codes from mouse_left upward are mouse buttons; the device wants them counted from 0, which
    // mouse_left itself becomes.
    void key(int code, bool down) {
        if (code >= keys::mouse_left)
            devices().mouse_button(code - keys::mouse_left, down);
        else
            devices().key(code, down);
    }
    // A key or button pressed in one frame and let go in the next.
    void tap(int code) {
        // Some actions happen on the press and others on the release, so both must be seen in
        // frames of their own before a test reads the outcome.
        key(code, true);
        frame();
        key(code, false);
        frame();
    }

    // Puts the pointing pixel on (x, y), or within a pixel of it, in frames that take no time.
    std::pair<int, int> point_at(int x, int y) {
        // A throw far past the top left corner leaves the cursor clamped there, whatever its
        // position before, and counts_to counts from that place. The frame in between has to apply
        // the clamp before the second move is sent.
        devices().mouse_move(-10000, -10000);
        frame();
        devices().mouse_move(counts_to(x, hotspot_x), counts_to(y, hotspot_y));
        frame();
        return {hud().get_mouse_x(), hud().get_mouse_y()};
    }
    // The pointer moved on by the counts nearest to (x, y) in one frame, as a drag does.
    std::pair<int, int> drag_to(int x, int y, int elapsed_ms = 0) {
        // Moves relative to the present pixel without a detour through the corner, which would
        // pull a drag box along. A distance of 170 pixels becomes 94 counts, or 169.2 pixels, so
        // callers use the returned point.
        devices().mouse_move(static_cast<int>(std::lround((x - hud().get_mouse_x()) / 1.8)),
                             static_cast<int>(std::lround((y - hud().get_mouse_y()) / 1.8)));
        frame(elapsed_ms);
        return {hud().get_mouse_x(), hud().get_mouse_y()};
    }
    void click_at(int x, int y, int button = keys::mouse_left) {
        point_at(x, y);
        tap(button);
    }

    // The set drops the order of the selection, so tests compare membership alone. On the way it
    // checks that each listed unit also carries its own selected flag.
    std::set<unit*> selected() {
        std::set<unit*> units;
        thingptrlist<unit>& list = hud().get_selection();
        nodeptr<unit> at;
        list.get_first(at);
        for (unit* u = list.get(at); u != nullptr; list.increment(at), u = list.get(at)) {
            EXPECT_TRUE(u->is_selected());
            units.insert(u);
        }
        // A unit listed twice enters the set once, so the count would differ from the set's size
        // and the test would fail.
        EXPECT_EQ(hud().get_selection_count(), static_cast<int>(units.size()));
        return units;
    }

    // Replaces the whole visible list: units placed earlier but not named here still exist in the
    // world yet no longer count as in view.
    void visible_in_order(const std::vector<unit*>& units) {
        theGlobals.theVisibleUnitList->clear();
        nodeptr<unit> end;
        theGlobals.theVisibleUnitList->get_first(end);
        for (unit* u : units) {
            theGlobals.theVisibleUnitList->add(end, u);
            theGlobals.theVisibleUnitList->increment(end);
        }
    }

    interfaceworld env;
};

TEST_F(inputprocessor_test, a_drag_box_selects_exactly_the_own_mobile_units_inside_it) {
    unit& first = place(1, 100, 100);
    unit& second = place(1, 200, 150);
    unit& enemy = place(2, 150, 120);
    unit& farm = place(1, 180, 100, 0, 0);
    unit& outside = place(1, 400, 300);
    // The same five units in both directions, so that the result cannot hang on whether an own
    // soldier, the enemy or the building is met first in the list.
    const std::vector<std::vector<unit*>> orders{{&first, &enemy, &second, &farm, &outside},
                                                 {&outside, &farm, &second, &enemy, &first}};
    for (const std::vector<unit*>& in_view : orders) {
        SCOPED_TRACE(in_view.front() == &first ? "own first" : "own last");
        visible_in_order(in_view);
        // A unit outside the box starts selected, which shows that a box without shift replaces
        // the selection and does not add to it.
        env.select({&outside});
        const auto [x0, y0] = point_at(90, 90);
        key(keys::mouse_left, true);
        frame();
        const auto [x1, y1] = drag_to(260, 200);
        // While the button is held the box is drawn and the selection follows it.
        EXPECT_EQ(selected(), (std::set<unit*>{&first, &second}));
        const platform::rect box = hud().get_drag_rect();
        EXPECT_EQ(std::vector<int>({box.left, box.top, box.right, box.bottom}), std::vector<int>({x0, y0, x1, y1}));
        EXPECT_TRUE(hud().take_box_select());
        key(keys::mouse_left, false);
        frame();
        EXPECT_EQ(selected(), (std::set<unit*>{&first, &second}));
        EXPECT_EQ(hud().get_drag_rect().top, gameinterface::drag_none);
        EXPECT_FALSE(hud().take_box_select());
        EXPECT_FALSE(enemy.is_selected() || farm.is_selected() || outside.is_selected());
    }
}

// A click would take either of these two, as the click table below shows; a box leaves both out
// and ends with an empty selection.
TEST_F(inputprocessor_test, a_box_over_a_building_and_an_enemy_soldier_alone_selects_neither) {
    unit& farm = place(1, 100, 100, 0, 0);
    unit& enemy = place(2, 200, 150);
    for (const std::vector<unit*>& in_view : {std::vector<unit*>{&farm, &enemy}, std::vector<unit*>{&enemy, &farm}}) {
        visible_in_order(in_view);
        point_at(90, 90);
        key(keys::mouse_left, true);
        frame();
        drag_to(260, 200);
        key(keys::mouse_left, false);
        frame();
        EXPECT_TRUE(selected().empty());
    }
}

// Two soldiers under the pointer: a click takes the first, a box both.
TEST_F(inputprocessor_test, a_press_moved_less_than_4_pixels_is_a_click) {
    unit& first = place(1, 170, 200);
    unit& second = place(1, 170, 200);
    std::set<int> moved;
    // Six starting counts put the cursor at different fractions of a pixel, so the same 3.6 pixels
    // read differently. From 185.2 it goes to 188.8, which is 3 whole pixels and a click; from
    // 179.8 it goes to 183.4, which is 4 and a box.
    for (int k = 100; k < 106; ++k) {
        devices().mouse_move(-10000, -10000);
        frame();
        devices().mouse_move(k, counts_to(210, hotspot_y));
        frame();
        const int x0 = hud().get_mouse_x();
        key(keys::mouse_left, true);
        frame();
        devices().mouse_move(2, 0);  // 3.6 pixels: 3 or 4 on the screen by where the cursor stood
        frame();
        const int dx = hud().get_mouse_x() - x0;
        moved.insert(dx);
        key(keys::mouse_left, false);
        frame();
        SCOPED_TRACE(dx);
        const std::set<unit*> click{&first};
        const std::set<unit*> box{&first, &second};
        EXPECT_EQ(selected(), dx < 4 ? click : box);
    }
    // Both distances must have come up, or the loop would have tested one side of the threshold
    // only.
    EXPECT_EQ(moved, (std::set<int>{3, 4}));
}

TEST_F(inputprocessor_test, a_click_takes_an_own_soldier_before_an_enemy_before_an_own_building) {
    struct row {
        const char* name;
        std::vector<int> kinds;  // 0 own soldier, 1 enemy, 2 own building, all under the point
        int chosen;              // index into kinds, -1 for none
    };
    // Own soldiers win over enemies and enemies over own buildings, wherever they stand in the
    // list. Among equals the list decides: the last of two enemies is taken, while of two own
    // soldiers the test above expects the first.
    const row rows[] = {
        {"own soldier among all", {2, 1, 0}, 2},
        {"enemy over a building", {2, 1}, 1},
        {"enemy under a building", {1, 2}, 0},
        {"the last of two enemies", {1, 1}, 1},
        {"a building alone", {2}, 0},
        {"nothing", {}, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<unit*> units;
        for (int kind : r.kinds)
            units.push_back(&place(kind == 1 ? 2 : 1, 300, 200, 0, kind == 2 ? 0 : 50));
        // Units of earlier rows still stand at the same point; leaving them out of the visible
        // list keeps them from catching this row's click.
        visible_in_order(units);
        unit& elsewhere = place(1, 500, 300);
        // Something else is selected beforehand, so the row with nothing under the point shows
        // that a click on bare ground clears the selection.
        env.select({&elsewhere});
        click_at(310, 210);
        std::set<unit*> expected;
        if (r.chosen >= 0)
            expected.insert(units[static_cast<std::size_t>(r.chosen)]);
        EXPECT_EQ(selected(), expected);
    }
}

TEST_F(inputprocessor_test, shift_adds_own_soldiers_and_drops_the_rest) {
    unit& first = place(1, 100, 100);
    unit& second = place(1, 300, 100);
    unit& enemy = place(2, 500, 100);
    click_at(510, 110);
    EXPECT_EQ(selected(), (std::set<unit*>{&enemy}));

    // Shift stays down over all the clicks up to its release below. What it does depends on the
    // unit clicked: an own soldier joins and pushes out the enemy selected before, but an enemy
    // clicked later joins the soldiers without pushing them out.
    key(keys::lshift, true);
    frame();
    click_at(110, 110);
    EXPECT_EQ(selected(), (std::set<unit*>{&first})) << "the enemy goes, the soldier joins";
    click_at(310, 110);
    EXPECT_EQ(selected(), (std::set<unit*>{&first, &second}));
    click_at(110, 110);
    EXPECT_EQ(selected(), (std::set<unit*>{&first, &second})) << "a unit joins once";
    click_at(510, 110);
    EXPECT_EQ(selected(), (std::set<unit*>{&first, &second, &enemy})) << "a click with add takes the enemy too";
    key(keys::lshift, false);
    frame();
    click_at(310, 110);
    EXPECT_EQ(selected(), (std::set<unit*>{&second}));
}

TEST_F(inputprocessor_test, control_groups_store_and_recall_the_selection) {
    unit& first = place(1, 100, 100);
    unit& second = place(1, 300, 100);
    env.select({&first, &second});
    key(keys::lctrl, true);
    frame();
    tap(keys::digit3);
    key(keys::lctrl, false);
    frame();
    // Narrows the selection to one unit first, so that the recall visibly brings back both.
    click_at(110, 110);
    EXPECT_EQ(selected(), (std::set<unit*>{&first}));
    tap(keys::digit3);
    EXPECT_EQ(selected(), (std::set<unit*>{&first, &second}));
    tap(keys::digit1);
    EXPECT_TRUE(selected().empty()) << "group 1 was never stored";
}

TEST_F(inputprocessor_test, the_wheel_walks_the_living_heroes_of_the_player) {
    unit& soldier = place(1, 100, 100);
    unit& dead = place(1, 150, 100);
    unit& first = place(1, 200, 100);
    unit& last = place(1, 300, 100);
    for (unit* u : {&soldier, &dead, &first, &last}) {
        u->set_hero(u != &soldier);
        // The wheel walks in the order the units were added to the player: dead, first, last. The
        // soldier is added as well to show that units that are no heroes are skipped.
        local().add_unit(u);
    }
    dead.set_health(0.0f);
    const auto turn = [&](int direction) {
        devices().mouse_wheel(direction);
        frame();
        // The second frame brings no new wheel motion. If it stepped once more, the expected hero
        // would already be passed.
        frame();
        return selected();
    };
    EXPECT_EQ(turn(1), (std::set<unit*>{&first})) << "the dead hero is passed over";
    EXPECT_EQ(turn(1), (std::set<unit*>{&last}));
    // The empty place after the last hero is a stop of its own, so one turn back returns to the
    // last hero and not to the one before.
    EXPECT_TRUE(turn(1).empty()) << "past the last hero";
    EXPECT_EQ(turn(-1), (std::set<unit*>{&last}));
    EXPECT_EQ(turn(-1), (std::set<unit*>{&first}));

    // The order of the selection decides: with the hero in front the hero remains, with the
    // soldier in front nothing does.
    env.select({&last, &soldier});
    tap(keys::backspace);
    EXPECT_EQ(selected(), (std::set<unit*>{&last})) << "select hero keeps the hero alone";
    env.select({&soldier, &last});
    tap(keys::backspace);
    EXPECT_TRUE(selected().empty());
}

TEST_F(inputprocessor_test, a_right_click_orders_by_what_lies_under_the_point) {
    map& ground = env.world().get_map();
    // Three kinds of tile are needed. One with food reads above 0, one filled and emptied again by
    // 20 reads 0, and one never touched reads -1. The rows below expect a worker to harvest on the
    // first and the last, but to walk to the emptied one.
    ground.modify_tile_foodstuff(10, 10, 20);
    ground.modify_tile_foodstuff(11, 10, 20);
    ground.modify_tile_foodstuff(11, 10, -20);
    ASSERT_GT(ground.get_tile_foodstuff(10, 10), 0);
    ASSERT_EQ(ground.get_tile_foodstuff(11, 10), 0);
    ASSERT_EQ(ground.get_tile_foodstuff(12, 10), -1);
    ground.modify_tile_foodstuff(13, 10, 20);

    unit& worker = place(1, 500, 100, CAP_HARVEST | CAP_BUILD);
    unit& soldier = place(1, 550, 100);
    unit& enemy = place(2, 100, 100);
    unit& friend_unit = place(1, 200, 100);
    unit& site = place(1, 100, 250, 0, 0);
    site.set_progress(10);
    // The construction state borrows the standing picture, so the site has something to be clicked
    // on while it is unfinished.
    site.set_animation(unitanimation::construction, site.get_animation(unitanimation::standing));
    unit& storehouse = place(1, 200, 250, CAP_STOREHOUSE, 0);
    // The foot point (420, 330) lies in tile (13, 10), which holds food, and the click at (430,
    // 340) hits both the farmer's picture and that tile.
    unit& farmer = place(1, 13 * 32 + 4, 10 * 32 + 10, CAP_HARVEST);
    constexpr int at_click = -1;  // the world point of the click, wherever the mouse reached
    struct row {
        const char* name;
        std::vector<unit*> selection;
        int x;
        int y;
        std::vector<order> worker_orders;
        std::vector<order> soldier_orders;
    };
    // The first unit of the selection settles what a click means. On food with the worker first,
    // the worker harvests and the soldier gets no order; with the soldier first, both move there.
    const row rows[] = {
        {"enemy", {&worker, &soldier}, 110, 110, {{CMD_ATTACK_UNIT, 0, 0, &enemy}}, {{CMD_ATTACK_UNIT, 0, 0, &enemy}}},
        {"own soldier", {&worker, &soldier}, 210, 110, {{CMD_FOLLOW, 0, 0, &friend_unit}},
         {{CMD_FOLLOW, 0, 0, &friend_unit}}},
        // A unit never follows itself: the clicked one keeps its orders.
        {"a selected soldier", {&worker, &soldier}, 560, 110, {{CMD_FOLLOW, 0, 0, &soldier}}, {}},
        // Harvesters stand on their field: a click there is the field's, with a harvester first.
        {"own unit on food", {&worker, &soldier}, 13 * 32 + 14, 10 * 32 + 20, {{CMD_HARVEST, at_click, at_click}},
         {}},
        {"own unit on food for a soldier first", {&soldier, &worker}, 13 * 32 + 14, 10 * 32 + 20,
         {{CMD_FOLLOW, 0, 0, &farmer}}, {{CMD_FOLLOW, 0, 0, &farmer}}},
        {"unfinished building", {&worker, &soldier}, 110, 260, {{CMD_BUILD, 0, 0, &site}},
         {{CMD_FOLLOW, 0, 0, &site}}},
        {"finished building", {&worker}, 210, 260, {{CMD_FOLLOW, 0, 0, &storehouse}}, {}},
        {"food", {&worker, &soldier}, 10 * 32 + 5, 10 * 32 + 5, {{CMD_HARVEST, at_click, at_click}}, {}},
        {"food gone", {&worker}, 11 * 32 + 5, 10 * 32 + 5, {{CMD_MOVE, at_click, at_click}}, {}},
        {"never food", {&worker}, 12 * 32 + 5, 10 * 32 + 5, {{CMD_HARVEST, at_click, at_click}}, {}},
        {"ground for a soldier first", {&soldier, &worker}, 10 * 32 + 5, 10 * 32 + 5,
         {{CMD_MOVE, at_click, at_click}}, {{CMD_MOVE, at_click, at_click}}},
        {"the button panel", {&worker}, 700, 420, {}, {}},
        {"below the view", {&worker}, 300, 455, {}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Both queues start each row empty, so orders left from the row before cannot pass for new
        // ones.
        worker.get_queue().clear();
        soldier.get_queue().clear();
        env.select(r.selection);
        const auto point = point_at(r.x, r.y);
        const auto x = point.first;
        const auto y = point.second;
        tap(keys::mouse_right);
        // Puts the reached pixel in place of the at_click marks and clears the target. Screen and
        // world points agree here because the view stands at the map's corner.
        const auto at = [x, y](std::vector<order> orders) {
            for (order& o : orders)
                if (o.x == at_click)
                    o = {o.kind, x, y};
            return orders;
        };
        EXPECT_EQ(orders_of(worker), at(r.worker_orders));
        EXPECT_EQ(orders_of(soldier), at(r.soldier_orders));
        EXPECT_EQ(hud().get_input().get_mode().command, icmd::NOTHING);
    }

    // An upgrade is ordered once, also when orders queue behind each other.
    unit& recruit = place(1, 600, 250, CAP_UPGRADABLE);
    unit& academy = place(1, 300, 250, CAP_UPGRADER, 0);
    env.select({&recruit, &soldier});
    soldier.get_queue().clear();
    point_at(310, 260);
    // The key goes down without a frame of its own, so the first frame of the tap sees it together
    // with the button. The recruit must still get one upgrade and not two, while the soldier,
    // which cannot be upgraded, follows the academy.
    key(keys::q, true);
    tap(keys::mouse_right);
    key(keys::q, false);
    frame();
    EXPECT_EQ(orders_of(recruit), (std::vector<order>{{CMD_UPGRADE, 0, 0, &academy}}));
    EXPECT_EQ(orders_of(soldier), (std::vector<order>{{CMD_FOLLOW, 0, 0, &academy}}));
    // Clicked, the upgradable unit is sent into the selected upgrader.
    recruit.get_queue().clear();
    // With the roles reversed the order still goes into the queue of the unit to be upgraded, not
    // of the selected building.
    env.select({&academy});
    click_at(610, 260, keys::mouse_right);
    EXPECT_EQ(orders_of(recruit), (std::vector<order>{{CMD_UPGRADE, 0, 0, &academy}}));

    // A builder that could be upgraded at an unfinished upgrader helps raise it instead, also
    // when orders queue; a unit that cannot build waits there for its upgrade.
    unit& peasant = place(1, 650, 100, CAP_BUILD | CAP_UPGRADABLE);
    unit& barracks = place(1, 400, 250, CAP_UPGRADER, 0);
    barracks.set_progress(10);
    barracks.set_animation(unitanimation::construction, barracks.get_animation(unitanimation::standing));
    recruit.get_queue().clear();
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued" : "not queued");
        peasant.get_queue().clear();
        recruit.get_queue().clear();
        env.select({&peasant, &recruit});
        point_at(410, 260);
        if (queued)
            key(keys::q, true);
        tap(keys::mouse_right);
        if (queued)
            key(keys::q, false);
        frame();
        EXPECT_EQ(orders_of(peasant), (std::vector<order>{{CMD_BUILD, 0, 0, &barracks}}));
        EXPECT_EQ(orders_of(recruit), (std::vector<order>{{CMD_UPGRADE, 0, 0, &barracks}}));
    }

    // Only the player's own units take orders.
    env.select({&enemy});
    enemy.get_queue().clear();
    click_at(320, 320, keys::mouse_right);
    EXPECT_TRUE(orders_of(enemy).empty());
}

TEST_F(inputprocessor_test, a_right_click_on_the_minimap_moves_the_selection_there) {
    unit& soldier = place(1, 500, 100);
    env.select({&soldier});
    // The minimap's far corner stands for the map's last pixel.
    const int corner_x = layout::minimap_x + layout::minimap_size;
    // At this corner the scale gives exactly 2048, one past the map's last pixel, and the order is
    // expected to be held back to 2047.
    const int corner_y = layout::minimap_y + layout::minimap_size;
    const auto [x, y] = point_at(corner_x, corner_y);
    // The check needs the exact corner, since one pixel of the minimap stands for several pixels
    // of the world.
    ASSERT_EQ(std::make_pair(x, y), std::make_pair(corner_x, corner_y));
    tap(keys::mouse_right);
    EXPECT_EQ(orders_of(soldier), (std::vector<order>{{CMD_MOVE, 64 * 32 - 1, 64 * 32 - 1}}));
    // Point (40, 500) of the minimap: both scales multiply before they divide.
    soldier.get_queue().clear();
    const auto [mx, my] = point_at(layout::minimap_x + 40, layout::minimap_y + 50);
    tap(keys::mouse_right);
    // The minimap shows the whole map: the farthest view plus the 800 x 450 viewport.
    const int world_x = (max_view_x + 800) * (mx - layout::minimap_x) / layout::minimap_size;
    const int world_y = (max_view_y + 450) * (my - layout::minimap_y) / layout::minimap_size;
    EXPECT_EQ(orders_of(soldier), (std::vector<order>{{CMD_MOVE, world_x, world_y}}));
}

TEST_F(inputprocessor_test, armed_orders_take_their_target_from_the_next_click) {
    unit& soldier = place(1, 500, 100);
    unit& enemy = place(2, 100, 100);
    unit& friend_unit = place(1, 200, 100);
    struct row {
        const char* name;
        int arm_key;
        int x;
        int y;
        std::vector<order> orders;
        int mode_after;  // the next frame's mode
    };
    // The rows can name 300 outright because that pixel is reachable: 167 counts make 300.6, the
    // cursor stands at 298.6, is cut to 298, and the hotspot's 2 brings it to 300. In y the
    // hotspot of 3 gives 300 too.
    const row rows[] = {
        {"move onto a unit follows it", keys::m, 110, 110, {{CMD_FOLLOW, 0, 0, &enemy}}, icmd::NOTHING},
        {"move to the ground", keys::m, 300, 300, {{CMD_MOVE, 300, 300}}, icmd::NOTHING},
        {"attack a unit", keys::a, 110, 110, {{CMD_ATTACK_UNIT, 0, 0, &enemy}}, icmd::NOTHING},
        {"attack the ground", keys::a, 300, 300, {{CMD_ATTACK_AREA, 300, 300}}, icmd::NOTHING},
        {"attack below the view", keys::a, 300, 455, {}, icmd::NOTHING},
        {"guard a unit", keys::g, 210, 110, {{CMD_GUARD, 0, 0, &friend_unit}}, icmd::NOTHING},
        {"guard the ground", keys::g, 300, 300, {}, icmd::NOTHING},
        {"the cancel button", keys::m, layout::cell_x(2) + 10, layout::cell_y(2) + 10, {}, icmd::CANCEL},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        soldier.get_queue().clear();
        env.select({&soldier});
        tap(r.arm_key);
        EXPECT_EQ(hud().get_input().get_mode().command, r.arm_key == keys::m   ? icmd::MOVE
                                                        : r.arm_key == keys::a ? icmd::ATTACK
                                                                               : icmd::GUARD);
        EXPECT_TRUE(orders_of(soldier).empty()) << "no order before the target";
        click_at(r.x, r.y);
        // The order is given during the click, but the mode is compared one frame later, when a
        // used or cancelled order has been put away.
        frame();
        EXPECT_EQ(orders_of(soldier), r.orders);
        EXPECT_EQ(hud().get_input().get_mode().command, r.mode_after);
        // Ends whatever a row may have left armed, so the next arming key starts from the same
        // state.
        tap(keys::escape);
    }
}

TEST_F(inputprocessor_test, a_patrol_gets_one_point_per_click_while_the_waypoint_key_is_held) {
    unit& soldier = place(1, 500, 100);
    unit& other = place(1, 550, 100);
    env.select({&soldier, &other});
    tap(keys::p);
    std::vector<order> route;
    const auto patrol_point = [&](int x, int y) {
        const auto [px, py] = point_at(x, y);
        // The route records the pixel reached and not the one asked for, since the order carries
        // the former.
        route.push_back({CMD_PATROL, px, py});
        tap(keys::mouse_left);
    };
    patrol_point(100, 100);
    key(keys::q, true);
    frame();
    patrol_point(200, 150);
    patrol_point(300, 150);
    key(keys::q, false);
    frame();
    // Letting go of the key does not close the route by itself. The next point, set without the
    // key, is the last one, and after it the mode returns to NOTHING.
    EXPECT_EQ(hud().get_input().get_mode().command, icmd::PATROL) << "the route is still open";
    patrol_point(400, 300);
    frame();
    // Both soldiers get the full route, with the points in the order of the clicks.
    EXPECT_EQ(orders_of(soldier), route);
    EXPECT_EQ(orders_of(other), route);
    EXPECT_EQ(hud().get_input().get_mode().command, icmd::NOTHING);
}

TEST_F(inputprocessor_test, buy_and_sell_use_a_selected_storehouse_or_else_the_first_one) {
    unit& soldier = place(1, 500, 100);
    unit& first = place(1, 100, 250, CAP_STOREHOUSE, 0);
    unit& second = place(1, 200, 250, CAP_STOREHOUSE, 0);
    unit& enemy_store = place(2, 300, 250, CAP_STOREHOUSE, 0);
    // The order in which units join the player makes this storehouse the first one, which trades
    // when no own storehouse is selected.
    local().add_unit(&soldier);
    local().add_unit(&first);
    local().add_unit(&second);
    env.select({&soldier});
    tap(keys::r);
    EXPECT_EQ(orders_of(first), (std::vector<order>{{CMD_BUY}}));
    EXPECT_TRUE(orders_of(second).empty());
    // Emptied so that the next check can tell whether the sale went to the selected storehouse
    // alone.
    first.get_queue().clear();
    env.select({&second});
    tap(keys::t);
    EXPECT_EQ(orders_of(second), (std::vector<order>{{CMD_SELL}}));
    EXPECT_TRUE(orders_of(first).empty());
    env.select({&enemy_store});
    tap(keys::t);
    EXPECT_TRUE(orders_of(enemy_store).empty());
    EXPECT_EQ(orders_of(first), (std::vector<order>{{CMD_SELL}})) << "the player's own storehouse trades";
}

TEST_F(inputprocessor_test, panel_buttons_act_on_release_for_the_players_own_units) {
    unit& storehouse = place(1, 100, 250, CAP_STOREHOUSE, 0);
    unit& soldier = place(1, 500, 100);
    unit& enemy_store = place(2, 300, 250, CAP_STOREHOUSE, 0);
    env.select({&storehouse});
    // Ten pixels in from the corner of a cell is well inside its button, so a landing one pixel
    // off does no harm.
    const int buy_x = layout::cell_x(0) + 10;
    const int buy_y = layout::cell_y(2) + 10;
    point_at(buy_x, buy_y);
    key(keys::mouse_left, true);
    frame();
    EXPECT_TRUE(orders_of(storehouse).empty()) << "nothing before the release";
    key(keys::mouse_left, false);
    frame();
    EXPECT_EQ(orders_of(storehouse), (std::vector<order>{{CMD_BUY}}));

    env.select({&soldier});
    click_at(layout::cell_x(0) + 10, layout::cell_y(0) + 10);
    EXPECT_EQ(hud().get_input().get_mode().command, icmd::MOVE) << "the move button arms a move";
    click_at(300, 300);
    EXPECT_EQ(orders_of(soldier), (std::vector<order>{{CMD_MOVE, 300, 300}}));

    env.select({&enemy_store});
    click_at(buy_x, buy_y);
    EXPECT_TRUE(orders_of(enemy_store).empty());

    // The first recruit-hero button offers the hero types of category 2.
    std::vector<unit> templates(4);
    // Template 1 has the category only, 3 the hero flag only, and 0 neither. Template 2 alone has
    // both, so the order must carry index 2.
    templates[1].set_category(2);
    templates[2].set_category(2);
    templates[2].set_capabilities(CAP_HERO_TYPE);
    templates[3].set_capabilities(CAP_HERO_TYPE);
    local().set_unit_templates(templates.data(), 4);
    unit& barracks = place(1, 100, 350, CAP_RECRUIT, 0);
    env.select({&barracks});
    click_at(layout::cell_x(-2) + 10, layout::cell_y(1) + 10);
    EXPECT_EQ(orders_of(barracks), (std::vector<order>{{CMD_RECRUIT_HERO, 2}}));
}

TEST_F(inputprocessor_test, buildings_are_placed_on_the_tile_grid_where_the_ground_is_free) {
    std::vector<unit> templates(12);
    // Each template's type equals its index, so bit 5 of the builder's tech and template 5 mean
    // the same building.
    for (int i = 0; i < 12; ++i) {
        templates[static_cast<std::size_t>(i)].set_type(i);
        templates[static_cast<std::size_t>(i)].set_cost(10);
    }
    env.give_picture(templates[5], 64, 64);
    templates[5].get_animation(unitanimation::standing).set_offset(8, 16);
    local().set_unit_templates(templates.data(), 12);
    hud().load();
    unit& builder = place(1, 400, 100, CAP_BUILD);
    builder.set_tech(1u << 5);  // build slot 0 holds template 5
    unit& other = place(1, 500, 100);
    const unit* house = local().get_unit_template(5);

    env.select({&builder, &other});
    tap(keys::b);
    EXPECT_EQ(hud().get_build_state(), 0) << "two units selected";
    tap(keys::escape);

    env.select({&builder});
    tap(keys::b);
    // The build state runs from 0, no building in hand, through 1, choosing one from the panel, to
    // 2, placing the chosen one. With two units selected it stays at 0.
    EXPECT_EQ(hud().get_build_state(), 1);
    hud().draw(env.frame(), 0);  // the display lays out the build buttons it offers
    click_at(layout::cell_x(0) + 10, layout::cell_y(0) + 10);
    EXPECT_EQ(hud().get_build_state(), 2);
    EXPECT_EQ(hud().get_build_template(), house);

    // A living unit on the site refuses it; placing goes on.
    unit& blocker = place(2, 80, 220);
    click_at(95, 200);
    EXPECT_EQ(hud().get_build_state(), 2);
    EXPECT_TRUE(orders_of(builder).empty());
    blocker.set_health(0.0f);
    const auto [x, y] = point_at(95, 200);
    // 95 is the last column of the tile, so a cursor one pixel further right would place the house
    // a whole tile away. The check stops the test before that could confuse the result.
    ASSERT_TRUE(x >= 64 && x < 96 && y >= 192 && y < 224);
    tap(keys::mouse_left);
    // The picture's corner, not the foot point, lies on the grid at (64, 192).
    EXPECT_EQ(orders_of(builder), (std::vector<order>{{CMD_CONSTRUCT, 64 + 8, 192 + 16, house}}));
    EXPECT_EQ(hud().get_build_state(), 0);
    EXPECT_EQ(hud().get_build_template(), nullptr);
    EXPECT_EQ(hud().get_input().get_mode().command, icmd::CANCEL);
}

TEST_F(inputprocessor_test, the_view_scrolls_at_the_screen_edges_and_with_the_arrows_within_the_map) {
    struct row {
        const char* name;
        int x;
        int y;
        int arrow;  // a key held, or 0
        float start_x;
        float start_y;
        float end_x;
        float end_y;
    };
    const float mid = 500;
    // Rows away from the side edges use x = 401 because 400 cannot be hit: 222 counts reach 399
    // and 223 reach 401, and the test insists on the exact pixel. The stops start 5 pixels from
    // the border, where a step of 16 would overshoot, as from 5 to -11, and must be cut to the
    // border.
    const row rows[] = {
        {"left edge", 2, 300, 0, mid, mid, mid - scroll_step, mid},
        {"a pixel in", 3, 300, 0, mid, mid, mid, mid},
        {"right edge", layout::screen_width - 1, 300, 0, mid, mid, mid + scroll_step, mid},
        {"top edge", 401, 2, 0, mid, mid, mid, mid - scroll_step},
        {"bottom edge", 401, layout::screen_height - 1, 0, mid, mid, mid, mid + scroll_step},
        {"right arrow", 401, 300, keys::right, mid, mid, mid + scroll_step, mid},
        {"up arrow", 401, 300, keys::up, mid, mid, mid, mid - scroll_step},
        {"stops at the left", 2, 300, 0, 5, mid, 0, mid},
        {"stops at the top", 401, 300, keys::up, mid, 5, mid, 0},
        {"stops at the right", 401, 300, keys::right, max_view_x - 5, mid, max_view_x, mid},
        {"stops at the bottom", 401, layout::screen_height - 1, 0, mid, max_view_y - 5, mid, max_view_y},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto [x, y] = point_at(r.x, r.y);
        ASSERT_EQ(std::make_pair(x, y), std::make_pair(r.x, r.y));
        hud().set_view(static_cast<int>(r.start_x), static_cast<int>(r.start_y), false);
        if (r.arrow != 0)
            key(r.arrow, true);
        // The one frame in the row that takes time, so the view moves by a single step.
        frame(frame_ms);
        if (r.arrow != 0)
            key(r.arrow, false);
        EXPECT_FLOAT_EQ(hud().get_view_x(), r.end_x);
        EXPECT_FLOAT_EQ(hud().get_view_y(), r.end_y);
    }
}

// While the chat line takes typing the arrows move its caret; the view stays where it is.
TEST_F(inputprocessor_test, the_arrows_scroll_nothing_while_the_chat_line_takes_typing) {
    // Away from the screen edges, so that only the arrows could move the view.
    point_at(401, 300);
    hud().set_view(500, 500, false);
    hud().get_chat_input().activate();
    key(keys::left, true);
    key(keys::up, true);
    frame(frame_ms);
    key(keys::left, false);
    key(keys::up, false);
    EXPECT_FLOAT_EQ(hud().get_view_x(), 500);
    EXPECT_FLOAT_EQ(hud().get_view_y(), 500);
    hud().get_chat_input().deactivate();
    // The same key scrolls once the chat line is closed, which shows that the line held it back
    // before and that the key itself works.
    key(keys::left, true);
    frame(frame_ms);
    key(keys::left, false);
    EXPECT_FLOAT_EQ(hud().get_view_x(), 500 - scroll_step);
}

TEST_F(inputprocessor_test, a_box_dragged_while_the_view_scrolls_stays_anchored_in_the_world) {
    // Leaves 40 pixels to the map's edge, less than the 48 of three full steps, so the box is also
    // tested against a shortened step.
    hud().set_view(max_view_x - 40, 0, false);
    const auto [x0, y0] = point_at(300, 250);
    // Inside the box the press began in the world, but left of where the press point would
    // stand on the screen had the box not moved with the view.
    unit& soldier = place(1, static_cast<float>(max_view_x - 40 + x0 + 12), 300);
    key(keys::mouse_left, true);
    frame();
    // The drag takes no time, so the box still starts at x0. It leaves the pointer at the right
    // edge, where the timed frames then scroll.
    drag_to(layout::screen_width, 320);
    EXPECT_EQ(hud().get_drag_rect().left, x0);
    frame(frame_ms);
    frame(frame_ms);
    frame(frame_ms);
    // Three steps of 16 pixels, the last cut to 8 by the map's edge.
    EXPECT_FLOAT_EQ(hud().get_view_x(), static_cast<float>(max_view_x));
    EXPECT_EQ(hud().get_drag_rect().left, x0 - 40);
    // The view scrolls sideways only, so the top of the box keeps its place on the screen.
    EXPECT_EQ(hud().get_drag_rect().top, y0);
    key(keys::mouse_left, false);
    frame();
    EXPECT_EQ(selected(), (std::set<unit*>{&soldier}));
}

TEST_F(inputprocessor_test, a_press_on_the_minimap_moves_the_view_until_its_release) {
    // The view is centred on the point pressed: half of 800 x 450 comes off the world point, and
    // the result is held within 0 to 1248 and 0 to 1598.
    const auto view_for = [](int x, int y) {
        const int vx = (max_view_x + 800) * (x - layout::minimap_x) / layout::minimap_size - 400;
        const int vy = (max_view_y + 450) * (y - layout::minimap_y) / layout::minimap_size - 225;
        return std::make_pair(static_cast<float>(std::clamp(vx, 0, max_view_x)),
                              static_cast<float>(std::clamp(vy, 0, max_view_y)));
    };
    const auto [x0, y0] = point_at(layout::minimap_x + 60, layout::minimap_y + 70);
    key(keys::mouse_left, true);
    frame();
    EXPECT_EQ(std::make_pair(hud().get_view_x(), hud().get_view_y()), view_for(x0, y0));
    const auto [x1, y1] = drag_to(layout::minimap_x + 20, layout::minimap_y + 30);
    EXPECT_EQ(std::make_pair(hud().get_view_x(), hud().get_view_y()), view_for(x1, y1));
    // Dragged out over the view it still steers, clamped to the map.
    drag_to(400, 300);
    EXPECT_EQ(std::make_pair(hud().get_view_x(), hud().get_view_y()), std::make_pair(static_cast<float>(max_view_x), 0.0f));
    key(keys::mouse_left, false);
    frame();
    // After the release the pointer passes over the minimap again, and the view must stay where
    // the drag left it.
    drag_to(layout::minimap_x + 20, layout::minimap_y + 30);
    EXPECT_EQ(std::make_pair(hud().get_view_x(), hud().get_view_y()), std::make_pair(static_cast<float>(max_view_x), 0.0f));
    EXPECT_EQ(hud().get_drag_rect().top, gameinterface::drag_none);
}

TEST_F(inputprocessor_test, jump_menu_and_cancel) {
    unit& soldier = place(1, 100, 1900);
    env.select({&soldier});
    tap(keys::space);
    // Centring on (100, 1900) would put the view at (-300, 1675), which the map limits to (0,
    // 1598). From (1000, 1000) no limit applies and the view goes to (600, 775).
    EXPECT_FLOAT_EQ(hud().get_view_x(), 0.0f);
    EXPECT_FLOAT_EQ(hud().get_view_y(), static_cast<float>(max_view_y));
    soldier.place_at(1000, 1000);
    tap(keys::space);
    EXPECT_FLOAT_EQ(hud().get_view_x(), 600.0f);
    EXPECT_FLOAT_EQ(hud().get_view_y(), 775.0f);

    // Sets the placing state directly instead of going through the build panel; cancelling must
    // clear both the state and the chosen template.
    hud().set_build_state(2);
    hud().set_build_template(&soldier);
    tap(keys::escape);
    EXPECT_EQ(hud().get_build_state(), 0);
    EXPECT_EQ(hud().get_build_template(), nullptr);

    tap(68);
    EXPECT_EQ(hud().get_mode(), IFMODE_INGAME_MENU);
}

} // namespace
