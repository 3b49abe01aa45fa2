/*
 * Builds a complete, throwaway client for interface tests and checks what it draws by comparing
 * pixels. The constructor creates the globals and back buffer first, then writes images, layout
 * and settings to disk, then makes the mission and the window, and finally calls start, which
 * needs all of them. Tests reach the live objects through hud and world, which dereference the
 * globals, and read the drawn result from m_frame. A changed layout goes through restart, which
 * replaces the interface but keeps the mission, the units and the pictures. Units handed to tests
 * are owned by m_units and stay until the destructor.
 */
#include "interfaceworld.h"

#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "foundation/settings.h"
#include "graphics/ddrawwrapper.h"
#include "input/keymap_files.h"
#include "interface/gameinterface.h"
#include "world/datafiles.h"
#include "world/mission.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Written into the corner pixel of each picture. The confirm colour is 0xFF00FE, one less than
// this, so the two still compare as different.
constexpr std::uint32_t see_through = 0xFF00FF;

} // namespace

// The one table behind the layout sections, the button images and button_colour, so a button added
// here appears in all three. The colour index must be unique, or a probe could not tell two
// buttons apart.
const std::vector<buttonplace>& button_places() {
    // Five columns (-2 to 2) by three rows, all on the button background.
    static const std::vector<buttonplace> places{
        {"movebutton", 0, 0, 0},     {"attackbutton", 1, 0, 1},   {"guardbutton", 2, 0, 2},
        {"holdbutton", 0, 1, 3},     {"stopbutton", 1, 1, 4},     {"buildbutton", 2, 1, 5},
        {"buybutton", 0, 2, 6},      {"sellbutton", 1, 2, 7},     {"cancelbutton", 2, 2, 8},
        {"recruitbutton", -1, 0, 9}, {"harvestbutton", -1, 1, 10}, {"depositbutton", -1, 2, 11},
        {"upgradebutton", -2, 0, 12}, {"herobutton0", -2, 1, 13},
    };
    return places;
}

std::uint32_t button_colour(const std::string& section) {
    for (const buttonplace& place : button_places())
        if (section == place.section)
            return colours::button(place.colour_index);
    // An unknown section gives 0, which no button has, because colours::button always includes
    // 0x40.
    return 0;
}

layoutfile interfaceworld::standard_layout() {
    layoutfile file;
    for (const char* cursor : {"normalcursor", "harvestcursor", "movecursor", "attackcursor", "guardcursor"})
        file[cursor] = {{"fps", "0"}, {"num frames", "1"}, {"num directions", "1"}, {"hotspotx", "2"},
                        {"hotspoty", "3"}, {"image", "gfx/cursor.bmp"}};
    // Two directions match the two-column sheets the constructor writes for these buttons: the
    // plain colour, then the same colour with its low byte set, such as 0x080040 and 0x0800FF for
    // index 0.
    for (const buttonplace& place : button_places()) {
        file[place.section] = {{"name", std::string("gfx/") + place.section + ".bmp"},
                               {"positionx", std::to_string(place.column)},
                               {"positiony", std::to_string(place.row)},
                               {"directions", "2"},
                               {"tooltip", place.section}};
    }
    // The build buttons carry no position of their own. Their images have a single column, in line
    // with the one direction given in the "build#" section.
    for (int i = 0; i < 8; ++i)
        file["build" + std::to_string(i)] = {{"name", "gfx/build" + std::to_string(i) + ".bmp"},
                                             {"tooltip", "Building" + std::to_string(i)}};
    file["build#"] = {{"directions", "1"}};
    file["recruitherobutton"] = {{"string", "herobutton"}, {"num", "1"}};
    file["menubutton"] = {{"name", "gfx/menu.bmp"}, {"directions", "1"}};
    file["buttonbackground"] = {{"name", "gfx/background.bmp"}};
    // The size must equal that of gfx/panel.bmp. The panel ends at x = 592, which leaves exactly
    // the 208 pixels of the button background up to the screen edge at 800, and at y = 450 + 150 =
    // 600, the bottom of the screen.
    file["panel"] = {{"width", "592"},
                     {"height", "150"},
                     {"name", "gfx/panel.bmp"},
                     {"positionx", "0"},
                     {"positiony", "450"},
                     {"unit selection window x", std::to_string(layout::window_x)},
                     {"unit selection window y", std::to_string(layout::window_y)},
                     {"unit selection window width", std::to_string(layout::window_width)},
                     {"unit selection window height", std::to_string(layout::window_height)},
                     {"unit selection window padding", "8"}};
    file["viewport"] = {{"positionx", "0"}, {"positiony", "0"}, {"width", "800"}, {"height", "450"}};
    // The picture is 16 x 32, so the two 16 x 16 frames lie one above the other.
    file["confirm"] = {{"name", "gfx/confirm.bmp"}, {"numframes", "2"}, {"fps", "10"}, {"height", "16"}, {"width", "16"}};
    file["uniticon"] = {{"name", "gfx/icon.bmp"}, {"width", "16"}, {"height", "16"}, {"numframes", "1"},
                        {"directions", "1"}, {"fps", "0"}};
    file["chat"] = {{"x", std::to_string(layout::chat_x)}, {"y", std::to_string(layout::chat_y)},
                    {"height", std::to_string(layout::chat_height)}, {"life", std::to_string(layout::chat_life)}};
    file["resource meter"] = {{"positionx", std::to_string(layout::meter_x)}, {"positiony", std::to_string(layout::meter_y)},
                              {"width", "16"}, {"height", std::to_string(layout::meter_height)}};
    // The border surrounds the meter with 2 pixels on each side: x runs from 700 to 720 around 702
    // to 718, and y from 10 to 110 around 12 to 108.
    file["resource border"] = {{"name", "gfx/border.bmp"}, {"positionx", "700"}, {"positiony", "10"},
                               {"width", "20"}, {"height", "100"}};
    file["meter sprites"] = {{"name", "gfx/tile.bmp"}, {"width", "16"}, {"height", std::to_string(layout::tile_height)}};
    // Colours are stored as decimal text, so 0x11EDFF is written as 1175039.
    file["goldtext"] = {{"goldx", "470"}, {"goldy", "10"}, {"color", std::to_string(0x11EDFF)}};
    file["foodtext"] = {{"foodx", "470"}, {"foody", "30"}, {"color", std::to_string(0x72D900)}};
    file["fametext"] = {{"famex", "470"}, {"famey", "50"}, {"color", std::to_string(0xFF4000)}};
    return file;
}

