#pragma once
// The older form of a unit order: a command record carried whole in a message's contents.
//
// Contents, all little-endian: i32 unit id, two i32 not used, u8 queued flag, then the record
// as the 32-bit game laid it out in memory (command_wire_size of its kind): a word not used,
// i32 kind, a link word not used, then the kind's fields: a target (unit id), a recruit index,
// a point's x and y, or a building site's x and y and its template (unit id). Units named in
// the record are looked up with find_unit_or_template; the link word is never followed.

#include <cstddef>
#include <cstdint>

class netmsg;

// Appends the record to the unit's queue (queued flag set) or puts it at the head (clear).
// False when the contents are too short for the record, the kind has no record, or no unit
// of the world list has the id.
bool apply_command_message(const netmsg& message);
bool apply_command_record(const std::uint8_t* contents, std::size_t size);
