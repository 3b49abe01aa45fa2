#pragma once
// A fresh engine, as the client creates it, with a generated mission loaded and in play, its
// players' templates with the test types added.

#include "support/working_dir.h"
#include "world/missiongenerator.h"

#include <cstdint>
#include <utility>
#include <vector>

class mission;
class player;
class unit;

inline constexpr std::int32_t TYPE_BARRACKS = GENERATED_TYPE_COUNT;
inline constexpr std::int32_t TYPE_CHAMPION = GENERATED_TYPE_COUNT + 1;
inline constexpr std::int32_t TYPE_MARKSMAN = GENERATED_TYPE_COUNT + 2;

// Adds the types the generated data set lacks: a barracks (an upgrade building that trains
// peasants into soldiers, the kind a computer player builds) and two hero types of category 2,
// a champion and a marksman.
void add_test_types(player& owner);

class aiworld {
public:
    // The plan's mission, the generated data set's food regen rate and the food intake rate
    // in ms.
    explicit aiworld(const missionplan& plan, std::int32_t intake_rate = 10000);
    ~aiworld();
    aiworld(const aiworld&) = delete;
    aiworld& operator=(const aiworld&) = delete;

    mission& world();
    // By array index.
    player& side(int index);
    // A new unit of the player's template of that type at (x, y), spawned into the world and
    // filed with its player.
    unit& spawn(int index, std::int32_t type, float x, float y);
    // The first unit of the player's list of that type, or null.
    unit* first_of(int index, std::int32_t type);
    // The player's templates lose every capability bit of mask.
    void strip_capability(int index, std::uint32_t mask);

private:
    scoped_working_dir m_here;
};

// The sample plan of that many players with food only in these cells (column, row).
missionplan plan_with_food(const std::vector<std::pair<int, int>>& cells, int players = 2);

// A food cell beside the second player's keep: one cell of food makes its limits 2 workers
// and, at 10 s of food intake and 5 s of regrowth, an army of 1.
inline const std::vector<std::pair<int, int>> one_cell{{56, 10}};
