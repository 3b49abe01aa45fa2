/*
 * Checks buttons, tooltips, text fields and chat lines by drawing them into an off-screen frame
 * and by feeding them typed characters. Characters go into the HUD and not into a field; a field
 * takes them in its update, which also tells whether it is still active. One update stands for one
 * frame, so what is typed before it is handled together.
 */
#include "interfaceworld.h"

#include "interface/actionbutton.h"
#include "interface/chatfield.h"
#include "interface/gameinterface.h"
#include "interface/textfield.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class controls_test : public ::testing::Test {
protected:
    // Types the characters in one frame and runs the field's update.
    bool type(textfield& field, const std::string& typed) {
        for (char c : typed)
            env.hud().add_char(c);
        // The result is the field's own report: false once the entry has ended or another field
        // has taken the capture.
        return field.update(env.frame());
    }

    interfaceworld env;
};

TEST_F(controls_test, buttons_cover_both_edges_and_show_their_pressed_column) {
    // Two columns side by side: 0x112233 for the normal look and 0x445566 for the pressed one.
    env.write_picture("gfx/two.bmp", 32, 32, 0x112233, 0x445566, 2);
    env.write_picture("gfx/one.bmp", 32, 32, 0x778899);
    button two;
    ASSERT_TRUE(two.init("gfx/two.bmp", 2, 0, 0));
    two.set_position(10, 10);
    EXPECT_EQ(two.get_width(), 32);
    EXPECT_TRUE(two.contains(10, 10));
    // Both edges count: from 10 with a width of 32, x = 42 is still inside and 43 is not.
    EXPECT_TRUE(two.contains(42, 42));
    EXPECT_FALSE(two.contains(43, 10));
    EXPECT_FALSE(two.contains(10, 9));

    env.clear_frame();
    two.draw(env.frame(), true);
    EXPECT_EQ(env.pixel(20, 20), 0x445566u);
    two.draw(env.frame(), false);
    EXPECT_EQ(env.pixel(20, 20), 0x112233u);
    button one;
    ASSERT_TRUE(one.init("gfx/one.bmp", 1, 1, 0));
    one.set_position(100, 10);
    // With a single column there is no pressed picture, so the normal one is shown.
    one.draw(env.frame(), true);
    EXPECT_EQ(env.pixel(110, 20), 0x778899u);

    // A missing image keeps its name: the restore loads it once it is there.
    button late;
    EXPECT_FALSE(late.init("gfx/late.bmp", 1, 1, 0));
    late.set_position(200, 10);
    // Drawing a button without its picture must leave the frame black and not fail.
    late.draw(env.frame(), false);
    EXPECT_EQ(env.pixel(210, 20), 0u);
    env.write_picture("gfx/late.bmp", 32, 32, 0xABCDEF);
    EXPECT_TRUE(late.restore_surface());
    late.draw(env.frame(), false);
    EXPECT_EQ(env.pixel(210, 20), 0xABCDEFu);
}

TEST_F(controls_test, tooltips_stay_on_the_screen_and_need_a_text) {
    env.write_picture("gfx/edge.bmp", 32, 32, 0x123456);
    actionbutton edge;
    ASSERT_TRUE(edge.init("gfx/edge.bmp", 7, 1, 1, 0));
    EXPECT_EQ(edge.get_command(), 7);
    // Flush with the right edge, so a tooltip placed at the button would run off the screen unless
    // it is moved left.
    edge.set_position(layout::screen_width - 32, 300);
    env.clear_frame();
    edge.draw(env.frame(), true);
    EXPECT_EQ(env.pixel(layout::screen_width - 20, 290), 0u) << "no text, no box";

    edge.get_tooltip().set_text("Attack");
    // A grey ground makes the black tooltip box visible, so the last column can be told from it.
    env.frame().clear(make_rgb(9, 9, 9));
    edge.draw(env.frame(), true);
    platform::text_style tip;
    tip.colour = 0xAAAAAA;
    const int width = platform::text_extent("Attack", tip).width;
    EXPECT_TRUE(env.shows_text(layout::screen_width - width - 1, 285, "Attack", tip, 0));
    EXPECT_EQ(env.pixel(layout::screen_width - 1, 290), 0x090909u) << "one pixel inside the screen";
}

