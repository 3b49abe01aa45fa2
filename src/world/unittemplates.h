#pragma once
// The unit templates: one complete unit per unit type, filled from the game's five unit data
// files (units, unit animations, portraits, button icons, sound effects). A type's place in the
// units file's [type] list is its template index, the unit type that mission files, network
// messages and build buttons name. The mission loader builds the templates once per load, gives
// each player its own copies, and frees the shared array again.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class unit;

// Reads the five unit data files named under [settings files] of the game settings into the
// world's settings store, in their order; the first that fails is logged and ends it (false).
bool load_unit_files();
// Builds the templates into the globals (theUnitTemplates, theUnitTemplateCount) from the files
// already in the world's settings store (the server loads them itself first) and returns the
// array. Every missing or unusable unit value is logged, and then no templates are made: null,
// with a count of 0.
unit* load_template_units();
// The name the units file's [type] list gave the type when the templates were last built
// ("Keep"); "unit" when it gave none or none were built. Reads no file.
std::string unit_type_name(std::int32_t type);
// Frees the template array. The count stays: it still tells how many unit types there are.
void free_template_units();
// The editor builds its templates from unit files of its own. While a loader is set, the
// mission's set-up and loader call it in place of load_template_units; it fills the same
// globals and returns the array, or null after logging. An empty loader restores the game's.
void set_template_loader(std::function<unit*()> loader);
// The set loader's templates, or load_template_units'.
unit* load_mission_templates();
// Sets what the units file's key holds (one of the keys every unit type must have); false,
// changing nothing, for a key that is not one of them. The editor's older files use it too.
bool apply_unit_key(unit& out, std::string_view key, std::int32_t value);
