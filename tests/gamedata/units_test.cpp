// The unit files: the types and the roles the rules and the computer player look for, their
// animations, portraits, icons and sounds, which must name pictures and sounds that exist and
// fit, and the editor's view of the same types.

#include "gamedata_root.h"
#include "graphics/bitmap.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Single bits of a type's Capabilities value, so they can be combined and tested together:
// CAP_BUILD | CAP_UPGRADER is 0x82, and a type with either bit gives a result other than 0.
constexpr int CAP_RECRUIT = 0x1;
constexpr int CAP_BUILD = 0x2;
constexpr int CAP_HARVEST = 0x8;
constexpr int CAP_STOREHOUSE = 0x10;
constexpr int CAP_UPGRADABLE = 0x20;
constexpr int CAP_HOUSING = 0x40;
constexpr int CAP_UPGRADER = 0x80;
constexpr int CAP_HERO_TYPE = 0x100;

// Keys that read_types demands of each type. BuildSpeed is left out because only builders and
// upgrade buildings need it, and it is read separately when present.
const std::vector<std::string> unit_keys = {
    "Cost",         "AttackDelay",   "MaxHealth",     "Damage",       "MoveSpeed",       "Range",
    "Sight",        "Armor",         "FoodCapacity",  "FoodIntake",   "Regeneration",    "SelectionLeft",
    "SelectionTop", "SelectionRight", "SelectionBottom", "Capabilities", "Tech",         "Category",
    "BaseUnit",     "TrainUnit",     "Rank",          "Size"};

// Each name is appended to a type's name after a space to form a section, such as "X Standing".
// Construction is the one that buildings lay out differently.
const std::vector<std::string> animations = {"Standing", "Moving", "Attack", "Damaged", "Dying", "Dead", "Construction"};

std::string game_file(const char* key) { return datafile_store("settings/gamesettings.ini").text("settings files", key); }

// The lowest set bit of a tech: the template an upgrade building turns units into.
int lowest_bit(int bits) {
    // Scans upward, so the first hit is the lowest: 12 is binary 1100 and gives 2. Thirty-two
    // steps reach the sign bit, so a value with only that bit set gives 31.
    for (int i = 0; i < 32; ++i)
        if ((bits >> i & 1) != 0)
            return i;
    // Only 0 gets here. The result is used as an index into the types, so -1 has to be ruled out
    // before indexing.
    return -1;
}

// A type's name with its numbers by key. The lookups use at(), which throws on an absent key, so
// the optional BuildSpeed must be asked for with contains first.
struct unittype {
    std::string name;
    std::map<std::string, int> value;
    int caps() const { return value.at("Capabilities"); }
    // What counts as a building is decided by a move speed of 0, not by a capability bit, so
    // giving a building any speed would make these tests treat it as a walking unit.
    bool building() const { return value.at("MoveSpeed") == 0; }
};

// Keeps the order of the [type] list. That matters because a type's position is its number: Tech
// bits, BaseUnit and the fixed slots 4 to 11 below all index this vector.
std::vector<unittype> read_types(const datafile_store& units) {
    std::vector<unittype> types;
    for (const std::string& name : units.list("type")) {
        unittype type{name, {}};
        for (const std::string& key : unit_keys)
            type.value[key] = units.number(name, key);
        if (units.has(name, "BuildSpeed"))
            type.value["BuildSpeed"] = units.number(name, "BuildSpeed");
        types.push_back(type);
    }
    return types;
}

