// The per-frame update of a unit: the frame around the command step, idle behaviour, path
// planning and the walk along waypoints, and the commands that move and fight. The economy
// commands are in uniteconomy.cpp. The caller holds the global lock for the whole update.

#include "world/unit.h"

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

void unit::update(std::int32_t dt, bool force_tick) {
    dt = std::max(dt, 0);
    if (state == US_DEAD) {
        corpse_time = static_cast<std::int32_t>(std::min<long long>(0LL + corpse_time + dt, INT_MAX));
        return;
    }
    if (!is_complete())
        return;
    // The rules wait for animations to end, so they run whether or not anybody draws the unit.
    animate(dt);
    if (state == US_DYING) {
        finish_dying();
        return;
    }
    const bool tick = second_tick(dt) || force_tick;
    if (simulation_decides()) {
        eat(dt);
        regenerate(dt);
        // Starved to death this frame: nothing else runs for it.
        if (state == US_DYING)
            return;
    }
    // Clamped so that a long idle spell cannot wrap the timer round to a long wait.
    action_timer = std::max(action_timer - dt, -SECOND_MS);
    end_finished_animations();
    if (action_timer > 0)
        return;
    if (m_queue.get_head() == nullptr) {
        if (!update_idle(tick))
            set_state(US_STAND);
        return;
    }
    m_idle = false;
    run_command(dt, tick);
}

void unit::finish_dying() {
    if (!played_out(get_animation(unitanimation::dying)))
        return;
    update_sight(false);
    put_state(US_DEAD);
    // A corpse is never searched for again; leaving it in the tree would slow every search.
    leave_quadtree();
}

bool unit::second_tick(std::int32_t dt) {
    second_timer += dt;
    if (second_timer < SECOND_MS)
        return false;
    second_timer = 0;
    update_aura();
    return true;
}

void unit::regenerate(std::int32_t dt) {
    const double amount = get_regeneration() * static_cast<double>(get_max_health()) *
                          theGlobals.theHeroBonuses[BONUS_REGENERATION] * 0.0001 * dt * 0.001;
    if (amount != 0.0)
        change_health(static_cast<float>(amount), nullptr);
}

void unit::end_finished_animations() {
    if (state == US_ATTACK && played_out(get_animation(unitanimation::attack))) {
        put_state(US_STAND);
    } else if (state == US_MOVE && played_out(get_animation(unitanimation::moving))) {
        put_state(US_STAND);
        stop_moving();
        get_animation(unitanimation::moving).set_loops(0);
    }
}

void unit::run_command(std::int32_t dt, bool tick) {
    const std::int32_t kind = m_queue.get_head()->kind;
    switch (kind) {
    case CMD_STOP:
        set_state(US_STAND);
        m_queue.clear();
        if (simulation_decides())
            find_target();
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
        m_queue.clear();
        return;
    case CMD_NOP:
        m_queue.pop();
        return;
    case CMD_UNUSED_7:
    case CMD_UNUSED_8:
        set_state(US_STAND);
        return;
    default:
        if (kind > LAST_ORDINARY_KIND || kind < 0)
            set_state(US_STAND);
        else
            run_economy_command(dt, tick);
        return;
    }
}

// ---- idle ----

bool unit::update_idle(bool tick) {
    if (!simulation_decides())
        return false;
    if (tick && find_target())
        return true;
    // The idle spell is kept apart from the queue's started flag: an order queued behind an
    // empty queue must start unplanned.
    if (m_idle)
        return false;
    m_idle = true;
    announce_stop();
    return spread_from_neighbour();
}

