#pragma once
// The loaded scenario: its map and its players. This holds, so far, what units and the
// template loaders ask of the mission: the map, and the players by number or by array index.
// Loading, the preview, the food regions and the unit quad-tree come with the mission loader.
//
// Players have an array index (their place in the mission) and a number (what unit owners,
// messages and the interface use). The index table maps numbers to indices; its entry 0 holds
// the local player's number.

#include "foundation/log.h"
#include "world/map.h"
#include "world/player.h"
#include "world/quadtree.h"

#include <cstdint>
#include <memory>
#include <vector>

class mission {
public:
    mission() = default;
    virtual ~mission() = default;
    mission(const mission&) = delete;
    mission& operator=(const mission&) = delete;

    // Makes count fresh players numbered as in a local game: the player at index i has number
    // i + 1, and the local player is number 1.
    void create_players(std::int32_t count) {
        m_players.clear();
        m_indexTable.assign(1, 1);
        for (std::int32_t i = 0; i < count; ++i) {
            m_players.push_back(std::make_unique<player>());
            m_players.back()->set_array_index(i);
            m_players.back()->set_number(i + 1);
            m_indexTable.push_back(i);
        }
    }

    // The player with that number; 0 means the local player.
    // The player with that number; 0 means the local player. Without an index table the number
    // is the array index.
    player* get_player(std::int32_t number) {
        std::int32_t index = number;
        if (!m_indexTable.empty()) {
            if (number == 0)
                number = m_indexTable[0];
            const bool listed = number >= 0 && static_cast<std::size_t>(number) < m_indexTable.size();
            index = listed ? m_indexTable[static_cast<std::size_t>(number)] : -1;
        }
        if (index >= 0 && index < get_player_count())
            return m_players[static_cast<std::size_t>(index)].get();
        write_log("Error: (mission::get_player) - failed, tried to access a player that isn't there\n");
        return nullptr;
    }
    player* get_player_direct(std::int32_t index) {
        if (index >= 0 && index < get_player_count())
            return m_players[static_cast<std::size_t>(index)].get();
        write_log("player::get_player_direct - Error: failed to get player %i from array of players 0x%08X (%i "
                  "players)\n",
                  index, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_players.data())),
                  get_player_count());
        return nullptr;
    }
    std::int32_t get_player_count() const { return static_cast<std::int32_t>(m_players.size()); }

    map& get_map() { return m_map; }
    const map& get_map() const { return m_map; }
    quadtree& get_quadtree() { return m_quadtree; }

private:
    std::vector<std::unique_ptr<player>> m_players;
    std::vector<std::int32_t> m_indexTable;
    map m_map;
    quadtree m_quadtree;
};
