/*
 * Holds one unit's orders as a linked chain of heap records. A builder first turns a kind and its
 * data into a record or refuses it; push_built then hands the record to push_back or push_front,
 * where accept either runs a pseudo-kind on the queue or gives the record up for linking. Changes
 * to the chain run under the global lock, which must let the same thread take it again, since a
 * push can call clear or pop while holding it. A headwatch around changes that can replace the
 * head reports to the owning unit when the queue goes from stopped to busy or back.
 */
#include "world/cmdqueue.h"

#include "foundation/globallock.h"
#include "world/unit.h"

namespace {

// The record layouts a kind can have; none marks a kind that is not stored as such.
enum class record_class { none, plain, target, point, build, recruit };

// The one table from kind to layout: the size functions, new_command and several builders rest on
// it, so a kind missing here gets size 0 and no record. The pseudo-kinds count as plain because
// they travel as records until accept runs them. CMD_BUILD carries a target, while CMD_CONSTRUCT
// carries a template and a place.
record_class class_of(std::int32_t kind) {
    switch (kind) {
    case CMD_STOP:
    case CMD_NOP:
    case CMD_RECRUIT:
    case CMD_BUY:
    case CMD_SELL:
    case CMD_CLEAR:
    case CMD_POP:
    case CMD_DROP_SECOND:
    case CMD_SKIP_WAYPOINTS:
        return record_class::plain;
    case CMD_ATTACK_UNIT:
    case CMD_HEAL:
    case CMD_FOLLOW:
    case CMD_GUARD:
    case CMD_UPGRADE:
    case CMD_HOLD:
    case CMD_DO_UPGRADE:
    case CMD_DEPOSIT:
    case CMD_BUILD:
    case CMD_REPAIR:
        return record_class::target;
    case CMD_MOVE:
    case CMD_ATTACK_AREA:
    case CMD_FORCED_MOVE:
    case CMD_PATROL:
    case CMD_WAYPOINT:
    case CMD_HARVEST:
        return record_class::point;
    case CMD_CONSTRUCT:
        return record_class::build;
    case CMD_RECRUIT_HERO:
        return record_class::recruit;
    default:
        return record_class::none;
    }
}

void delete_chain(command* first) {
    while (first != nullptr) {
        // The link must be read before the record that holds it is deleted.
        command* next = first->next;
        delete first;
        first = next;
    }
}

} // namespace

std::size_t command_size(std::int32_t kind) {
    switch (class_of(kind)) {
    case record_class::plain:
        return sizeof(command);
    case record_class::target:
        return sizeof(targetcommand);
    case record_class::point:
        return sizeof(pointcommand);
    case record_class::build:
        return sizeof(buildcommand);
    case record_class::recruit:
        return sizeof(recruitcommand);
    case record_class::none:
        break;
    }
    return 0;
}

// Fixed numbers rather than sizeof, which changes with the platform's pointer width. Each 4-byte
// field adds to the plain 12: one gives 16, a point's two give 20, a build's three give 24. Target
// and recruit share 16, so the size alone does not tell them apart.
std::uint8_t command_wire_size(std::int32_t kind) {
    switch (class_of(kind)) {
    case record_class::plain:
        return 12;
    case record_class::target:
    case record_class::recruit:
        return 16;
    case record_class::point:
        return 20;
    case record_class::build:
        return 24;
    case record_class::none:
        break;
    }
    return 0;
}

// Makes a record of the right type with only its kind given, the other data being left to the
// caller. Unlike make_command it takes every kind that class_of knows.
std::unique_ptr<command> new_command(std::int32_t kind) {
    switch (class_of(kind)) {
    case record_class::plain:
        return std::make_unique<command>(kind);
    case record_class::target:
        return std::make_unique<targetcommand>(kind);
    case record_class::point:
        return std::make_unique<pointcommand>(kind);
    case record_class::build:
        return std::make_unique<buildcommand>(kind);
    case record_class::recruit:
        return std::make_unique<recruitcommand>(kind);
    case record_class::none:
        break;
    }
    return nullptr;
}

// Tells that the record type has a target, not that one is set: CMD_HOLD and CMD_DEPOSIT answer
// true though make_command gives them none.
bool command_has_target(std::int32_t kind) { return class_of(kind) == record_class::target; }

std::unique_ptr<command> make_command(std::int32_t kind) {
    // Hold and deposit are ordered without a target; the unit's rules find one later.
    if (kind == CMD_HOLD || kind == CMD_DEPOSIT)
        return std::make_unique<targetcommand>(kind);
    // Kinds that need a target, point, template or index are refused here, as this builder has no
    // data to give them.
    if (class_of(kind) == record_class::plain)
        return std::make_unique<command>(kind);
    return nullptr;
}

