#pragma once
// The unit types the game ships, in the order of the units file's [type] list, with the size
// of their animation frames and the sprite sheets drawn for each, which the animation file and
// the graphics bin name.

#include <vector>

namespace datagen {

enum class look {
    soldier,
    archer,
    healer,
    harvester,
    peasant,
    keep,
    house,
    barracks,
    range,
    tower,
    temple,
    storehouse,
    champion,
    ranger,
};

bool is_building(look style);

// The seven animations of a unit, in the order the animation file lists them.
enum class motion { standing, moving, attack, damaged, dying, dead, construction };

struct unitkind {
    const char* stem;  // file names of its pictures
    look style;
    int frameWidth;
    int frameHeight;
};

// One sprite sheet of a unit: frames in rows, facings (or construction stages) in columns.
struct sheetkind {
    motion animation;
    const char* suffix;
    int frames;
    int columns;
};

const std::vector<unitkind>& unit_kinds();
// The sheets drawn for a unit, in the order the graphics bin lists them. The animations a kind
// has no sheet of (a building's Moving, a walker's Damaged and Construction) show its
// standing sheet.
std::vector<sheetkind> sheets_of(const unitkind& kind);

} // namespace datagen
