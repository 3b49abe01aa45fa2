// The per-frame update of a unit: the frame around the command step, idle behaviour, path
// planning and the walk along waypoints, and the commands that move and fight. The economy
// commands are in uniteconomy.cpp. The caller holds the global lock for the whole update.

#include "world/unitupdate.h"

#include "foundation/globals.h"
#include "foundation/wholenumber.h"
#include "pathfinding/pathfinding.h"
#include "world/freespot.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/quadtree.h"
#include "world/simulation.h"
#include "world/unitbroadcasts.h"

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr std::int32_t SECOND_MS = 1000;
constexpr std::int32_t LAST_ORDINARY_KIND = CMD_SELL;

pointcommand* as_point(command* record) { return static_cast<pointcommand*>(record); }
targetcommand* as_target(command* record) { return static_cast<targetcommand*>(record); }

// An animation told to loop for ever has not finished, however few frames it has.
bool played_out(const advbinsprite& animation) { return animation.get_loops() >= 0 && animation.is_finished(); }

bool is_waypoint(const command* record) { return record != nullptr && record->kind == CMD_WAYPOINT; }

} // namespace

void unit::update(std::int32_t dt, bool force_tick) { unitupdate{*this}.update(dt, force_tick); }

void unitupdate::update(std::int32_t dt, bool force_tick) {
    dt = std::max(dt, 0);
    if (self.state == US_DEAD) {
        self.corpse_time = static_cast<std::int32_t>(std::min<long long>(0LL + self.corpse_time + dt, INT_MAX));
        return;
    }
    if (!self.is_complete())
        return;
    // The rules wait for animations to end, so they run whether or not anybody draws the unit.
    self.animate(dt);
    if (self.state == US_DYING) {
        finish_dying();
        return;
    }
    const bool tick = second_tick(dt) || force_tick;
    if (simulation_decides()) {
        self.eat(dt);
        regenerate(dt);
        // Starved to death this frame: nothing else runs for it.
        if (self.state == US_DYING)
            return;
    }
    // Clamped so that a long idle spell cannot wrap the timer round to a long wait.
    self.action_timer = std::max(self.action_timer - dt, -SECOND_MS);
    end_finished_animations();
    if (self.action_timer > 0)
        return;
    if (self.m_queue.get_head() == nullptr) {
        if (!update_idle(tick))
            self.set_state(US_STAND);
        return;
    }
    self.m_idle = false;
    run_command(dt, tick);
}

void unitupdate::finish_dying() {
    if (!played_out(self.get_animation(unitanimation::dying)))
        return;
    self.update_sight(false);
    self.put_state(US_DEAD);
    // A corpse is never searched for again; leaving it in the tree would slow every search.
    self.leave_quadtree();
}

bool unitupdate::second_tick(std::int32_t dt) {
    self.second_timer += dt;
    if (self.second_timer < SECOND_MS)
        return false;
    self.second_timer = 0;
    self.update_aura();
    return true;
}

void unitupdate::regenerate(std::int32_t dt) {
    const double amount = self.get_regeneration() * static_cast<double>(self.get_max_health()) *
                          theGlobals.theHeroBonuses[BONUS_REGENERATION] * 0.0001 * dt * 0.001;
    if (amount != 0.0)
        self.change_health(static_cast<float>(amount), nullptr);
}

void unitupdate::end_finished_animations() {
    if (self.state == US_ATTACK && played_out(self.get_animation(unitanimation::attack))) {
        self.put_state(US_STAND);
    } else if (self.state == US_MOVE && played_out(self.get_animation(unitanimation::moving))) {
        self.put_state(US_STAND);
        stop_moving();
        self.get_animation(unitanimation::moving).set_loops(0);
    }
}

