// The steps of the unit update for the commands that gather food, build, upgrade, recruit and
// trade. The walk along waypoints and the frame around these steps are in unitupdate.cpp.

#include "world/unitupdate.h"

#include "foundation/globals.h"
#include "foundation/nodeptr.h"
#include "foundation/thingptrlist.h"
#include "foundation/wholenumber.h"
#include "world/freespot.h"
#include "world/gameloop.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/refusal.h"
#include "world/simulation.h"
#include "world/tables.h"
#include "world/tileset.h"
#include "world/unitbroadcasts.h"

#include <climits>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace {

// Index of the recruit among the player's unit templates. Its cost is the base of both
// recruit_price and hero_price, so pointing this at another template changes what heroes cost as
// well.
constexpr std::int32_t RECRUIT_TEMPLATE = 4;
constexpr std::int32_t RECRUIT_TIME_MS = 30000;
// The pause when take_recruits gives nobody. The building stays in US_WORKING meanwhile, so the
// next try does not charge the player again.
constexpr std::int32_t RECRUIT_RETRY_MS = 1000;
// The time between two steps of an upgrade, each of which adds the building's build_speed. At a
// build_speed of 5, ten steps add 50 progress in 5000 ms.
constexpr std::int32_t UPGRADE_STEP_MS = 500;
// One payment covers the whole batch, however many recruits take_recruits later gives. With a
// recruit costing 50, a batch costs 100 and a hero 250.
constexpr std::int32_t RECRUIT_COST_FACTOR = 2;
constexpr std::int32_t HERO_COST_FACTOR = 5;
// Must equal the number of entries in the slots table of raise_random_level, as the draw is used
// directly as its index.
constexpr int HERO_LEVEL_DRAWS = 8;

// The cast is unchecked: the caller must already know from the command's kind that the record
// holds a target.
targetcommand* as_target(command* record) { return static_cast<targetcommand*>(record); }

// The index of the lowest set bit of a building's tech, -1 for none.
std::int32_t lowest_tech_bit(std::uint32_t tech) {
    // A tech of 12 (binary 1100) gives 2. The callers pass the result straight to
    // get_unit_template, also when it is -1, and take a null template to mean that the building
    // offers nothing.
    for (std::int32_t bit = 0; bit < 32; ++bit) {
        if ((tech & (1u << bit)) != 0)
            return bit;
    }
    return -1;
}


// Brings the prepared unit into the world, announced to the clients.
unit* spawn(unit& source) {
    // Callers must give further orders to the unit returned here, not to source, and must be ready
    // for null.
    nodeptr<unit> node = spawn_unit(source, true);
    return theGlobals.theUnitList != nullptr ? theGlobals.theUnitList->get(node) : nullptr;
}

// The units of the list that take food, in list order: every harvester looks for the nearest
// one, and a walk of the whole list for each of them made the ticks in which many harvesters
// fill up at once stall. Taken again whenever the list or any unit's type has changed.
const std::vector<unit*>& storehouses_in(const thingptrlist<unit>& units) {
    struct record {
        std::uint64_t list_version = 0;
        std::uint64_t type_version = 0;
        std::vector<unit*> storehouses;
    };
    // One cache per thread. The reference handed out points into it, so its contents last until
    // the same thread calls again and finds a version changed.
    thread_local record kept;
    std::lock_guard guard(units);
    // Both versions are read before the walk. If a type changes while the walk runs, the stored
    // number is already behind and the next call builds the list again.
    const std::uint64_t list_version = units.get_version();
    const std::uint64_t type_version = unit::get_type_version();
    if (kept.list_version == list_version && kept.type_version == type_version)
        return kept.storehouses;
    kept.storehouses.clear();
    // The capability alone is tested here. Completion, owner and health are left to
    // nearest_storehouse, which looks at them afresh on every call.
    units.for_each([](unit& member) {
        if ((member.get_capabilities() & CAP_STOREHOUSE) != 0)
            kept.storehouses.push_back(&member);
    });
    kept.list_version = list_version;
    kept.type_version = type_version;
    return kept.storehouses;
}

// Where a unit's sound comes from, panned across the view.
sound_origin heard_at(const unit& member) {
    const platform::rect view = get_view_rect();
    return sound_origin{member.get_x(), view.left, view.right};
}

} // namespace