// Replaces the layout on disk only. An interface that is already running does not take it up until
// start or restart runs.
void interfaceworld::write_layout(const layoutfile& file) const {
    std::string text;
    for (const auto& [section, keys] : file) {
        text += "[" + section + "]\n";
        for (const auto& [key, value] : keys)
            text += key + " = " + value + "\n";
    }
    m_dir.dir().write("settings/buttons.ini", text);
}

// Paints a sheet of equal columns, each width x height. Only the second column gets second_column;
// with one column that argument is ignored. A failed assertion leaves this function alone, so the
// caller carries on after the failure is recorded.
void interfaceworld::write_picture(const std::string& name, int width, int height, std::uint32_t colour,
                                   std::uint32_t second_column, int columns) const {
    bitmap picture;
    ASSERT_TRUE(picture.create(width * columns, height));
    picture.clear(rgb_from_pixel(colour));
    if (columns > 1)
        picture.draw_rect_filled(width, 0, width, height, rgb_from_pixel(second_column));
    // Must follow the fills, which would paint over it. Only the first column has a see-through
    // corner; the second keeps its colour at (width, 0).
    picture.set_pixel(0, 0, rgb_from_pixel(see_through));
    const std::filesystem::path path = m_dir.dir().file(name);
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(picture.save(path.string())) << name;
}

// Uses EXPECT because the fatal ASSERT macros return from the function and cannot be used in a
// constructor. Setup therefore continues after a failed step.
interfaceworld::interfaceworld() {
    EXPECT_TRUE(theGlobals.create_all(buildmode::client));
    ddraw.init(nullptr, layout::screen_width, layout::screen_height, 32, false);
    ddraw.get_back_buffer(m_frame);

    for (const buttonplace& place : button_places())
        write_picture(std::string("gfx/") + place.section + ".bmp", 32, 32, colours::button(place.colour_index),
                      colours::button(place.colour_index) | 0xFF, 2);
    // Indices 20 to 27 give 0xA80040 to 0xE00040, apart from the command buttons, which use 0 to
    // 13.
    for (int i = 0; i < 8; ++i)
        write_picture("gfx/build" + std::to_string(i) + ".bmp", 32, 32, colours::button(20 + i));
    write_picture("gfx/cursor.bmp", 8, 8, colours::cursor);
    write_picture("gfx/menu.bmp", 32, 32, colours::menu);
    write_picture("gfx/background.bmp", layout::background_size, layout::background_size, colours::background);
    write_picture("gfx/panel.bmp", 592, 150, colours::panel);
    write_picture("gfx/confirm.bmp", 16, 32, colours::confirm);  // two frames
    write_picture("gfx/icon.bmp", 16, 16, colours::icon);
    write_picture("gfx/border.bmp", 20, 100, colours::border);
    write_picture("gfx/tile.bmp", 16, layout::tile_height, colours::tile);
    write_layout(standard_layout());

    write_game_settings();

    // The tile settings and picture named flat are put in place before the map is initialised with
    // that name.
    m_dir.dir().write("settings/flat.ini",
                      "[0]\nupper left = 1\nupper right = 1\nlower left = 1\nlower right = 1\nfood = 50\nheight = 0\ntype = 0\n");
    write_picture("gfx/flat.bmp", 32, 64, 0x406020);
    auto* current = new mission;
    theGlobals.theMission = current;
    EXPECT_TRUE(current->get_map().init(64, 64, 1, "flat"));
    current->create_players(2);
    theGlobals.theLocalPlayer = 1;

    EXPECT_TRUE(m_window.create_hidden("DROSK", nullptr));
    EXPECT_TRUE(start());
}

