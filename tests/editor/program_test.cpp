#include "program_world.h"

#include "editormenu.h"

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "foundation/resourcebin.h"
#include "foundation/settings.h"
#include "graphics/bitmap.h"
#include "platform/windowmessages.h"
#include "support/working_dir.h"
#include "world/doodad.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace platform;

constexpr int TOOLBAR = VIEW_WIDTH - 128;
constexpr int PALETTE = 256;

// The middle of palette cell i of a palette with four 32 x 32 cells a row.
int cell_x(int i) { return TOOLBAR + i % 4 * 32 + 16; }
int cell_y(int i) { return PALETTE + i / 4 * 32 + 16; }

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class editor_program_missions : public editor_program {
protected:
    // File > New by keyboard: a 64 x 64 map with the given player count, and the given
    // tileset in place of the default one.
    void new_mission(const std::string& name, const std::string& players = "2", const std::string& tileset = "") {
        press_with(KEY_CONTROL, 'N');
        type(name);
        tab(1);
        type(tileset);
        tab(1);
        press(KEY_SPACE);  // width 64
        tab(4);
        press(KEY_SPACE);  // height 64
        tab(7);
        type(players);
        press(KEY_ENTER);
    }

    map& ground() { return edit.get_mission()->get_map(); }

    // File > Open with the name typed, with a mission open.
    void open_typed(const std::string& name) {
        press_with(KEY_CONTROL, 'O');
        type(name);
        press(KEY_ENTER);
        press(KEY_ENTER);  // yes, replace the open mission
        EXPECT_EQ(run(), 0);
    }

    // File > Open, a click on the list's top line and OK, with a mission open.
    void open_top_of_list() {
        int x = 0;
        int y = 0;
        centre_of(openmap_dialog(), {OPENMAP_LIST.x, OPENMAP_LIST.y, OPENMAP_LIST.width, 4}, x, y);
        press_with(KEY_CONTROL, 'O');
        click(x, y);
        press(KEY_ENTER);
        press(KEY_ENTER);  // yes, replace the open mission
        EXPECT_EQ(run(), 0);
    }

    void expect_no_mission() {
        EXPECT_EQ(edit.get_mission(), nullptr);
        EXPECT_EQ(program.window().title(), "Morvik");
        for (int id : MISSION_ITEMS)
            EXPECT_FALSE(program.menu().is_enabled(id)) << id;
    }
};

TEST_F(editor_program_missions, new_through_the_dialog_makes_the_mission_and_enables_its_items) {
    expect_no_mission();
    new_mission("alpha", "3");
    EXPECT_EQ(run(), 0);
    ASSERT_NE(edit.get_mission(), nullptr);
    EXPECT_EQ(ground().get_width(), 64);
    EXPECT_EQ(ground().get_height(), 64);
    EXPECT_EQ(ground().get_tileset().get_name(), MEADOW);
    EXPECT_EQ(edit.get_mission()->get_player_count(), 3);
    EXPECT_EQ(edit.get_mission()->get_file_name(), "alpha.crp");
    EXPECT_EQ(program.window().title(), "Morvik - alpha.crp");
    EXPECT_EQ(program.mission_name(), "alpha");
    for (int id : MISSION_ITEMS)
        EXPECT_TRUE(program.menu().is_enabled(id)) << id;
}

TEST_F(editor_program_missions, the_menu_opens_by_mouse_and_by_alt_with_mnemonics) {
    // A press on File, then on its first item.
    click(10, -10);
    click(30, 12);
    type("bymouse");
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(program.window().title(), "Morvik - bymouse.crp");

    // Alt+F opens File, A is Save As; the window posts the letter A types right after its key,
    // which must not reach the dialog the item opens.
    post(MSG_KEY_DOWN, KEY_ALT);
    press('F');
    post(MSG_KEY_UP, KEY_ALT);
    post(MSG_KEY_DOWN, 'A');
    post(MSG_CHAR, 'a');
    post(MSG_KEY_UP, 'A');
    type("viaalt");
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(std::filesystem::exists("missions/viaalt.crp"));
    EXPECT_FALSE(program.menu().is_open());

    // Alt alone opens the bar; Escape closes it without a command.
    press(KEY_ALT);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(program.menu().is_open());
    press(KEY_ESCAPE);
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(program.menu().is_open());
}

