#include "ai/ai.h"

#include "ai/ailimits.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/tables.h"
#include "world/unit.h"

#include <bit>
#include <vector>

namespace {

// Hero types are offered from this category when the army is fed and recruits are short.
constexpr std::int32_t HERO_CATEGORY = 2;

bool alive(const unit& member) { return member.get_health() >= 1; }
bool idle(const unit& member) { return member.get_command_kind() == CMD_STOP; }
bool can_build(const unit& member) { return member.get_status().builds; }

// The kind of upgrade building the computer player builds for itself: one that trains the
// base unit rather than turning it into a worker.
bool trains_soldiers(const unit& member) {
    return (member.get_capabilities() & CAP_UPGRADER) != 0 && member.get_train_unit() == 0;
}

// The first order of the kind in the unit's queue, or null: one it is carrying out may wait
// behind a step aside, its path or a trip home with the harvest. The caller holds the global
// lock.
const command* order_in_queue(unit& member, std::int32_t kind) {
    for (const command* order = member.get_queue().get_head(); order != nullptr; order = order->next)
        if (order->kind == kind)
            return order;
    return nullptr;
}

bool carries_out(unit& member, std::int32_t kind) { return order_in_queue(member, kind) != nullptr; }

// What an upgrade at the building costs: the type its tech offers. A building that offers none
// is refused before any gold changes hands.
long long upgrade_price(const player& side, const unit& building) {
    const std::uint32_t tech = building.get_tech();
    const unit* offered = tech != 0 ? side.get_unit_template(std::countr_zero(tech)) : nullptr;
    return offered != nullptr ? offered->get_cost() : 0;
}

// Whether any cell within the unit's sight holds food. The caller holds the global lock.
bool sees_food(const unit& member, const map& ground) {
    const std::int32_t sight = member.get_sight();
    for (std::int32_t dy = -sight; dy <= sight; ++dy) {
        for (std::int32_t dx = -sight; dx <= sight; ++dx) {
            const std::int32_t x = member.get_cell_x() + dx;
            const std::int32_t y = member.get_cell_y() + dy;
            // Bounds first: the map logs every lookup outside it.
            if (dx * dx + dy * dy <= sight * sight && x >= 0 && y >= 0 && x < ground.get_width() &&
                y < ground.get_height() && ground.get_tile_foodstuff(x, y) >= 1)
                return true;
        }
    }
    return false;
}

// Whether the harvester is to be sent to harvest at the food region's point (world pixels): it
// has no harvest to do, or stands with nothing in sight (a new harvester is sent out of the
// keep's door, which may face away from the field, and would stand there for good) and was not
// sent there already. The caller holds the global lock.
bool needs_sending_to_food(unit& harvester, const map& ground, std::int32_t food_x, std::int32_t food_y) {
    if (!carries_out(harvester, CMD_HARVEST) && !carries_out(harvester, CMD_DEPOSIT))
        return true;
    const command* head = harvester.get_queue().get_head();
    if (head->kind != CMD_HARVEST || harvester.get_state() != US_STAND)
        return false;
    const auto& harvest = static_cast<const pointcommand&>(*head);
    return (harvest.x != food_x || harvest.y != food_y) && !sees_food(harvester, ground);
}

bool contains(thingptrlist<unit>& list, const unit* member) {
    for (unit& listed : list.locked())
        if (&listed == member)
            return true;
    return false;
}

// The position goes on to the next unit of from.
void move_to(thingptrlist<unit>& from, nodeptr<unit>& at, thingptrlist<unit>& to) {
    append(to, from.get(at));
    from.remove(at);
}

// Takes the dead out of the list; returns how many.
std::int32_t drop_dead(thingptrlist<unit>& list) {
    std::int32_t dropped = 0;
    nodeptr<unit> at;
    list.get_first(at);
    while (unit* member = list.get(at)) {
        if (alive(*member)) {
            list.increment(at);
            continue;
        }
        list.remove(at);
        ++dropped;
    }
    return dropped;
}

void forget_if_dead(unit*& member) {
    if (member != nullptr && !alive(*member))
        member = nullptr;
}

// Lower is preferred: houses, then recruiting units, then other buildings, then anything.
int target_preference(const unit& candidate) {
    const unitstatus status = candidate.get_status();
    if (status.housing)
        return 0;
    if (status.recruits)
        return 1;
    return candidate.is_building() ? 2 : 3;
}

// In a network game the computer players fight the people: the first-numbered side that no
// computer plays and that is still in the game, and the next once it falls. The server hands
// out its mission's slots newest connection first, so the player in the first slot may well be
// a computer player: fighting it, the others would leave the people alone. In a game on one
// machine they fight the local player, or player 1 for a computer player numbered 0; a computer
// player that is the local player itself (a game of computer players only) fights the first
// other side still in the game.
player* enemy_of(const player& own) {
    mission* world = theGlobals.theMission;
    if (world == nullptr)
        return nullptr;
    if (theGlobals.theBuildMode == buildmode::server) {
        player* enemy = nullptr;
        for (std::int32_t i = 0; i < world->get_player_count(); ++i) {
            player* other = world->get_player_direct(i);
            if (other != &own && !other->is_computer_played() && !other->has_lost() &&
                (enemy == nullptr || other->get_number() < enemy->get_number()))
                enemy = other;
        }
        return enemy;
    }
    player* enemy = world->get_player(own.get_number() == 0 ? 1 : 0);
    if (enemy != &own)
        return enemy;
    for (std::int32_t i = 0; i < world->get_player_count(); ++i) {
        player* other = world->get_player_direct(i);
        if (other != &own && !other->has_lost())
            return other;
    }
    return nullptr;
}

} // namespace