TEST_F(controls_test, typing_into_a_field_follows_its_limits) {
    struct row {
        const char* name;
        int max_length;
        bool digits_only;
        bool octet;
        const char* before;
        const char* typed;
        const char* after;
        bool still_active;
    };
    // The octet limit looks at the result of the whole frame: "3" followed by "00" would make 300,
    // and the field returns to "3" rather than keeping "30". Backspace and enter work in a full
    // field, and a backspace makes room for a character typed in the same frame.
    const row rows[] = {
        {"digits only", 10, true, false, "", "1a2", "12", true},
        {"octet up to 255", 3, true, true, "25", "5", "255", true},
        {"octet over 255", 3, true, true, "25", "6", "25", true},
        {"octet over 255 in one frame", 3, true, true, "3", "00", "3", true},
        {"backspace on empty", 10, false, false, "", "\b", "", true},
        {"two backspaces", 10, false, false, "", "ab\b\b", "", true},
        {"full field", 3, false, false, "abc", "d", "abc", true},
        {"full field edited", 3, false, false, "abc", "\bd", "abd", true},
        {"enter ends the entry", 3, false, false, "abc", "\r", "abc", false},
        {"letters before enter count", 10, false, false, "ab", "cd\r", "abcd", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        textfield field;
        field.set_max_length(r.max_length);
        field.set_free_text(!r.digits_only);
        field.set_octet(r.octet);
        field.activate();
        type(field, "");
        // Must leave the field active, or the row's own typing would have nothing to act on.
        ASSERT_TRUE(type(field, r.before));
        EXPECT_EQ(type(field, r.typed), r.still_active);
        EXPECT_STREQ(field.get_text(), r.after);
        EXPECT_EQ(field.is_active(), r.still_active);
    }
}

TEST_F(controls_test, a_second_field_takes_the_capture_from_the_first) {
    textfield first;
    textfield second;
    first.set_max_length(10);
    second.set_text("old");
    second.set_max_length(10);
    EXPECT_NE(first.get_id(), second.get_id());
    first.activate();
    EXPECT_TRUE(type(first, "ab"));
    second.activate();
    // Activating a field empties it, so "old" is gone before the first character.
    EXPECT_STREQ(second.get_text(), "");
    // The first field learns of its loss at its next update; its text "ab" stays.
    EXPECT_FALSE(first.update(env.frame()));
    EXPECT_FALSE(first.is_active());
    EXPECT_TRUE(type(second, "xy"));
    EXPECT_STREQ(second.get_text(), "xy");
    EXPECT_STREQ(first.get_text(), "ab");
}

TEST_F(controls_test, a_chat_line_lives_its_time_and_the_input_line_as_long_as_it_is_active) {
    chatfield line(5000);
    line.set_text("hello");
    int updates = 0;
    while (line.update(env.frame(), 20))
        ++updates;
    // The loop counts the updates that returned true, 249 of them; the one that ended it is the
    // 250th, and 250 times 20 ms is the life of 5000 ms.
    EXPECT_EQ(updates + 1, 250);

    chatfield input;
    input.set_max_length(200);
    // Without a life of its own the line depends on being active, so it reports false before
    // activate.
    EXPECT_FALSE(input.update(env.frame(), 20));
    input.activate();
    EXPECT_TRUE(input.update(env.frame(), 20));
    // Full at 200 characters: more is dropped until a backspace makes room.
    std::string full(200, 'x');
    // Five frames of 40 characters fill the line exactly.
    for (std::size_t at = 0; at < full.size(); at += 40) {
        for (char c : full.substr(at, 40))
            env.hud().add_char(c);
        EXPECT_TRUE(input.update(env.frame(), 20));
    }
    env.hud().add_char('y');
    input.update(env.frame(), 20);
    EXPECT_EQ(std::string(input.get_text()), full);
    env.hud().add_char('\b');
    env.hud().add_char('z');
    input.update(env.frame(), 20);
    // One x gave way to the z, so the length is 200 again.
    EXPECT_EQ(std::string(input.get_text()), full.substr(0, 199) + "z");
}

TEST_F(controls_test, shortening_a_field_cuts_its_text) {
    textfield field;
    field.set_text("abcdef");
    // Setting a text on a field without a limit leaves the limit at the text's length.
    EXPECT_EQ(field.get_max_length(), 6);
    field.set_max_length(3);
    EXPECT_STREQ(field.get_text(), "abc");
    // A negative limit is ignored and the 3 stays, which is why "wxyz" is cut to "wxy" below.
    field.set_max_length(-1);
    EXPECT_EQ(field.get_max_length(), 3);
    field.set_text("wxyz");
    EXPECT_STREQ(field.get_text(), "wxy");
    field.set_position(10, 20);
    field.set_size(100, 16);
    EXPECT_TRUE(field.contains(11, 21));
    // Unlike a button, a field leaves out its edges: 10 and 10 + 100 = 110 are both outside.
    EXPECT_FALSE(field.contains(10, 21));
    EXPECT_FALSE(field.contains(110, 21));
}

} // namespace
