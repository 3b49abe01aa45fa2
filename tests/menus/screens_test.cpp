/*
 * Drives the menus as a player would, with clicks, typed text and key presses, then checks the
 * current screen, the result a click returns, the text and pixels drawn, and the settings, input
 * map and hud state left behind. The fixture's env supplies the menus, their window and the hud,
 * while log holds what was logged. A click takes effect at once in ids and results, but pictures
 * and texts are read only after another env.frame has drawn them. Tests that start past the login
 * screen go through log_in or load their own menu file.
 */
#include "menuworld.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "input/keymap.h"
#include "input/keymap_files.h"
#include "interface/gameinterface.h"
#include "menus/menuscreencampaign.h"
#include "menus/menuscreenlogin.h"
#include "menus/menuscreensettings.h"
#include "platform/text.h"
#include "platform/window.h"
#include "support/log_capture.h"
#include "world/datafiles.h"
#include "world/missionfile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// GoogleTest builds a new fixture for each test, so env and log are constructed afresh and no test
// depends on the order they run in.
class screens_test : public ::testing::Test {
protected:
    // From the login screen to the main menu with the name typed.
    void log_in(const std::string& name) {
        // Must start on the login screen. The click empties the name field, so the typed name
        // replaces the default one, and the "\r" ends the entry before OK is clicked.
        menu& front = env.front();
        env.frame(front);
        env.click(front, layout::name_field);
        env.type(front, name + "\r");
        env.click(front, layout::login_ok);
    }

    // The y of the list line that the pointer can reach inside it.
    int line_y(int line) {
        const int height = env.current<menuscreencampaign>(env.front()).get_files().get_line_height();
        return layout::list.y + line * height + height / 2;
    }

    // Reads the settings rather than the text field, so it proves that the login stored the name.
    // An empty optional equals no string, so a missing entry fails the comparison too.
    std::optional<std::string> stored_name() {
        return theGlobals.theSettings->get_string(GAME_SETTINGS_FILE, "network", "username");
    }

    // Members are built in this order and destroyed in reverse: log starts after the world stands
    // and ends before it goes.
    menuworld env;
    log_capture log;
};

TEST_F(screens_test, a_name_typed_at_login_is_kept_and_leads_to_the_main_menu) {
    menu& front = env.front();
    env.frame(front);
    EXPECT_EQ(env.current_id(front), layout::login);
    textfield& name = env.current<menuscreenlogin>(front).get_field(0);
    EXPECT_STREQ(name.get_text(), "player");
    env.shot("login");

    env.click(front, layout::name_field);
    EXPECT_TRUE(name.is_active());
    EXPECT_STREQ(name.get_text(), "") << "activating empties the field";
    // The field holds 12: a full field still takes a backspace, and what is typed in the
    // frame of Enter counts.
    env.type(front, "abcdefghijklm");
    EXPECT_STREQ(name.get_text(), "") << "13 characters at once are refused whole";
    // Exactly twelve characters fit; the "x" would be the thirteenth and leaves the text as it
    // was.
    env.type(front, "abcdefghijkl");
    env.type(front, "x");
    EXPECT_STREQ(name.get_text(), "abcdefghijkl");
    // Twelve backspaces clear the full field before "te" is added, all in one call. The next call
    // appends "ster" and ends with Enter, so the name is built across two calls.
    env.type(front, "\b\b\b\b\b\b\b\b\b\b\b\bte");
    env.type(front, "ster\r");
    EXPECT_STREQ(name.get_text(), "tester");
    EXPECT_FALSE(name.is_active());
    env.type(front, "more");
    EXPECT_STREQ(name.get_text(), "tester") << "nothing typed after Enter reaches the field";

    // Letter keys give orders in the game; here they must not swallow the next click.
    env.press_key(front, keys::a);
    // MENU_RESULT_NONE does not mean that nothing happened: moving to another screen of the same
    // menu shows only in current_id.
    EXPECT_EQ(env.click(front, layout::login_ok), MENU_RESULT_NONE);
    EXPECT_EQ(env.current_id(front), layout::main);
    EXPECT_EQ(stored_name(), "tester");
    env.frame(front);
    env.shot("main");
}