struct refusal {
    const char* name;
    const char* players;
    std::vector<std::uintptr_t> answers;  // keys for the message boxes and dialog that follow
};

class editor_program_refusals : public editor_program_missions, public ::testing::WithParamInterface<refusal> {
protected:
    void refuse() {
        press_with(KEY_CONTROL, 'N');
        type(GetParam().name);
        tab(13);
        type(GetParam().players);
        press(KEY_ENTER);
        for (std::uintptr_t key : GetParam().answers)
            press(key);
    }
};

TEST_P(editor_program_refusals, a_refused_new_mission_leaves_the_editor_as_it_was) {
    refuse();
    EXPECT_EQ(run(), 0);
    expect_no_mission();

    new_mission("kept");
    EXPECT_EQ(run(), 0);
    ASSERT_NE(edit.get_mission(), nullptr);
    mission* kept = edit.get_mission();
    refuse();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_mission(), kept);
    EXPECT_EQ(program.window().title(), "Morvik - kept.crp");
    EXPECT_EQ(program.mission_name(), "kept");
    EXPECT_TRUE(program.menu().is_enabled(IDM_SAVE));
}

std::string refusal_name(const ::testing::TestParamInfo<refusal>& info) { return "case" + std::to_string(info.index); }

INSTANTIATE_TEST_SUITE_P(
    counts_names_and_answers, editor_program_refusals,
    // A refusal keeps the dialog open after its message: Escape cancels it.
    ::testing::Values(refusal{"fresh", "0", {KEY_ENTER, KEY_ESCAPE}}, refusal{"fresh", "65", {KEY_ENTER, KEY_ESCAPE}},
                      // An emptied count is no number: 0 players.
                      refusal{"fresh", "\b", {KEY_ENTER, KEY_ESCAPE}},
                      refusal{"../up", "4", {KEY_ENTER, KEY_ESCAPE}}, refusal{"\b", "4", {KEY_ENTER, KEY_ESCAPE}},
                      refusal{"a/b", "4", {KEY_ENTER, KEY_ESCAPE}}, refusal{"   ", "4", {KEY_ENTER, KEY_ESCAPE}},
                      // A leading dot would make a hidden file.
                      refusal{".", "4", {KEY_ENTER, KEY_ESCAPE}}, refusal{".hidden", "4", {KEY_ENTER, KEY_ESCAPE}}),
    refusal_name);

struct mending {
    const char* refused;  // names the case
    const char* players;
    const char* tileset;  // empty: the default one
    int tabs;             // from the player count, after the message's OK, to the refused value
    const char* typed;    // then typed there
};

class editor_program_mendings : public editor_program_missions, public ::testing::WithParamInterface<mending> {};

// After "Invalid number of players." or a tileset that does not load, the dialog is still there
// with every value as typed: mending the refused one is enough.
TEST_P(editor_program_mendings, a_refused_new_mission_keeps_what_was_typed) {
    const mending& refused = GetParam();
    new_mission("typed", refused.players, refused.tileset);
    press(KEY_ENTER);  // the message's OK
    tab(refused.tabs);
    type(refused.typed);
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    ASSERT_NE(edit.get_mission(), nullptr);
    EXPECT_EQ(edit.get_mission()->get_file_name(), "typed.crp");
    EXPECT_EQ(edit.get_mission()->get_player_count(), 3);
    EXPECT_EQ(ground().get_width(), 64);
    EXPECT_EQ(ground().get_height(), 64);
    EXPECT_EQ(ground().get_tileset().get_name(), MEADOW);
    EXPECT_EQ(program.window().title(), "Morvik - typed.crp");
}

std::string mending_name(const ::testing::TestParamInfo<mending>& info) { return info.param.refused; }

INSTANTIATE_TEST_SUITE_P(
    counts_and_tilesets, editor_program_mendings,
    // From the count, Tab passes OK, Cancel and the name on to the tileset.
    ::testing::Values(mending{"player_count", "0", "", 0, "\b3"}, mending{"tileset", "3", "nosuch", 4, MEADOW}),
    mending_name);