void unitupdate::run_economy_command(std::int32_t dt, bool tick) {
    // The queue must not be empty here, as the head is read without a test. The steps may remove
    // or replace that head, so nothing is done with it after they return.
    switch (self.m_queue.get_head()->kind) {
    case CMD_HARVEST:
        run_harvest(dt);
        return;
    case CMD_DEPOSIT:
        run_deposit(dt);
        return;
    case CMD_CONSTRUCT:
        run_construct(dt);
        return;
    case CMD_BUILD:
        run_build(dt);
        return;
    case CMD_REPAIR:
        run_repair(dt, tick);
        return;
    case CMD_UPGRADE:
        run_upgrade(dt);
        return;
    case CMD_DO_UPGRADE:
        run_do_upgrade();
        return;
    case CMD_RECRUIT:
        run_recruit();
        return;
    case CMD_RECRUIT_HERO:
        run_recruit_hero();
        return;
    case CMD_BUY:
        run_trade(true);
        return;
    case CMD_SELL:
        run_trade(false);
        return;
    default:
        // An unlisted kind is not removed from the queue; the unit merely stands while it is at
        // the head.
        self.set_state(US_STAND);
        return;
    }
}

void unitupdate::play_action() {
    // Harvesting, building and repairing all show the attack animation, played once from its first
    // frame, with the attack delay as the time until the next action.
    self.put_state(US_ATTACK);
    advbinsprite& attacking = self.get_animation(unitanimation::attack);
    attacking.set_frame(0);
    attacking.set_loops(1);
    self.action_timer = static_cast<std::int32_t>(self.get_attack_delay());
}

// ---- harvest and deposit ----

void unitupdate::run_harvest(std::int32_t dt) {
    if (!simulation_decides()) {
        // The server's message has taken the food: the client only shows the one action it
        // tells of, or its own timer would take food the server never took.
        if (!self.m_queue.is_started()) {
            play_action();
            // Marks the action as shown, so that later frames with the same command at the head do
            // nothing.
            self.m_queue.set_started(true);
        }
        return;
    }
    if (!begin_path_to_goal())
        return;
    // Tested before any walking, so a full harvester does not go to the food first. The deposit
    // goes in front of the harvest command, which stays in the queue and takes over again once the
    // deposit ends.
    if (self.carried_food >= self.food_capacity) {
        self.m_queue.insert_command(CMD_DEPOSIT);
        return;
    }
    // Standing on its path's end (it found nothing in sight there, or has just harvested), the
    // harvester looks again without a step: a step would show it walking on the spot.
    const bool on_path_end = self.m_queue.at_last_waypoint() && self.vx == 0.0f && self.vy == 0.0f;
    if (!on_path_end && walk_or_end(dt, true) != walk::arrived)
        return;
    // Looked at once, as it arrives: harvesters sent to one point, or to the one cell they
    // found next, would stand on one spot, drawn as one.
    if (!on_path_end && make_room_to_harvest())
        return;
    // Reached only by a harvester that has arrived and need not make room. One unit of food under
    // it is enough; otherwise it picks a new cell and sets out on a later frame.
    if (food_under_point(whole(self.x), whole(self.y)) >= 1) {
        harvest_once();
        return;
    }
    move_harvest_to_food();
}

void unitupdate::harvest_once() {
    if (world_tiles() == nullptr)
        return;
    play_action();
    self.take_harvest();
    broadcast_unit_harvest(self);
}

void unit::take_harvest() {
    // The cell's own clamp keeps it at 0; the unit only carries what the cell gave.
    if (theGlobals.theMission != nullptr) {
        map& ground = theGlobals.theMission->get_map();
        const std::int32_t cell_x = get_cell_x();
        const std::int32_t cell_y = get_cell_y();
        if (cell_x >= 0 && cell_y >= 0 && cell_x < ground.get_width() && cell_y < ground.get_height())
            ground.modify_tile_foodstuff(cell_x, cell_y, -1);
    }
    ++carried_food;
}

void unit::empty_basket() { carried_food = 0; }

bool unitupdate::make_room_to_harvest() {
    // True means the harvest command now has another goal and the caller must leave the rest of
    // this frame alone; false means the harvester may work where it is.
    if (!is_crowded(self))
        return false;
    // The condition limits the search to points with food under them, so making room does not send
    // the harvester onto bare ground.
    const freespot spot = free_spot_near(self, whole(self.x), whole(self.y),
                                         [](const freespot& at) { return food_under_point(at.x, at.y) >= 1; });
    // Getting its own point back means there is nowhere better. Setting that as a new goal would
    // restart the path without moving the unit, so it harvests in the crowd instead.
    if (spot.x == whole(self.x) && spot.y == whole(self.y))
        return false;
    harvest_next_at(spot.x, spot.y);
    return true;
}

void unitupdate::harvest_next_at(std::int32_t x, std::int32_t y) {
    // The harvest command is changed in place rather than replaced. The second record is where
    // reached_waypoint looks for the next waypoint, so it is dropped along with the old goal, and
    // clearing the started flag has the path planned anew. The head must be a point command, as
    // the cast is unchecked.
    self.m_queue.remove_second();
    auto* head = static_cast<pointcommand*>(self.m_queue.get_head());
    head->x = x;
    head->y = y;
    self.m_queue.set_started(false);
}

