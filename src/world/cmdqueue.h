#pragma once
// A unit's command queue: a singly linked list of command records, first thing first. Orders
// enter from the interface, the computer player, the network handlers and the unit's own
// rules; the path-finder puts waypoints behind the head; the unit's update carries out the
// head and pops it when done.
//
// Every operation that links, unlinks or deletes records holds the global lock. Reading the
// head, the second record and the started flag does not: the unit's update runs under that
// lock already, and other readers take it around their reads.

#include "world/command.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class unit;

// Which end of the queue a builder fills; a few kinds are judged differently at the front.
enum class queue_end { back, front };

// The record builders: a new record for the kind and its data, converting the kinds that are
// stored under another kind, or null for a kind the builder refuses. They let an order be
// judged before its unit's queue is touched.
std::unique_ptr<command> make_command(std::int32_t kind);
std::unique_ptr<command> make_point_command(std::int32_t kind, std::int32_t x, std::int32_t y, queue_end end);
std::unique_ptr<command> make_target_command(std::int32_t kind, unit* target, queue_end end);
std::unique_ptr<command> make_build_command(std::int32_t kind, unit* unit_template, std::int32_t x, std::int32_t y);
std::unique_ptr<command> make_recruit_command(std::int32_t kind, std::int32_t index);

// The unit of the world list with that id, else the first unit template of any player with
// it; null when none has it. Records stored outside the game name their units this way.
unit* find_unit_or_template(std::uint32_t id);

class cmdqueue {
public:
    cmdqueue() = default;
    virtual ~cmdqueue();
    // Records are never shared between queues: a copied unit starts with an empty queue, and
    // assigning a queue only empties the target.
    cmdqueue(const cmdqueue&) {}
    cmdqueue& operator=(const cmdqueue&);

    // A pseudo-kind record (CMD_CLEAR .. CMD_SKIP_WAYPOINTS) runs its action on the queue and is
    // dropped; any other record is linked behind the tail. A null record does nothing.
    void push_back(std::unique_ptr<command> record);
    // As push_back, but the record becomes the head and the head counts as not started.
    void push_front(std::unique_ptr<command> record);
    // Unlinks the head into out; an empty queue leaves out as it was.
    void pop_front_into(std::unique_ptr<command>& out);
    void pop();
    // Deletes the record after the head, if any.
    void remove_second();
    // Pops while the head is a CMD_WAYPOINT.
    void skip_waypoints();
    void clear();

    // The unit told when the queue stops or takes an order, as its scan record shows which; a
    // copied queue has none until its unit sets itself.
    void set_owner(unit* owner) { m_owner = owner; }
    // Empty, or the head is a CMD_STOP.
    bool is_stopped() const { return m_head == nullptr || m_head->kind == CMD_STOP; }

    command* get_head() const { return m_head; }
    command* get_second() const { return m_head != nullptr ? m_head->next : nullptr; }
    bool is_started() const { return m_started; }
    void set_started(bool started) { m_started = started; }
    // True when the next waypoint is the last of its path: the second record is not a waypoint,
    // or no waypoint follows it. False for a queue of fewer than two records.
    bool at_last_waypoint() const;

    // The builders of the record table, each true when it stored a record (or ran a pseudo-kind).
    bool add_command(std::int32_t kind);
    bool insert_command(std::int32_t kind);
    bool add_point_command(std::int32_t kind, std::int32_t x, std::int32_t y);
    bool insert_point_command(std::int32_t kind, std::int32_t x, std::int32_t y);
    bool add_target_command(std::int32_t kind, unit* target);
    bool insert_target_command(std::int32_t kind, unit* target);
    bool add_build_command(std::int32_t kind, unit* unit_template, std::int32_t x, std::int32_t y);
    bool add_recruit_command(std::int32_t kind, std::int32_t index);

    // The queue as a stream, all little-endian: per command in order its record size (u8: 12
    // plain, 16 target or recruit, 20 point, 24 build), its fields (i32 each: the target; the
    // recruit index; x, y; the template, x, y), then its kind (i32); a 0 byte ends it. A
    // target or template is written as the unit's id, -1 for none. False (logged) for a null
    // file or a failed write.
    bool save(std::FILE* file) const;
    // Replaces the queue with a stream written by save, looking targets and templates up with
    // find_unit_or_template (an id no unit has gives none). A truncated stream, a size that is
    // none of the four, or a kind that has no record of its size or is never stored leaves the
    // queue as it was: false, logged.
    bool load(std::FILE* file);

private:
    class headwatch;

    // Runs a pseudo-kind's action; false when the kind is none.
    bool run_pseudo_kind(std::int32_t kind);
    // The record, unlinked, ready to be linked in; null when there is none or it was a
    // pseudo-kind that has done its work. The caller holds the global lock.
    command* accept(std::unique_ptr<command> record);
    bool push_built(std::unique_ptr<command> record, queue_end end);

    command* m_head = nullptr;
    command* m_tail = nullptr;
    bool m_started = false;
    unit* m_owner = nullptr;
};