void unitupdate::run_command(std::int32_t dt, bool tick) {
    const std::int32_t kind = self.m_queue.get_head()->kind;
    switch (kind) {
    case CMD_STOP:
        self.set_state(US_STAND);
        self.m_queue.clear();
        if (simulation_decides())
            self.find_target();
        return;
    case CMD_MOVE:
        run_move(dt);
        return;
    case CMD_ATTACK_UNIT:
    case CMD_HEAL:
        run_attack_unit(dt, tick);
        return;
    case CMD_ATTACK_AREA:
        run_attack_area(dt, tick);
        return;
    case CMD_FORCED_MOVE:
        run_forced_move(dt);
        return;
    case CMD_FOLLOW:
        run_follow(dt, tick);
        return;
    case CMD_GUARD:
        run_guard(dt, tick);
        return;
    case CMD_PATROL:
        run_patrol();
        return;
    case CMD_HOLD:
        run_hold(dt, tick);
        return;
    case CMD_WAYPOINT:
        self.m_queue.clear();
        return;
    case CMD_NOP:
        self.m_queue.pop();
        return;
    case CMD_UNUSED_7:
    case CMD_UNUSED_8:
        self.set_state(US_STAND);
        return;
    default:
        if (kind > LAST_ORDINARY_KIND || kind < 0)
            self.set_state(US_STAND);
        else
            run_economy_command(dt, tick);
        return;
    }
}

// ---- idle ----

bool unitupdate::update_idle(bool tick) {
    if (!simulation_decides())
        return false;
    if (tick && self.find_target())
        return true;
    // The idle spell is kept apart from the queue's started flag: an order queued behind an
    // empty queue must start unplanned.
    if (self.m_idle)
        return false;
    self.m_idle = true;
    announce_stop();
    return step_off_building() || spread_from_neighbour();
}

bool unitupdate::step_off_building() {
    // An order that ended on a building's picture (a deposit at the store, a fight at its walls)
    // would leave the unit drawn under the walls, where a click picks the building instead.
    if (self.move_speed < 1 || !on_building(self))
        return false;
    const freespot off = free_spot_near(self, whole(self.x), whole(self.y));
    if (off.x == whole(self.x) && off.y == whole(self.y))
        return false;
    self.m_queue.clear();
    return self.m_queue.add_point_command(CMD_MOVE, off.x, off.y);
}

bool unitupdate::spread_from_neighbour() {
    // A unit that cannot move would only drop the move and go idle again the next frame: a
    // building beside an idle unit would flicker between idle and busy, telling every client it
    // stopped each time, and a computer player would find it busy half the time.
    if (theGlobals.theMission == nullptr || self.move_speed < 1)
        return false;
    thread_local std::vector<scanrecord> near;
    theGlobals.theMission->get_quadtree().get_records_in_square(self.get_cell_x(), self.get_cell_y(), 1, near);
    unit* nearest = nullptr;
    long long nearest_distance = std::numeric_limits<long long>::max();
    for (const scanrecord& other : near) {
        // Distance first: one no nearer than the nearest so far cannot win. The record holds
        // all the rest that is asked, so in a crowd no candidate's unit is read.
        const long long distance = squared_distance_to(other);
        if (distance >= nearest_distance || other.member == &self || other.owner != self.owner ||
            other.health < 1.0f || !other.stopped)
            continue;
        nearest = other.member;
        nearest_distance = distance;
    }
    if (nearest == nullptr)
        return false;
    const long long radii = self.get_radius() + nearest->get_radius();
    if (nearest_distance >= radii * radii)
        return false;
    // b is drawn before a.
    const std::int32_t b = world_random(3) - 1;
    const std::int32_t a = world_random(3) - 1;
    const auto spread = static_cast<std::int32_t>(radii);
    self.m_queue.clear();
    return self.m_queue.add_point_command(CMD_MOVE, whole(nearest->x) + spread * a, whole(nearest->y) + spread * b);
}

long long unitupdate::squared_distance_to(const unit& other) const { return squared_distance_to(other.scan_record()); }

long long unitupdate::squared_distance_to(const scanrecord& other) const {
    const long long dx = 0LL + whole(other.x) - whole(self.x);
    const long long dy = 0LL + whole(other.y) - whole(self.y);
    return dx * dx + dy * dy;
}

void unitupdate::announce_stop() const { broadcast_unit_stop(self); }