void unitupdate::move_harvest_to_food() {
    const tileset* tiles = world_tiles();
    // The mission is used below without a test of its own, so this check has to come first.
    if (tiles == nullptr)
        return;
    const map& ground = theGlobals.theMission->get_map();
    const std::int32_t sight_cells = self.get_sight();
    const std::int32_t cell_x = self.get_cell_x();
    const std::int32_t cell_y = self.get_cell_y();
    std::int32_t best_food = 0;
    long long best_distance = 0;
    std::int32_t best_x = -1;
    std::int32_t best_y = -1;
    for (std::int32_t i = -sight_cells; i <= sight_cells; ++i) {
        for (std::int32_t j = -sight_cells; j <= sight_cells; ++j) {
            // Squared distance in cells, computed in 64 bits, makes the searched area a circle.
            // With a sight of 3, the offset (2, 2) gives 8 and is within 9, while (3, 1) gives 10
            // and is left out.
            const long long distance = 1LL * i * i + 1LL * j * j;
            const std::int32_t at_x = cell_x + i;
            const std::int32_t at_y = cell_y + j;
            // Bounds first: the map logs every lookup outside it.
            if (distance > 1LL * sight_cells * sight_cells || at_x < 0 || at_y < 0 || at_x >= ground.get_width() ||
                at_y >= ground.get_height())
                continue;
            const std::int32_t food = ground.get_tile_foodstuff(at_x, at_y);
            // The richest cell wins and distance only settles ties: 5 food at squared distance 36
            // beats 3 food at 25. Of equally rich and equally near cells the first one scanned
            // stays. An empty cell cannot win, as it does not exceed the starting 0 and a tie
            // needs food above 0.
            if (food > best_food || (food == best_food && food > 0 && distance < best_distance)) {
                best_food = food;
                best_distance = distance;
                best_x = at_x;
                best_y = at_y;
            }
        }
    }
    // Nothing within sight: the harvester stands with its harvest and looks again next frame,
    // so it goes back to work as soon as food grows within its sight.
    if (best_x < 0)
        return;
    // The goal is the middle of the cell in pixels: column 5 with tiles 32 wide gives 5 * 32 + 16
    // = 176.
    harvest_next_at(best_x * tiles->get_tile_width() + tiles->get_tile_width() / 2,
                    best_y * tiles->get_tile_height() + tiles->get_tile_height() / 2);
}

void unitupdate::run_deposit(std::int32_t dt) {
    if (!simulation_decides()) {
        // The client adds no food to the player here; it just empties the basket and drops the
        // command.
        self.empty_basket();
        self.m_queue.pop();
        return;
    }
    // Choosing the storehouse and planning the path belong to the start of the command. Once
    // started, each frame goes straight to approach_storehouse.
    if (!self.m_queue.is_started()) {
        if (self.carried_food < 1) {
            end_command();
            return;
        }
        // A storehouse named by the order is kept; the search is for a command without one. When
        // the search fails it has already ended the command, so the queue must not be touched
        // after it.
        if (as_target(self.m_queue.get_head())->target == nullptr && !find_storehouse())
            return;
        if (!begin_path_to_target())
            return;
    }
    approach_storehouse(dt);
}

bool unitupdate::find_storehouse() {
    self.m_queue.set_started(false);
    unit* nearest = nearest_storehouse();
    if (nearest == nullptr) {
        // Ending the deposit can bring the harvest command back to the head. That one has to go
        // too: with a full basket it would insert a new deposit on the next frame, and the two
        // would alternate without end.
        end_command();
        // Nowhere to take the food: the harvester gives up.
        if (self.m_queue.get_head() != nullptr && self.m_queue.get_head()->kind == CMD_HARVEST)
            end_command();
        return false;
    }
    as_target(self.m_queue.get_head())->target = nearest;
    return true;
}

unit* unitupdate::nearest_storehouse() const {
    thingptrlist<unit>* units = theGlobals.theUnitList;
    if (units == nullptr)
        return nullptr;
    unit* nearest = nullptr;
    // Starts at the largest value so that the first storehouse passing the tests is taken whatever
    // its distance.
    long long nearest_distance = std::numeric_limits<long long>::max();
    // In world-list order, so that of equally near storehouses the same one wins as in a walk
    // of the whole list.
    for (unit* other : storehouses_in(*units)) {
        if (!other->is_complete() || other->owner != self.owner || other->health < 1.0f)
            continue;
        const long long distance = squared_distance_to(*other);
        if (distance < nearest_distance) {
            nearest = other;
            nearest_distance = distance;
        }
    }
    return nearest;
}