bool unit::spread_from_neighbour() {
    // A unit that cannot move would only drop the move and go idle again the next frame: a
    // building beside an idle unit would flicker between idle and busy, telling every client it
    // stopped each time, and a computer player would find it busy half the time.
    if (theGlobals.theMission == nullptr || move_speed < 1)
        return false;
    thread_local std::vector<scanrecord> near;
    theGlobals.theMission->get_quadtree().get_records_in_square(get_cell_x(), get_cell_y(), 1, near);
    unit* nearest = nullptr;
    long long nearest_distance = std::numeric_limits<long long>::max();
    for (const scanrecord& other : near) {
        // Distance first: one no nearer than the nearest so far cannot win. The record holds
        // all the rest that is asked, so in a crowd no candidate's unit is read.
        const long long distance = squared_distance_to(other);
        if (distance >= nearest_distance || other.member == this || other.owner != owner || other.health < 1.0f ||
            !other.stopped)
            continue;
        nearest = other.member;
        nearest_distance = distance;
    }
    if (nearest == nullptr)
        return false;
    const long long radii = get_radius() + nearest->get_radius();
    if (nearest_distance >= radii * radii)
        return false;
    // b is drawn before a.
    const std::int32_t b = world_random(3) - 1;
    const std::int32_t a = world_random(3) - 1;
    const auto spread = static_cast<std::int32_t>(radii);
    m_queue.clear();
    return m_queue.add_point_command(CMD_MOVE, whole(nearest->x) + spread * a, whole(nearest->y) + spread * b);
}

long long unit::squared_distance_to(const unit& other) const { return squared_distance_to(other.scan_record()); }

long long unit::squared_distance_to(const scanrecord& other) const {
    const long long dx = 0LL + whole(other.x) - whole(x);
    const long long dy = 0LL + whole(other.y) - whole(y);
    return dx * dx + dy * dy;
}

void unit::announce_stop() const { broadcast_unit_stop(*this); }

// ---- planning and walking ----

void unit::end_command() {
    set_state(US_STAND);
    m_queue.pop();
    m_queue.skip_waypoints();
}

void unit::stop_moving() {
    vx = 0.0f;
    vy = 0.0f;
}

void unit::drop_stale_waypoints() {
    while (is_waypoint(m_queue.get_second()))
        m_queue.remove_second();
}

bool unit::plan_path(std::int32_t goal_x, std::int32_t goal_y) {
    std::unique_ptr<command> head;
    m_queue.pop_front_into(head);
    if (theGlobals.thePathfinding != nullptr)
        theGlobals.thePathfinding->find_path(this, goal_x, goal_y);
    m_queue.push_front(std::move(head));
    return is_waypoint(m_queue.get_second());
}

bool unit::head_to_next_waypoint() {
    const command* next = m_queue.get_second();
    if (!is_waypoint(next))
        return false;
    const auto* point = static_cast<const pointcommand*>(next);
    return head_toward(point->x, point->y);
}

bool unit::begin_path(std::int32_t goal_x, std::int32_t goal_y) {
    drop_stale_waypoints();
    if (!plan_path(goal_x, goal_y)) {
        m_queue.pop();
        return false;
    }
    m_queue.set_started(true);
    if (!head_to_next_waypoint()) {
        m_queue.pop();
        m_queue.skip_waypoints();
        return false;
    }
    return true;
}

bool unit::begin_path_to_goal() {
    if (m_queue.is_started())
        return true;
    const pointcommand* head = as_point(m_queue.get_head());
    if (!simulation_decides()) {
        m_queue.set_started(true);
        if (!head_toward(head->x, head->y)) {
            m_queue.pop();
            return false;
        }
        return true;
    }
    if (move_speed < 1) {
        m_queue.pop();
        return false;
    }
    return begin_path(head->x, head->y);
}

bool unit::begin_path_to_target() {
    if (m_queue.is_started())
        return true;
    const unit* target = as_target(m_queue.get_head())->target;
    if (target == nullptr || target == this || move_speed < 1) {
        set_state(US_STAND);
        m_queue.pop();
        return false;
    }
    return begin_path(whole(target->x), whole(target->y));
}

bool unit::begin_path_to_site() {
    if (m_queue.is_started())
        return true;
    const auto* head = static_cast<const buildcommand*>(m_queue.get_head());
    if (move_speed < 1) {
        m_queue.pop();
        return false;
    }
    return begin_path(head->x, head->y);
}