std::unique_ptr<command> make_point_command(std::int32_t kind, std::int32_t x, std::int32_t y, queue_end end) {
    if (kind == CMD_ATTACK)
        kind = CMD_ATTACK_AREA;
    else if (kind == CMD_ATTACK_AREA)
        return nullptr; // only ever stored through CMD_ATTACK
    // A harvest order at the back is refused on a cell already eaten bare; at the front the
    // rules themselves send the unit back to work, whatever the cell.
    if (kind == CMD_HARVEST && end == queue_end::back && food_under_point(x, y) == 0)
        return nullptr;
    // Tested after the conversion, so CMD_ATTACK passes as CMD_ATTACK_AREA; under its own number
    // class_of does not know it.
    if (class_of(kind) != record_class::point)
        return nullptr;
    return std::make_unique<pointcommand>(kind, x, y);
}

std::unique_ptr<command> make_target_command(std::int32_t kind, unit* target, queue_end end) {
    if (kind == CMD_HOLD || kind == CMD_DEPOSIT)
        return make_command(kind);
    // An order aimed at a unit changes its meaning: moving to a unit is stored as following it,
    // attacking as CMD_ATTACK_UNIT.
    if (kind == CMD_MOVE)
        kind = CMD_FOLLOW;
    else if (kind == CMD_ATTACK)
        kind = CMD_ATTACK_UNIT;
    else if (kind == CMD_ATTACK_UNIT)
        return nullptr; // only ever stored through CMD_ATTACK
    // Must come before the switch, where CMD_UPGRADE reads the target's status.
    if (target == nullptr)
        return nullptr;
    switch (kind) {
    case CMD_UPGRADE:
        // Put at the front only toward a building that upgrades.
        if (end == queue_end::front && !target->get_status().upgrader)
            return nullptr;
        [[fallthrough]];
    case CMD_ATTACK_UNIT:
    case CMD_HEAL:
    case CMD_FOLLOW:
    case CMD_GUARD:
    case CMD_DO_UPGRADE:
    case CMD_BUILD:
    case CMD_REPAIR:
        return std::make_unique<targetcommand>(kind, target);
    default:
        return nullptr;
    }
}

std::unique_ptr<command> make_build_command(std::int32_t kind, unit* unit_template, std::int32_t x,
                                            std::int32_t y) {
    if (kind != CMD_CONSTRUCT || unit_template == nullptr)
        return nullptr;
    return std::make_unique<buildcommand>(kind, unit_template, x, y);
}

std::unique_ptr<command> make_recruit_command(std::int32_t kind, std::int32_t index) {
    if (kind != CMD_RECRUIT_HERO)
        return nullptr;
    return std::make_unique<recruitcommand>(kind, index);
}

// Tells the owner when a change stopped the queue or gave it an order, for its scan record.
class cmdqueue::headwatch {
public:
    // Remembers the state before the change. Declare it after the lock guard, so that it is
    // destroyed first and compares while the lock is still held.
    explicit headwatch(cmdqueue& queue) : m_queue(queue), m_stopped(queue.is_stopped()) {}
    ~headwatch() {
        // Only a flip counts: a CMD_STOP pushed in front of a CMD_MOVE is reported, one moving
        // order replaced by another is not.
        if (m_queue.m_owner != nullptr && m_queue.is_stopped() != m_stopped)
            m_queue.m_owner->note_scanned();
    }
    headwatch(const headwatch&) = delete;
    headwatch& operator=(const headwatch&) = delete;

private:
    cmdqueue& m_queue;
    bool m_stopped;
};

// Nobody else can reach a queue being destroyed, so it needs no lock; taking the global lock
// here would take it under the lock of the list whose node deletes the unit.
cmdqueue::~cmdqueue() { delete_chain(m_head); }

cmdqueue& cmdqueue::operator=(const cmdqueue& other) {
    // Without this test, assigning a queue to itself would throw away its orders. The owner stays
    // as it was.
    if (this != &other)
        clear();
    return *this;
}

bool cmdqueue::run_pseudo_kind(std::int32_t kind) {
    switch (kind) {
    case CMD_CLEAR:
        clear();
        return true;
    case CMD_POP:
        pop();
        return true;
    case CMD_DROP_SECOND:
        remove_second();
        return true;
    case CMD_SKIP_WAYPOINTS:
        skip_waypoints();
        return true;
    default:
        return false;
    }
}

command* cmdqueue::accept(std::unique_ptr<command> record) {
    if (record == nullptr || run_pseudo_kind(record->kind))
        return nullptr;
    // From here the chain owns the record; a pseudo-kind's record was still held by the unique_ptr
    // and is freed with it.
    command* linked = record.release();
    linked->next = nullptr;
    return linked;
}

