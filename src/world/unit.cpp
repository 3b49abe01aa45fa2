/*
 * Makes, copies, saves and orders units, tracks their health and building progress, and draws
 * them. An order first passes takes, which asks can_take and may tell the owner of a refusal;
 * order_record then puts it into the queue. Changes of health and progress end in settle_upkeep,
 * which keeps the owner's food tally in step, and changes that other units' scans can see also
 * call note_scanned. Frame sizes and hotspots come from get_animation, which chooses by completion
 * and state. The order calls hold the global lock, which can_take takes again on the same thread,
 * so that lock has to allow nesting.
 */
#include "world/unit.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/wholenumber.h"
#include "graphics/bitmap.h"
#include "world/mission.h"
#include "world/missionfile.h"
#include "world/player.h"
#include "world/refusal.h"
#include "world/unitbroadcasts.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <random>
#include <utility>

namespace {

// Division truncates toward zero: with a side of 32, pixel 70 is in cell 2, but pixel -5 gives
// cell 0, not -1. That is why food_under_point turns negative points away before it calls this. A
// side of 0, passed when there is no tileset, gives -1.
std::int32_t cell_of(std::int32_t pixel, std::int32_t tile_side) {
    return tile_side > 0 ? pixel / tile_side : -1;
}

// The first ids go to the units made first; the mission loader starts the count again.
std::uint32_t take_next_unit_id() {
    global_lock_guard guard;
    return static_cast<std::uint32_t>(theGlobals.theNextUnitId++);
}

// Corpses do not all vanish in the same frame.
std::int32_t random_corpse_start() {
    // One engine serves all units, so drawing from it needs the lock.
    static std::minstd_rand engine{std::random_device{}()};
    static std::mutex engine_lock;
    std::lock_guard guard(engine_lock);
    return std::uniform_int_distribution<std::int32_t>(-500, 499)(engine);
}

// The building stage shown while a building goes up: its Construction column.
std::int32_t construction_stage(long long progress, long long max_health) {
    // Progress is counted in hundredths of max_health, so each stage spans 25 * max_health. With
    // max_health 60 the stages change at 1500, 3000 and 4500, and the building is complete at
    // 6000.
    for (std::int32_t stage = 0; stage < 3; ++stage) {
        if (progress < 25LL * (stage + 1) * max_health)
            return stage;
    }
    return 3;
}

void advance(advbinsprite& animation, std::int32_t elapsed_ms) {
    if (!animation.is_finished())
        animation.advance(elapsed_ms);
}

// Relaxed order is enough because the counter only signals that something changed; it does not
// publish other data between threads.
std::atomic<std::uint64_t> typeVersion{0};

} // namespace

std::uint64_t unit::get_type_version() { return typeVersion.load(std::memory_order_relaxed); }

void unit::note_type_change() { typeVersion.fetch_add(1, std::memory_order_relaxed); }

// Only this constructor draws an id. Units made with a given id, and copies, leave the counter
// alone.
unit::unit() : unit(take_next_unit_id()) {}

unit::unit(std::uint32_t unit_id) : m_id(unit_id) {
    // The queue's owner must be this very object, so every constructor sets it, the copy
    // constructor included.
    m_queue.set_owner(this);
    corpse_time = random_corpse_start();
    health = static_cast<float>(max_health);
}

unit::unit(const unit& other) : unittypedata(other), unitinstancedata(other), m_id(other.m_id) {
    m_queue.set_owner(this);
}

// The id, selection, added sight, quad-tree place and upkeep tally belong to this object and are
// not assigned. Because the tally stays, settle_upkeep must post the difference between the old
// and the new share, and the quad-tree's record must be refreshed with the new values.
unit& unit::operator=(const unit& other) {
    if (this == &other)
        return *this;
    unittypedata::operator=(other);
    unitinstancedata::operator=(other);
    m_queue.clear();
    note_type_change();
    settle_upkeep();
    note_scanned();
    return *this;
}