ai::ai(std::uint64_t seed) : m_random(seed), m_workerLimit(UNPOSSESSED_WORKER_LIMIT) {}

ai::~ai() = default;

void ai::possess(player* played) {
    global_lock_guard guard;
    m_player = played;
    if (played == nullptr)
        return;
    // Units filed already, as they were placed, are not filed twice.
    for (unit& member : played->get_units().locked())
        if (&member != m_trainingBuilding && !contains(m_units, &member) && !contains(m_army, &member))
            append(m_units, &member);
    find_buildings();
    measure_harvest_time();
    choose_food_region();
    set_limits();
    file_workers();
}

void ai::find_buildings() {
    for (unit& member : m_player->get_units().locked()) {
        const unitstatus status = member.get_status();
        if (m_mainBuilding == nullptr && status.storehouse)
            m_mainBuilding = &member;
        if (m_recruitBuilding == nullptr && status.recruits)
            m_recruitBuilding = &member;
    }
}

void ai::measure_harvest_time() {
    m_harvestTime = 1.5f;
    for (std::int32_t i = 0; i < m_player->get_unit_template_count(); ++i) {
        const unit* kind = m_player->get_unit_template(i);
        if (kind->get_status().harvests) {
            m_harvestTime = static_cast<float>(kind->get_attack_delay() * 0.5 * 0.002);
            return;
        }
    }
}

void ai::choose_food_region() {
    const mission* world = theGlobals.theMission;
    if (m_mainBuilding == nullptr || world == nullptr)
        return;
    const foodregion* region =
        nearest_food_region(world->get_food_regions(), m_mainBuilding->get_cell_x(), m_mainBuilding->get_cell_y());
    if (region == nullptr)
        return;
    m_foodX = (region->x0 + region->x1) / 2;
    m_foodY = (region->y0 + region->y1) / 2;
    m_foodArea = food_region_area(*region);
}

void ai::set_limits() {
    const mission* world = theGlobals.theMission;
    const std::int32_t regen_rate = world != nullptr ? world->get_food_regen_rate() : 0;
    m_workerLimit = worker_limit_for(m_foodArea, m_harvestTime, regen_rate);
    m_armyLimit = army_limit_for(theGlobals.theFoodIntakeRate, m_foodArea, regen_rate);
}

void ai::file_workers() {
    nodeptr<unit> at;
    m_units.get_first(at);
    while (unit* member = m_units.get(at)) {
        if (!member->get_status().harvests) {
            m_units.increment(at);
            continue;
        }
        move_to(m_units, at, m_workers);
        ++m_workerCount;
    }
}

void ai::file_new_unit(unit* member) {
    global_lock_guard guard;
    if (member->is_building() && trains_soldiers(*member)) {
        m_trainingBuilding = member;
    } else if (member->is_hero()) {
        append(m_army, member);
        ++m_armyCount;
    } else {
        append(m_units, member);
    }
}

void ai::unit_completed(unit* member) {
    global_lock_guard guard;
    nodeptr<unit> at;
    m_trainees.get_first(at);
    for (unit* trainee = m_trainees.get(at); trainee != nullptr; m_trainees.increment(at), trainee = m_trainees.get(at)) {
        if (trainee == member) {
            move_to(m_trainees, at, m_army);
            ++m_armyCount;
            return;
        }
    }
}

bool ai::can_pay(long long gold) const { return m_player->get_gold() >= gold; }

