#pragma once
// The two small rule tables of the game, each read from a data file into the globals:
// the armor table (entry a: the percentage of damage a unit of armor a is spared) and the
// hero fame table (entry n: the fame a player needs for a new hero while it has n heroes).

#include <optional>

// Each replaces the table in the globals; on failure, or when the game settings name no file
// for it, the previous table stays.
bool load_armor_table();
bool load_hero_fame_table();
void free_armor_table();
void free_hero_fame_table();

// The percentage of damage absorbed by the armor value, clamped into the table; nothing
// without a table.
std::optional<float> armor_absorption(int armor);
// The fame needed for a new hero while the player has that many; the last entry serves every
// count beyond the table, and no table asks for nothing.
int hero_fame_needed(int heroes);