// Only the type's group of fields is taken, so the queue and the orders in it survive. Health is
// filled before settle_upkeep runs, since the upkeep share depends on it.
void unit::change_type(const unit& unit_template) {
    if (this == &unit_template)
        return;
    unittypedata::operator=(unit_template);
    note_type_change();
    health = static_cast<float>(max_health);
    damaged = false;
    settle_upkeep();
    note_scanned();
}

bool unit::save(missionwriter& out) const {
    if (!out.is_open()) {
        write_log("unit::save - Error: attempting to save to NULL file pointer.\n");
        // The order of the four fields is the file format: load reads them back in the same order,
        // with type as the template index.
        return false;
    }
    // After a failed write the writer refuses to commit the file, so the rest may be skipped.
    return out.write_int(owner) && out.write_int(type) && out.write_float(x) && out.write_float(y);
}

bool unit::load(missionreader& in) {
    std::int32_t player_index = 0;
    std::int32_t template_index = 0;
    float at_x = 0.0f;
    float at_y = 0.0f;
    if (!in.read_int(player_index) || !in.read_int(template_index) || !in.read_float(at_x) ||
        !in.read_float(at_y)) {
        write_log("dunit::load - Error: unit record cut short.\n");
        return false;
    }
    mission* current = theGlobals.theMission;
    // Written as conditions that must hold, so a NaN coordinate fails them and is refused. The far
    // edges are included. A null mission also ends here, which lets the code below use current
    // freely.
    const bool on_map = current != nullptr && at_x >= 0.0f && at_y >= 0.0f &&
                        at_x <= static_cast<float>(current->get_map().get_pixel_width()) &&
                        at_y <= static_cast<float>(current->get_map().get_pixel_height());
    if (!on_map) {
        write_log("dunit::load - Error: unit position (%g, %g) is off the map.\n", at_x, at_y);
        return false;
    }
    player* owner_of_record = current->get_player_direct(player_index);
    const unit* unit_template = owner_of_record != nullptr ? owner_of_record->get_unit_template(template_index) : nullptr;
    if (unit_template == nullptr) {
        write_log("dunit::load - Error: player %i has no unit template %i.\n", player_index, template_index);
        return false;
    }
    *this = *unit_template;
    // Must follow the assignment, which overwrites the position with the template's.
    place_at(at_x, at_y);
    return true;
}

// Takes ownership of the record. A null record means the make function refused the kind or its
// data, and the order is turned down with the queue intact.
bool unit::order_record(std::unique_ptr<command> record, bool queued) {
    // Judged before the queue is touched: a refused order leaves the unit at its work.
    if (record == nullptr)
        return false;
    if (!queued)
        m_queue.clear();
    m_queue.push_back(std::move(record));
    // A new order's wait, and its standing beside a target, are told anew.
    m_waitTold = false;
    m_besideTold = false;
    return true;
}

// The lock spans the test and the queueing, so the unit's state cannot change between them under
// other holders of the lock. The record is made only after takes has agreed. The other order calls
// follow the same pattern.
bool unit::order(std::int32_t kind, bool queued) {
    global_lock_guard guard;
    return takes(kind) && order_record(make_command(kind), queued);
}

bool unit::order_point(std::int32_t kind, std::int32_t point_x, std::int32_t point_y, bool queued) {
    global_lock_guard guard;
    return takes(kind) && order_record(make_point_command(kind, point_x, point_y, queue_end::back), queued);
}

bool unit::order_target(std::int32_t kind, unit* target, bool queued) {
    global_lock_guard guard;
    return takes(kind) && order_record(make_target_command(kind, target, queue_end::back), queued);
}

bool unit::order_build(std::int32_t kind, unit* unit_template, std::int32_t site_x, std::int32_t site_y,
                       bool queued) {
    global_lock_guard guard;
    return takes(kind) && order_record(make_build_command(kind, unit_template, site_x, site_y), queued);
}

