#include "program_world.h"

#include "editormenu.h"
#include "uidraw.h"

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "platform/video.h"
#include "platform/windowmessages.h"
#include "support/working_dir.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace platform;

constexpr int TOOLBAR = VIEW_WIDTH - 128;

class editor_commands : public editor_program {
protected:
    // A new 128 x 128 mission with the dialog's defaults (4 players) but its name.
    void open_mission(const std::string& name) {
        press_with(KEY_CONTROL, 'N');
        type(name);
        press(KEY_ENTER);
        ASSERT_EQ(run(), 0);
        ASSERT_NE(edit.get_mission(), nullptr);
    }

    int checked_layers() {
        int count = 0;
        for (int id : {EDITOR_MENU_TERRAIN, EDITOR_MENU_UNITS, EDITOR_MENU_BUILDINGS, EDITOR_MENU_DOODADS})
            count += program.menu().is_checked(id) ? 1 : 0;
        return count;
    }
};

struct acceleratorcase {
    std::uintptr_t key;
    bool control;
    int command;
    const char* keyName;  // as the menu item shows it
};

// Every accelerator sends the command of the menu item that names its key.
TEST(editor_accelerators, each_key_sends_the_command_of_the_item_that_names_it) {
    const std::vector<acceleratorcase> cases{
        {'1', false, EDITOR_MENU_TERRAIN, "1"}, {'2', false, EDITOR_MENU_UNITS, "2"},
        {'3', false, EDITOR_MENU_BUILDINGS, "3"}, {'4', false, EDITOR_MENU_DOODADS, "4"},
        {'M', false, IDM_MISSION, "M"}, {'P', false, IDM_PLAYERS, "P"},
        {'N', true, IDM_NEW, "Ctrl+N"}, {'O', true, IDM_OPEN, "Ctrl+O"},
        {'S', true, IDM_SAVE, "Ctrl+S"}, {KEY_DELETE, false, IDM_DELETE, "Del"},
    };
    ASSERT_EQ(cases.size(), EDITOR_ACCELERATORS.size());
    std::map<int, std::string> captions;
    for (const menuitem& popup : editor_menu())
        for (const menuitem& item : popup.items)
            captions[item.id] = item.caption;
    for (const acceleratorcase& c : cases) {
        EXPECT_EQ(find_accelerator(c.key, c.control, false, false), c.command) << c.keyName;
        const std::string& caption = captions[c.command];
        EXPECT_EQ(caption.substr(caption.find('\t') + 1), c.keyName) << c.command;
        // The modifiers must match exactly.
        EXPECT_EQ(find_accelerator(c.key, !c.control, false, false), 0) << c.keyName;
        EXPECT_EQ(find_accelerator(c.key, c.control, true, false), 0) << c.keyName;
        EXPECT_EQ(find_accelerator(c.key, c.control, false, true), 0) << c.keyName;
    }
}

TEST_F(editor_commands, without_a_mission_the_mission_keys_do_nothing_and_never_reach_the_editor) {
    for (std::uintptr_t key : std::vector<std::uintptr_t>{'1', '2', '3', '4', 'M', 'P', KEY_DELETE})
        press(key);
    press_with(KEY_CONTROL, 'S');
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(std::filesystem::exists("missions"));
    EXPECT_TRUE(program.menu().is_checked(EDITOR_MENU_TERRAIN));
    EXPECT_EQ(program.top_dialog(), nullptr);
}

