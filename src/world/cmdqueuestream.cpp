// cmdqueue::save and cmdqueue::load: the queue as a stream of command records.

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "world/cmdqueue.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <vector>

namespace {

constexpr std::uint8_t END_OF_STREAM = 0;
// Each size is 12 plus 4 for every field, so the size byte alone tells the reader how many fields
// follow. Zero is no record's size, which leaves it free to end the stream; save therefore relies
// on the queue holding only kinds that have a record.
constexpr std::uint8_t PLAIN_SIZE = 12;
constexpr std::uint8_t ONE_FIELD_SIZE = 16;  // target or recruit
constexpr std::uint8_t POINT_SIZE = 20;
constexpr std::uint8_t BUILD_SIZE = 24;
constexpr std::int32_t NO_UNIT = -1;

std::int32_t id_of(const unit* member) { return member != nullptr ? static_cast<std::int32_t>(member->get_id()) : NO_UNIT; }

// An id that matches no unit or template also gives null, so a record whose target is gone still
// loads, with a null target.
unit* unit_of(std::int32_t id) { return id == NO_UNIT ? nullptr : find_unit_or_template(static_cast<std::uint32_t>(id)); }

// The record's fields in stream order.
std::vector<std::int32_t> fields_of(const command& record) {
    // The casts here hold only while a record's kind matches the class it was made as, since kind
    // alone picks the cast.
    if (record.kind == CMD_CONSTRUCT) {
        // The template id goes first although the class declares x and y before it; make_record
        // expects this order.
        const auto& build = static_cast<const buildcommand&>(record);
        return {id_of(build.unit_template), build.x, build.y};
    }
    if (record.kind == CMD_RECRUIT_HERO)
        return {static_cast<const recruitcommand&>(record).index};
    if (command_has_target(record.kind))
        return {id_of(static_cast<const targetcommand&>(record).target)};
    if (command_wire_size(record.kind) == POINT_SIZE) {
        const auto& point = static_cast<const pointcommand&>(record);
        return {point.x, point.y};
    }
    return {};
}

// Gives 0, 1, 2 and 3 fields for sizes 12, 16, 20 and 24. The size must be one of these, as a
// smaller one would wrap around in the unsigned division.
std::size_t field_count(std::uint8_t size) { return (size - PLAIN_SIZE) / 4u; }

bool write_u8(std::FILE* file, std::uint8_t value) { return std::fputc(value, file) != EOF; }

bool write_i32(std::FILE* file, std::int32_t value) {
    // Shifting the unsigned bits out low byte first gives the same stream on every host: 258 is
    // written as 2, 1, 0, 0.
    const auto bits = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

bool read_u8(std::FILE* file, std::uint8_t& value) {
    const int c = std::fgetc(file);
    // At the end of the file this stores 255, so value means something only when the result is
    // true.
    value = static_cast<std::uint8_t>(c);
    return c != EOF;
}

bool read_i32(std::FILE* file, std::int32_t& value) {
    unsigned char bytes[4];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
        return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                      static_cast<std::uint32_t>(bytes[2]) << 16 |
                                      static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
}

// The record of the kind with the stream's fields; null when the kind has no record of the
// size the stream gave it, or is a pseudo-kind, which a queue never stores.
std::unique_ptr<command> make_record(std::int32_t kind, std::uint8_t size, const std::vector<std::int32_t>& fields) {
    // A matching size also proves that fields has the entries indexed below, because read_record
    // sized it from the same byte.
    if (kind >= CMD_CLEAR || command_wire_size(kind) != size)
        return nullptr;
    if (kind == CMD_CONSTRUCT)
        return std::make_unique<buildcommand>(kind, unit_of(fields[0]), fields[1], fields[2]);
    // Must come before the test for ONE_FIELD_SIZE, which a hero recruit shares; otherwise its
    // template index would be looked up as a unit id.
    if (kind == CMD_RECRUIT_HERO)
        return std::make_unique<recruitcommand>(kind, fields[0]);
    if (size == ONE_FIELD_SIZE)
        return std::make_unique<targetcommand>(kind, unit_of(fields[0]));
    if (size == POINT_SIZE)
        return std::make_unique<pointcommand>(kind, fields[0], fields[1]);
    return std::make_unique<command>(kind);
}

// The next record, or null at the end of the stream; false for a stream that cannot be read.
bool read_record(std::FILE* file, std::unique_ptr<command>& record) {
    std::uint8_t size = 0;
    if (!read_u8(file, size))
        return false;
    // Leaves record as the caller passed it, so the caller must pass a null one to recognise the
    // end.
    if (size == END_OF_STREAM)
        return true;
    // Refused before field_count sees it: a size of 4 would come out as more than a billion
    // fields.
    if (size != PLAIN_SIZE && size != ONE_FIELD_SIZE && size != POINT_SIZE && size != BUILD_SIZE)
        return false;
    // The kind follows the fields in the stream, so they are read by size alone and given a
    // meaning only in make_record.
    std::vector<std::int32_t> fields(field_count(size));
    for (std::int32_t& field : fields)
        if (!read_i32(file, field))
            return false;
    std::int32_t kind = 0;
    if (!read_i32(file, kind))
        return false;
    record = make_record(kind, size, fields);
    return record != nullptr;
}

} // namespace

unit* find_unit_or_template(std::uint32_t id) {
    global_lock_guard guard;
    // Units in play are searched before the templates, so a unit wins if both have the id.
    if (unit* member = find_unit_by_id(id))
        return member;
    mission* current = theGlobals.theMission;
    if (current == nullptr)
        return nullptr;
    for (std::int32_t i = 0; i < current->get_player_count(); ++i) {
        player* side = current->get_player_direct(i);
        for (std::int32_t t = 0; side != nullptr && t < side->get_unit_template_count(); ++t)
            if (side->get_unit_template(t)->get_id() == id)
                return side->get_unit_template(t);
    }
    return nullptr;
}

bool cmdqueue::save(std::FILE* file) const {
    if (file == nullptr) {
        write_log("cmdqueue::save - Error: attempting to save to NULL file pointer.\n");
        return false;
    }
    global_lock_guard guard;
    bool written = true;
    for (const command* record = m_head; record != nullptr; record = record->next) {
        // A point record becomes the byte 20, then x, y and the kind, 13 bytes in all. After the
        // first failed write the loop still walks the queue but writes nothing more.
        written = written && write_u8(file, command_wire_size(record->kind));
        for (std::int32_t field : fields_of(*record))
            written = written && write_i32(file, field);
        written = written && write_i32(file, record->kind);
    }
    // An empty queue is saved as this one byte.
    written = written && write_u8(file, END_OF_STREAM);
    if (!written)
        write_log("cmdqueue::save - Error: failed to write the commands.\n");
    return written;
}

bool cmdqueue::load(std::FILE* file) {
    if (file == nullptr) {
        write_log("cmdqueue::load - Error: attempting to load to NULL file pointer.\n");
        return false;
    }
    // Read whole before the queue is touched, so a bad stream leaves it as it was.
    std::vector<std::unique_ptr<command>> records;
    for (;;) {
        std::unique_ptr<command> record;
        if (!read_record(file, record)) {
            write_log("cmdqueue::load - Error: the command stream is cut short or not a command stream.\n");
            return false;
        }
        if (record == nullptr)
            break;
        records.push_back(std::move(record));
    }
    // Held over both the clearing and the refilling, so other code that takes the lock never finds
    // the queue half loaded.
    global_lock_guard guard;
    clear();
    // Appending in stream order restores the saved order, and each move hands the record over to
    // the queue.
    for (std::unique_ptr<command>& record : records)
        push_back(std::move(record));
    return true;
}