bool unit::order_recruit(std::int32_t kind, std::int32_t index, bool queued) {
    global_lock_guard guard;
    // Tested before the template lookup, so a busy building's owner hears of the refusal even when
    // the index is bad.
    if (!takes(kind))
        return false;
    // The index arrives from the network: it must name a hero type among the owner's templates.
    const player* owner_of_unit = owner_player();
    const unit* hero_template = owner_of_unit != nullptr ? owner_of_unit->get_unit_template(index) : nullptr;
    if (hero_template == nullptr || (hero_template->get_capabilities() & CAP_HERO_TYPE) == 0)
        return false;
    return order_record(make_recruit_command(kind, index), queued);
}

bool unit::takes(std::int32_t kind) const {
    if (can_take(kind))
        return true;
    const player* owner_of_unit = owner_player();
    if (owner_of_unit == nullptr)
        return false;
    // A working unit reports itself busy whatever the kind was. Other refusals, apart from an
    // upgrade the type does not allow, are silent.
    if (state == US_WORKING)
        owner_of_unit->refuse(refusal::busy(*this));
    else if (kind == CMD_UPGRADE && !get_status().upgradable)
        owner_of_unit->refuse(refusal::cannot_upgrade(*this));
    return false;
}

bool unit::can_take(std::int32_t kind) const {
    // Stands before the client's shortcut, so an unknown kind is refused there too.
    if (kind < 0 || kind >= CMD_KIND_COUNT)
        return false;
    // A client in a network game does as the server, which has judged the order already.
    if (theGlobals.theBuildMode == buildmode::client && theGlobals.theNetworkGame)
        return true;
    global_lock_guard guard;
    const command* head = m_queue.get_head();
    const std::int32_t head_kind = head != nullptr ? head->kind : -1;
    // These are tasks that no new order may interrupt: work in progress, a forced move, a running
    // upgrade, and an upgrade order whose unit has already gone inside.
    if (state == US_WORKING || head_kind == CMD_FORCED_MOVE || head_kind == CMD_DO_UPGRADE ||
        (head_kind == CMD_UPGRADE && state == US_INSIDE))
        return false;
    const unitstatus status = get_status();
    switch (kind) {
    case CMD_ATTACK:
        return status.can_attack;
    case CMD_CONSTRUCT:
    case CMD_BUILD:
        return status.builds;
    case CMD_HARVEST:
    case CMD_DEPOSIT:
        return status.harvests;
    case CMD_MOVE:
        return status.can_move;
    case CMD_RECRUIT:
    case CMD_RECRUIT_HERO:
        return status.recruits;
    case CMD_REPAIR:
        return status.repairs;
    case CMD_UPGRADE:
        return status.upgradable;
    case CMD_BUY:
    case CMD_SELL:
        return status.storehouse;
    default:
        return true;
    }
}

unitstatus unit::get_status() const {
    auto has = [this](std::uint32_t bit) { return (capabilities & bit) != 0; };
    unitstatus status;
    status.can_move = move_speed > 0;
    // A healer's damage does not count as an attack, so CMD_ATTACK is refused for it however high
    // the value is.
    status.can_attack = damage > 0 && !has(CAP_HEAL);
    status.upgradable = has(CAP_UPGRADABLE);
    status.builds = has(CAP_BUILD);
    status.recruits = has(CAP_RECRUIT);
    status.repairs = has(CAP_REPAIR);
    status.harvests = has(CAP_HARVEST);
    status.storehouse = has(CAP_STOREHOUSE);
    // Any hero counts as an upgrader, even without the capability bit.
    status.upgrader = has(CAP_UPGRADER) || hero;
    status.housing = has(CAP_HOUSING);
    status.hero_type = has(CAP_HERO_TYPE);
    status.heals = has(CAP_HEAL);
    status.bit10 = has(CAP_BIT10);
    return status;
}

std::int32_t unit::get_command_kind() const {
    global_lock_guard guard;
    const command* head = m_queue.get_head();
    return head != nullptr ? head->kind : CMD_STOP;
}

unit* unit::get_command_target() const {
    global_lock_guard guard;
    const command* head = m_queue.get_head();
    if (head == nullptr || !command_has_target(head->kind))
        return nullptr;
    // The cast is valid only while command_has_target answers true for no kind whose record is
    // something other than a targetcommand. Keep the two in step when adding kinds.
    return static_cast<const targetcommand*>(head)->target;
}