TEST_F(editor_commands, layer_keys_move_the_check_mark_and_choose_the_brush) {
    open_mission("layers");
    for (auto [key, id, layer] : std::vector<std::tuple<std::uintptr_t, int, int>>{
             {'2', EDITOR_MENU_UNITS, EDITORLAYER_UNITS},
             {'3', EDITOR_MENU_BUILDINGS, EDITORLAYER_BUILDINGS},
             {'4', EDITOR_MENU_DOODADS, EDITORLAYER_DOODADS},
             {'1', EDITOR_MENU_TERRAIN, EDITORLAYER_TERRAIN}}) {
        press(key);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(edit.get_layer(), layer);
        EXPECT_EQ(edit.get_tool(), EDITORTOOL_BRUSH);
        EXPECT_TRUE(program.menu().is_checked(id));
        EXPECT_EQ(checked_layers(), 1);
    }
    // A new mission starts on the terrain layer, and the mark goes there with it.
    press('4');
    press_with(KEY_CONTROL, 'N');
    type("again");
    press(KEY_ENTER);
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_layer(), EDITORLAYER_TERRAIN);
    EXPECT_TRUE(program.menu().is_checked(EDITOR_MENU_TERRAIN));
    EXPECT_EQ(checked_layers(), 1);
}

TEST_F(editor_commands, players_dialog_checks_fields_as_they_lose_the_focus_and_on_ok) {
    open_mission("players");
    player& first = *edit.get_mission()->get_player_direct(0);
    player& second = *edit.get_mission()->get_player_direct(1);
    const rgb firstColour = first.get_color();
    press('P');
    type("300");               // Red of player 1: out of range
    press(KEY_TAB);            // leaving it shows the warning ...
    press(KEY_ENTER);          // ... whose OK goes back to the dialog
    type("77");                // Green
    press_with(KEY_SHIFT, KEY_TAB);
    press_with(KEY_SHIFT, KEY_TAB);  // back to the player list
    press(KEY_DOWN);           // player 2
    press(KEY_TAB);            // Red of player 2
    type("12");
    tab(4);                    // Food
    type("2000000000");
    press(KEY_TAB);            // Fame
    type("9");                 // confirmed by Enter without leaving the field
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(first.get_color(), make_rgb(firstColour.r, 77, firstColour.b));
    EXPECT_EQ(second.get_color().r, 12);
    EXPECT_EQ(second.get_food(), second.get_food_capacity());
    EXPECT_EQ(second.get_fame(), 9);
    EXPECT_EQ(second.get_gold(), 300);

    // Cancel takes nothing.
    press('P');
    type("1");
    press(KEY_TAB);
    press(KEY_ESCAPE);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(first.get_color(), make_rgb(firstColour.r, 77, firstColour.b));
}

TEST_F(editor_commands, mission_dialog_sets_name_and_description_with_line_breaks) {
    open_mission("story");
    press('M');
    type("Hills");
    press(KEY_TAB);
    type("two");
    press(KEY_ENTER);  // a line break in the description
    type("lines");
    press(KEY_TAB);    // on to OK
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_mission()->get_name(), "Hills");
    EXPECT_EQ(edit.get_mission()->get_description(), "two\nlines");
}

TEST_F(editor_commands, close_asks_and_greys_the_mission_items) {
    open_mission("closing");
    post(MSG_EDITOR_COMMAND, IDM_CLOSE);
    press(KEY_ESCAPE);
    EXPECT_EQ(run(), 0);
    EXPECT_NE(edit.get_mission(), nullptr);
    post(MSG_EDITOR_COMMAND, IDM_CLOSE);
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_mission(), nullptr);
    EXPECT_EQ(program.window().title(), "Morvik");
    EXPECT_FALSE(program.menu().is_enabled(IDM_SAVE));
}

TEST_F(editor_commands, leaving_with_a_mission_open_asks_first) {
    open_mission("leaving");
    post(MSG_CLOSE);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(shows_message_box("Are you sure you want to exit?\nYou will lose changes to the current mission.",
                                  boxbuttons::ok_cancel));
    EXPECT_TRUE(program.window().is_open());
    post(MSG_CLOSE);
    press(KEY_ESCAPE);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(program.window().is_open());
    post(MSG_EDITOR_COMMAND, IDM_EXIT);
    press(KEY_ENTER);
    EXPECT_EQ(program.message_loop(), 0);
    EXPECT_FALSE(program.window().is_open());
}