// While the name field takes typing, a caret as high as the text stands after the last
// letter typed; once Enter ends the entry it is gone.
TEST_F(screens_test, the_login_field_shows_a_caret_while_it_takes_typing) {
    menu& front = env.front();
    env.frame(front);
    const textfield& name = env.current<menuscreenlogin>(front).get_field(0);
    env.click(front, layout::name_field);
    // Measurements use the default text style; the caret's place and height below are right only
    // as long as the field draws its text in that same style.
    platform::text_style style;
    // "Ag" has both a tall letter and one that reaches below the line.
    const int height = platform::text_extent("Ag", style).height;
    // Counts the white pixels in the column right after the given text. A count equal to height
    // means an unbroken caret, since one gap would make it smaller.
    auto caret_column = [&](const std::string& before) {
        const int x = name.get_x() + platform::text_extent(before.c_str(), style).width;
        int lit = 0;
        for (int y = name.get_y(); y < name.get_y() + height; ++y)
            lit += env.pixel(x, y) == 0xFFFFFFu ? 1 : 0;
        return lit;
    };
    env.type(front, "ab");
    env.frame(front);
    EXPECT_EQ(caret_column("ab"), height);
    // The caret has to move back with the text, so the column to look at is now the one after "a"
    // alone.
    env.type(front, "\b");
    env.frame(front);
    EXPECT_EQ(caret_column("a"), height);
    env.type(front, "\r");
    env.frame(front);
    EXPECT_FALSE(name.is_active());
    // Less than the full height is enough to show that the caret is gone; a stray white pixel in
    // the column does not fail the test.
    EXPECT_LT(caret_column("a"), height);
}

TEST_F(screens_test, quitting_from_login_or_main_leaves_the_program) {
    menu& front = env.front();
    env.frame(front);
    // Exit is only reported to the caller. The menu stays on its login screen, which is why log_in
    // can go on with the same menu afterwards.
    EXPECT_EQ(env.click(front, layout::login_quit), MENU_RESULT_EXIT);
    EXPECT_EQ(env.current_id(front), layout::login);
    log_in("tester");
    EXPECT_EQ(env.click(front, 520, 30), MENU_RESULT_NONE) << "the banner does nothing";
    EXPECT_EQ(env.current_id(front), layout::main);
    EXPECT_EQ(env.click(front, layout::main_quit), MENU_RESULT_EXIT);
}

