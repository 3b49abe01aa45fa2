#include "world/tables.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "world/datafiles.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// What differs between the two tables: where they are and what their loader says.
struct tabledescription {
    const char* file_key;
    const char* section;
    const char* load_failed;
    const char* problems;
    const char* loaded;
};

constexpr tabledescription armor_description{
    "armor table", "armor table", "Error: Failed to load armor table file (%s)\n",
    "There were some problems while loading and constructing the Armor Table.\n",
    "Armor Table settings (%s) loaded without any problems.\n\n"};

constexpr tabledescription fame_description{
    "hero fame table", "hero fame table", "Error: Failed to load hero fame table file (%s)\n",
    "There were some problems while loading and constructing the Hero Fame Table.\n",
    "Hero Fame Table settings (%s) loaded without any problems.\n\n"};

// Reads the table's entries with read(store, file, section, key) into a new array and puts it
// in place of the old one (table, size). A key counted but not readable as a number is an
// error too: the table is all or nothing.
template <class T, class Read>
bool load_table(const tabledescription& description, T*& table, std::int32_t& size, Read read) {
    const std::string file = data_file_name(description.file_key);
    // The game settings may leave a table out (the editor's settings name none): then there
    // is no table to load, and nothing went wrong.
    if (file.empty())
        return false;
    settings* store = world_settings();
    if (store == nullptr || !store->load(file.c_str())) {
        write_log(description.load_failed, file.c_str());
        return false;
    }
    const int count = count_numbered_keys(*store, file.c_str(), description.section);
    auto entries = std::make_unique<T[]>(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::optional<T> value = read(*store, file.c_str(), description.section, std::to_string(i).c_str());
        if (!value) {
            entries.reset();
            break;
        }
        entries[static_cast<std::size_t>(i)] = *value;
    }
    if (count == 0 || entries == nullptr) {
        write_log("%s", description.problems);
        return false;
    }
    delete[] table;
    table = entries.release();
    size = count;
    write_log(description.loaded, file.c_str());
    return true;
}

std::optional<float> read_percentage(const settings& store, const char* file, const char* section, const char* key) {
    std::optional<double> value = store.get_double(file, section, key);
    if (!value)
        return std::nullopt;
    return static_cast<float>(*value);
}

std::optional<std::int32_t> read_fame(const settings& store, const char* file, const char* section, const char* key) {
    return store.get_int(file, section, key);
}

} // namespace

bool load_armor_table() {
    return load_table(armor_description, theGlobals.theArmorTable, theGlobals.theArmorTableSize, read_percentage);
}

bool load_hero_fame_table() {
    return load_table(fame_description, theGlobals.theHeroFameTable, theGlobals.theHeroFameTableSize, read_fame);
}

void free_armor_table() {
    delete[] theGlobals.theArmorTable;
    theGlobals.theArmorTable = nullptr;
    theGlobals.theArmorTableSize = 0;
}

void free_hero_fame_table() {
    delete[] theGlobals.theHeroFameTable;
    theGlobals.theHeroFameTable = nullptr;
    theGlobals.theHeroFameTableSize = 0;
}

std::optional<float> armor_absorption(int armor) {
    if (theGlobals.theArmorTable == nullptr || theGlobals.theArmorTableSize < 1)
        return std::nullopt;
    return theGlobals.theArmorTable[std::clamp(armor, 0, theGlobals.theArmorTableSize - 1)];
}

int hero_fame_needed(int heroes) {
    if (theGlobals.theHeroFameTable == nullptr || theGlobals.theHeroFameTableSize < 1)
        return 0;
    return theGlobals.theHeroFameTable[std::clamp(heroes, 0, theGlobals.theHeroFameTableSize - 1)];
}