void unit::set_state(std::int32_t new_state) {
    advbinsprite& moving = get_animation(unitanimation::moving);
    // The state stays US_MOVE here; the walk is only told to end after its current loop. The
    // caller has to ask for US_STAND again once the animation has finished. Code that cannot wait
    // uses put_state.
    if (state == US_MOVE && new_state == US_STAND && !moving.is_finished()) {
        moving.set_loops(1);
        return;
    }
    if (state == new_state)
        return;
    put_state(new_state);
}

void unit::set_health(float value) {
    if (state == US_DEAD)
        return;
    health = value;
    if (health < 1.0f) {
        // One loop lets the dying animation come to an end. The state is set directly, and the
        // note_scanned below covers both it and the health.
        get_animation(unitanimation::dying).set_loops(1);
        state = US_DYING;
    }
    settle_upkeep();
    note_scanned();
}

// Negative progress also means complete, so a unit that was never under construction needs no
// progress of its own.
bool unit::is_complete() const { return progress < 0 || progress >= 100LL * max_health; }

void unit::set_progress(std::int32_t value) {
    // Remembered before the change so that the completion effects run once, on the crossing. With
    // max_health 60, going from 5990 to 6000 triggers them; a later call with 6000 does not.
    const bool was_complete = is_complete();
    store_progress(value);
    if (is_building())
        broadcast_unit_completion(*this);
    if (!was_complete && is_complete())
        become_complete();
}

void unit::add_progress(std::int32_t delta) {
    if (is_complete())
        return;
    // Added in 64 bits and then clamped, so a large delta cannot overflow. Finished units never
    // get here, so repeated building work does not repeat the completion.
    set_progress(clamp_to_int(0LL + std::max(progress, 0) + delta));
}

// Converts to the stored scale: 50 percent of max_health 60 is 3000. It goes straight to
// store_progress, which skips both the broadcast and become_complete.
void unit::set_progress_percent(std::int32_t percent) { store_progress(clamp_to_int(1LL * max_health * percent)); }

void unit::store_progress(std::int32_t value) {
    progress = value;
    // While a building goes up, facing holds the construction stage rather than a direction; draw
    // passes it on as the sprite's direction. Once complete, facing is left as it is.
    if (is_building() && !is_complete())
        facing = construction_stage(progress, max_health);
    settle_upkeep();
}

void unit::file_upkeep_with(const std::shared_ptr<long long>& tally) {
    // A living tally is never replaced, but a unit whose tally has been destroyed can be filed
    // again.
    if (!m_upkeepTally.expired() || tally == nullptr)
        return;
    m_upkeepTally = tally;
    // The new tally has nothing of this unit yet, so the share starts at 0 and settle_upkeep adds
    // the full amount.
    m_upkeepShare = 0;
    settle_upkeep();
}

void unit::settle_upkeep() {
    // The same test and amount as a recount over the owner's units.
    const long long share = get_health() > 0 && is_complete() ? std::llabs(static_cast<long long>(food_intake)) : 0;
    if (share == m_upkeepShare)
        return;
    // Only the difference is posted. A living unit with food intake 3 has a share of 3; when its
    // health reaches 0 the share becomes 0 and the tally changes by -3. If the tally is gone, the
    // share is still remembered.
    if (const std::shared_ptr<long long> tally = m_upkeepTally.lock())
        *tally += share - m_upkeepShare;
    m_upkeepShare = share;
}

// Called after store_progress, so the unit's upkeep is already in the tally when the owner updates
// its own figure.
void unit::become_complete() {
    player* owner_of_unit = owner_player();
    if (owner_of_unit == nullptr)
        return;
    if ((capabilities & CAP_HOUSING) != 0)
        owner_of_unit->change_food_capacity(food_capacity);
    owner_of_unit->update_food_upkeep();
    owner_of_unit->unit_completed(this);
}