// ---- planning and walking ----

void unitupdate::end_command() {
    self.set_state(US_STAND);
    self.m_queue.pop();
    self.m_queue.skip_waypoints();
}

void unitupdate::stop_moving() {
    self.vx = 0.0f;
    self.vy = 0.0f;
}

void unitupdate::drop_stale_waypoints() {
    while (is_waypoint(self.m_queue.get_second()))
        self.m_queue.remove_second();
}

bool unitupdate::plan_path(std::int32_t goal_x, std::int32_t goal_y) {
    std::unique_ptr<command> head;
    self.m_queue.pop_front_into(head);
    if (theGlobals.thePathfinding != nullptr)
        theGlobals.thePathfinding->find_path(&self, goal_x, goal_y);
    self.m_queue.push_front(std::move(head));
    return is_waypoint(self.m_queue.get_second());
}

bool unitupdate::head_to_next_waypoint() {
    const command* next = self.m_queue.get_second();
    if (!is_waypoint(next))
        return false;
    const auto* point = static_cast<const pointcommand*>(next);
    return self.head_toward(point->x, point->y);
}

bool unitupdate::begin_path(std::int32_t goal_x, std::int32_t goal_y) {
    drop_stale_waypoints();
    if (!plan_path(goal_x, goal_y)) {
        self.m_queue.pop();
        return false;
    }
    self.m_queue.set_started(true);
    if (!head_to_next_waypoint()) {
        self.m_queue.pop();
        self.m_queue.skip_waypoints();
        return false;
    }
    return true;
}

bool unitupdate::begin_path_to_goal() {
    if (self.m_queue.is_started())
        return true;
    const pointcommand* head = as_point(self.m_queue.get_head());
    if (!simulation_decides()) {
        self.m_queue.set_started(true);
        if (!self.head_toward(head->x, head->y)) {
            self.m_queue.pop();
            return false;
        }
        return true;
    }
    if (self.move_speed < 1) {
        self.m_queue.pop();
        return false;
    }
    return begin_path(head->x, head->y);
}

bool unitupdate::begin_path_to_target() {
    if (self.m_queue.is_started())
        return true;
    const unit* target = as_target(self.m_queue.get_head())->target;
    if (target == nullptr || target == &self || self.move_speed < 1) {
        self.set_state(US_STAND);
        self.m_queue.pop();
        return false;
    }
    return begin_path(whole(target->x), whole(target->y));
}

bool unitupdate::begin_path_to_site() {
    if (self.m_queue.is_started())
        return true;
    const auto* head = static_cast<const buildcommand*>(self.m_queue.get_head());
    if (self.move_speed < 1) {
        self.m_queue.pop();
        return false;
    }
    return begin_path(head->x, head->y);
}

unitupdate::walk unitupdate::follow_waypoints(std::int32_t dt, bool stay_started) {
    self.step(dt);
    if (!self.reached_waypoint())
        return walk::on_the_way;
    const command* next = self.m_queue.get_second();
    if (!is_waypoint(next))
        return walk::lost;
    const auto* point = static_cast<const pointcommand*>(next);
    self.set_position(point->x, point->y);
    if (self.m_queue.at_last_waypoint()) {
        stop_moving();
        self.set_state(US_STAND);
        return walk::arrived;
    }
    self.m_queue.remove_second();
    self.m_queue.set_started(stay_started);
    head_to_next_waypoint();
    return walk::on_the_way;
}

unitupdate::walk unitupdate::walk_or_end(std::int32_t dt, bool stay_started) {
    const walk result = follow_waypoints(dt, stay_started);
    if (result == walk::lost)
        end_command();
    return result;
}

bool unitupdate::replan_to(const unit& target) {
    std::unique_ptr<command> head;
    self.m_queue.pop_front_into(head);
    self.m_queue.skip_waypoints();
    self.m_queue.push_front(std::move(head));
    const bool found = plan_path(whole(target.x), whole(target.y));
    self.m_queue.set_started(true);
    if (found)
        head_to_next_waypoint();
    return found;
}