// The selection goes first, while the interface and the selected units both still exist. The
// globals are destroyed here in the body, before the members; m_dir, declared first, is the last
// member to go.
interfaceworld::~interfaceworld() {
    hud().clear_selection(hud().get_selection());
    m_units.clear();
    ddraw.release();
    theGlobals.destroy_all();
}

// What the interface and the units read from the game settings: the menus, the keymap and
// the names of the unit types.
void interfaceworld::write_game_settings() const {
    settings& store = *theGlobals.theSettings;
    for (const char* menu_key : {"gamemenu", "ingamemenu", "winmenu", "losemenu"})
        store.set_string(GAME_SETTINGS_FILE, "interface", menu_key, (std::string("menus/") + menu_key + ".ini").c_str());
    std::string keymap = "[keymap]\n";
    for (const auto& [key, code] : keymap_files::standard())
        keymap += key + " = " + std::to_string(code) + "\n";
    // The string returned by write lives until the end of this statement, long enough for c_str to
    // be valid during the call.
    store.set_string(GAME_SETTINGS_FILE, "keymap", "name", m_dir.dir().write("settings/keymap.ini", keymap).c_str());
    // The file name set here must match the one under which the type names are stored next.
    store.set_string(GAME_SETTINGS_FILE, "settings files", "units", "settings/units.ini");
    store.set_string("settings/units.ini", "type", "0", "Footman");
    store.set_string("settings/units.ini", "type", "1", "Farm");
}

// Any reference obtained from hud before this call dangles afterwards, since the old interface is
// deleted.
bool interfaceworld::restart(const layoutfile& file) {
    hud().clear_selection(hud().get_selection());
    delete theGlobals.theInterface;
    theGlobals.theInterface = new gameinterface;
    write_layout(file);
    // Clearing also drops the game settings, so they are written again afterwards and before start
    // reads them.
    theGlobals.theSettings->clear();
    write_game_settings();
    return start();
}

// Loading and view setup run even when init fails; only the result of init is reported. The
// mission must already exist, as its map is passed on.
bool interfaceworld::start() {
    const bool started = hud().init(m_window, layout::screen_width, layout::screen_height, false, layout::button_size,
                                    layout::background_size, layout::padding, 800, layout::minimap_size);
    hud().load();
    hud().setup_view(world().get_map());
    hud().set_state(GAMESTATE_IN_GAME);
    return started;
}

gameinterface& interfaceworld::hud() { return *theGlobals.theInterface; }

mission& interfaceworld::world() { return *theGlobals.theMission; }

void interfaceworld::clear_frame() { m_frame.clear(make_rgb(0, 0, 0)); }

// Draws the expected text into a scratch bitmap with the same text routine and compares it pixel
// by pixel. Text measuring 40 x 12 with a shadow is compared over 42 x 14 pixels. Pixels outside
// that rectangle are not examined, and text without width gives false.
bool interfaceworld::shows_text(int x, int y, const std::string& text, const platform::text_style& style,
                                std::uint32_t background, bool shadowed) {
    const platform::text_size size = platform::text_extent(text.c_str(), style);
    bitmap expected;
    const int margin = shadowed ? 2 : 0;
    if (size.width <= 0 || !expected.create(size.width + margin, size.height + margin))
        return false;
    expected.clear(rgb_from_pixel(background));
    // The shadow is drawn first so that the text covers it where they overlap.
    if (shadowed) {
        platform::text_style shadow = style;
        shadow.colour = 0;
        platform::draw_text(*expected.get_surface(), 2, 2, text.c_str(), shadow);
    }
    platform::draw_text(*expected.get_surface(), 0, 0, text.c_str(), style);
    for (int j = 0; j < expected.get_height(); ++j)
        for (int i = 0; i < expected.get_width(); ++i)
            if (expected.get_pixel(i, j) != m_frame.get_pixel(x + i, y + j))
                return false;
    return true;
}