unit::walk unit::follow_waypoints(std::int32_t dt, bool stay_started) {
    step(dt);
    if (!reached_waypoint())
        return walk::on_the_way;
    const command* next = m_queue.get_second();
    if (!is_waypoint(next))
        return walk::lost;
    const auto* point = static_cast<const pointcommand*>(next);
    set_position(point->x, point->y);
    if (m_queue.at_last_waypoint()) {
        stop_moving();
        set_state(US_STAND);
        return walk::arrived;
    }
    m_queue.remove_second();
    m_queue.set_started(stay_started);
    head_to_next_waypoint();
    return walk::on_the_way;
}

unit::walk unit::walk_or_end(std::int32_t dt, bool stay_started) {
    const walk result = follow_waypoints(dt, stay_started);
    if (result == walk::lost)
        end_command();
    return result;
}

bool unit::replan_to(const unit& target) {
    std::unique_ptr<command> head;
    m_queue.pop_front_into(head);
    m_queue.skip_waypoints();
    m_queue.push_front(std::move(head));
    const bool found = plan_path(whole(target.x), whole(target.y));
    m_queue.set_started(true);
    if (found)
        head_to_next_waypoint();
    return found;
}

// ---- moving and fighting ----

void unit::run_move(std::int32_t dt) {
    if (!begin_path_to_goal())
        return;
    if (simulation_decides()) {
        if (walk_or_end(dt, true) == walk::arrived)
            end_command();
        return;
    }
    step(dt);
    if (!reached_goal())
        return;
    const pointcommand* head = as_point(m_queue.get_head());
    set_position(head->x, head->y);
    stop_moving();
    end_command();
}

bool unit::replan_on_tick(unit& target, bool tick, bool without_path_too) {
    const bool due = m_queue.at_last_waypoint() || (without_path_too && m_queue.get_second() == nullptr);
    return !tick || !due || replan_to(target);
}

void unit::run_attack_unit(std::int32_t dt, bool tick) {
    const bool heals = m_queue.get_head()->kind == CMD_HEAL;
    unit* target = as_target(m_queue.get_head())->target;
    if (!simulation_decides()) {
        attack(target, dt);
        m_queue.clear();
        return;
    }
    if (target == nullptr || target->health < 1.0f || target->state == US_INSIDE ||
        (heals && target->health >= static_cast<float>(target->get_max_health())) ||
        (tick && owner_player() != nullptr && !target->is_visible_to(owner))) {
        // A chaser stops mid-segment; clients walk every segment to its end unless told.
        if (vx != 0.0f || vy != 0.0f)
            announce_stop();
        end_command();
        return;
    }
    // Range first: a target standing where no path leads is still hit while in reach.
    if (in_range_of(target)) {
        // Looked at once, as the attacker walks into range: one that then stood on another
        // would be drawn as one with it.
        if ((vx != 0.0f || vy != 0.0f) && make_room_in_range(*target))
            return;
        if (heals)
            heal(target, dt);
        else
            attack(target, dt);
        return;
    }
    // A building waits for its target to come into range.
    if (move_speed <= 0 || !begin_path_to_target())
        return;
    if (target->get_move_speed() >= 1 && !replan_on_tick(*target, tick, false)) {
        stop_moving();
        set_state(US_STAND);
    }
    walk_or_end(dt, true);
}

// An attacker that reached range on a spot of one of its side steps to the nearest free spot
// from which it still reaches the target, and fights from there.
bool unit::make_room_in_range(const unit& target) {
    if (!is_crowded(*this))
        return false;
    const freespot spot = free_spot_near(*this, whole(x), whole(y),
                                         [&](const freespot& at) { return in_range_from(&target, at.x, at.y); });
    if (spot.x == whole(x) && spot.y == whole(y))
        return false;
    stop_moving();
    return m_queue.insert_point_command(CMD_MOVE, spot.x, spot.y);
}

void unit::run_attack_area(std::int32_t dt, bool tick) {
    if (!simulation_decides())
        return;
    if (tick && find_target())
        return;
    if (!begin_path_to_goal())
        return;
    if (walk_or_end(dt, true) == walk::arrived)
        end_command();
}

void unit::run_forced_move(std::int32_t dt) {
    if (!m_queue.is_started() && !start_forced_move())
        return;
    if (walk_or_end(dt, true) == walk::arrived)
        end_command();
}

