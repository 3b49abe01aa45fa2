/*
 * Builds menus from settings files and checks their screens, buttons and fields, including what
 * remains when a file is incomplete. Tests start from menuworld's standard files, change entries,
 * write them back and load a menu. Settings are remembered once read, so files that were already
 * in use go through rewrite, which clears them. A loaded menu is then driven through env by
 * frames, clicks and typed text, and the tests look at the current screen's id, its contents or
 * the pixels drawn.
 */
#include "menuworld.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "menus/menunode.h"
#include "menus/menuscreen.h"
#include "menus/menuscreenlogin.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* screens_file = "client/settings/menuscreens.ini";
constexpr const char* help_file = "client/settings/help.ini";

class menu_test : public ::testing::Test {
protected:
    // Writes the changed files and forgets every file read so far, so that the next load
    // reads them afresh.
    void rewrite(const std::map<std::string, inifile>& files) {
        for (const auto& [path, file] : files)
            env.write_ini(path, file);
        theGlobals.theSettings->clear();
    }

    // A menu file of the given screen types.
    void write_menu(const std::string& path, const std::vector<std::string>& types) {
        // The screens are described in sections named "0", "1" and so on, and numofscreens must
        // match their number, so both are derived from the one list.
        inifile file{{"menu", {{"numofscreens", std::to_string(types.size())}}}};
        for (std::size_t i = 0; i < types.size(); ++i)
            file[std::to_string(i)]["type"] = types[i];
        env.write_ini(path, file);
    }

    // The help screen's layout with count buttons, each button i at (10 + 40 i, 10).
    static inifile help_buttons(int count) {
        inifile file;
        for (int i = 0; i < count; ++i) {
            // The numbered sections all refer to the single section "button", so one layout and
            // one image serve for however many buttons a row asks for.
            file["helpbutton" + std::to_string(i)]["name"] = "button";
        }
        file["button"] = {{"name", "gfx/thehelpbutton0.bmp"}, {"positionx", "10"}, {"positiony", "10"},
                          {"width", "120"}, {"height", "32"}, {"directions", "2"}};
        return file;
    }

    menuworld env;
    // It is declared after env and so begins once the world is set up, which keeps messages from
    // that set-up out of the checks.
    log_capture log;
};

// A screen's id is its position in the file and not its type: the types 0, 2 and 6 get the ids 0,
// 1 and 2, and looking for 3 gives null.
TEST_F(menu_test, a_menu_file_builds_its_chain_with_the_first_screen_current) {
    write_menu("menus/three.ini", {"0", "2", "6"});
    menu& three = env.load("menus/three.ini");
    EXPECT_EQ(three.get_screen_count(), 3);
    EXPECT_EQ(env.current_id(three), 0);
    EXPECT_NE(dynamic_cast<menuscreenlogin*>(three.get_current_screen()), nullptr);
    for (int id = 0; id < 3; ++id)
        EXPECT_EQ(three.find_screen(id)->screen->get_id(), id);
    EXPECT_EQ(three.find_screen(3), nullptr);

    EXPECT_TRUE(three.set_current(three.find_screen(2)));
    EXPECT_EQ(env.current_id(three), 2);
    // A refused change must leave the current screen alone, both for null and for a node that
    // belongs to another menu.
    EXPECT_FALSE(three.set_current(nullptr));
    EXPECT_FALSE(three.set_current(env.front().find_screen(0))) << "a node of another menu";
    EXPECT_EQ(env.current_id(three), 2);
}

// Loading stops at the first bad screen and keeps those before it: for the types 0 and 4 one
// screen remains, for 13 alone none. The quoted type in the last row is text where a number is
// expected, and it ends in the other message.
TEST_F(menu_test, unknown_types_and_missing_counts_stop_the_load_but_leave_a_safe_menu) {
    struct row {
        std::vector<std::string> types;
        const char* message;
        int screens;
    };
    const row rows[] = {
        {{"0", "4"}, "Menu loaded an unknown menuscreen type\n", 1},
        {{"0", "5"}, "Menu loaded an unknown menuscreen type\n", 1},
        {{"13"}, "Menu loaded an unknown menuscreen type\n", 0},
        {{"0", "\"main\""}, "Menu failed to load the number of menu screens\n", 1},
    };
    int file_number = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.message + std::to_string(r.screens));
        // A new file name per row means that nothing read for an earlier row can be used again.
        const std::string path = "menus/bad" + std::to_string(file_number++) + ".ini";
        write_menu(path, r.types);
        log_capture failures;
        menu bad;
        EXPECT_FALSE(bad.load(path.c_str(), env.window()));
        EXPECT_TRUE(failures.contains(r.message));
        EXPECT_EQ(bad.get_screen_count(), r.screens);
        // With no screen loaded the current id is -1, and the frame on the next line must still
        // run and return no result.
        EXPECT_EQ(env.current_id(bad), r.screens > 0 ? 0 : -1);
        EXPECT_EQ(env.frame(bad), MENU_RESULT_NONE);
    }
    env.write_ini("menus/nothing.ini", {{"menu", {}}});
    menu empty;
    EXPECT_FALSE(empty.load("menus/nothing.ini", env.window()));
    EXPECT_TRUE(log.contains("Menu failed to load the number of menu screens\n"));
    EXPECT_EQ(env.frame(empty), MENU_RESULT_NONE);
}