// The minimap is brought up to date before the render of turns 7, 13, 19, ...
TEST_F(editor_commands, the_minimap_catches_up_every_sixth_turn_after_the_first_six) {
    int turns = 0;
    for (auto [more, refreshes] : std::vector<std::pair<int, int>>{{6, 0}, {1, 1}, {5, 1}, {1, 2}, {6, 3}}) {
        for (int i = 0; i < more; ++i)
            move(5, 5, 0);
        turns += more;
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(program.minimap_refreshes(), refreshes) << turns;
    }
}

// Shift or Ctrl with the left button is a combination: the brush does not paint.
TEST_F(editor_commands, a_drag_with_a_modifier_held_is_no_button) {
    open_mission("drag");
    press('1');
    EXPECT_EQ(run(), 0);
    const int start = edit.get_mission()->get_map().get_tile(2, 2);
    for (std::uintptr_t modifier : {KEY_SHIFT, KEY_CONTROL}) {
        post(MSG_KEY_DOWN, modifier);
        move(2 * 32 + 5, 2 * 32 + 5, MOUSE_LEFT);
        post(MSG_KEY_UP, modifier);
    }
    move(3 * 32 + 5, 2 * 32 + 5, MOUSE_LEFT | MOUSE_RIGHT);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_mission()->get_map().get_tile(2, 2), start);
    EXPECT_EQ(edit.get_mission()->get_map().get_tile(3, 2), start);
    move(2 * 32 + 5, 2 * 32 + 5, MOUSE_LEFT);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_mission()->get_map().get_tile(2, 2), 0);
}

struct minimapclick {
    int x;
    int y;
    int scrollX;
    int scrollY;
};

// A 128 x 128 map of 32-pixel tiles is 4096 pixels; the view rectangle on the minimap is
// 512 x 128 / 4096 = 16 wide and 480 x 128 / 4096 = 15 high.
TEST_F(editor_commands, a_minimap_click_centres_the_view_there_within_the_map) {
    open_mission("scroll");
    for (const minimapclick& c : std::vector<minimapclick>{{TOOLBAR + 64, VIEW_HEIGHT - 64, 1792, 1824},
                                                           {TOOLBAR, VIEW_HEIGHT - 128, 0, 0},
                                                           {VIEW_WIDTH - 1, VIEW_HEIGHT - 1, 4096 - 512, 4096 - 480}}) {
        click(c.x, c.y);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(edit.get_scroll_x(), c.scrollX) << c.x << "," << c.y;
        EXPECT_EQ(edit.get_scroll_y(), c.scrollY) << c.x << "," << c.y;
    }
}

TEST_F(editor_commands, keys_scroll_switch_tools_and_players_and_clear_units) {
    open_mission("keys");
    // Up and Left stop at 0; Down and Right step by the settings' scroll speed.
    press(KEY_UP);
    press(KEY_LEFT);
    post(MSG_KEY_DOWN, KEY_DOWN);
    post(MSG_KEY_DOWN, KEY_RIGHT);  // both held: one diagonal step, then another
    post(MSG_KEY_UP, KEY_DOWN);
    post(MSG_KEY_UP, KEY_RIGHT);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_scroll_x(), 16);
    EXPECT_EQ(edit.get_scroll_y(), 32);

    // Tab on the units layer skips the ISO tool.
    press('2');
    press(KEY_TAB);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_tool(), EDITORTOOL_SELECT);
    press(KEY_TAB);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_tool(), EDITORTOOL_BRUSH);

    // Z from the first player goes to the last, A from the last to the first.
    press('Z');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_current_player(), 3);
    press('A');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_current_player(), 0);

    // Two units placed, one selected; C asks Yes or No first. No (Tab to it, Enter) keeps
    // them all; Yes (Enter) takes every unit and the selection with them.
    click(40, 40);
    click(140, 40);
    press(KEY_TAB);  // Select
    click(141, 41);
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(theGlobals.theUnitList->count(), 2);
    ASSERT_EQ(edit.get_selected_units().count(), 1);
    press('C');
    press(KEY_TAB);
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(theGlobals.theUnitList->count(), 2);
    EXPECT_EQ(edit.get_selected_units().count(), 1);
    press('C');
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(theGlobals.theUnitList->count(), 0);
    EXPECT_EQ(edit.get_selected_units().count(), 0);
}