// Names with blanks at either end are refused for a file to be made, not trimmed, and so are
// names that start with a dot (a hidden file); the dialog stays open for another. A file named
// with blanks all the same opens by its name.
TEST_F(editor_program_missions, save_as_refuses_blank_ended_and_dot_names_and_open_takes_blank_ended_ones) {
    new_mission("kept");
    for (const char* name : {"   ", " lead", "trail ", ".", "...", ".hidden"}) {
        post(MSG_EDITOR_COMMAND, IDM_SAVE_AS);
        type(name);
        press(KEY_ENTER);
        press(KEY_ENTER);   // the message's OK, back to the dialog
        press(KEY_ESCAPE);  // which is still open
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(program.window().title(), "Morvik - kept.crp") << '"' << name << '"';
        EXPECT_EQ(program.mission_name(), "kept");
        EXPECT_TRUE(!std::filesystem::exists("missions") || std::filesystem::is_empty("missions")) << name;
    }
    post(MSG_EDITOR_COMMAND, IDM_SAVE_AS);
    type("in the middle");
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(std::filesystem::exists("missions/in the middle.crp"));

    for (const char* name : {" lead", "trail "}) {
        std::filesystem::copy_file("missions/in the middle.crp", "missions/" + std::string(name) + ".crp");
        press_with(KEY_CONTROL, 'O');
        type(name);
        press(KEY_ENTER);
        press(KEY_ENTER);  // yes, replace the open mission
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(program.window().title(), "Morvik - " + std::string(name) + ".crp");
        EXPECT_EQ(program.mission_name(), name);
        EXPECT_EQ(edit.get_mission()->get_file_name(), std::string(name) + ".crp");
    }
}

// Escape answers a Yes/No box with No and an OK box with OK; the next key reaches the editor.
TEST_F(editor_program_missions, escape_closes_message_boxes_as_their_safe_answer) {
    new_mission("boxes");
    press_with(KEY_CONTROL, 'S');
    EXPECT_EQ(run(), 0);
    const auto written = std::filesystem::last_write_time("missions/boxes.crp");
    std::filesystem::last_write_time("missions/boxes.crp", written - std::chrono::hours(1));
    press_with(KEY_CONTROL, 'S');  // "already exists ... save over it?"
    press(KEY_ESCAPE);
    press('2');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_layer(), EDITORLAYER_UNITS);
    EXPECT_EQ(std::filesystem::last_write_time("missions/boxes.crp"), written - std::chrono::hours(1));

    post(MSG_EDITOR_COMMAND, IDM_SAVE_AS);
    type(" ");
    press(KEY_ENTER);   // "Invalid mission name."
    press(KEY_ESCAPE);  // its OK
    press(KEY_ESCAPE);  // the dialog's Cancel
    press('1');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_layer(), EDITORLAYER_TERRAIN);
}

// Without a mission the question "make a new map?" is not asked; with one, Cancel keeps it.
TEST_F(editor_program_missions, cancelling_the_question_keeps_the_open_mission) {
    new_mission("first");
    new_mission("second");
    press(KEY_ESCAPE);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_mission()->get_file_name(), "first.crp");
    EXPECT_EQ(program.window().title(), "Morvik - first.crp");
}