void unitupdate::approach_storehouse(std::int32_t dt) {
    targetcommand* head = as_target(self.m_queue.get_head());
    if (head->target == nullptr || head->target->health < 1.0f) {
        // The next frame looks for another storehouse.
        self.set_state(US_STAND);
        // Both the flag and the target are reset. The cleared flag leads run_deposit back into its
        // starting branch, and the null target makes it search there; with the old target kept it
        // would plan a path to the fallen storehouse again.
        self.m_queue.set_started(false);
        head->target = nullptr;
        return;
    }
    if (!self.next_to_target()) {
        walk_or_end(dt, true);
        return;
    }
    if (player* keeper = self.owner_player(); keeper != nullptr)
        keeper->add_food(self.carried_food);
    // Must follow add_food, as it sets the carried amount to 0. Without an owner to credit, the
    // food is simply dropped.
    self.empty_basket();
    // Harvesters stop where they touch the storehouse, short of their path's end; a client
    // not told would walk on to it.
    broadcast_unit_deposit(self, *head->target);
    // Last, because the broadcast above still reads the target from the head record that this
    // ends.
    end_command();
}

// ---- building ----

void unitupdate::run_construct(std::int32_t dt) {
    const unit* plan = static_cast<const buildcommand*>(self.m_queue.get_head())->unit_template;
    if (plan == nullptr) {
        end_command();
        return;
    }
    // No gold has been taken at this point, so a path that cannot be started costs the player
    // nothing.
    if (!begin_path_to_site()) {
        tell_if_unaffordable(*plan);
        return;
    }
    const walk walked = walk_or_end(dt, false);
    if (walked == walk::lost)
        tell_if_unaffordable(*plan);
    if (walked != walk::arrived)
        return;
    place_building();
}

void unitupdate::tell_if_unaffordable(const unit& plan) const {
    // Payment waits for the site; a builder that never gets there must still say why.
    const player* payer = self.owner_player();
    // Only compares and tells; the gold itself is taken in place_building.
    if (payer != nullptr && payer->get_gold() < plan.get_cost())
        payer->refuse(refusal::gold);
}

void unitupdate::place_building() {
    const auto* head = static_cast<const buildcommand*>(self.m_queue.get_head());
    const unit* plan = head->unit_template;
    player* builder_owner = self.owner_player();
    const std::int32_t site_x = head->x;
    const std::int32_t site_y = head->y;
    if (plan == nullptr || builder_owner == nullptr) {
        end_command();
        return;
    }
    // The path may have ended short of the site. For a plan 64 wide, a builder 63 away may build
    // and one 64 away may not.
    if (self.distance_to_point(site_x, site_y) >= plan->get_width()) {
        tell_if_unaffordable(*plan);
        end_command();
        return;
    }
    // The last of the checks, so a builder without a plan, an owner or a near enough position is
    // turned away before any gold moves.
    if (!builder_owner->add_gold(-plan->get_cost())) {
        end_command();
        return;
    }
    unit site;
    // The template is copied first and then adjusted; the owner, position and zero progress set
    // below would be lost if the copy came after them.
    site = *plan;
    site.set_owner(self.owner);
    site.place_at(static_cast<float>(site_x), static_cast<float>(site_y));
    site.set_progress(0);
    unit* building = spawn(site);
    // The construct command ends before the follow-up commands are inserted, or this call would
    // end one of those instead.
    end_command();
    if (building == nullptr)
        return;
    // A new unit reaches the clients as a copy of its finished template: this makes it a site.
    broadcast_unit_completion(*building);
    broadcast_unit_health(*building);
    // Inserted in reverse order: the move goes in last and so runs first, then the build. The move
    // leads to a point three quarters of the height below the building's own: at y 200 with a
    // height of 64, that is 248.
    self.m_queue.insert_target_command(CMD_BUILD, building);
    self.m_queue.insert_point_command(CMD_MOVE, whole(building->x),
                                      whole(building->y) + building->get_height() * 3 / 4);
}

void unitupdate::run_build(std::int32_t dt) {
    unit* building = as_target(self.m_queue.get_head())->target;
    if (building == nullptr) {
        end_command();
        return;
    }
    if (!simulation_decides()) {
        // A client does a single step for each build command and then ends it, without walking or
        // checking the distance.
        build_step(*building);
        end_command();
        return;
    }
    if (building->is_complete() || building->health < 1.0f) {
        end_command();
        return;
    }
    // Tested before the walk, so the builder starts work as soon as it is within the building's
    // radius, even if its path goes on.
    if (self.distance_to(building) <= building->get_radius()) {
        build_step(*building);
        return;
    }
    if (!begin_path_to_target())
        return;
    // Arriving while still outside the radius means the path cannot bring it closer, so the
    // builder gives up rather than wait there.
    if (walk_or_end(dt, false) == walk::arrived)
        end_command();
}