TEST(unit_files, types_have_every_key_and_the_roles_the_rules_rely_on) {
    const datafile_store units(game_file("units"));
    const std::vector<unittype> types = read_types(units);
    const int count = static_cast<int>(types.size());
    // Stops the test if there are fewer, because slots up to 11 are indexed directly further down.
    ASSERT_GE(count, 12);

    int heroes = 0;
    for (const unittype& type : types) {
        SCOPED_TRACE(type.name);
        EXPECT_GE(type.value.at("MaxHealth"), 1) << "progress is counted in hundredths of it";
        if ((type.caps() & (CAP_BUILD | CAP_UPGRADER)) != 0) {
            // An absent BuildSpeed is taken as 0, so leaving the key out fails in the same way as
            // writing a 0.
            EXPECT_GT(type.value.contains("BuildSpeed") ? type.value.at("BuildSpeed") : 0, 0);
        }
        if ((type.caps() & CAP_UPGRADER) != 0) {
            // A Tech of 0x8 gives 3, so such a building makes type 3. Higher bits that are also
            // set play no part in this choice.
            const int made = lowest_bit(type.value.at("Tech"));
            ASSERT_TRUE(made >= 0 && made < count) << "an upgrade building must name what it makes";
            const int base = type.value.at("BaseUnit");
            // Fatal, because base indexes the vector on the next line.
            ASSERT_TRUE(base >= 0 && base < count);
            EXPECT_NE(types[static_cast<std::size_t>(base)].caps() & CAP_UPGRADABLE, 0);
        }
        if ((type.caps() & CAP_BUILD) != 0) {
            // Slots 5 to 11 are the seven building types, so a builder's Tech must contain all the
            // bits of 0xFE0; a single missing one fails with its slot.
            for (int slot = 5; slot <= 11; ++slot)
                EXPECT_NE(type.value.at("Tech") >> slot & 1, 0) << "builders offer every building";
        }
        if ((type.caps() & CAP_HERO_TYPE) != 0) {
            ++heroes;
            const int category = type.value.at("Category");
            EXPECT_TRUE(category >= 1 && category <= 4);
            // A hero of another category than 1 needs an upgrade building that trains its kind.
            if (category != 1) {
                // Looks for one type that satisfies the whole condition. The range tests on made
                // come before the indexing and short-circuit it, since a type with a Tech of 0
                // yields -1.
                EXPECT_TRUE(std::ranges::any_of(types, [&](const unittype& t) {
                    const int made = lowest_bit(t.value.at("Tech"));
                    return (t.caps() & CAP_UPGRADER) != 0 && made >= 0 && made < count &&
                           types[static_cast<std::size_t>(made)].value.at("Category") == category;
                }));
            }
        }
    }
    EXPECT_GE(heroes, 2);

    // Recruiting makes type 4, which the main building turns into harvesters.
    const unittype& recruit = types[4];
    // Positions 4 and 5 are fixed roles, so inserting a type ahead of them in the list breaks the
    // checks that follow, even if the type itself is well formed.
    const unittype& main = types[5];
    EXPECT_NE(recruit.caps() & CAP_UPGRADABLE, 0);
    EXPECT_NE(recruit.caps() & CAP_BUILD, 0);
    // The bits are tested one at a time so that a failure tells which one is absent; the message
    // prints it in decimal, 128 for CAP_UPGRADER.
    for (int cap : {CAP_RECRUIT, CAP_STOREHOUSE, CAP_HOUSING, CAP_UPGRADER})
        EXPECT_NE(main.caps() & cap, 0) << "the main building lacks capability " << cap;
    EXPECT_EQ(main.value.at("BaseUnit"), 4);
    // Follows the main building's lowest Tech bit to the type it makes, and asks that type for the
    // harvest bit. Adding a lower bit to that Tech would change the type made.
    EXPECT_NE(types[static_cast<std::size_t>(lowest_bit(main.value.at("Tech")))].caps() & CAP_HARVEST, 0);
    EXPECT_GT(main.value.at("FoodCapacity"), 0);
    for (int slot = 5; slot <= 11; ++slot)
        EXPECT_TRUE(types[static_cast<std::size_t>(slot)].building()) << types[static_cast<std::size_t>(slot)].name;

    // The computer player trains at an upgrade building with train unit 0, and recruits
    // heroes of category 2.
    EXPECT_TRUE(std::ranges::any_of(types, [](const unittype& t) {
        // All three conditions must hold for the same type; an upgrader with another train unit
        // beside an ordinary building with 0 would not do.
        return t.building() && (t.caps() & CAP_UPGRADER) != 0 && t.value.at("TrainUnit") == 0;
    }));
    EXPECT_TRUE(std::ranges::any_of(types, [](const unittype& t) {
        return (t.caps() & CAP_HERO_TYPE) != 0 && t.value.at("Category") == 2;
    }));
}

