#pragma once
// The command kinds: what a unit is told to do. The kind ids double as the order ids of the
// interface and travel in the unit order messages, whose descriptions name the kind each
// carries, so their values never change.

#include <cstdint>

inline constexpr std::int32_t CMD_STOP = 0;           // stop and clear the queue
inline constexpr std::int32_t CMD_MOVE = 1;           // given a target unit it becomes CMD_FOLLOW
inline constexpr std::int32_t CMD_ATTACK = 2;         // order id only: CMD_ATTACK_UNIT or CMD_ATTACK_AREA
inline constexpr std::int32_t CMD_ATTACK_UNIT = 3;
inline constexpr std::int32_t CMD_ATTACK_AREA = 4;    // attack-move to a point
inline constexpr std::int32_t CMD_FORCED_MOVE = 5;    // refuses every new order while it is the head
inline constexpr std::int32_t CMD_HEAL = 6;
inline constexpr std::int32_t CMD_UNUSED_7 = 7;       // refused everywhere
inline constexpr std::int32_t CMD_UNUSED_8 = 8;       // refused everywhere
inline constexpr std::int32_t CMD_FOLLOW = 9;
inline constexpr std::int32_t CMD_GUARD = 10;
inline constexpr std::int32_t CMD_PATROL = 11;
inline constexpr std::int32_t CMD_UPGRADE = 12;       // target: the upgrade building
inline constexpr std::int32_t CMD_HOLD = 13;          // ordered without a target; the unit's rules fill it in
inline constexpr std::int32_t CMD_WAYPOINT = 14;      // a path point, put behind the head by the path-finder
inline constexpr std::int32_t CMD_DO_UPGRADE = 15;    // on the upgrade building; target: the unit upgraded
inline constexpr std::int32_t CMD_NOP = 16;
inline constexpr std::int32_t CMD_HARVEST = 17;
inline constexpr std::int32_t CMD_DEPOSIT = 18;       // ordered without a target; the storehouse is found later
inline constexpr std::int32_t CMD_CONSTRUCT = 19;
inline constexpr std::int32_t CMD_BUILD = 20;         // target: an unfinished building
inline constexpr std::int32_t CMD_REPAIR = 21;
inline constexpr std::int32_t CMD_RECRUIT = 22;
inline constexpr std::int32_t CMD_RECRUIT_HERO = 23;
inline constexpr std::int32_t CMD_BUY = 24;
inline constexpr std::int32_t CMD_SELL = 25;
// Pseudo-kinds: pushing one acts on the queue instead of being stored.
inline constexpr std::int32_t CMD_CLEAR = 26;
inline constexpr std::int32_t CMD_POP = 27;
inline constexpr std::int32_t CMD_DROP_SECOND = 28;
inline constexpr std::int32_t CMD_SKIP_WAYPOINTS = 29;
inline constexpr std::int32_t CMD_KIND_COUNT = 30;