void unitupdate::build_step(unit& building) {
    // Remembered before the progress is added, so that the completion sound belongs to the one
    // step that finishes the building and not to a further step on a finished one.
    const bool was_complete = building.is_complete();
    building.add_progress(self.build_speed);
    if (!was_complete && building.is_complete())
        self.sfx.play_complete(self.owner, heard_at(self));
    play_action();
    broadcast_unit_build(self, building);
}

void unitupdate::run_repair(std::int32_t dt, bool tick) {
    player* payer = self.owner_player();
    unit* target = as_target(self.m_queue.get_head())->target;
    // Full health ends the command just as a missing or dead target does, so a repair stops by
    // itself when the work is done.
    if (payer == nullptr || target == nullptr || target->health < 1.0f ||
        target->health >= static_cast<float>(target->get_max_health())) {
        end_command();
        return;
    }
    if (self.next_to_target()) {
        repair_once(*payer, *target);
        return;
    }
    if (!begin_path_to_target())
        return;
    if (!replan_on_tick(*target, tick, false)) {
        stop_moving();
        self.set_state(US_STAND);
    }
    walk_or_end(dt, true);
}

void unitupdate::repair_once(player& payer, unit& target) {
    stop_moving();
    play_action();
    // At least 1, as it divides the price below.
    const std::int32_t full = std::max(target.get_max_health(), 1);
    // The price of one stroke, in whole numbers. A cost of 500, a build_speed of 100 and a full
    // health of 400 give 500 * 4 / 400 = 5. A build_speed below 25 makes the share 0, and the
    // lower bound then charges 1.
    const long long price = std::max(1LL * target.get_cost() * (self.build_speed * 4 / 100) / full, 1LL);
    // Without the gold the stroke is still shown but heals nothing. The command stays, so the
    // repair goes on once the player can pay.
    if (!payer.add_gold(clamp_to_int(-price)))
        return;
    // The health restored is the repairer's own damage value, so a level that raises damage also
    // speeds up repairs.
    target.change_health(static_cast<float>(self.get_damage()), nullptr);
}

// ---- upgrading ----

void unitupdate::run_upgrade(std::int32_t dt) {
    if (!simulation_decides()) {
        become_upgrade_on_client();
        return;
    }
    unit* building = as_target(self.m_queue.get_head())->target;
    if (building == nullptr || building->owner != self.owner || (self.capabilities & CAP_UPGRADABLE) == 0 ||
        building->health < 1.0f) {
        end_command();
        return;
    }
    // A building busy with another unit, or recruiting: this one waits its turn, on a spot of
    // its own, without asking again until the building is free (asking a working building is
    // refused, and the refusal would be said every frame); one that stepped aside for that
    // waits there rather than walk back into the crowd.
    const bool busy = building->get_command_kind() == CMD_DO_UPGRADE || building->state == US_WORKING;
    // The waiting zone is wider than that of next_to_target by free_spot_reach. With radii of 40
    // and 10 and a reach of 60, a unit counts as next to the building up to 55 and may wait up to
    // 115. A unit still in US_MOVE does not count as waiting and keeps walking.
    const bool waits_aside = busy && self.state != US_MOVE &&
                             0LL + self.distance_to(building) <=
                                 0LL + building->get_radius() + self.get_radius() + 5 + free_spot_reach(self);
    if (!self.next_to_target() && !waits_aside) {
        if (begin_path_to_target() && walk_or_end(dt, false) == walk::arrived)
            stop_moving();
        return;
    }
    stop_moving();
    self.set_state(US_STAND);
    if (busy) {
        tell_wait(*building);
        // A unit with room around it keeps its own point, and the comparison below then inserts no
        // move.
        const freespot aside = is_crowded(self) ? free_spot_near(self, whole(self.x), whole(self.y))
                                                : freespot{whole(self.x), whole(self.y)};
        if (aside.x != whole(self.x) || aside.y != whole(self.y))
            self.m_queue.insert_point_command(CMD_MOVE, aside.x, aside.y);
        // The upgrade command is not ended, so the unit comes back to these checks after any move
        // aside.
        return;
    }
    // The roles turn round here: the building's command has this unit as its target. If the order
    // is refused, the unit keeps its own command and asks again later.
    if (!building->order_target(CMD_DO_UPGRADE, &self, false))
        return;
    // A building still going up takes the unit in once it is finished.
    if (!building->is_complete())
        tell_wait(*building);
    end_command();
    announce_stop();
}

void unitupdate::tell_wait(const unit& building) {
    // run_upgrade comes here on each frame of the wait; the flag keeps the message to a single
    // one.
    if (self.m_waitTold)
        return;
    self.m_waitTold = true;
    if (const player* owner = self.owner_player())
        owner->refuse(building.is_complete() ? refusal::busy(building) : refusal::unfinished(building));
}

