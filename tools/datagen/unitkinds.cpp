/*
 * Supplies the fixed table of unit types and works out which sprite sheets each needs. The table
 * gives stem, look and frame size, while sheets_of derives the sheets from the look alone, through
 * is_building.
 */
#include "datagen/unitkinds.h"

namespace datagen {

// A look not listed here counts as a walker, so sheets_of would give it eight facings and no
// construction sheet.
bool is_building(look style) {
    switch (style) {
    case look::keep:
    case look::house:
    case look::barracks:
    case look::range:
    case look::tower:
    case look::temple:
    case look::storehouse:
        return true;
    default:
        return false;
    }
}

const std::vector<unitkind>& unit_kinds() {
    // Built on the first call and shared afterwards, so references into it stay valid. Walkers and
    // buildings are mixed: champion and ranger follow the storehouse.
    static const std::vector<unitkind> kinds = {
        {"soldier", look::soldier, 32, 32},
        {"archer", look::archer, 32, 32},
        {"healer", look::healer, 32, 32},
        {"harvester", look::harvester, 32, 32},
        {"peasant", look::peasant, 32, 32},
        {"keep", look::keep, 96, 96},
        {"house", look::house, 64, 64},
        {"barracks", look::barracks, 80, 72},
        {"range", look::range, 80, 72},
        {"tower", look::tower, 48, 80},
        {"temple", look::temple, 80, 80},
        {"storehouse", look::storehouse, 80, 64},
        {"champion", look::champion, 40, 40},
        {"ranger", look::ranger, 40, 40},
    };
    return kinds;
}

std::vector<sheetkind> sheets_of(const unitkind& kind) {
    // Construction holds four stages of one frame each, not facings.
    if (is_building(kind.style))
        return {{motion::standing, "standing", 1, 1}, {motion::attack, "working", 2, 1},
                {motion::damaged, "damaged", 2, 1},   {motion::dying, "dying", 4, 1},
                {motion::dead, "dead", 1, 1},         {motion::construction, "construction", 1, 4}};
    return {{motion::standing, "standing", 2, 8},
            {motion::moving, "moving", 4, 8},
            {motion::attack, "attack", 3, 8},
            {motion::dying, "dying", 4, 8},
            {motion::dead, "dead", 1, 8}};
}

} // namespace datagen