// ---- moving and fighting ----

void unitupdate::run_move(std::int32_t dt) {
    if (!begin_path_to_goal())
        return;
    if (simulation_decides()) {
        if (walk_or_end(dt, true) == walk::arrived)
            end_command();
        return;
    }
    self.step(dt);
    if (!self.reached_goal())
        return;
    const pointcommand* head = as_point(self.m_queue.get_head());
    self.set_position(head->x, head->y);
    stop_moving();
    end_command();
}

bool unitupdate::replan_on_tick(unit& target, bool tick, bool without_path_too) {
    const bool due = self.m_queue.at_last_waypoint() || (without_path_too && self.m_queue.get_second() == nullptr);
    return !tick || !due || replan_to(target);
}

void unitupdate::run_attack_unit(std::int32_t dt, bool tick) {
    const bool heals = self.m_queue.get_head()->kind == CMD_HEAL;
    unit* target = as_target(self.m_queue.get_head())->target;
    if (!simulation_decides()) {
        self.attack(target, dt);
        self.m_queue.clear();
        return;
    }
    if (target == nullptr || target->health < 1.0f || target->state == US_INSIDE ||
        (heals && target->health >= static_cast<float>(target->get_max_health())) ||
        (tick && self.owner_player() != nullptr && !target->is_visible_to(self.owner))) {
        // A chaser stops mid-segment; clients walk every segment to its end unless told.
        if (self.vx != 0.0f || self.vy != 0.0f)
            announce_stop();
        end_command();
        return;
    }
    // Range first: a target standing where no path leads is still hit while in reach.
    if (self.in_range_of(target)) {
        // Looked at once, as the attacker walks into range: one that then stood on another
        // would be drawn as one with it.
        if ((self.vx != 0.0f || self.vy != 0.0f) && make_room_in_range(*target))
            return;
        if (heals)
            self.heal(target, dt);
        else
            self.attack(target, dt);
        return;
    }
    // A building waits for its target to come into range.
    if (self.move_speed <= 0 || !begin_path_to_target())
        return;
    if (target->get_move_speed() >= 1 && !replan_on_tick(*target, tick, false)) {
        stop_moving();
        self.set_state(US_STAND);
    }
    walk_or_end(dt, true);
}

// An attacker that reached range on a spot of one of its side steps to the nearest free spot
// from which it still reaches the target, and fights from there.
bool unitupdate::make_room_in_range(const unit& target) {
    if (!is_crowded(self))
        return false;
    const freespot spot = free_spot_near(self, whole(self.x), whole(self.y),
                                         [&](const freespot& at) { return self.in_range_from(&target, at.x, at.y); });
    if (spot.x == whole(self.x) && spot.y == whole(self.y))
        return false;
    stop_moving();
    return self.m_queue.insert_point_command(CMD_MOVE, spot.x, spot.y);
}

void unitupdate::run_attack_area(std::int32_t dt, bool tick) {
    if (!simulation_decides())
        return;
    if (tick && self.find_target())
        return;
    if (!begin_path_to_goal())
        return;
    if (walk_or_end(dt, true) == walk::arrived)
        end_command();
}

void unitupdate::run_forced_move(std::int32_t dt) {
    if (!self.m_queue.is_started() && !start_forced_move())
        return;
    if (walk_or_end(dt, true) == walk::arrived)
        end_command();
}

bool unitupdate::start_forced_move() {
    if (self.move_speed < 1) {
        self.m_queue.pop();
        self.m_queue.skip_waypoints();
        return false;
    }
    const pointcommand* head = as_point(self.m_queue.get_head());
    auto straight = std::make_unique<pointcommand>(CMD_WAYPOINT, head->x, head->y);
    std::unique_ptr<command> detached;
    self.m_queue.pop_front_into(detached);
    self.m_queue.push_front(std::move(straight));
    self.m_queue.push_front(std::move(detached));
    self.m_queue.set_started(true);
    if (head_to_next_waypoint())
        return true;
    self.m_queue.pop();
    self.m_queue.skip_waypoints();
    return false;
}