// The graphics bin's file of an index, as the bin builds it: its directory, then the name.
std::vector<std::string> bin_files(const std::string& binFile) {
    // Directory and name are joined with nothing between them, so the directory text must bring
    // its own closing separator. The position in the result is the bitmap index that other files
    // refer to.
    const datafile_store bin(binFile);
    std::vector<std::string> files;
    const std::string directory = bin.text("main", "directory");
    for (const std::string& name : bin.list("resources"))
        files.push_back(directory + name);
    // A wrong size is recorded but the list is still returned, and callers bound their indexes by
    // the list's real length rather than by the declared size.
    EXPECT_EQ(static_cast<int>(files.size()), bin.number("main", "size")) << binFile;
    return files;
}

// Enters the game data root only for the load, and records a failure itself. Callers that only
// want to know that a picture loads can therefore ignore the result.
bitmap picture(const std::string& path) {
    in_gamedata_root here;
    bitmap loaded;
    EXPECT_TRUE(loaded.load(path)) << path;
    return loaded;
}

TEST(unit_files, animations_portraits_icons_and_sounds_name_pictures_and_sounds_that_fit) {
    // Has to come before any call of picture, which loads files under these three folders.
    ASSERT_TRUE(generate({"gfx/units/", "gfx/portraits/", "gfx/icons/"}));
    const datafile_store units(game_file("units"));
    const datafile_store anims(game_file("unit animations"));
    const datafile_store portraits(game_file("portraits"));
    const datafile_store icons(game_file("button icons"));
    const datafile_store sounds(game_file("sound effects"));
    const std::vector<std::string> sheets = bin_files(game_file("graphics bin"));
    const std::vector<std::string> faces = bin_files(game_file("portrait bin"));
    // Only the number of effects is needed: the sound lists hold indexes, which are checked
    // against this count without opening a sound file.
    const int effects = datafile_store(game_file("sfx bin")).number("main", "size");
    const std::string iconFolder = icons.text("files", "base directory");

    for (const unittype& type : read_types(units)) {
        SCOPED_TRACE(type.name);
        // Reset for each type; -1 means that no sheet has been measured yet.
        int frameWidth = -1, frameHeight = -1;
        for (const std::string& animation : animations) {
            const std::string section = type.name + " " + animation;
            SCOPED_TRACE(section);
            for (const char* key : {"SelectionLeft", "SelectionTop", "SelectionRight", "SelectionBottom"})
                anims.number(section, key);
            const int index = anims.number(section, "bitmap index");
            // Fatal, because the index picks the sheet to load a few lines down.
            ASSERT_TRUE(index >= 0 && index < static_cast<int>(sheets.size()));
            const int frames = anims.number(section, "num frames");
            const int columns = anims.number(section, "num directions");
            EXPECT_GE(anims.number(section, "fps"), 0);
            // Fatal, because frames is a divisor below and 0 would be a division by zero.
            ASSERT_GE(frames, 1);
            // Walking units need 8 columns for each animation, Construction included. A building
            // has 4 in Construction and 1 in the other animations.
            const int expected = !type.building() ? 8 : animation == "Construction" ? 4 : 1;
            EXPECT_EQ(columns, expected) << "facings, or construction stages";
            bitmap sheet = picture(sheets[static_cast<std::size_t>(index)]);
            // Directions lie side by side and frames lie below each other: 8 directions and 4
            // frames of 64 by 64 make a sheet of 512 by 256.
            EXPECT_EQ(sheet.get_width() % columns, 0);
            EXPECT_EQ(sheet.get_height() % frames, 0);
            // Sizes, reach and clearance come from the frame: every animation of a type
            // has the same frame, and its hotspot lies in it.
            if (frameWidth < 0) {
                // The first animation in the list, Standing, sets the measure for the rest of the
                // type's sheets.
                frameWidth = sheet.get_width() / columns;
                frameHeight = sheet.get_height() / frames;
            }
            // Integer division drops a remainder, so this relies on the modulo checks above: 515 /
            // 8 is 64 just as 512 / 8 is.
            EXPECT_EQ(sheet.get_width() / columns, frameWidth);
            EXPECT_EQ(sheet.get_height() / frames, frameHeight);
            const int x = anims.number(section, "hotspot x"), y = anims.number(section, "hotspot y");
            // Strict on all sides: in a frame 64 wide the hotspot may be 1 to 63, and a 0 left in
            // the file is refused.
            EXPECT_TRUE(x > 0 && x < frameWidth && y > 0 && y < frameHeight);
        }

        const int face = portraits.number(type.name, "bitmap index");
        ASSERT_TRUE(face >= 0 && face < static_cast<int>(faces.size()));
        EXPECT_EQ(portraits.number(type.name, "num frames"), 1);
        EXPECT_EQ(portraits.number(type.name, "num directions"), 1);
        picture(faces[static_cast<std::size_t>(face)]);

        const std::string icon = type.name + " Icon";
        for (const char* key : {"fps", "num frames", "num directions"})
            icons.number(icon, key);
        picture(iconFolder + icons.text(icon, "image"));

        for (const char* occasion : {"Selected", "Confirmation", "Report", "Distress", "Complete", "Attack"}) {
            const std::string section = type.name + " " + occasion + " Sfx";
            // The section must exist exactly once, yet it may be empty. Silence for an occasion is
            // thus stated in the file and not confused with a forgotten section.
            EXPECT_TRUE(std::ranges::count(sounds.sections(), section) == 1) << section;
            // Entries are text and go through std::stoi, which throws on one that does not begin
            // with a number.
            for (const std::string& entry : sounds.list(section))
                EXPECT_TRUE(std::stoi(entry) >= 0 && std::stoi(entry) < effects) << section;
        }
        if ((type.caps() & CAP_BUILD) != 0) {
            EXPECT_FALSE(sounds.list(type.name + " Complete Sfx").empty()) << "builders sound a finished building";
        }
    }
    EXPECT_GE(effects, 47) << "entry 46 is the refusal sound";
}

