#pragma once
// How many workers and soldiers a computer player keeps: as many workers as it takes to
// harvest its food region as fast as the food grows back (twice over, since harvesters also
// walk), and as large an army as the food growing in that region can feed.

#include "world/foodregion.h"

#include <cstdint>
#include <vector>

// Food regions whose centre is nearest to the cell; the first region keeps a tie. Null for
// no regions.
const foodregion* nearest_food_region(const std::vector<foodregion>& regions, std::int32_t cell_x,
                                      std::int32_t cell_y);

// Cells of the region; 0 for a region turned inside out.
std::int32_t food_region_area(const foodregion& region);

// 2 x ceil(food_area x harvest_time / regen_rate), regen_rate in seconds per food step.
// A rate of 0 or less grows no food to harvest: the pre-possession limit holds instead.
std::int32_t worker_limit_for(std::int32_t food_area, float harvest_time, std::int32_t regen_rate);

// (intake_rate / 1000 x food_area) / (2 x regen_rate) in whole numbers, intake_rate in ms per
// food eaten. 0 for a rate of 0 or less.
std::int32_t army_limit_for(std::int32_t intake_rate, std::int32_t food_area, std::int32_t regen_rate);

// Workers a computer player wants before it has a player and its food to measure.
inline constexpr std::int32_t UNPOSSESSED_WORKER_LIMIT = 5;