TEST_F(editor_program_missions, brush_units_doodads_and_iso_stamp_are_saved_and_opened_again) {
    new_mission("work");
    // ISO, the tool of a new mission: prefab 1 (a level-2 hill) stamped by a click.
    click(TOOLBAR + 32 + 16, PALETTE + 16);
    click(8 * 32 + 5, 4 * 32 + 5);
    // Brush on the terrain layer: palette tile 3, painted by a click and a drag.
    press('1');
    click(cell_x(3), cell_y(3));
    click(10 * 32 + 5, 10 * 32 + 5);
    move(11 * 32 + 5, 10 * 32 + 5, MOUSE_LEFT);
    // Units: one by a click; a drag inside the same cell adds none, into a new cell one more.
    press('2');
    click(100, 120);
    move(110, 125, MOUSE_LEFT);
    move(200, 120, MOUSE_LEFT);
    // Doodads: doodad template 0, and food painted and flipped.
    press('4');
    click(cell_x(1), cell_y(1));
    click(70, 40);
    click(cell_x(0), cell_y(0));
    click(5 * 32 + 1, 6 * 32 + 1);
    click(6 * 32 + 1, 6 * 32 + 1);
    right_click(6 * 32 + 1, 6 * 32 + 1);
    EXPECT_EQ(run(), 0);

    const int hill = edit.get_iso_prefab_tile(1);
    ASSERT_GE(hill, 0);
    EXPECT_EQ(ground().get_tile(8, 4), hill);
    EXPECT_EQ(ground().get_tile(10, 10), 3);
    EXPECT_EQ(ground().get_tile(11, 10), 3);
    EXPECT_NE(ground().get_tile(12, 10), 3);
    const std::vector<unit*> units = snapshot(*theGlobals.theUnitList);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0]->get_x(), 200.0f);  // the newest at the front
    EXPECT_EQ(units[1]->get_x(), 100.0f);
    EXPECT_EQ(units[1]->get_y(), 120.0f);
    EXPECT_EQ(units[1]->get_owner(), 0);
    const std::vector<doodad*> doodads = snapshot(*theGlobals.theDoodadList);
    ASSERT_EQ(doodads.size(), 1u);
    EXPECT_EQ(doodads[0]->get_template_index(), 0);
    EXPECT_EQ(doodads[0]->get_x(), 64);
    EXPECT_EQ(doodads[0]->get_y(), 32);
    EXPECT_EQ(ground().get_tile_foodstuff(5, 6), 26);
    EXPECT_EQ(ground().get_tile_foodstuff(6, 6), -27);

    // File > Save As, then File > Open of the file written, answering its question.
    post(MSG_KEY_DOWN, KEY_ALT);
    press('F');
    post(MSG_KEY_UP, KEY_ALT);
    press('A');
    type("painted");
    press(KEY_ENTER);
    press_with(KEY_CONTROL, 'O');
    type("painted");
    press(KEY_ENTER);
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    ASSERT_TRUE(std::filesystem::exists("missions/painted.crp"));
    EXPECT_EQ(program.window().title(), "Morvik - painted.crp");
    EXPECT_EQ(ground().get_tile(8, 4), hill);
    EXPECT_EQ(ground().get_tile(10, 10), 3);
    EXPECT_EQ(ground().get_tile(11, 10), 3);
    EXPECT_EQ(ground().get_tile_foodstuff(5, 6), 26);
    EXPECT_LT(ground().get_tile_foodstuff(6, 6), 0);
    EXPECT_EQ(theGlobals.theUnitList->count(), 2);
    ASSERT_EQ(theGlobals.theDoodadList->count(), 1);
    EXPECT_EQ(snapshot(*theGlobals.theDoodadList)[0]->get_x(), 64);
}

// The icon of unit template i in a colour of its own.
constexpr rgb icon_colour(int i) { return make_rgb(static_cast<std::uint8_t>(8 + 16 * i), 60, 120); }

// The buildings layer starts on its palette's first cell, the first template that cannot
// move: the tool bar shows its icon as the chosen one, and a click before any choice places
// that building of the first player.
TEST_F(editor_program_missions, the_buildings_layer_starts_on_the_first_building) {
    for (int i = 0;; ++i) {
        const std::optional<std::string> icon =
            theGlobals.theSettings->get_string(EDITOR_SETTINGS_PATH, "toolbar", std::to_string(i).c_str());
        if (!icon)
            break;
        write_picture(*icon, 32, icon_colour(i));
    }
    new_mission("built");
    press('3');
    click(7 * 32 + 5, 9 * 32 + 5);
    EXPECT_EQ(run(), 0);

    const player& first = *edit.get_mission()->get_player_direct(0);
    int building = 0;
    while (building < first.get_unit_template_count() && first.get_unit_template(building)->get_move_speed() > 0)
        ++building;
    ASSERT_GT(building, 0);  // the Soldier comes first
    ASSERT_LT(building, first.get_unit_template_count());
    const std::vector<unit*> units = snapshot(*theGlobals.theUnitList);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->get_type(), first.get_unit_template(building)->get_type());
    EXPECT_EQ(units[0]->get_move_speed(), 0);
    EXPECT_EQ(units[0]->get_owner(), 0);

    // The frame the loop draws once the input is taken: the chosen icon above the palette,
    // the same as the palette's first cell.
    program.render();
    const int chosen = VIEW_WIDTH - (ground().get_tileset().get_tile_width() / 2 + 64);
    EXPECT_EQ(frame_pixel(chosen + 16, 130 + 16), icon_colour(building));
    EXPECT_EQ(frame_pixel(cell_x(0), cell_y(0)), icon_colour(building));
}