void cmdqueue::push_back(std::unique_ptr<command> record) {
    global_lock_guard guard;
    headwatch watch(*this);
    command* linked = accept(std::move(record));
    if (linked == nullptr)
        return;
    // The started flag is left alone, because an order added behind the head does not disturb the
    // one being carried out.
    if (m_tail == nullptr)
        m_head = linked;
    else
        m_tail->next = linked;
    m_tail = linked;
}

void cmdqueue::push_front(std::unique_ptr<command> record) {
    global_lock_guard guard;
    headwatch watch(*this);
    command* linked = accept(std::move(record));
    if (linked == nullptr)
        return;
    linked->next = m_head;
    m_head = linked;
    // In an empty queue the new head is the tail too; otherwise the next push_back would overwrite
    // the head and lose it.
    if (m_tail == nullptr)
        m_tail = linked;
    m_started = false;
}

void cmdqueue::pop_front_into(std::unique_ptr<command>& out) {
    global_lock_guard guard;
    headwatch watch(*this);
    // Reset even when the queue is empty, so the flag never carries over to the next head.
    m_started = false;
    if (m_head == nullptr)
        return;
    command* head = m_head;
    m_head = head->next;
    if (m_head == nullptr)
        m_tail = nullptr;
    // Cut the link, or the record handed out would still point into the queue.
    head->next = nullptr;
    out.reset(head);
}

void cmdqueue::pop() {
    std::unique_ptr<command> head;
    pop_front_into(head);
}

void cmdqueue::remove_second() {
    global_lock_guard guard;
    // The head stays but counts as not started, even when there is no second record. No headwatch
    // is needed, as is_stopped looks only at the head.
    m_started = false;
    command* second = get_second();
    if (second == nullptr)
        return;
    m_head->next = second->next;
    // If the second record was the last, the tail must fall back to the head before the delete, or
    // it would dangle.
    if (m_tail == second)
        m_tail = m_head;
    delete second;
}

void cmdqueue::skip_waypoints() {
    global_lock_guard guard;
    // Each pop watches the head itself. Two waypoints before a CMD_MOVE leave the CMD_MOVE as
    // head; a queue of waypoints alone ends up empty.
    while (m_head != nullptr && m_head->kind == CMD_WAYPOINT)
        pop();
}

void cmdqueue::clear() {
    global_lock_guard guard;
    headwatch watch(*this);
    delete_chain(m_head);
    m_head = nullptr;
    m_tail = nullptr;
    m_started = false;
}

bool cmdqueue::at_last_waypoint() const {
    global_lock_guard guard;
    const command* second = get_second();
    if (second == nullptr)
        return false;
    const command* third = second->next;
    // For example, a head followed by two waypoints gives false; followed by one waypoint and then
    // a CMD_HARVEST, or by the CMD_HARVEST directly, it gives true.
    return !(second->kind == CMD_WAYPOINT && third != nullptr && third->kind == CMD_WAYPOINT);
}

// A refused order arrives as null and leaves the queue untouched. A pseudo-kind returns true
// although nothing was linked: add_command(CMD_CLEAR) empties the queue and reports success.
bool cmdqueue::push_built(std::unique_ptr<command> record, queue_end end) {
    if (record == nullptr)
        return false;
    if (end == queue_end::back)
        push_back(std::move(record));
    else
        push_front(std::move(record));
    return true;
}

bool cmdqueue::add_command(std::int32_t kind) { return push_built(make_command(kind), queue_end::back); }

bool cmdqueue::insert_command(std::int32_t kind) { return push_built(make_command(kind), queue_end::front); }

bool cmdqueue::add_point_command(std::int32_t kind, std::int32_t x, std::int32_t y) {
    return push_built(make_point_command(kind, x, y, queue_end::back), queue_end::back);
}

bool cmdqueue::insert_point_command(std::int32_t kind, std::int32_t x, std::int32_t y) {
    // The end is passed twice, once to judge the order and once to place it, and the two must
    // agree: CMD_HARVEST on a bare cell is accepted here but refused by add_point_command.
    return push_built(make_point_command(kind, x, y, queue_end::front), queue_end::front);
}

bool cmdqueue::add_target_command(std::int32_t kind, unit* target) {
    return push_built(make_target_command(kind, target, queue_end::back), queue_end::back);
}

bool cmdqueue::insert_target_command(std::int32_t kind, unit* target) {
    return push_built(make_target_command(kind, target, queue_end::front), queue_end::front);
}

bool cmdqueue::add_build_command(std::int32_t kind, unit* unit_template, std::int32_t x, std::int32_t y) {
    return push_built(make_build_command(kind, unit_template, x, y), queue_end::back);
}

bool cmdqueue::add_recruit_command(std::int32_t kind, std::int32_t index) {
    return push_built(make_recruit_command(kind, index), queue_end::back);
}