void unitupdate::become_upgrade_on_client() {
    if (self.m_queue.is_started())
        return;
    // On a client the target of this command is the type to turn into, not the building as in the
    // deciding branch of run_upgrade.
    const unit* new_type = as_target(self.m_queue.get_head())->target;
    if (new_type == nullptr) {
        self.m_queue.pop();
        return;
    }
    // A unit inside a building lends its owner no sight, so what it had revealed is taken back
    // before it changes.
    self.update_sight(false);
    self.change_type(*new_type);
    self.put_state(US_INSIDE);
    self.store_progress(0);
    self.m_queue.set_started(true);
}

void unitupdate::run_do_upgrade() {
    unit* upgraded = as_target(self.m_queue.get_head())->target;
    if (!simulation_decides()) {
        self.put_state(US_WORKING);
        // The client only counts progress. Payment, the change of type and the way out belong to
        // the branch below.
        if (upgraded != nullptr)
            upgraded->add_progress(self.build_speed);
        self.action_timer = UPGRADE_STEP_MS;
        return;
    }
    player* payer = self.owner_player();
    if (upgraded == nullptr || upgraded->owner != self.owner || payer == nullptr) {
        end_upgrading();
        return;
    }
    // The first run checks and pays and sets the started flag; the runs after it add progress.
    if (!self.m_queue.is_started()) {
        start_upgrade(*payer, *upgraded);
        return;
    }
    continue_upgrade(*upgraded);
}

const unit* unitupdate::upgrade_type_for(const unit& candidate) const {
    const player* payer = self.owner_player();
    // US_INSIDE rules out a unit that a building has already taken in. The unit's type must also
    // be exactly the one this building upgrades from, its base_unit.
    if (payer == nullptr || candidate.state == US_INSIDE || !self.get_status().upgrader ||
        (candidate.capabilities & CAP_UPGRADABLE) == 0 || candidate.type != self.base_unit)
        return nullptr;
    // A building whose tech names no template offers nothing: refused before any gold.
    return payer->get_unit_template(lowest_tech_bit(self.tech));
}

void unitupdate::start_upgrade(player& payer, unit& upgraded) {
    const unit* new_type = upgrade_type_for(upgraded);
    // The type is looked up before the payment, so a unit that cannot be upgraded costs nothing.
    if (new_type == nullptr || !payer.add_gold(-new_type->get_cost())) {
        end_upgrading();
        return;
    }
    self.put_state(US_WORKING);
    self.action_timer = UPGRADE_STEP_MS;
    // The sight taken away here comes back in continue_upgrade, when the unit steps out.
    upgraded.update_sight(false);
    // The copy would take the template's place too; the unit stays where its tree entry is.
    const float keep_x = upgraded.x;
    const float keep_y = upgraded.y;
    upgraded = *new_type;
    upgraded.place_at(keep_x, keep_y);
    // Owner, queue, progress and state are set after the copy, so that the template's values do
    // not replace them.
    upgraded.owner = self.owner;
    upgraded.m_queue.clear();
    upgraded.store_progress(0);
    upgraded.put_state(US_INSIDE);
    self.m_queue.set_started(true);
    broadcast_unit_upgrade(upgraded, self);
}

void unitupdate::continue_upgrade(unit& upgraded) {
    // A unit that died inside stays dead; the building stops.
    if (upgraded.health < 1.0f) {
        end_upgrading();
        return;
    }
    // The step that completes the upgrade also lets the unit out, without another wait.
    upgraded.add_progress(self.build_speed);
    if (!upgraded.is_complete()) {
        self.put_state(US_WORKING);
        self.action_timer = UPGRADE_STEP_MS;
        return;
    }
    upgraded.put_state(US_STAND);
    upgraded.set_position(whole(self.x), whole(self.y));
    // Needed although set_position updates sight too: set_position returns early when the unit is
    // already on that pixel, and the sight taken at the start would then stay away. If it is
    // already back, this changes nothing.
    upgraded.update_sight(true);
    const freespot door = door_of(self);
    const freespot exit = free_spot_near(upgraded, door.x, door.y);
    // A harvester gets the free spot by the door as a harvest goal, so it looks for food from
    // there by itself; other units just walk to it.
    upgraded.m_queue.insert_point_command((upgraded.capabilities & CAP_HARVEST) != 0 ? CMD_HARVEST : CMD_MOVE, exit.x,
                                          exit.y);
    upgraded.sfx.play_report(upgraded.owner, heard_at(upgraded));
    broadcast_unit_done_upgrading(upgraded);
    end_upgrading();
}

