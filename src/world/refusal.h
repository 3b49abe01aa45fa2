#pragma once
// What a player reads when the rules turn an order down: the reason, in the chat area's
// words. The world finds the reason; player::refuse carries it to whoever tells the player
// (the client's chat area, or the server's chat line to the owning client).

#include <string>

class unit;

namespace refusal {

inline constexpr const char* gold = "Not enough gold.";
inline constexpr const char* fame = "Not enough fame.";
inline constexpr const char* heroes = "No more heroes can be recruited.";
// A buy whose food would not fit under the food capacity.
inline constexpr const char* granary = "The granary has no room for that much food.";
// A sell of more food than the player has.
inline constexpr const char* food = "Not enough food.";
// A building placed where the ground is blocked or another unit stands.
inline constexpr const char* site = "Cannot build there.";

// "A Barracks is needed.": the player has no finished building of that kind.
std::string building_needed(const unit& building);
// "The Keep is busy.": the unit is recruiting or upgrading and takes no orders.
std::string busy(const unit& refused);
// "The Champion cannot be upgraded.": an upgrade ordered for a unit that no building upgrades.
std::string cannot_upgrade(const unit& refused);
// "The Barracks is not finished.": a unit sent to upgrade there waits until it is.
std::string unfinished(const unit& building);

// Whether the rules give this line for a refusal. A server's refusal reaches its client as a
// chat line from the server, among the operator's; this tells the client which are its own
// player's refusals.
bool is_refusal(const std::string& line);

} // namespace refusal