void unitupdate::run_follow(std::int32_t dt, bool tick) {
    if (!simulation_decides())
        return;
    unit* target = as_target(self.m_queue.get_head())->target;
    // Asked before the side test: a unit is always beside itself, and would stand with the
    // order for good.
    if (target == nullptr || target == &self || target->health < 1.0f) {
        end_command();
        return;
    }
    if (self.next_to_target()) {
        stay_beside();
        return;
    }
    self.m_besideTold = false;
    if (!begin_path_to_target())
        return;
    // Without a way the follower keeps its velocity this frame and gives up on the next.
    if (!replan_on_tick(*target, tick, true))
        return;
    walk_or_end(dt, true);
}

void unitupdate::stay_beside() {
    const bool was_moving = self.vx != 0.0f || self.vy != 0.0f;
    self.get_animation(unitanimation::moving).set_loops(1);
    stop_moving();
    // Told once on arrival, not every frame spent beside the target; a unit ordered where it
    // already stands is told too, or its clients would go on showing its last work.
    if (was_moving || !self.m_besideTold)
        announce_stop();
    self.m_besideTold = true;
}

void unitupdate::run_guard(std::int32_t dt, bool tick) {
    if (!simulation_decides())
        return;
    unit* target = as_target(self.m_queue.get_head())->target;
    if (target == nullptr || target == &self) {
        end_command();
        return;
    }
    if (self.next_to_target()) {
        stay_beside();
    } else {
        self.m_besideTold = false;
        if (!begin_path_to_target())
            return;
        if (!replan_on_tick(*target, tick, true)) {
            stop_moving();
            self.set_state(US_STAND);
        }
        // A guard whose path has run out stands and keeps guarding.
        if (follow_waypoints(dt, true) == walk::lost) {
            stop_moving();
            self.set_state(US_STAND);
        }
    }
    if (!tick)
        return;
    if (target->health < 1.0f) {
        end_command();
        return;
    }
    if (target->get_command_kind() == CMD_ATTACK_UNIT)
        self.m_queue.insert_target_command(CMD_ATTACK, target->get_command_target());
}

void unitupdate::run_patrol() {
    if (!simulation_decides())
        return;
    command* head = self.m_queue.get_head();
    if (self.move_speed <= 0) {
        self.m_queue.pop();
        return;
    }
    const pointcommand* point = as_point(head);
    self.m_queue.add_point_command(CMD_PATROL, point->x, point->y);
    head->kind = CMD_ATTACK_AREA;
}

void unitupdate::run_hold(std::int32_t dt, bool tick) {
    targetcommand* head = as_target(self.m_queue.get_head());
    if (!self.m_queue.is_started()) {
        self.set_state(US_STAND);
        self.m_queue.set_started(true);
        announce_stop();
    }
    if (head->target == nullptr) {
        if (tick)
            head->target = nearest_visible_enemy();
        return;
    }
    if (head->target->health >= 1.0f && self.in_range_of(head->target)) {
        self.attack(head->target, dt);
        return;
    }
    // A holding unit never chases.
    self.set_state(US_STAND);
    head->target = nullptr;
    announce_stop();
}

unit* unitupdate::nearest_visible_enemy() const {
    if (theGlobals.theMission == nullptr)
        return nullptr;
    thread_local std::vector<scanrecord> near;
    theGlobals.theMission->get_quadtree().get_records_in_square(self.get_cell_x(), self.get_cell_y(),
                                                                self.get_scan_radius(), near);
    unit* nearest = nullptr;
    std::int32_t nearest_distance = INT_MAX;
    for (const scanrecord& other : near) {
        if (other.owner == self.owner || other.health < 1.0f || !self.is_visible_to(other, self.owner))
            continue;
        const std::int32_t distance = self.distance_to_point(whole(other.x), whole(other.y));
        if (nearest == nullptr || distance < nearest_distance) {
            nearest = other.member;
            nearest_distance = distance;
        }
    }
    return nearest;
}