TEST_F(screens_test, the_campaign_shows_the_picked_mission_and_plays_it) {
    menu& front = env.front();
    log_in("tester");
    env.click(front, layout::main_campaign);
    ASSERT_EQ(env.current_id(front), layout::campaign);
    env.frame(front);
    EXPECT_TRUE(env.shows_text(10, 20, "Pick a mission:"));
    // Sampled before any pick, as the reference for the button's own picture; it is compared again
    // after the broken file is picked.
    const std::uint32_t no_preview = env.pixel(layout::preview.x + 10, layout::preview.y + 10);
    env.shot("campaign_empty");

    // Listed in name order; broken.crp is listed but cannot be picked; notes.txt is not listed.
    const menuscreencampaign& campaign = env.current<menuscreencampaign>(front);
    ASSERT_EQ(campaign.get_files().get_names(),
              (std::vector<std::string>{"alpha.crp", "beta.CRP", "broken.crp", "gamma.crp"}));
    EXPECT_EQ(env.click(front, layout::play), MENU_RESULT_NONE) << "nothing to play yet";
    EXPECT_EQ(env.current_id(front), layout::campaign);
    env.frame(front);
    EXPECT_TRUE(env.shows_text(430, 410, "Pick a mission first.")) << "PLAY says why it did nothing";

    env.click(front, layout::list.x + 40, line_y(3));
    ASSERT_TRUE(campaign.get_pick().is_picked());
    // The pick reaches the hud at the click, before the next frame, with the folder put in front
    // of the listed name.
    EXPECT_STREQ(env.hud().get_mission_file(), "missions/gamma.crp");
    env.frame(front);
    EXPECT_TRUE(env.shows_text(425, 45, "Gamma Pass"));
    EXPECT_TRUE(env.shows_text(430, 300, "Hold the ford at Gamma Pass."));
    EXPECT_TRUE(env.shows_text(430, 360, "Players: 2"));
    EXPECT_TRUE(env.shows_text(430, 380, "Height: 48"));
    EXPECT_TRUE(env.shows_text(430, 400, "Width: 64"));
    EXPECT_FALSE(env.shows_text(430, 410, "Pick a mission first.")) << "a mission is picked now";
    EXPECT_EQ(env.pixel(layout::preview.x + 10, layout::preview.y + 10), 0xCC6633u) << "the preview on button 3";
    EXPECT_EQ(env.pixel(layout::preview.x, layout::preview.y), 0u) << "its top-left pixel is see-through red";
    EXPECT_EQ(env.pixel(540, 79), 0xA6CE35u) << "the preview's frame";
    env.shot("campaign_picked");

    // A broken file is named with the reason, logged, and leaves nothing to play.
    env.click(front, layout::list.x + 40, line_y(2));
    EXPECT_TRUE(log.contains("missions/broken.crp"));
    // Picking the damaged file also clears gamma.crp from the hud, so PLAY cannot start the
    // mission picked earlier.
    EXPECT_EQ(env.hud().get_mission_file(), nullptr);
    env.frame(front);
    EXPECT_TRUE(env.shows_text(425, 45, "broken.crp"));
    EXPECT_TRUE(env.shows_text(430, 280, "cannot be played: the file is damaged."));
    EXPECT_EQ(env.pixel(layout::preview.x + 10, layout::preview.y + 10), no_preview)
        << "the button's own picture, not the map of the mission picked before";
    EXPECT_EQ(env.click(front, layout::play), MENU_RESULT_NONE);
    env.frame(front);
    EXPECT_TRUE(env.shows_text(430, 410, "The picked mission is damaged.")) << "PLAY says why";
    env.shot("campaign_broken");

    // After a game the picked mission's preview is still on its button.
    env.click(front, layout::list.x + 40, line_y(3));
    // Surfaces are given up and made again without a new pick, so the preview has to be put back
    // on its button by the restore itself.
    front.release_surfaces();
    ASSERT_TRUE(front.restore_surfaces());
    env.frame(front);
    EXPECT_EQ(env.pixel(layout::preview.x + 10, layout::preview.y + 10), 0xCC6633u) << "the preview, not the button's own";
    EXPECT_TRUE(env.shows_text(425, 45, "Gamma Pass"));

    // PLAY only returns its result and leaves the campaign screen current, so BACK can be clicked
    // straight after it.
    EXPECT_EQ(env.click(front, layout::play), MENU_RESULT_PLAY);
    EXPECT_EQ(env.click(front, layout::back), MENU_RESULT_NONE);
    EXPECT_EQ(env.current_id(front), layout::main);
}

// A description of several lines keeps its breaks, wraps inside the panel (which ends at
// x 790) and gives way to the counts under it; a name too wide for the panel is cut inside it
// with "...".
TEST_F(screens_test, the_campaign_keeps_a_long_name_and_description_inside_its_panel) {
    const std::string name = "Wild Warm Winds Over The Mountain Meadows";
    ASSERT_EQ(name.size(), 41u);
    // The style for measuring the name. The title starts at x 425 and the panel ends at 790, which
    // leaves 365 pixels; the assertion makes sure the name really is too wide.
    platform::text_style style;
    style.face = "Arial";
    style.height = 20;
    style.weight = 500;
    ASSERT_GT(platform::text_extent(name.c_str(), style).width, 790 - 425) << "the name would fit the panel";
    missionfront front = menuworld::sample_mission(name, 0x3366CC);
    front.description = "First line.\nSecond line.\n";
    // Twelve sentences of 62 characters make 744. The two short lines stand at y 300 and 320 and
    // the counts begin at 360, so far more text comes than there is room for.
    for (int i = 0; i < 12; ++i)
        front.description += "The road runs on past the hills and the fords and the towers. ";
    env.write_mission("missions/a_long.crp", front);
    menu& front_menu = env.front();
    log_in("tester");
    env.click(front_menu, layout::main_campaign);
    env.frame(front_menu);
    const menuscreencampaign& campaign = env.current<menuscreencampaign>(front_menu);
    ASSERT_EQ(campaign.get_files().get_names().front(), "a_long.crp");

    // From the panel's inner frame (x 788) rightwards.
    auto right_of_panel = [this] {
        // 12 columns by 400 rows, always gathered in the same order, so two captures can be
        // compared as whole vectors.
        std::vector<std::uint32_t> pixels;
        for (int y = 40; y < 440; ++y)
            for (int x = 788; x < 800; ++x)
                pixels.push_back(env.pixel(x, y));
        return pixels;
    };
    env.click(front_menu, layout::list.x + 40, line_y(0));
    ASSERT_TRUE(campaign.get_pick().is_picked());
    env.frame(front_menu);
    env.shot("campaign_long_description");
    bool cutWithDots = false;
    // Where the cut falls depends on the font, so each shorter beginning of the name is tried,
    // from 1 to 40 characters, and one match is enough.
    for (std::size_t kept = 1; kept < name.size(); ++kept)
        cutWithDots = cutWithDots || env.shows_text(425, 45, name.substr(0, kept) + "...");
    EXPECT_TRUE(cutWithDots) << "the name is not cut with \"...\"";
    EXPECT_TRUE(env.shows_text(430, 300, "First line."));
    EXPECT_TRUE(env.shows_text(430, 320, "Second line."));
    EXPECT_TRUE(env.shows_text(430, 360, "Players: 2"));
    EXPECT_TRUE(env.shows_text(430, 400, "Width: 64"));
    const std::vector<std::uint32_t> beside = right_of_panel();

    env.click(front_menu, layout::list.x + 40, line_y(1));
    env.frame(front_menu);
    // Without this check a click that missed would leave the long mission on show, and the
    // comparison below would set a picture against itself.
    ASSERT_TRUE(env.shows_text(425, 45, "Alpha Ford"));
    EXPECT_EQ(beside, right_of_panel()) << "the long name or description reaches past the panel";
}