std::pair<int, int> interfaceworld::move_cursor_to(int x, int y) {
    dinput& input = hud().get_input();
    // The cursor moves 1.8 pixels per count of the mouse.
    input.devices().mouse_move(static_cast<int>((x - input.get_mouse_x()) / 1.8 + 0.5),
                               static_cast<int>((y - input.get_mouse_y()) / 1.8 + 0.5));
    input.poll();
    return {input.get_mouse_x(), input.get_mouse_y()};
}

// The reference stays valid as more units are made, because a deque does not move its elements
// when it grows at the end.
unit& interfaceworld::make_unit(int type, int owner, float x, float y) {
    unit& made = m_units.emplace_back();
    made.set_type(type);
    made.set_owner(owner);
    made.set_max_health(100);
    made.set_health(100.0f);
    made.set_size(12);
    made.place_at(x, y);
    return made;
}

// Three templates get types 0, 1, 2 and costs 10, 20, 30. The count must not be negative, as it is
// cast to an unsigned size.
void interfaceworld::give_templates(int count) {
    std::vector<unit> templates(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        templates[static_cast<std::size_t>(i)].set_type(i);
        templates[static_cast<std::size_t>(i)].set_cost(10 * (i + 1));
    }
    world().get_player(0)->set_unit_templates(templates.data(), count);
}

// Each call adds an entry, even for a size used before, then rewrites and reloads the whole bin.
// Entries are only appended, so the indices held by earlier units keep their meaning. The second
// call writes size = 2 and gives its unit index 1.
void interfaceworld::give_picture(unit& target, int width, int height) {
    m_pictures.emplace_back(width, height);
    std::string bin = "[main]\nsize = " + std::to_string(m_pictures.size()) + "\ndirectory = \"units/\"\n[resources]\n";
    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        write_picture("units/" + std::to_string(i) + ".bmp", m_pictures[i].first, m_pictures[i].second, 0x808080);
        bin += std::to_string(i) + " = \"" + std::to_string(i) + ".bmp\"\n";
    }
    m_dir.dir().write("units.ini", bin);
    ASSERT_TRUE(theGlobals.theGraphicsBin->initialize("units.ini"));
    advbinsprite picture;
    picture.set_bitmap_index(static_cast<int>(m_pictures.size()) - 1);
    target.set_animation(unitanimation::standing, picture);
}

// Portraits are shared by size and colour: 24 x 32 in 0x0000FF is named 24x32_255.bmp, and asking
// for it again reuses its index without touching the bin.
void interfaceworld::give_portrait(unit& target, int width, int height, std::uint32_t colour) {
    const std::string name = std::to_string(width) + "x" + std::to_string(height) + "_" + std::to_string(colour) + ".bmp";
    std::size_t index = 0;
    while (index < m_portraits.size() && m_portraits[index].first != name)
        ++index;
    // Here index equals the old length of the list, which is exactly the position the new entry
    // takes.
    if (index == m_portraits.size()) {
        m_portraits.emplace_back(name, colour);
        write_picture("portraits/" + name, width, height, colour);
        std::string bin = "[main]\nsize = " + std::to_string(m_portraits.size()) + "\ndirectory = \"portraits/\"\n[resources]\n";
        for (std::size_t i = 0; i < m_portraits.size(); ++i)
            bin += std::to_string(i) + " = \"" + m_portraits[i].first + "\"\n";
        m_dir.dir().write("portraits.ini", bin);
        ASSERT_TRUE(theGlobals.thePortraitBin->initialize("portraits.ini"));
    }
    binsprite portrait;
    ASSERT_TRUE(portrait.set_bin(theGlobals.thePortraitBin));
    portrait.set_bitmap_index(static_cast<int>(index));
    target.set_portrait(portrait);
}

// Replaces the current selection; an empty list just clears it. The pointers must not be null, as
// each is dereferenced.
void interfaceworld::select(const std::vector<unit*>& units) {
    hud().clear_selection(hud().get_selection());
    for (unit* u : units)
        hud().add_to_selection(*u);
}