TEST_F(menu_test, screens_refuse_more_than_ten_buttons_or_six_fields) {
    struct row {
        int buttons;
        int fields;
        bool loads;
        const char* message;
    };
    const row rows[] = {
        {10, 0, true, nullptr},
        {11, 0, false, "Button max exceeded in help\n"},
        {1, 7, false, "Field max exceeded in help\n"},
    };
    auto files = menuworld::standard_files();
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.buttons) + " buttons, " + std::to_string(r.fields) + " fields");
        // Both counts are written for each row, so nothing is left over from the row before
        // although files is shared by them.
        files[screens_file]["help"]["numbuttons"] = std::to_string(r.buttons);
        files[screens_file]["help"]["numfields"] = std::to_string(r.fields);
        files[help_file] = help_buttons(r.buttons);
        rewrite(files);
        log_capture failures;
        menu& help = env.load("menus/ingamemenu.ini");
        menuscreen& screen = *help.find_screen(1)->screen;
        // A screen over the limit is refused as a whole: with 11 buttons it holds none, not the
        // first 10.
        EXPECT_EQ(screen.get_button_count(), r.loads ? r.buttons : 0);
        // The row that loads has no message of its own, so the search is for "exceeded", which
        // must be absent.
        EXPECT_EQ(failures.contains(r.message != nullptr ? r.message : "exceeded"), r.message != nullptr);
    }
}

TEST_F(menu_test, a_missing_layout_value_names_itself_and_keeps_what_loaded_before) {
    struct row {
        const char* section;
        const char* key;
        const char* message;
        int buttons;
        int fields;
    };
    // The last two columns show the order of loading. Names in the loginbutton and textfield
    // sections are read before a button is built, so a gap there leaves nothing. Buttons come
    // next, one by one, and then the fields, so a fault in button 2 leaves two buttons and a fault
    // in the field leaves all three.
    const row rows[] = {
        {"theloginbutton2", "name", "failed to load menu button name\n", 2, 0},
        {"theloginbutton1", "positiony", "failed to load menu button position\n", 1, 0},
        {"theloginbutton2", "width", "failed to load menu button width\n", 2, 0},
        {"theloginbutton2", "height", "failed to load menu button height\n", 2, 0},
        {"theloginbutton0", "directions", "failed to load menu button directions\n", 0, 0},
        {"thefield0", "positionx", "failed to load menu textfield x position\n", 3, 0},
        {"thefield0", "length", "failed to load menu textfield length\n", 3, 0},
        {"thefield0", "default", "failed to load menu textfield default\n", 3, 0},
        {"thefield0", "letters", "failed to load menu textfield letters\n", 3, 0},
        {"loginbutton1", "name", "Failed to load login button 1 name\n", 0, 0},
        {"textfield0", "name", "Failed to load login textfield 0 name\n", 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.message);
        // Starting from the standard files again puts back the key that the previous row erased.
        auto files = menuworld::standard_files();
        files["client/settings/login.ini"][r.section].erase(r.key);
        rewrite(files);
        log_capture failures;
        menu& front = env.load("menus/gamemenu.ini");
        menuscreen& login = *front.get_current_screen();
        EXPECT_TRUE(failures.contains(r.message));
        EXPECT_EQ(login.get_button_count(), r.buttons);
        EXPECT_EQ(login.get_field_count(), r.fields);
        // The screens after it load all the same.
        EXPECT_EQ(front.get_screen_count(), 8);
        EXPECT_EQ(front.find_screen(1)->screen->get_button_count(), 8);
    }
    // What loaded before a failure works: the first button still leads on.
    auto files = menuworld::standard_files();
    files["client/settings/login.ini"]["theloginbutton1"].erase("directions");
    rewrite(files);
    menu& front = env.load("menus/gamemenu.ini");
    // A frame is run before the click, as in the other tests that click on a newly loaded menu.
    env.frame(front);
    env.click(front, layout::login_ok);
    EXPECT_EQ(env.current_id(front), layout::main);
}