std::int32_t unit::get_progress_percent() const {
    if (state == US_WORKING) {
        global_lock_guard guard;
        const command* head = m_queue.get_head();
        if (head == nullptr || head->kind != CMD_DO_UPGRADE)
            return -1;
        // A CMD_DO_UPGRADE head keeps the unit being upgraded as its target, and the progress is
        // read from that unit.
        const unit* upgraded = static_cast<const targetcommand*>(head)->target;
        return upgraded != nullptr ? upgraded->get_progress_percent() : -1;
    }
    // The stored scale makes this a percentage: 3000 / 60 is 50. The test keeps a type without
    // health from dividing by zero.
    return max_health > 0 ? progress / max_health : 0;
}

void unit::set_timer(std::int32_t ms) {
    if (state != US_WORKING)
        action_timer = ms;
}

std::int32_t unit::get_armor() const { return armor + hero_levels[HL_ARMOR]; }

// Each level takes off 15 percent of the base delay: level 2 turns 1000 into about 700.
double unit::get_attack_delay() const {
    // From level 7 on the bonus would turn the delay negative: attacks come no faster than
    // every frame.
    return std::max(1.0 - 0.15 * hero_levels[HL_ATTACK_SPEED], 0.0) * attack_delay;
}

// The bonus is a percentage per level: with a bonus of 20, level 5 doubles a damage of 20 to 40.
// get_max_health and get_speed use the same formula.
double unit::get_damage() const {
    return (theGlobals.theHeroBonuses[BONUS_DAMAGE] * 0.01 * hero_levels[HL_DAMAGE] + 1.0) * damage;
}

std::int32_t unit::get_max_health() const {
    // The leading 1.0 makes the whole product floating point, so large levels and bonuses do not
    // overflow an integer. Progress is measured against the plain max_health, not this value.
    return whole((1.0 * hero_levels[HL_HEALTH] * theGlobals.theHeroBonuses[BONUS_HEALTH] * 0.01 + 1.0) * max_health);
}

std::int32_t unit::get_speed() const {
    return whole((1.0 * hero_levels[HL_SPEED] * theGlobals.theHeroBonuses[BONUS_SPEED] * 0.01 + 1.0) * move_speed);
}

// Uses a fixed 20 percent per level instead of the game's speed bonus, so it can differ from
// get_speed.
std::int32_t unit::get_display_speed() const { return whole((hero_levels[HL_SPEED] * 0.2 + 1.0) * move_speed); }

// A range below 2 gets no hero bonus: range 1 stays 1 at level 3, while range 4 becomes 7.
std::int32_t unit::get_range() const { return range < 2 ? range : range + hero_levels[HL_RANGE]; }

std::int32_t unit::get_regeneration() const { return regeneration + hero_levels[HL_REGENERATION]; }

std::int32_t unit::get_sight() const { return sight + hero_levels[HL_SIGHT]; }

std::int32_t unit::get_health() const { return whole(health); }

// Shares the const version's choice. Casting the const away is valid because this overload is
// called on a non-const unit.
advbinsprite& unit::get_animation() { return const_cast<advbinsprite&>(std::as_const(*this).get_animation()); }

const advbinsprite& unit::get_animation() const {
    auto pick = [this](unitanimation which) -> const advbinsprite& {
        return animations[static_cast<std::size_t>(which)];
    };
    // Completion comes before the state, so an unfinished unit measures by its construction frames
    // whatever it is doing. Working has no animation of its own and uses the attack one.
    if (!is_complete())
        return pick(unitanimation::construction);
    switch (state) {
    case US_MOVE:
        return pick(unitanimation::moving);
    case US_ATTACK:
    case US_WORKING:
        return pick(unitanimation::attack);
    case US_DAMAGED:
        return pick(unitanimation::damaged);
    case US_DYING:
        return pick(unitanimation::dying);
    case US_DEAD:
        return pick(unitanimation::dead);
    default:
        return pick(unitanimation::standing);
    }
}

platform::rect unit::get_frame_rect() const { return platform::rect{0, 0, get_width(), get_height()}; }

std::int32_t unit::get_width() const { return get_animation().get_frame_width(); }

std::int32_t unit::get_height() const { return get_animation().get_frame_height(); }

