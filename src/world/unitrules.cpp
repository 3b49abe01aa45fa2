// The rules that act on a unit outside its commands: hunger, hero auras, promotion, the
// search for something to attack or heal, and bringing units into the world.

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "world/unit.h"

void unit::eat(std::int32_t /*elapsed_ms*/) {}

void unit::update_aura() {}

void unit::take_aura(const unit& /*hero*/) {}

void unit::clear_aura() {}

void unit::apply_levels(const herolevels& levels) { hero_levels = levels; }

void unit::promote() {}

bool unit::find_target() { return false; }

std::int32_t unit::get_scan_radius() const { return get_sight() > get_range() ? get_sight() : get_range(); }

unit* find_unit_by_id(std::uint32_t /*id*/) { return nullptr; }

nodeptr<unit> spawn_unit(unit& /*source*/, bool /*announce*/) { return nodeptr<unit>(); }

void unpack_hero_levels(herolevels& out, const std::uint8_t* in) {
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = in[i];
}

void pack_hero_levels(std::uint8_t* out, const herolevels& in) {
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = static_cast<std::uint8_t>(in[i]);
}
