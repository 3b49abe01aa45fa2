#include "world/refusal.h"

#include "world/unit.h"
#include "world/unittemplates.h"

namespace refusal {

std::string building_needed(const unit& building) {
    const std::string name = unit_type_name(building.get_type());
    const bool vowel = std::string("AEIOU").find(name.front()) != std::string::npos;
    return (vowel ? "An " : "A ") + name + " is needed.";
}

std::string busy(const unit& refused) { return "The " + unit_type_name(refused.get_type()) + " is busy."; }

} // namespace refusal