// The window posts a letter key's character right after the key; a key that opened a dialog
// through the accelerator table must not type into it.
TEST_F(editor_commands, the_keys_m_and_p_open_their_dialogs_without_typing_into_them) {
    open_mission("typed");
    for (const char key : {'M', 'P'}) {
        post(MSG_KEY_DOWN, static_cast<std::uintptr_t>(key));
        post(MSG_CHAR, static_cast<std::uintptr_t>(key - 'A' + 'a'));
        post(MSG_KEY_UP, static_cast<std::uintptr_t>(key));
        type(key == 'M' ? "North" : "7");  // replaces the first field's selected text
        press(KEY_ENTER);
        press(KEY_ENTER);  // closes a warning, should one come
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_mission()->get_name(), "North");
    EXPECT_EQ(edit.get_mission()->get_player_direct(0)->get_color().r, 7);
}

// The Mission dialog's fields through the window: a click puts the caret between letters, a
// drag selects, Shift+Home selects to the line's start, Delete and Backspace erase at the
// caret, and the description takes Return and Up.
TEST_F(editor_commands, text_fields_place_the_caret_select_and_erase_where_the_user_says) {
    open_mission("fields");
    press('M');
    type("North");
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(edit.get_mission()->get_name(), "North");

    // The name field's text starts 3 pixels inside its box.
    int left = 0;
    int y = 0;
    centre_of(mission_dialog(), {17, 26, 0, 11}, left, y);
    auto after = [&](const char* prefix) { return left + 3 + ui::text_width(prefix); };
    press('M');
    click(after("No"), y);
    type("X");                             // NoXrth
    press_with(KEY_SHIFT, KEY_HOME);
    press(KEY_DELETE);                     // rth
    press(KEY_END);
    type("\b");                            // rt
    post(MSG_LBUTTON_DOWN, MOUSE_LEFT, pack_point(after(""), y + menubar::HEIGHT));
    move(after("r"), y, MOUSE_LEFT);
    post(MSG_LBUTTON_UP, 0, pack_point(after("r"), y + menubar::HEIGHT));
    type("Sou");                           // Sout
    press(KEY_TAB);
    type("one");
    press(KEY_ENTER);
    type("two");
    press(KEY_UP);
    type("!");
    press(KEY_TAB);  // to OK
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_mission()->get_name(), "Sout");
    EXPECT_EQ(edit.get_mission()->get_description(), "one!\ntwo");
}

// Ctrl+A selects the whole field wherever the caret is, so the next letter replaces it; in
// the description it takes every line.
TEST_F(editor_commands, control_a_selects_all_of_a_field) {
    open_mission("all");
    press('M');
    type("North");
    press(KEY_HOME);
    press_with(KEY_CONTROL, 'A');
    type("South");
    press(KEY_TAB);
    type("one");
    press(KEY_ENTER);
    type("two");
    press(KEY_UP);
    press_with(KEY_CONTROL, 'A');
    type("three");
    press(KEY_TAB);  // to OK
    press(KEY_ENTER);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edit.get_mission()->get_name(), "South");
    EXPECT_EQ(edit.get_mission()->get_description(), "three");
}

// A frame waits for the display's refresh, so a loop that drew one for each of a key's
// messages (down, character, up) fell behind a typist of 30 keys a second. Each key is on
// screen by the next frame: typing never draws more frames than keys, and loses none.
TEST_F(editor_commands, typing_draws_no_more_frames_than_keys_and_loses_none) {
    open_mission("fast");
    const std::string typed = "a_quick_typist_types_thirty_k";
    auto frames_for = [&](const std::string& text) {
        const int before = program.frames_shown();
        press('M');
        for (char c : text) {
            post(MSG_KEY_DOWN, static_cast<std::uintptr_t>(std::toupper(static_cast<unsigned char>(c))));
            post(MSG_CHAR, static_cast<unsigned char>(c));
            post(MSG_KEY_UP, static_cast<std::uintptr_t>(std::toupper(static_cast<unsigned char>(c))));
        }
        press(KEY_ENTER);
        EXPECT_EQ(run(), 0);
        return program.frames_shown() - before;
    };
    const int opening = frames_for("");
    const int typing = frames_for(typed);
    EXPECT_EQ(edit.get_mission()->get_name(), typed);
    EXPECT_LE(typing - opening, static_cast<int>(typed.size()));
}