bool unit::start_forced_move() {
    if (move_speed < 1) {
        m_queue.pop();
        m_queue.skip_waypoints();
        return false;
    }
    const pointcommand* head = as_point(m_queue.get_head());
    auto straight = std::make_unique<pointcommand>(CMD_WAYPOINT, head->x, head->y);
    std::unique_ptr<command> detached;
    m_queue.pop_front_into(detached);
    m_queue.push_front(std::move(straight));
    m_queue.push_front(std::move(detached));
    m_queue.set_started(true);
    if (head_to_next_waypoint())
        return true;
    m_queue.pop();
    m_queue.skip_waypoints();
    return false;
}

void unit::run_follow(std::int32_t dt, bool tick) {
    if (!simulation_decides())
        return;
    unit* target = as_target(m_queue.get_head())->target;
    if (target == nullptr || target->health < 1.0f) {
        end_command();
        return;
    }
    if (next_to_target()) {
        stay_beside();
        return;
    }
    if (!begin_path_to_target())
        return;
    // Without a way the follower keeps its velocity this frame and gives up on the next.
    if (!replan_on_tick(*target, tick, true))
        return;
    walk_or_end(dt, true);
}

void unit::stay_beside() {
    const bool was_moving = vx != 0.0f || vy != 0.0f;
    get_animation(unitanimation::moving).set_loops(1);
    stop_moving();
    // Told once on arrival, not every frame spent beside the target.
    if (was_moving)
        announce_stop();
}

void unit::run_guard(std::int32_t dt, bool tick) {
    if (!simulation_decides())
        return;
    unit* target = as_target(m_queue.get_head())->target;
    if (target == nullptr) {
        end_command();
        return;
    }
    if (next_to_target()) {
        stay_beside();
    } else {
        if (!begin_path_to_target())
            return;
        if (!replan_on_tick(*target, tick, true)) {
            stop_moving();
            set_state(US_STAND);
        }
        // A guard whose path has run out stands and keeps guarding.
        if (follow_waypoints(dt, true) == walk::lost) {
            stop_moving();
            set_state(US_STAND);
        }
    }
    if (!tick)
        return;
    if (target->health < 1.0f) {
        end_command();
        return;
    }
    if (target->get_command_kind() == CMD_ATTACK_UNIT)
        m_queue.insert_target_command(CMD_ATTACK, target->get_command_target());
}

void unit::run_patrol() {
    if (!simulation_decides())
        return;
    command* head = m_queue.get_head();
    if (move_speed <= 0) {
        m_queue.pop();
        return;
    }
    const pointcommand* point = as_point(head);
    m_queue.add_point_command(CMD_PATROL, point->x, point->y);
    head->kind = CMD_ATTACK_AREA;
}

void unit::run_hold(std::int32_t dt, bool tick) {
    targetcommand* head = as_target(m_queue.get_head());
    if (!m_queue.is_started()) {
        set_state(US_STAND);
        m_queue.set_started(true);
        announce_stop();
    }
    if (head->target == nullptr) {
        if (tick)
            head->target = nearest_visible_enemy();
        return;
    }
    if (head->target->health >= 1.0f && in_range_of(head->target)) {
        attack(head->target, dt);
        return;
    }
    // A holding unit never chases.
    set_state(US_STAND);
    head->target = nullptr;
    announce_stop();
}

unit* unit::nearest_visible_enemy() const {
    if (theGlobals.theMission == nullptr)
        return nullptr;
    thread_local std::vector<scanrecord> near;
    theGlobals.theMission->get_quadtree().get_records_in_square(get_cell_x(), get_cell_y(), get_scan_radius(), near);
    unit* nearest = nullptr;
    std::int32_t nearest_distance = INT_MAX;
    for (const scanrecord& other : near) {
        if (other.owner == owner || other.health < 1.0f || !is_visible_to(other, owner))
            continue;
        const std::int32_t distance = distance_to_point(whole(other.x), whole(other.y));
        if (nearest == nullptr || distance < nearest_distance) {
            nearest = other.member;
            nearest_distance = distance;
        }
    }
    return nearest;
}