std::int32_t unit::get_hotspot_x() const { return get_animation().get_offset_x(); }

std::int32_t unit::get_hotspot_y() const { return get_animation().get_offset_y(); }

std::int32_t unit::get_cell_x() const {
    const tileset* tiles = world_tiles();
    return cell_of(whole(x), tiles != nullptr ? tiles->get_tile_width() : 0);
}

std::int32_t unit::get_cell_y() const {
    const tileset* tiles = world_tiles();
    return cell_of(whole(y), tiles != nullptr ? tiles->get_tile_height() : 0);
}

void unit::place_at(float new_x, float new_y) {
    x = new_x;
    y = new_y;
    note_scanned();
}

bool unit::ranks_above(const unit& other) const {
    if (hero != other.hero)
        return hero;
    return rank > other.rank;
}

bool unit::ranks_below(const unit& other) const {
    if (hero != other.hero)
        return hero;
    return rank < other.rank;
}

player* unit::owner_player() const {
    if (theGlobals.theMission == nullptr || owner < 0)
        return nullptr;
    return theGlobals.theMission->get_player(owner);
}

bool unit::is_visible_to(std::int32_t player_number) const { return is_visible_to(scan_record(), player_number); }

// Health is tested first, so even the owner does not see its own dying units through this test.
// The owner's living units then pass without a look at the fog.
bool unit::is_visible_to(const scanrecord& seen, std::int32_t player_number) {
    if (seen.health < 1.0f)
        return false;
    if (seen.owner == player_number)
        return true;
    const player* viewer = theGlobals.theMission != nullptr ? theGlobals.theMission->get_player(player_number) : nullptr;
    if (viewer == nullptr)
        return false;
    const tileset* tiles = world_tiles();
    const std::int32_t cell_x = cell_of(whole(seen.x), tiles != nullptr ? tiles->get_tile_width() : 0);
    const std::int32_t cell_y = cell_of(whole(seen.y), tiles != nullptr ? tiles->get_tile_height() : 0);
    return viewer->get_fog().get(cell_x, cell_y) > 0;
}

bool unit::in_screen_rect(const platform::rect& area) const {
    if (corpse_time >= CORPSE_LIFETIME_MS)
        return false;
    // Kept in 64 bits so that adding the frame size cannot overflow. Only rectangles that lie
    // apart are rejected; a shared edge counts as touching.
    const long long left = whole(get_draw_x());
    const long long top = whole(get_draw_y());
    const long long right = left + get_width();
    const long long bottom = top + get_height();
    if (left > area.right || right < area.left || top > area.bottom || bottom < area.top)
        return false;
    const player* local =
        theGlobals.theMission != nullptr ? theGlobals.theMission->get_player(theGlobals.theLocalPlayer) : nullptr;
    return local != nullptr && local->get_fog().get(get_cell_x(), get_cell_y()) >= 1;
}

// The order of the tests sets the priority: a spent corpse shows nothing, construction hides
// damage, and damage is shown before the state is considered. An unfinished unit that is not a
// building stays invisible.
advbinsprite* unit::shown_animation() {
    if (corpse_time >= CORPSE_LIFETIME_MS)
        return nullptr;
    if (!is_complete())
        return is_building() ? &get_animation(unitanimation::construction) : nullptr;
    if (damaged)
        return &get_animation(unitanimation::damaged);
    if (state == US_INSIDE)
        return nullptr;
    return &get_animation();
}

// The animation chosen by state must run even when another is shown, as with a damaged building,
// because rules wait for it to end. The pointer comparison keeps a shared animation from advancing
// twice in one frame.
void unit::animate(std::int32_t elapsed_ms) {
    advbinsprite& by_state = get_animation();
    advance(by_state, elapsed_ms);
    advbinsprite* shown = shown_animation();
    if (shown != nullptr && shown != &by_state)
        advance(*shown, elapsed_ms);
}