void ai::decide() {
    if (m_player == nullptr)
        return;
    // Each step holds the lock on its own, so the world's update waits at most one step.
    forget_the_dead();
    make_worker();
    keep_workers_busy();
    choose_builder();
    recruit();
    construct();
    train();
    choose_target();
    attack();
    send_attackers_back();
}

void ai::forget_the_dead() {
    global_lock_guard guard;
    drop_dead(m_units);
    m_workerCount -= drop_dead(m_workers);
    m_armyCount -= drop_dead(m_army);
    drop_dead(m_trainees);
    drop_dead(m_attackers);
    forget_if_dead(m_builder);
    forget_if_dead(m_mainBuilding);
    forget_if_dead(m_recruitBuilding);
    forget_if_dead(m_trainingBuilding);
}

void ai::make_worker() {
    if (m_workerCount >= m_workerLimit || m_mainBuilding == nullptr)
        return;
    global_lock_guard guard;
    if (trainer_waits_for_recruit() || !can_pay(upgrade_price(*m_player, *m_mainBuilding)))
        return;
    nodeptr<unit> at;
    m_units.get_first(at);
    for (unit* member = m_units.get(at); member != nullptr; m_units.increment(at), member = m_units.get(at)) {
        if (idle(*member) && member->get_status().upgradable &&
            member->order_target(CMD_UPGRADE, m_mainBuilding, false)) {
            move_to(m_units, at, m_workers);
            ++m_workerCount;
            return;
        }
    }
}

bool ai::worker_waits_for(const unit& building) {
    for (unit& worker : m_workers.locked()) {
        const command* upgrade = order_in_queue(worker, CMD_UPGRADE);
        if (upgrade != nullptr && static_cast<const targetcommand*>(upgrade)->target == &building &&
            worker.waits_at_building())
            return true;
    }
    return false;
}

bool ai::has_storehouse() {
    for (unit& member : m_player->get_units().locked())
        if (alive(member) && member.is_complete() && member.get_status().storehouse)
            return true;
    return false;
}

bool ai::trainer_waits_for_recruit() {
    return m_trainingBuilding != nullptr && m_trainingBuilding->is_complete() && idle(*m_trainingBuilding) &&
           m_trainees.count() == 0;
}

void ai::keep_workers_busy() {
    global_lock_guard guard;
    if (theGlobals.theMission == nullptr)
        return;
    const map& ground = theGlobals.theMission->get_map();
    const tileset& tiles = ground.get_tileset();
    const bool storehouse = has_storehouse();
    for (unit& worker : m_workers.locked()) {
        if (!worker.is_complete())
            continue;
        if (worker.get_status().harvests) {
            // Without a food region there is nowhere worth harvesting, and without a finished
            // storehouse of its own nowhere to take the harvest: a harvester with a full basket
            // would give up at once, to be ordered out again at the next step. A harvest order
            // at a cell eaten bare is refused: it is given again once the food has grown back.
            const std::int32_t food_x = m_foodX * tiles.get_tile_width();
            const std::int32_t food_y = m_foodY * tiles.get_tile_height();
            if (m_foodArea > 0 && storehouse && needs_sending_to_food(worker, ground, food_x, food_y))
                worker.order_point(CMD_HARVEST, food_x, food_y, false);
        } else if (!carries_out(worker, CMD_UPGRADE) && m_mainBuilding != nullptr &&
                   can_pay(upgrade_price(*m_player, *m_mainBuilding))) {
            worker.order_target(CMD_UPGRADE, m_mainBuilding, false);
        }
    }
}

void ai::choose_builder() {
    if (m_workerCount < m_workerLimit || m_builder != nullptr)
        return;
    global_lock_guard guard;
    nodeptr<unit> at;
    m_units.get_first(at);
    for (unit* member = m_units.get(at); member != nullptr; m_units.increment(at), member = m_units.get(at)) {
        if (can_build(*member)) {
            m_builder = member;
            m_units.remove(at);
            return;
        }
    }
}

void ai::recruit() {
    global_lock_guard guard;
    if (m_recruitBuilding == nullptr || m_recruitBuilding->get_state() == US_WORKING ||
        worker_waits_for(*m_recruitBuilding))
        return;
    const bool army_fed = m_player->get_food_upkeep() < m_armyLimit;
    const bool recruits_plenty = m_player->get_recruit_pool() * 0.2f >= 3.0f;
    if ((recruits_plenty && army_fed) || m_workerCount < m_workerLimit) {
        if (can_pay(unit::recruit_price(*m_player)))
            m_recruitBuilding->order(CMD_RECRUIT, false);
        return;
    }
    if (!can_pay(unit::hero_price(*m_player)) || m_player->get_fame() < hero_fame_needed(m_player->count_heroes()))
        return;
    const std::int32_t hero_type = draw_hero_type();
    if (hero_type >= 0)
        m_recruitBuilding->order_recruit(CMD_RECRUIT_HERO, hero_type, false);
}

