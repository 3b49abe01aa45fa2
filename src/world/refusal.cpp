#include "world/refusal.h"

#include "foundation/globals.h"
#include "world/unit.h"
#include "world/unittemplates.h"

#include <string_view>

namespace refusal {

namespace {

std::string building_needed(const std::string& name) {
    const bool vowel = !name.empty() && std::string_view("AEIOU").find(name.front()) != std::string_view::npos;
    return (vowel ? "An " : "A ") + name + " is needed.";
}

std::string busy(const std::string& name) { return "The " + name + " is busy."; }

std::string cannot_upgrade(const std::string& name) { return "The " + name + " cannot be upgraded."; }

std::string unfinished(const std::string& name) { return "The " + name + " is not finished."; }

} // namespace

std::string building_needed(const unit& building) { return building_needed(unit_type_name(building.get_type())); }

std::string busy(const unit& refused) { return busy(unit_type_name(refused.get_type())); }

std::string cannot_upgrade(const unit& refused) { return cannot_upgrade(unit_type_name(refused.get_type())); }

std::string unfinished(const unit& building) { return unfinished(unit_type_name(building.get_type())); }

bool is_refusal(const std::string& line) {
    for (const char* fixed : {gold, fame, heroes, granary, food, site})
        if (line == fixed)
            return true;
    for (std::int32_t type = 0; type < theGlobals.theUnitTemplateCount; ++type) {
        const std::string name = unit_type_name(type);
        if (line == busy(name) || line == building_needed(name) || line == cannot_upgrade(name) ||
            line == unfinished(name))
            return true;
    }
    return false;
}

} // namespace refusal