TEST(unit_files, projectiles_and_the_armor_and_fame_tables_are_complete) {
    ASSERT_TRUE(generate({"gfx/projectiles/"}));
    const datafile_store projectiles(game_file("projectiles"));
    const datafile_store anims(game_file("unit animations"));
    const std::vector<std::string> kinds = projectiles.list("type");
    const std::vector<std::string> unitNames = datafile_store(game_file("units")).list("type");
    ASSERT_FALSE(kinds.empty());
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        EXPECT_GT(projectiles.number(kind, "Speed"), 0);
        projectiles.number(kind, "Homing");
        projectiles.number(kind, "Radius");
        const std::string flight = kind + " Moving";
        EXPECT_EQ(std::ranges::count(unitNames, kind), 0) << "unit types and projectiles share the animation names";
        const int columns = anims.number(flight, "num directions");
        const int frames = anims.number(flight, "num frames");
        anims.number(flight, "fps");
        // Unlike a unit's animation, a projectile's names its picture by path and not by an index
        // into the graphics bin.
        bitmap sheet = picture(anims.text(flight, "image"));
        EXPECT_EQ(columns, 8);
        EXPECT_EQ(sheet.get_width() % columns, 0);
        EXPECT_EQ(sheet.get_height() % frames, 0);
    }

    // Armor values are written with a point, so they are read as the numbers they are.
    const datafile_store armor(game_file("armor table"));
    const std::vector<std::string> reductions = armor.list("armor table");
    ASSERT_GE(reductions.size(), 7u);
    int highest = 0;
    // Finds the table length needed: armor 5 becomes 5 * 3 / 2 = 7 with the half dropped, and
    // index 7 needs 8 entries, hence the added 1.
    for (const unittype& type : read_types(datafile_store(game_file("units"))))
        highest = std::max(highest, type.value.at("Armor") * 3 / 2 + 1);
    EXPECT_GE(static_cast<int>(reductions.size()), highest) << "promoted heroes' armor stays inside the table";
    for (std::size_t i = 0; i < reductions.size(); ++i) {
        const std::string key = std::to_string(i);
        const double value = armor.real("armor table", key);
        // The integer reader has to refuse what real has just read, which exposes an entry written
        // without its point.
        EXPECT_FALSE(armor.store().get_int(armor.file().c_str(), "armor table", key.c_str())) << "entry " << i;
        EXPECT_TRUE(value >= 0.0 && value < 100.0);
    }

    const datafile_store fame(game_file("hero fame table"));
    // Starting from 0 makes the first entry at least 1, and each later one must exceed the one
    // before: 10, 20, 20 fails at the third.
    int previous = 0;
    for (std::size_t i = 0; i < fame.list("hero fame table").size(); ++i) {
        const int needed = fame.number("hero fame table", std::to_string(i));
        EXPECT_GT(needed, previous);
        previous = needed;
    }
    // An empty table skips the loop and leaves 0 here, so this is what catches it.
    EXPECT_GT(previous, 0);
}