std::int32_t ai::draw_hero_type() {
    const std::vector<std::int32_t> heroes = m_player->get_templates_in_category(HERO_CATEGORY);
    if (heroes.empty())
        return -1;
    return heroes[static_cast<std::size_t>(m_random.below(static_cast<std::int32_t>(heroes.size())))];
}

unit* ai::idle_builder_at(nodeptr<unit>& at) {
    m_units.get_first(at);
    for (unit* member = m_units.get(at); member != nullptr; m_units.increment(at), member = m_units.get(at))
        if (idle(*member) && can_build(*member))
            return member;
    return nullptr;
}

void ai::construct() {
    global_lock_guard guard;
    if (m_builder == nullptr) {
        nodeptr<unit> at;
        m_builder = idle_builder_at(at);
        if (m_builder != nullptr)
            m_units.remove(at);
        return;
    }
    if (!idle(*m_builder) || m_trainingBuilding != nullptr || m_recruitBuilding == nullptr)
        return;
    for (std::int32_t i = 0; i < m_player->get_unit_template_count(); ++i) {
        unit* kind = m_player->get_unit_template(i);
        if (!trains_soldiers(*kind))
            continue;
        if (!can_pay(kind->get_cost()))
            return;
        // Beside the recruiting building, just clear of it.
        const std::int32_t site_x = static_cast<std::int32_t>(m_recruitBuilding->get_x()) + kind->get_radius() +
                                    m_recruitBuilding->get_radius() + 1;
        const std::int32_t site_y = static_cast<std::int32_t>(m_recruitBuilding->get_y());
        m_builder->order_build(CMD_CONSTRUCT, kind, site_x, site_y, false);
        return;
    }
}

void ai::train() {
    global_lock_guard guard;
    unit* trainer = m_trainingBuilding;
    if (trainer == nullptr)
        return;
    if (!trainer->is_complete()) {
        for (unit& member : m_units.locked())
            if (idle(member) && can_build(member))
                member.order_target(CMD_BUILD, trainer, false);
        return;
    }
    if (!idle(*trainer) || !can_pay(upgrade_price(*m_player, *trainer)))
        return;
    nodeptr<unit> at;
    unit* recruit = idle_builder_at(at);
    if (recruit != nullptr && recruit->order_target(CMD_UPGRADE, trainer, false))
        move_to(m_units, at, m_trainees);
    for (unit& trainee : m_trainees.locked())
        if (idle(trainee))
            trainee.order_target(CMD_UPGRADE, trainer, false);
}

void ai::choose_target() {
    global_lock_guard guard;
    player* enemy = enemy_of(*m_player);
    // A target of a side that is no longer the enemy is given up: that side has fallen, or, at
    // a network game's start, was found to be a computer player's once that one took it over.
    if (m_target != nullptr && alive(*m_target) && enemy != nullptr && m_target->get_owner() == enemy->get_number())
        return;
    m_target = nullptr;
    if (enemy == nullptr)
        return;
    int best = 0;
    for (unit& member : enemy->get_units().locked()) {
        if (!alive(member))
            continue;
        const int preference = target_preference(member);
        if (m_target == nullptr || preference < best) {
            m_target = &member;
            best = preference;
        }
    }
}

bool ai::send_to_target(unit& attacker) const {
    return attacker.order_point(CMD_ATTACK, static_cast<std::int32_t>(m_target->get_x()),
                                static_cast<std::int32_t>(m_target->get_y()), false);
}

void ai::attack() {
    global_lock_guard guard;
    // Recruiting stops once all the player's units eat what the region grows, workers
    // included: an army that can grow no more goes as it is rather than wait for good.
    const bool army_fed_full = m_armyCount > 0 && m_player->get_food_upkeep() >= m_armyLimit;
    if ((m_armyCount < m_armyLimit && !army_fed_full) || m_target == nullptr)
        return;
    nodeptr<unit> at;
    m_army.get_first(at);
    while (unit* soldier = m_army.get(at)) {
        send_to_target(*soldier);
        move_to(m_army, at, m_attackers);
        --m_armyCount;
    }
}

void ai::send_attackers_back() {
    global_lock_guard guard;
    if (m_target == nullptr)
        return;
    for (unit& attacker : m_attackers.locked()) {
        if (!carries_out(attacker, CMD_ATTACK_AREA) && !carries_out(attacker, CMD_ATTACK_UNIT))
            send_to_target(attacker);
    }
}