TEST_F(editor_program_missions, open_lists_the_missions_and_opens_the_one_clicked) {
    for (const char* name : {"east", "west"}) {
        new_mission(name);
        press(KEY_ENTER);  // the question before replacing the open mission
        press_with(KEY_CONTROL, 'S');
    }
    EXPECT_EQ(run(), 0);
    ASSERT_TRUE(std::filesystem::exists("missions/east.crp"));
    ASSERT_TRUE(std::filesystem::exists("missions/west.crp"));

    // The list is in name order: a click on its top line names "east", not the open "west".
    open_top_of_list();
    EXPECT_EQ(program.window().title(), "Morvik - east.crp");
    EXPECT_EQ(edit.get_mission()->get_file_name(), "east.crp");
    EXPECT_EQ(program.mission_name(), "east");
}

// The Open list shows file names with ".crp": a name typed so, in Save As or Open, is the
// file's own name, and a file whose name holds ".crp" twice opens from its line in the list.
TEST_F(editor_program_missions, names_typed_with_their_extension_are_the_files_names) {
    new_mission("first");
    post(MSG_EDITOR_COMMAND, IDM_SAVE_AS);
    type("named.crp");
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(std::filesystem::exists("missions/named.crp"));
    EXPECT_FALSE(std::filesystem::exists("missions/named.crp.crp"));
    EXPECT_EQ(program.window().title(), "Morvik - named.crp");
    EXPECT_EQ(program.mission_name(), "named");

    new_mission("second");
    press(KEY_ENTER);  // yes, replace the open mission
    open_typed("named.crp");
    EXPECT_EQ(program.window().title(), "Morvik - named.crp");
    EXPECT_EQ(program.mission_name(), "named");
    EXPECT_EQ(edit.get_mission()->get_file_name(), "named.crp");

    std::filesystem::rename("missions/named.crp", "missions/twice.crp.crp");
    open_top_of_list();
    EXPECT_EQ(program.window().title(), "Morvik - twice.crp.crp");
    EXPECT_EQ(program.mission_name(), "twice.crp");
}

// A file with a unit of a type the editor does not have opens with its other units, and the
// window shows the box that says one record was left out and a save drops it.
TEST_F(editor_program_missions, opening_a_file_with_a_unit_of_no_type_shows_that_it_was_left_out) {
    ASSERT_TRUE(edit.new_mission("odd", MEADOW, 64, 64, 1, 2));
    for (int type : {0, 1}) {
        unit placed = *edit.get_mission()->get_player_direct(0)->get_unit_template(type);
        placed.place_at(40.0f + 40.0f * static_cast<float>(type), 40.0f);
        nodeptr<unit> front;
        theGlobals.theUnitList->get_first(front);
        ASSERT_TRUE(theGlobals.theUnitList->add_copy(front, placed));
    }
    ASSERT_TRUE(edit.save("missions/odd.crp"));
    // The second unit's record: player 0, type 1, at (80, 40).
    std::string bytes = file_bytes("missions/odd.crp");
    const std::int32_t record[2] = {0, 1};
    const float at[2] = {80.0f, 40.0f};
    std::string was(reinterpret_cast<const char*>(record), sizeof record);
    was.append(reinterpret_cast<const char*>(at), sizeof at);
    const std::size_t found = bytes.find(was);
    ASSERT_NE(found, std::string::npos);
    const std::int32_t unknown = 999;
    bytes.replace(found + 4, 4, reinterpret_cast<const char*>(&unknown), 4);
    std::ofstream("missions/odd.crp", std::ios::binary) << bytes;

    open_typed("odd");
    EXPECT_EQ(program.window().title(), "Morvik - odd.crp");
    EXPECT_EQ(theGlobals.theUnitList->count(), 1);

    EXPECT_TRUE(shows_message_box("Left out 1 unit or doodad record of missions/odd.crp:\n"
                                  "its player, type or place is not in the mission (the log says which).\n"
                                  "Saving the mission will drop it.",
                                  boxbuttons::ok));
}

