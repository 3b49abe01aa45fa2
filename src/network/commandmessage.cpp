/*
 * Turns the bytes of one order message into a command object and puts it on a unit's queue.
 * apply_command_message only works out the length; apply_command_record checks it, makes the
 * command for the kind, has fill_fields read the rest and moves the result into the queue.
 */
#include "network/commandmessage.h"

#include "foundation/globallock.h"
#include "netmsg/netfields.h"
#include "netmsg/netmsg.h"
#include "world/cmdqueue.h"
#include "world/unit.h"

#include <memory>

namespace {

constexpr std::size_t RECORD_AT = 13;  // after the unit id, the two unused values and the flag
constexpr std::size_t KIND_AT = RECORD_AT + 4;
// The kind is thus read at byte 17 and the fields start at byte 25.
constexpr std::size_t FIELDS_AT = RECORD_AT + 12;

// A target or template id as a unit; an id no unit has gives none.
unit* unit_at(const std::uint8_t* at) {
    return find_unit_or_template(static_cast<std::uint32_t>(netfields::get_i32(at)));
}

// The object's class decides how the bytes are read; a command of no class tested here leaves them
// unread.
void fill_fields(command& record, const std::uint8_t* fields) {
    if (auto* build = dynamic_cast<buildcommand*>(&record)) {
        build->x = netfields::get_i32(fields);
        build->y = netfields::get_i32(fields + 4);
        build->unit_template = unit_at(fields + 8);
    } else if (auto* target = dynamic_cast<targetcommand*>(&record)) {
        target->target = unit_at(fields);
    } else if (auto* point = dynamic_cast<pointcommand*>(&record)) {
        point->x = netfields::get_i32(fields);
        point->y = netfields::get_i32(fields + 4);
    } else if (auto* recruit = dynamic_cast<recruitcommand*>(&record)) {
        recruit->index = netfields::get_i32(fields);
    }
}

} // namespace

bool apply_command_message(const netmsg& message) {
    // The message size counts the id byte, which the contents leave out.
    return apply_command_record(message.get_contents(), static_cast<std::size_t>(message.get_size() - 1));
}

bool apply_command_record(const std::uint8_t* contents, std::size_t size) {
    if (contents == nullptr || size < FIELDS_AT)
        return false;
    const std::int32_t kind = netfields::get_i32(contents + KIND_AT);
    const std::size_t record_size = command_wire_size(kind);
    if (record_size == 0 || size < RECORD_AT + record_size)
        return false;
    std::unique_ptr<command> record = new_command(kind);
    // Taken before fill_fields because that looks up units too, and held until the command is
    // queued.
    global_lock_guard guard;
    fill_fields(*record, contents + FIELDS_AT);
    unit* member = find_unit_by_id(static_cast<std::uint32_t>(netfields::get_i32(contents)));
    if (member == nullptr)
        return false;
    if (contents[12] != 0)
        member->get_queue().push_back(std::move(record));
    else
        member->get_queue().push_front(std::move(record));
    return true;
}