TEST_F(screens_test, the_settings_screen_rebinds_a_key_and_shows_its_new_name) {
    menu& front = env.front();
    log_in("tester");
    env.click(front, layout::main_settings);
    ASSERT_EQ(env.current_id(front), layout::key_settings);
    env.frame(front);
    menuscreensettings& keys_screen = env.current<menuscreensettings>(front);
    // Five columns: GUARD (command 4, row 3) is the fourth of the first line; row 5 starts
    // the second line.
    const int pitch_x = layout::key_row.width + layout::key_padding;
    const int pitch_y = layout::key_row.height + layout::key_padding;
    EXPECT_EQ(keys_screen.get_row(3).get_x(), layout::key_row.x + 3 * pitch_x);
    EXPECT_EQ(keys_screen.get_row(5).get_x(), layout::key_row.x);
    EXPECT_EQ(keys_screen.get_row(5).get_y(), layout::key_row.y + pitch_y);
    EXPECT_EQ(keys_screen.get_key_name(3), key_name(keys::g));
    EXPECT_TRUE(env.shows_text(20, 0, "Key Command Customization Settings"));
    // Kept as plain numbers because they are used again after the screen has been left and opened
    // a second time.
    const int guard_x = keys_screen.get_row(3).get_x();
    const int guard_y = keys_screen.get_row(3).get_y();
    EXPECT_TRUE(env.shows_text(guard_x, guard_y - 20, "Guard", 12)) << "a word, not the command's id";
    // The mouse buttons and the shift key read as words too: rows of SELECT, ACTION and
    // ADD_SELECT (command 20, row 19).
    const std::pair<int, const char*> worded[] = {{0, "left mouse button"}, {1, "right mouse button"}, {19, "left shift"}};
    // A row is the command's number less one, as with command 20 on row 19.
    for (const auto& [row, name] : worded) {
        const button& shown = keys_screen.get_row(row);
        EXPECT_TRUE(env.shows_text(shown.get_x() + 6, shown.get_y() + 7, name, 12, layout::key_row_colour)) << name;
    }
    env.shot("settings");

    env.click(front, guard_x + 20, guard_y + 12);
    EXPECT_EQ(keys_screen.get_waiting_command(), icmd::GUARD);
    env.frame(front);
    EXPECT_TRUE(env.shows_text(guard_x + 6, guard_y + 7, "press key", 12, layout::key_row_colour));
    // A second frame without a key: drawing alone must not end the wait.
    env.frame(front);
    EXPECT_EQ(keys_screen.get_waiting_command(), icmd::GUARD) << "waits until a key comes";

    env.press_key(front, keys::space);
    EXPECT_EQ(keys_screen.get_waiting_command(), 0);
    env.frame(front);
    EXPECT_EQ(keys_screen.get_key_name(3), key_name(keys::space));
    EXPECT_TRUE(env.shows_text(guard_x + 6, guard_y + 7, key_name(keys::space), 12, layout::key_row_colour));
    // The hud's input map changes while the screen is still open, so leaving with back has to undo
    // it.
    EXPECT_EQ(env.hud().get_input().find_key(icmd::GUARD), keys::space);
    env.shot("settings_rebound");

    env.click(front, layout::keys_back);
    EXPECT_EQ(env.current_id(front), layout::main);
    EXPECT_EQ(env.hud().get_input().find_key(icmd::GUARD), keys::g) << "back takes the rebinding back";
    // Space was jump's key at first. Giving it to guard took it from jump, so back has to restore
    // both commands.
    EXPECT_EQ(env.hud().get_input().find_key(icmd::JUMP), keys::space);

    // Rebound again and left with the other button, the new key stays.
    env.click(front, layout::main_settings);
    env.frame(front);
    env.click(front, guard_x + 20, guard_y + 12);
    env.frame(front);
    env.frame(front);
    env.press_key(front, keys::space);
    env.frame(front);
    EXPECT_EQ(env.hud().get_input().find_key(icmd::JUMP), keys::g) << "jump takes guard's old key";
    // The other button has the size of back and lies 140 pixels to its right in the same row.
    const area done{layout::keys_back.x + 140, layout::keys_back.y, layout::keys_back.width, layout::keys_back.height};
    env.click(front, done);
    EXPECT_EQ(env.current_id(front), layout::main);
    EXPECT_EQ(env.hud().get_input().find_key(icmd::GUARD), keys::space);
    EXPECT_EQ(env.hud().get_input().find_key(icmd::JUMP), keys::g);
}