// However fast the keys come, the window ends up showing the last of them once they have
// all been taken: the name field as the dialog draws it with "abc" typed. The quit waits
// until the window shows it (or a generous deadline passes).
TEST_F(editor_commands, the_last_key_typed_is_on_screen) {
    open_mission("shown");
    dialog typed = mission_dialog();
    typed.set_procedures([](dialog& self) { self.set_text(IDC_MISSION_NAME, "abc"); }, nullptr);
    typed.open({0, menubar::HEIGHT, VIEW_WIDTH, VIEW_HEIGHT + menubar::HEIGHT});
    typed.key_down(KEY_END, false);
    bitmap expected;
    ASSERT_TRUE(expected.create(VIEW_WIDTH, VIEW_HEIGHT + menubar::HEIGHT));
    typed.draw(expected);
    const platform::rect field = typed.to_frame({17, 26, 90, 11});
    auto shows_it = [&] {
        const platform::surface_ptr shown = platform::read_window_pixels(program.window());
        if (shown == nullptr)
            return false;
        for (int y = field.top; y < field.bottom; ++y)
            for (int x = field.left; x < field.right; ++x)
                if (shown->row(y)[x] != expected.get_surface()->row(y)[x])
                    return false;
        return true;
    };

    press('M');
    for (char c : std::string("abc")) {
        post(MSG_KEY_DOWN, static_cast<std::uintptr_t>(std::toupper(static_cast<unsigned char>(c))));
        post(MSG_CHAR, static_cast<unsigned char>(c));
        post(MSG_KEY_UP, static_cast<std::uintptr_t>(std::toupper(static_cast<unsigned char>(c))));
    }
    std::atomic<bool> seen{false};
    std::thread watcher([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!shows_it() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        seen = shows_it();
        program.window().post_quit(0);
    });
    EXPECT_EQ(program.message_loop(), 0);
    watcher.join();
    EXPECT_TRUE(seen);
}

struct startfailure {
    const char* settings;  // null: no settings file
    const char* line;
};

class editor_start_failures : public ::testing::TestWithParam<startfailure> {};

TEST_P(editor_start_failures, end_the_program_with_a_failure_code_and_a_log_line) {
    scoped_working_dir here;
    std::filesystem::create_directories("morvik/settings");
    if (GetParam().settings != nullptr)
        std::ofstream("morvik/settings/morvik.ini") << GetParam().settings;
    editor edit;
    EXPECT_EQ(run_editor_program(edit), 1);
    std::ifstream log("morvik/Log.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find(GetParam().line), std::string::npos) << text.str();
}

constexpr const char* NOT_ALL_SETTINGS =
    "Error: All necessary settings were not specified in main settings file (settings.ini).\n";

INSTANTIATE_TEST_SUITE_P(
    settings, editor_start_failures,
    ::testing::Values(startfailure{nullptr, "Error: Failed to load main settings file (morvik/settings/morvik.ini).\n"},
                      startfailure{"[default]\ntileset = meadow\n", NOT_ALL_SETTINGS},
                      startfailure{"[graphics]\nwidth = 640\n[default]\ntileset = meadow\n", NOT_ALL_SETTINGS},
                      startfailure{"[graphics]\nwidth = 640\nheight = 480\n", NOT_ALL_SETTINGS},
                      // The window and display come up, but the unit graphics bin has no size.
                      startfailure{"[graphics]\nwidth = 64\nheight = 48\n[default]\ntileset = meadow\n",
                                   "load_unit_graphics_bin_morvik() Failed to initialize bitmap bin\n"}));

} // namespace
