#pragma once
// What a unit is told to do: the records a command queue holds, the capability bits of a unit
// type that decide which orders it may take, and the status a unit reports from them. The
// command kinds themselves are the unit order messages' (netmsg/commandkinds.h).

#include "netmsg/commandkinds.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class unit;

// Capability bits of a unit type ("Capabilities" of the units file).
inline constexpr std::uint32_t CAP_RECRUIT = 0x1;       // CMD_RECRUIT, CMD_RECRUIT_HERO
inline constexpr std::uint32_t CAP_BUILD = 0x2;         // CMD_CONSTRUCT, CMD_BUILD; spared hunger damage
inline constexpr std::uint32_t CAP_REPAIR = 0x4;        // CMD_REPAIR
inline constexpr std::uint32_t CAP_HARVEST = 0x8;       // CMD_HARVEST, CMD_DEPOSIT; spared hunger damage
inline constexpr std::uint32_t CAP_STOREHOUSE = 0x10;   // food drop-off; the only takers of CMD_BUY, CMD_SELL
inline constexpr std::uint32_t CAP_UPGRADABLE = 0x20;   // CMD_UPGRADE
inline constexpr std::uint32_t CAP_HOUSING = 0x40;      // adds its food capacity to its owner's when complete
inline constexpr std::uint32_t CAP_UPGRADER = 0x80;     // target of CMD_UPGRADE, runs CMD_DO_UPGRADE
inline constexpr std::uint32_t CAP_HERO_TYPE = 0x100;   // offered by CMD_RECRUIT_HERO in its category
inline constexpr std::uint32_t CAP_HEAL = 0x200;        // heals instead of attacking
inline constexpr std::uint32_t CAP_BIT10 = 0x400;       // reported only

// What a unit can do, from its speed, damage, capabilities and hero flag.
struct unitstatus {
    bool can_move = false;
    bool can_attack = false;
    bool upgradable = false;
    bool builds = false;
    bool recruits = false;
    bool repairs = false;
    bool harvests = false;
    bool storehouse = false;
    bool upgrader = false;
    bool housing = false;
    bool hero_type = false;
    bool heals = false;
    bool bit10 = false;
};

// The record of the plain kinds and the base of every other record. A queue links its records
// through next and owns them; a record taken out of a queue belongs to whoever took it.
class command {
public:
    explicit command(std::int32_t record_kind = CMD_STOP) : kind(record_kind) {}
    virtual ~command() = default;

    // A copy of a linked record would share its link and so its successors.
    command(const command&) = delete;
    command& operator=(const command&) = delete;

    std::int32_t kind;
    command* next = nullptr;
};

class targetcommand : public command {
public:
    explicit targetcommand(std::int32_t record_kind = CMD_STOP, unit* aimed_at = nullptr)
        : command(record_kind), target(aimed_at) {}

    unit* target;
};

// A point in world pixels.
class pointcommand : public command {
public:
    explicit pointcommand(std::int32_t record_kind = CMD_STOP, std::int32_t point_x = 0, std::int32_t point_y = 0)
        : command(record_kind), x(point_x), y(point_y) {}

    std::int32_t x;
    std::int32_t y;
};

// The building site in world pixels and the template (of the owner's templates) to build there.
class buildcommand : public command {
public:
    explicit buildcommand(std::int32_t record_kind = CMD_STOP, unit* to_build = nullptr, std::int32_t site_x = 0,
                          std::int32_t site_y = 0)
        : command(record_kind), x(site_x), y(site_y), unit_template(to_build) {}

    std::int32_t x;
    std::int32_t y;
    unit* unit_template;
};

// The hero template's index in the owner's templates.
class recruitcommand : public command {
public:
    explicit recruitcommand(std::int32_t record_kind = CMD_STOP, std::int32_t template_index = 0)
        : command(record_kind), index(template_index) {}

    std::int32_t index;
};

// The size of the kind's record class; 0 for a kind that has no record.
std::size_t command_size(std::int32_t kind);
// The size of the kind's record as the 32-bit game laid it out, which command streams and
// messages still carry: 12 plain, 16 target or recruit, 20 point, 24 build; 0 for a kind that
// has no record.
std::uint8_t command_wire_size(std::int32_t kind);
// A new empty record of the kind's class; null for a kind that has no record.
std::unique_ptr<command> new_command(std::int32_t kind);
// True for the kinds whose record is a targetcommand.
bool command_has_target(std::int32_t kind);