void unit::draw(bitmap& dest, std::int32_t view_x, std::int32_t view_y) {
    // Held at the limit so that the corpse time of a vanished unit does not keep growing.
    if (corpse_time >= CORPSE_LIFETIME_MS)
        corpse_time = CORPSE_LIFETIME_MS;
    advbinsprite* shown = shown_animation();
    if (shown == nullptr)
        return;
    // The differences are taken in 64 bits, since a far-off view could overflow 32.
    shown->set_position(clamp_to_int(0LL + whole(get_draw_x()) - view_x),
                        clamp_to_int(0LL + whole(get_draw_y()) - view_y));
    shown->set_direction(facing);
    // No time is passed, because animate has already advanced the animation for this frame.
    shown->draw(dest, 0);
}

// Unlike the unit's own animations, the portrait advances here, by the time the caller passes.
void unit::draw_portrait(bitmap& dest, std::int32_t at_x, std::int32_t at_y, std::int32_t elapsed_ms) {
    portrait.set_position(at_x, at_y);
    portrait.set_direction(0);
    portrait.draw(dest, elapsed_ms);
}

void unit::draw_portrait_middle(bitmap& dest, std::int32_t at_x, std::int32_t at_y, std::int32_t width,
                                std::int32_t height) {
    portrait.set_position(at_x, at_y);
    portrait.set_direction(0);
    portrait.draw_middle(dest, width, height);
}

void unit::draw_ground_marker(bitmap& dest, std::int32_t view_x, std::int32_t view_y, std::uint32_t now_ms) {
    if (health < 1.0f || !is_visible_to(theGlobals.theLocalPlayer))
        return;
    // The ring swings by a quarter of the size: for size 40 the value passed below runs between 40
    // and 60. A full pulse takes 2 * pi * 256, about 1600 ms.
    const std::int32_t pulse = whole(size * 0.25 * std::sin(now_ms / 256.0));
    dest.draw_flat_circle(clamp_to_int(0LL + whole(x) - view_x), clamp_to_int(0LL + whole(y) - view_y),
                          size + size / 4 + pulse, make_rgb(0, 128, 255));
}

void unit::colorize(resourcebin<bitmap>* bin) {
    if (bin == nullptr) {
        write_log("unit::colorize() NULL bin passed in.\n");
        return;
    }
    for (advbinsprite& animation : animations) {
        // Animations without a surface have no picture to recolour and keep their bin.
        if (animation.has_surface())
            animation.set_bin(bin);
    }
}

void unit::colorize_portrait(resourcebin<bitmap>* bin) {
    if (bin == nullptr) {
        write_log("unit::colorize_portrait() NULL bin passed in.\n");
        return;
    }
    if (portrait.has_surface())
        portrait.set_bin(bin);
}

void unit::play_selected_sfx(std::int32_t view_left, std::int32_t view_right) {
    // The unit's x and the view's two edges are what the panning is worked out from; the vertical
    // position plays no part.
    sfx.play_selected(owner, sound_origin{x, view_left, view_right});
}

void unit::play_confirmation_sfx(std::int32_t view_left, std::int32_t view_right) {
    sfx.play_confirmation(owner, sound_origin{x, view_left, view_right});
}

void unit::play_report_sfx(std::int32_t view_left, std::int32_t view_right) {
    sfx.play_report(owner, sound_origin{x, view_left, view_right});
}

std::int32_t food_under_point(std::int32_t point_x, std::int32_t point_y) {
    const tileset* tiles = world_tiles();
    if (tiles == nullptr || point_x < 0 || point_y < 0)
        return NO_FOOD;
    // The mission is used without a test of its own: having a tileset from world_tiles is taken to
    // mean that a mission is present.
    const map& ground = theGlobals.theMission->get_map();
    const std::int32_t cell_x = cell_of(point_x, tiles->get_tile_width());
    const std::int32_t cell_y = cell_of(point_y, tiles->get_tile_height());
    // A point can lie beyond the map's right or bottom edge, so the upper bounds are tested in
    // cells before the map is read.
    if (cell_x < 0 || cell_y < 0 || cell_x >= ground.get_width() || cell_y >= ground.get_height())
        return NO_FOOD;
    return ground.get_tile_foodstuff(cell_x, cell_y);
}