TEST_F(menu_test, field_defaults_follow_their_kind) {
    auto files = menuworld::standard_files();
    // This is a reference into files, so the changes made through it are written out by rewrite.
    inifile& login = files["client/settings/login.ini"];
    login["thefield0"]["letters"] = "0";
    login["thefield0"]["default"] = "80";
    rewrite(files);
    menu& digits = env.load("menus/gamemenu.ini");
    EXPECT_STREQ(digits.get_current_screen()->get_field(0).get_text(), "80");

    login["thefield0"]["letters"] = "1";
    // A field for letters takes its default as quoted text, which keeps the leading zeros of 007.
    // The field for digits above takes a plain number.
    login["thefield0"]["default"] = "\"007\"";
    rewrite(files);
    menu& letters = env.load("menus/gamemenu.ini");
    EXPECT_STREQ(letters.get_current_screen()->get_field(0).get_text(), "007");
}

TEST_F(menu_test, buttons_lead_only_to_screens_of_their_menu) {
    auto files = menuworld::standard_files();
    // No screen has the id 42, so the click on this button must do nothing: no result, and the
    // login screen stays current.
    files["client/settings/login.ini"]["theloginbutton0"]["next"] = "42";
    rewrite(files);
    menu& front = env.load("menus/gamemenu.ini");
    env.frame(front);
    EXPECT_EQ(env.click(front, layout::login_ok), MENU_RESULT_NONE);
    EXPECT_EQ(env.current_id(front), layout::login);
    // Help leads to screen 1: the main menu here, itself in the in-game menu.
    menu& ingame = env.load("menus/ingamemenu.ini");
    ingame.set_current(ingame.find_screen(1));
    env.click(ingame, layout::single_button);
    EXPECT_EQ(env.current_id(ingame), 1);
}

TEST_F(menu_test, two_menus_share_layouts_but_not_state) {
    // Both menus come from the same file, so a field shared between them would show the typed name
    // in the second one as well.
    menu& first = env.load("menus/gamemenu.ini");
    menu& second = env.load("menus/gamemenu.ini");
    env.frame(first);
    env.click(first, layout::name_field);
    // The typed name replaces the default text, and the carriage return does not become part of
    // it.
    env.type(first, "one\r");
    EXPECT_STREQ(first.get_current_screen()->get_field(0).get_text(), "one");
    EXPECT_STREQ(second.get_current_screen()->get_field(0).get_text(), "player");
}

TEST_F(menu_test, the_server_reads_its_own_screen_file) {
    theGlobals.theBuildMode = buildmode::server;
    // The server's screen file does not exist yet, and the client's file must not be used in its
    // place, so the login screen comes up without buttons.
    menu& without = env.load("menus/gamemenu.ini");
    EXPECT_TRUE(log.contains("login screen failed to load the number of buttons\n"));
    EXPECT_EQ(without.get_current_screen()->get_button_count(), 0);

    std::filesystem::create_directories("server/settings");
    std::filesystem::copy_file(screens_file, "server/settings/menuscreens.ini");
    // The settings are not cleared in between: a file that was missing at the first load is looked
    // for again at the next one.
    menu& with = env.load("menus/gamemenu.ini");
    EXPECT_EQ(with.get_current_screen()->get_button_count(), 3);
    // The build mode is a global, so it is set back for the tests that follow.
    theGlobals.theBuildMode = buildmode::client;
}

TEST_F(menu_test, surfaces_come_back_after_a_lost_display) {
    menu& front = env.front();
    // Between release and restore the menu has no images, but it must still get through a frame.
    front.release_surfaces();
    env.frame(front);
    EXPECT_EQ(env.pixel(layout::login_ok.centre_x(), layout::login_ok.y + 2), 0u) << "nothing to draw";
    EXPECT_TRUE(front.restore_surfaces());
    // This moves the cursor away from the button, so that the pixel read next is not affected by
    // it.
    env.point_at(0, 0);
    env.frame(front);
    EXPECT_NE(env.pixel(layout::login_ok.centre_x(), layout::login_ok.y + 2), 0u);

    // With one image gone the restore reports failure, yet it has to go on with the rest, so the
    // first button is drawn again.
    std::filesystem::remove("gfx/theloginbutton2.bmp");
    front.release_surfaces();
    EXPECT_FALSE(front.restore_surfaces());
    env.frame(front);
    EXPECT_NE(env.pixel(layout::login_ok.centre_x(), layout::login_ok.y + 2), 0u) << "the others are back";
}

} // namespace
