#pragma once
// A small world for the rules of play: the unit fixture's mission with a quad-tree, the world
// lists, the world's simulation state seeded, an armor table, and units made to measure. Every
// unit's pictures are single 32 x 32 frames but for Moving (2 frames), Attack (2 frames) and
// Dying (3 frames), all at 10 frames per second, so a Dying animation ends after 300 ms.

#include "unitworld.h"

#include "world/unit.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class mission;
class netmsg;

struct unitspec {
    std::int32_t owner = 1;
    float x = 0.0f;
    float y = 0.0f;
    std::int32_t max_health = 100;
    std::int32_t damage = 10;
    std::int32_t armor = 0;
    std::int32_t range = 1;
    std::int32_t sight = 2;
    std::int32_t move_speed = 100;
    std::int32_t attack_delay = 1000;
    std::uint32_t capabilities = 0;
    std::int32_t category = 0;
    std::int32_t food_intake = 0;
    std::int32_t food_capacity = 0;
};

class ruleworld {
public:
    static constexpr int tile = unitworld::tile_side;
    static constexpr int frame = 32;

    // players local players over a width x height map (powers of two), the random numbers
    // seeded with seed.
    explicit ruleworld(int players = 2, int width = 64, int height = 64, std::uint64_t seed = 7);
    ~ruleworld();
    ruleworld(const ruleworld&) = delete;
    ruleworld& operator=(const ruleworld&) = delete;

    // A unit as described, unplaced (at the origin, no sight, in no list).
    unit make(const unitspec& spec) const;
    // Spawned into the world at the described position.
    unit& spawn(const unitspec& spec);
    // The map becomes one of low ground with these cells (column, row) raised two levels; call
    // it before placing units.
    void raise_cells(const std::vector<std::pair<int, int>>& cells);
    // The armor table's entries, percentages absorbed.
    void set_armor_table(const std::vector<float>& entries);
    // Server mode with every message sent kept in sent().
    void become_server();
    const std::vector<netmsg>& sent() const { return *m_sent; }
    // How many messages of that id were sent.
    int sent_count(int id) const;

    // Whether every player's fog holds exactly the sight of its own units that are not dead
    // (dying units still see), counted afresh; names the first difference in why.
    bool fog_matches_recount(std::string& why) const;

    mission& get_mission() { return *m_mission; }
    int projectile_count(bool alive_only) const;

private:
    unitworld m_world;
    mission* m_mission = nullptr;
    std::vector<netmsg>* m_sent = nullptr;
};
