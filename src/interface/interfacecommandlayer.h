#pragma once
// Every order the player gives leaves the interface through these functions. In a
// single-player game the client's world is the authority: the order goes straight to the
// unit, which decides whether it takes it. In a network game the server is: each order
// travels to it as one message per unit, encoded here from the message's description and
// handed to the server link (serverlink.h, whose sink lives here too), and the local unit is
// left alone until the server's answer changes it. The queued flag (append rather than
// replace) is not sent.
//
// Orders are the unit command kinds (CMD_*). An order a function does not carry in a
// network game is logged and not sent; a patrol through the position orders is dropped
// without a word.

#include <cstdint>

class unit;
template <class T>
class thingptrlist;

void order_group_position(thingptrlist<unit>& units, std::int32_t order, std::int32_t x, std::int32_t y, bool queued);
void order_unit_position(unit& target_unit, std::int32_t order, std::int32_t x, std::int32_t y, bool queued);
void order_group_target(thingptrlist<unit>& units, std::int32_t order, unit* target, bool queued);
void order_unit_target(unit& target_unit, std::int32_t order, unit* target, bool queued);
void order_group(thingptrlist<unit>& units, std::int32_t order, bool queued);
void order_unit(unit& target_unit, std::int32_t order, bool queued);
// A recruit order with its value: the hero template index for CMD_RECRUIT_HERO.
void order_unit_value(unit& target_unit, std::int32_t order, std::int32_t value, bool queued);
// A construction at (x, y) of the building template.
void order_unit_build(unit& builder, std::int32_t order, unit* building, std::int32_t x, std::int32_t y, bool queued);
