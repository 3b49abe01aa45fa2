#pragma once
// The unit types the game ships, in the order of the units file's [type] list, with the size
// of their animation frames and the sprite sheets drawn for each. The settings files name the
// same types and sheets; the tests hold the two together.

#include <string>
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
    const char* name;  // section name in the unit files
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
// The sheets drawn for a unit, in the order the graphics bin lists them. Animations a kind
// has no sheet of (a walking building, a building soldier) reuse its standing sheet.
std::vector<sheetkind> sheets_of(const unitkind& kind);
// gfx/units/<stem>_<suffix>.bmp
std::string sheet_path(const unitkind& kind, const sheetkind& sheet);

} // namespace datagen
