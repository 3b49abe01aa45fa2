#pragma once
// A network client's world for the message handler tests, thrown away afterwards: the
// globals a client keeps (lock, node pool, settings, interface, records of the lobby's
// players, unit list), and on demand a mission of players over a flat map, each player with
// the same three unit types. The program runs as a client of a network game.

// The world's headers come before the tests' byte strings, whose name their parameters use.
#include "world/mission.h"
#include "world/unit.h"

#include "support/working_dir.h"
#include "wire.h"

#include <cstdint>
#include <memory>
#include <string>


// The unit types of every player.
namespace types {
inline constexpr std::uint8_t soldier = 0;
inline constexpr std::uint8_t barracks = 1;  // a building that upgrades soldiers to veterans
inline constexpr std::uint8_t veteran = 2;
inline constexpr std::int32_t count = 3;
} // namespace types

class networld {
public:
    static constexpr int tile = 32;

    networld();
    ~networld();
    networld(const networld&) = delete;
    networld& operator=(const networld&) = delete;

    // players players numbered 1 .. players over a 64 x 64 map of flat tiles.
    mission& make_mission(int players = 2);
    // A unit of the player's type with that id, spawned at (x, y).
    unit& spawn(std::uint32_t id, std::int32_t owner, std::uint8_t type, int x, int y);
    const std::string& folder() const { return m_folder; }

private:
    scoped_working_dir m_dir;
    std::string m_folder;
    std::unique_ptr<mission> m_mission;
};

// The unit messages' bytes, as the server would write them.
bytes unit_message(std::uint8_t id, std::uint16_t unit_id, const bytes& rest = {});
bytes u16le(std::uint16_t value);
// A received message from its wire image.
netmsg message_of(const bytes& wire_image);
// The number of records in the lobby list; the record with the net number, or null.
int record_count();
const class cclient* record_of(std::int32_t net_number);