TEST_F(screens_test, help_and_credits_lead_back_to_the_main_menu) {
    menu& front = env.front();
    log_in("tester");
    // One login serves both entries, since each pass ends on the main menu where the next one
    // starts.
    for (const area& entry : {layout::main_help, layout::main_credits}) {
        env.click(front, entry);
        EXPECT_NE(env.current_id(front), layout::main);
        env.frame(front);
        env.shot(env.current_id(front) == layout::help ? "help" : "credits");
        env.click(front, layout::single_button);
        EXPECT_EQ(env.current_id(front), layout::main);
    }
}

TEST_F(screens_test, the_ingame_menu_resumes_ends_the_game_or_closes_the_window) {
    menu& ingame = env.load("menus/ingamemenu.ini");
    env.frame(ingame);
    env.shot("ingame");
    EXPECT_EQ(env.click(ingame, 400, 170), MENU_RESULT_NONE) << "the title does nothing";
    // Resume and end game only return a result; the menu stays loaded and takes the next click.
    EXPECT_EQ(env.click(ingame, layout::resume), MENU_RESULT_PLAY);
    EXPECT_EQ(env.click(ingame, layout::end_game), MENU_RESULT_EXIT);

    EXPECT_EQ(env.click(ingame, layout::quit_program), MENU_RESULT_NONE);
    bool closing = false;
    // Quitting arrives as a message in the window's queue, not as a result. The loop takes out
    // messages until none is left and remembers a close, whatever comes before or after it.
    platform::window_message message;
    while (env.window().queue().peek(message, true))
        closing = closing || message.id == platform::MSG_CLOSE;
    EXPECT_TRUE(closing) << "the program window is asked to close";

    env.click(ingame, layout::ingame_help);
    EXPECT_EQ(env.current_id(ingame), 1);
}

TEST_F(screens_test, win_and_lose_end_the_game_from_their_button) {
    for (const char* file : {"menus/winmenu.ini", "menus/losemenu.ini"}) {
        // Names the menu file in a failure message, as both passes run the same checks.
        SCOPED_TRACE(file);
        menu& ending = env.load(file);
        env.frame(ending);
        env.shot(std::string(file).find("win") != std::string::npos ? "win" : "lose");
        EXPECT_EQ(env.click(ending, 400, 230), MENU_RESULT_NONE) << "the banner does nothing";
        EXPECT_EQ(env.click(ending, layout::single_button), MENU_RESULT_EXIT);
    }
}

} // namespace