TEST(unit_files, the_editor_knows_the_same_types_in_the_same_order) {
    ASSERT_TRUE(generate({"gfx/icons/", "gfx/units/"}));
    const datafile_store game(game_file("units"));
    const datafile_store editor("morvik/settings/units.ini");
    const datafile_store editorAnims("morvik/settings/unitanimations.ini");
    const datafile_store morvik("morvik/settings/morvik.ini");
    const datafile_store gameAnims(game_file("unit animations"));
    const std::vector<std::string> names = game.list("type");
    EXPECT_EQ(editor.list("type"), names) << "mission files name types by number";
    const std::vector<std::string> toolbar = morvik.list("toolbar");
    // Fatal, because the toolbar is read in step with the names: entry i belongs to type i.
    ASSERT_EQ(toolbar.size(), names.size());
    // The editor keeps its picture list in its main settings file, under the same [main] and
    // [resources] sections as a bin, so the same reader serves both.
    const std::vector<std::string> sheets = bin_files("morvik/settings/morvik.ini");
    EXPECT_EQ(sheets, bin_files(game_file("graphics bin")));
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        SCOPED_TRACE(name);
        for (const char* key : {"Cost", "AttackSpeed", "MaxHealth", "Damage", "MoveSpeed", "Range", "Sight", "Armor",
                                "FoodCapacity", "Regeneration", "SelectionLeft", "SelectionTop", "SelectionRight",
                                "SelectionBottom", "Capabilities", "Tech"})
            editor.number(name, key);
        EXPECT_EQ(editor.number(name, "MoveSpeed"), game.number(name, "MoveSpeed"));
        // The two files use different keys for the same quantity, so a change to one must be made
        // in the other under its own name.
        EXPECT_EQ(editor.number(name, "AttackSpeed"), game.number(name, "AttackDelay"));
        const std::string standing = name + " Standing";
        for (const char* key : {"fps", "num frames", "num directions", "SelectionLeft", "SelectionTop",
                                "SelectionRight", "SelectionBottom", "hotspot x", "hotspot y"})
            editorAnims.number(standing, key);
        const int index = editorAnims.number(standing, "bitmap index");
        // Equal indexes mean the same picture only because both picture lists were found equal
        // before the loop.
        EXPECT_EQ(index, gameAnims.number(standing, "bitmap index"));
        picture(toolbar[i]);
    }
}

} // namespace