void unitupdate::end_upgrading() {
    // Shared by refused, broken off and finished upgrades, so the building is left standing and
    // free for the next unit in each case.
    self.put_state(US_STAND);
    end_command();
    announce_stop();
}

// ---- recruiting ----

void unitupdate::run_recruit() {
    if (!simulation_decides()) {
        // A client tells the two ends of recruiting apart by state: the first run starts the work
        // and its timer, and a run that finds the building already working stops it.
        if (self.state == US_WORKING) {
            self.order(CMD_STOP, false);
        } else {
            self.put_state(US_WORKING);
            self.action_timer = RECRUIT_TIME_MS;
        }
        return;
    }
    player* payer = self.owner_player();
    const unit* recruit = payer != nullptr ? payer->get_unit_template(RECRUIT_TEMPLATE) : nullptr;
    if (recruit == nullptr) {
        end_command();
        return;
    }
    // US_WORKING doubles as the sign that the batch is paid for. The first run pays and starts the
    // timer; a later run finds the state set and sends the recruits out.
    if (self.state != US_WORKING) {
        start_recruiting(*payer, unit::recruit_price(*payer));
        return;
    }
    const std::int32_t count = payer->take_recruits();
    if (count <= 0) {
        self.action_timer = RECRUIT_RETRY_MS;
        return;
    }
    for (std::int32_t k = 0; k < count; ++k)
        send_out_recruit(*recruit, count, k);
    finish_recruiting(*payer);
}

long long unit::recruit_price(const player& payer) {
    const unit* recruit = payer.get_unit_template(RECRUIT_TEMPLATE);
    // Computed in 64 bits and clamped when charged. The 0 for a missing template is not charged as
    // a price, because run_recruit and run_recruit_hero end their command first in that case.
    return recruit != nullptr ? 1LL * RECRUIT_COST_FACTOR * recruit->get_cost() : 0;
}

long long unit::hero_price(const player& payer) {
    const unit* recruit = payer.get_unit_template(RECRUIT_TEMPLATE);
    return recruit != nullptr ? 1LL * HERO_COST_FACTOR * recruit->get_cost() : 0;
}

void unitupdate::start_recruiting(player& payer, long long price) {
    // The state changes only after the payment succeeds, as US_WORKING would otherwise pass for a
    // paid batch.
    if (!payer.add_gold(clamp_to_int(-price))) {
        end_command();
        return;
    }
    self.put_state(US_WORKING);
    self.action_timer = RECRUIT_TIME_MS;
    broadcast_unit_recruit(self);
}

void unitupdate::send_out_recruit(const unit& recruit, std::int32_t count, std::int32_t k) {
    unit fresh;
    fresh = recruit;
    fresh.set_owner(self.owner);
    fresh.place_at(self.x, self.y);
    // Played after place_at, since the sound is panned by the unit's own position.
    fresh.sfx.play_report(self.owner, heard_at(fresh));
    unit* placed = spawn(fresh);
    if (placed == nullptr)
        return;
    const std::int32_t w = placed->get_width();
    const std::int32_t h = placed->get_height();
    // Spreads the batch in a row, two unit widths apart. With x 500, a width of 20 and a count of
    // 5, the goals are 420, 460, 500, 540 and 580. An even count leans left: 4 recruits get 420 to
    // 540.
    const std::int32_t to_x = whole(self.x) - w * (count / 2) * 2 + w * k * 2;
    const std::int32_t to_y = whole(self.get_draw_y()) + 3 * h / 2 + self.selection_rect.bottom;
    // Not under the building itself either, where it would be pushed off again at random.
    const long long clear = 0LL + self.get_radius() + placed->get_radius();
    const auto clear_of_building = [&](const freespot& at) {
        const long long dx = 0LL + at.x - whole(self.x);
        const long long dy = 0LL + at.y - whole(self.y);
        // Compares squares, so no root is needed. With radii of 40 and 10, a point offset by (30,
        // 40) gives 2500 against 2500 and is just far enough.
        return dx * dx + dy * dy >= clear * clear;
    };
    const freespot exit = free_spot_near(*placed, to_x, to_y, clear_of_building);
    placed->order_point(CMD_MOVE, exit.x, exit.y, false);
}

void unitupdate::finish_recruiting(player& payer) {
    // Done once for the whole batch, after its units have been put into the world.
    payer.update_food_upkeep();
    self.put_state(US_STAND);
    end_command();
    announce_stop();
}