// The editor reads its unit and doodad files with its first mission: a later New or Open
// finds them read, logs no warning that they were, and its mission has them all the same.
TEST_F(editor_program_missions, new_and_open_read_the_unit_and_doodad_files_once) {
    auto log_text = [] {
        std::ifstream log("morvik/Log.txt");
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    };
    // What the start wrote is not of the missions'.
    const std::size_t started = log_text().size();
    new_mission("first");
    press_with(KEY_CONTROL, 'S');
    new_mission("second");
    press(KEY_ENTER);  // yes, replace the open mission
    press_with(KEY_CONTROL, 'O');
    type("first");
    press(KEY_ENTER);
    press(KEY_ENTER);  // yes, replace the open mission
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(program.window().title(), "Morvik - first.crp");
    EXPECT_GT(ground().get_doodad_template_count(), 0);
    EXPECT_GT(edit.get_mission()->get_player_direct(0)->get_unit_template_count(), 0);

    const std::string written = log_text().substr(started);
    EXPECT_EQ(written.find("has been loaded before"), std::string::npos) << written;
}

// Each player holds a tinted copy of only the pictures its unit types draw (the editor's
// types draw one standing picture each), not of the whole unit graphics bin; the shared bin
// keeps them all. A 512 x 512 mission of 64 players took about 595 MB before, 253 MB now.
TEST_F(editor_program_missions, players_keep_only_the_pictures_their_unit_types_draw) {
    auto pictures = [](resourcebin<bitmap>& bin) {
        int count = 0;
        for (int i = 0; i < bin.size(); ++i)
            count += bin[i].has_surface() ? 1 : 0;
        return count;
    };
    // Every sheet of the editor's unit graphics bin, as small solid pictures.
    for (int i = 0;; ++i) {
        const std::optional<std::string> sheet =
            theGlobals.theSettings->get_string(EDITOR_SETTINGS_PATH, "resources", std::to_string(i).c_str());
        if (!sheet)
            break;
        write_picture("gfx/units/" + *sheet, 8, make_rgb(10, 20, 30));
    }
    ASSERT_TRUE(theGlobals.theGraphicsBin->initialize(EDITOR_SETTINGS_PATH));
    const int shared = pictures(*theGlobals.theGraphicsBin);
    ASSERT_EQ(shared, theGlobals.theGraphicsBin->size());
    ASSERT_GT(shared, 14);
    ASSERT_TRUE(edit.new_mission("lean", MEADOW, 64, 64, 1, 3));
    ASSERT_TRUE(edit.save("missions/lean.crp"));
    for (bool opened : {false, true}) {
        if (opened) {
            press(KEY_ENTER);  // yes, replace the open mission
            ASSERT_TRUE(edit.load("missions/lean.crp"));
        }
        for (int i = 0; i < 3; ++i) {
            player& side = *edit.get_mission()->get_player_direct(i);
            EXPECT_EQ(pictures(side.get_graphics_bin()), 14) << i << (opened ? " opened" : " new");
            const unit& soldier = *side.get_unit_template(0);
            EXPECT_TRUE(side.get_graphics_bin()[soldier.get_animation(unitanimation::standing).get_bitmap_index()]
                            .has_surface());
        }
    }
    EXPECT_EQ(pictures(*theGlobals.theGraphicsBin), shared);
}

// A folder that cannot be written even by root: "missions" is a file.
void block_missions_folder() {
    std::filesystem::remove_all("missions");
    std::ofstream("missions") << "in the way";
}