void unitupdate::run_recruit_hero() {
    if (!simulation_decides())
        return;
    player* payer = self.owner_player();
    const std::int32_t index = static_cast<const recruitcommand*>(self.m_queue.get_head())->index;
    const unit* hero_type = payer != nullptr ? payer->get_unit_template(index) : nullptr;
    const unit* recruit = payer != nullptr ? payer->get_unit_template(RECRUIT_TEMPLATE) : nullptr;
    if (hero_type == nullptr || recruit == nullptr) {
        end_command();
        return;
    }
    // Runs both before the payment and again when the hero is due, as the number of heroes, the
    // fame or the buildings may have changed in between.
    if (const std::string why = hero_refusal(*payer, *hero_type); !why.empty()) {
        payer->refuse(why);
        end_command();
        return;
    }
    if (self.state != US_WORKING) {
        start_recruiting(*payer, unit::hero_price(*payer));
        return;
    }
    unit champion;
    champion = *hero_type;
    // The level is raised on the copy, so the player's template keeps its values for the next
    // hero.
    unitupdate{champion}.raise_random_level();
    champion.promote();
    champion.place_at(self.x, self.y);
    champion.set_owner(self.owner);
    champion.sfx.play_report(self.owner, heard_at(champion));
    champion.set_hero(true);
    unit* placed = spawn(champion);
    if (placed != nullptr) {
        // The level was drawn at random on this side, so the clients have to be told the resulting
        // values.
        broadcast_unit_hero_stats(*placed);
        const freespot exit = free_spot_near(*placed, whole(self.x), whole(self.y) + self.get_height());
        placed->order_point(CMD_MOVE, exit.x, exit.y, false);
    }
    finish_recruiting(*payer);
}

std::string unitupdate::hero_refusal(player& payer, const unit& hero_type) const {
    // An empty result means the hero is allowed. The limit is checked before fame, and fame before
    // the building, so the player hears of the first obstacle alone. The fame needed depends on
    // how many heroes there already are.
    const std::int32_t heroes = payer.count_heroes();
    if (heroes >= theGlobals.theMaxHeroes)
        return refusal::heroes;
    if (payer.get_fame() < hero_fame_needed(heroes))
        return refusal::fame;
    // Category 1 needs no building; any other needs a finished upgrader that offers a unit of that
    // category.
    if (hero_type.category == 1 || has_upgrader_of_category(payer, hero_type.category))
        return {};
    const unit* needed = unit::upgrader_template_of_category(payer, hero_type.category);
    // If no template offers the category, there is no building to name, and the message for the
    // hero limit is given instead.
    return needed != nullptr ? refusal::building_needed(*needed) : refusal::heroes;
}

const unit* unit::upgrader_template_of_category(const player& payer, std::int32_t wanted) {
    for (std::int32_t type = 0; type < payer.get_unit_template_count(); ++type) {
        const unit* building = payer.get_unit_template(type);
        if (building == nullptr || !building->get_status().upgrader)
            continue;
        // The same match as in has_upgrader_of_category, so the building named to the player is
        // one that meets the demand once it is finished. The lowest template index wins.
        const unit* offered = payer.get_unit_template(lowest_tech_bit(building->tech));
        if (offered != nullptr && offered->category == wanted)
            return building;
    }
    return nullptr;
}

bool unitupdate::has_upgrader_of_category(player& payer, std::int32_t wanted) {
    for (const unit& member : payer.get_units().locked()) {
        // A building still going up does not count, so the hero has to wait until it is complete.
        if (!member.is_complete() || !member.get_status().upgrader)
            continue;
        const unit* offered = payer.get_unit_template(lowest_tech_bit(member.tech));
        if (offered != nullptr && offered->category == wanted)
            return true;
    }
    return false;
}

void unitupdate::raise_random_level() {
    for (;;) {
        const std::int32_t draw = world_random(HERO_LEVEL_DRAWS);
        // A level the unit could not use is drawn again: speed for one that does not move, range
        // for one that reaches no further than 1. The other six draws are accepted, so the loop
        // comes to an end. The numbers 4 and 5 are positions in the table below and must follow
        // any change of its order.
        if ((draw == 4 && self.get_speed() <= 0) || (draw == 5 && self.get_range() <= 1))
            continue;
        static constexpr heroslot slots[HERO_LEVEL_DRAWS] = {HL_ATTACK_SPEED, HL_ARMOR, HL_DAMAGE, HL_HEALTH,
                                                             HL_SPEED,        HL_RANGE, HL_REGENERATION, HL_SIGHT};
        ++self.hero_levels[slots[draw]];
        return;
    }
}

// ---- trade ----

void unitupdate::run_trade(bool buying) {
    player* trader = self.owner_player();
    if ((self.capabilities & CAP_STOREHOUSE) != 0 && trader != nullptr) {
        if (buying)
            trader->buy_food();
        else
            trader->sell_food();
    }
    // Removed whether or not a trade took place, so one order makes one attempt and a unit that is
    // no storehouse does not get stuck on it.
    self.m_queue.pop();
}