// A failed save shows a message box (which takes the next key), and Save As that failed keeps
// the mission's name, file name and title; once the folder is back, Save writes the file.
TEST_F(editor_program_missions, a_failed_save_tells_and_keeps_the_name_and_title) {
    new_mission("kept");
    EXPECT_EQ(run(), 0);
    block_missions_folder();

    press_with(KEY_CONTROL, 'S');
    press('2');  // into the message box, not to the units layer
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_layer(), EDITORLAYER_TERRAIN);

    post(MSG_EDITOR_COMMAND, IDM_SAVE_AS);
    type("renamed");
    press(KEY_ENTER);
    press('2');
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_layer(), EDITORLAYER_TERRAIN);
    EXPECT_EQ(program.window().title(), "Morvik - kept.crp");
    EXPECT_EQ(program.mission_name(), "kept");
    EXPECT_EQ(edit.get_mission()->get_file_name(), "kept.crp");

    std::filesystem::remove("missions");
    press_with(KEY_CONTROL, 'S');
    press('2');
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(std::filesystem::exists("missions/kept.crp"));
    EXPECT_FALSE(std::filesystem::exists("missions/renamed.crp"));
    EXPECT_EQ(edit.get_layer(), EDITORLAYER_UNITS);
}

// A mission with every kind of record, made through the window: hills and painted tiles,
// food, units of two players placed one after the other, a keep at the map's left edge,
// doodads, a player's start fame, the mission's name and a two-line description. Opening the
// saved file and saving it again writes the same bytes, however often.
TEST_F(editor_program_missions, opening_and_saving_again_writes_the_same_bytes) {
    new_mission("golden", "3");
    click(TOOLBAR + 32 + 16, PALETTE + 16);  // ISO prefab 1
    click(8 * 32 + 5, 4 * 32 + 5);
    press('1');
    click(cell_x(3), cell_y(3));
    click(10 * 32 + 5, 10 * 32 + 5);
    press('2');
    click(100, 120);
    click(150, 120);
    click(200, 120);
    press('A');  // the second player
    click(300, 200);
    press('3');
    click(cell_x(0), cell_y(0));  // the keep
    click(5, 5 * 32 + 5);         // its picture would reach off the map's left edge
    click(cell_x(1), cell_y(1));
    click(7 * 32 + 5, 9 * 32 + 5);
    press('4');
    click(cell_x(1), cell_y(1));
    click(70, 40);
    click(cell_x(2), cell_y(2));
    click(130, 70);
    click(cell_x(0), cell_y(0));
    click(5 * 32 + 1, 6 * 32 + 1);
    right_click(6 * 32 + 1, 6 * 32 + 1);
    // The first player's start fame 5: from Red, five Tabs reach Fame.
    press('P');
    tab(5);
    type("5");
    press(KEY_ENTER);
    press('M');
    type("Golden");
    press(KEY_TAB);
    type("Line one");
    press(KEY_ENTER);
    type("two");
    press(KEY_TAB);  // to OK
    press(KEY_ENTER);
    press_with(KEY_CONTROL, 'S');
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(edit.get_mission()->get_player_direct(0)->get_fame(), 5);
    ASSERT_EQ(theGlobals.theUnitList->count(), 6);
    // The keep stands where opening the mission would move it: fully on the map.
    for (unit* each : snapshot(*theGlobals.theUnitList)) {
        if (each->get_type() == MAIN_BUILDING_TYPE) {
            EXPECT_EQ(each->get_x(), static_cast<float>(each->get_animation().get_frame_width() / 2));
        }
    }
    const std::string made = file_bytes("missions/golden.crp");
    ASSERT_FALSE(made.empty());

    for (int round = 0; round < 2; ++round) {
        press_with(KEY_CONTROL, 'O');
        type("golden");
        press(KEY_ENTER);
        press(KEY_ENTER);  // yes, replace the open mission
        press_with(KEY_CONTROL, 'S');
        press(KEY_ENTER);  // yes, save over the file
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(edit.get_mission()->get_player_direct(0)->get_fame(), 5);
        EXPECT_TRUE(file_bytes("missions/golden.crp") == made) << "round " << round;
    }
}

} // namespace
