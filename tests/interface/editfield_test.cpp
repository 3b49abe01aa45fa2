/*
 * Plays short key scripts on an editfield and compares the text, caret and selection they leave.
 * play turns each script character into a call on the field, so a row needs only a starting text,
 * a script and the expected end state. The field gets its limit, line mode or wrapping before its
 * text, and the scripts then count from the caret at the end of that text. One table covers
 * unwrapped text, another wrapped rows, and a separate test covers digit-only input and dragging
 * with place_caret.
 */
#include "interface/editfield.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A script of keys for a field: '<' Left, '>' Right, '^' Home, '$' End, '{' Up, '}' Down,
// '#' Backspace, '~' Delete, '|' Return, '+' holds Shift for the next move; anything else is
// typed.
void play(editfield& field, const std::string& script) {
    // Shift lasts until a move uses it up: "+<<" selects one character and then collapses the
    // selection. Typing and erasing leave it set, so a '+' has to stand directly before its move.
    bool shift = false;
    for (char key : script) {
        auto move = [&](editfield::motion where) {
            field.move(where, shift);
            shift = false;
        };
        switch (key) {
        case '<': move(editfield::motion::left); break;
        case '>': move(editfield::motion::right); break;
        case '^': move(editfield::motion::home); break;
        case '$': move(editfield::motion::end); break;
        case '{': move(editfield::motion::up); break;
        case '}': move(editfield::motion::down); break;
        case '#': field.erase(); break;
        case '~': field.erase_forward(); break;
        case '|': field.new_line(); break;
        case '+': shift = true; break;
        default: field.type(key); break;
        }
    }
}

struct editcase {
    const char* what;
    const char* text;  // the caret starts at its end
    bool multiline;
    const char* script;
    const char* result;
    std::size_t caret;
    // The end that stays put while the caret moves, so it can lie on either side of the caret. For
    // "<+<+^" on "hello" the caret goes 5, 4, 3, 0 while this end stays at 4; the test sorts the
    // two and expects a selection from 0 to 4.
    std::size_t selectionStart;  // equal to caret: nothing selected
};

class edit_fields : public ::testing::TestWithParam<editcase> {};

TEST_P(edit_fields, move_the_caret_select_and_edit_at_the_caret) {
    const editcase& c = GetParam();
    editfield field;
    field.set_limit(20);
    field.set_multiline(c.multiline);
    field.set_text(c.text);
    play(field, c.script);
    EXPECT_EQ(field.text(), c.result) << c.what;
    EXPECT_EQ(field.caret(), c.caret) << c.what;
    EXPECT_EQ(field.selection_start(), std::min(c.selectionStart, c.caret)) << c.what;
    EXPECT_EQ(field.selection_end(), std::max(c.selectionStart, c.caret)) << c.what;
}

// Positions count a line break as one character. In "ab\ncd\nef" the script "{^X$Y" goes from 8 up
// to 5, home to 3, to 4 after X, to the line's end at 6 and to 7 after Y.
INSTANTIATE_TEST_SUITE_P(
    scripts, edit_fields,
    ::testing::Values(
        editcase{"typing in the middle", "abc", false, "<<X", "aXbc", 2, 2},
        editcase{"backspace before the caret", "abcd", false, "<<#", "acd", 1, 1},
        editcase{"delete after the caret", "abc", false, "^~", "bc", 0, 0},
        editcase{"backspace at the start and delete at the end do nothing", "abc", false, "~^#", "abc", 0, 0},
        editcase{"left and right stop at the ends", "ab", false, ">>>^<<", "ab", 0, 0},
        editcase{"shift selects, typing replaces the selection", "hello", false, "^+>+>Y", "Yllo", 1, 1},
        editcase{"a selection kept by shift", "hello", false, "<+<+^", "hello", 0, 4},
        editcase{"left without shift collapses to the selection's start", "hello", false, "+<+<<", "hello", 3, 3},
        editcase{"right without shift collapses to its end", "hello", false, "^+>+>>", "hello", 2, 2},
        editcase{"delete takes the selection", "hello", false, "+^~", "", 0, 0},
        editcase{"backspace takes the selection", "hello", false, "<+<+<#", "heo", 2, 2},
        editcase{"a single line takes no Return", "ab", false, "<|", "ab", 1, 1},
        editcase{"Return breaks the line at the caret", "ab", true, "<|", "a\nb", 2, 2},
        editcase{"up keeps the column", "abcd\nef", true, "<{Z", "aZbcd\nef", 2, 2},
        editcase{"up to a shorter line stops at its end", "ab\ncdef", true, "{Z", "abZ\ncdef", 3, 3},
        editcase{"down to a shorter line stops at its end", "abcd\nef", true, "{$}Z", "abcd\nefZ", 8, 8},
        editcase{"up on the first line and down on the last stay", "ab\ncd", true, "}{{", "ab\ncd", 2, 2},
        editcase{"home and end keep to the caret's line", "ab\ncd\nef", true, "{^X$Y", "ab\nXcdY\nef", 7, 7},
        editcase{"shift and down select across lines", "ab\ncd", true, "{+}", "ab\ncd", 5, 2},
        editcase{"the limit stops typing at the caret", "abcdefghijklmnopqrst", false, "<<Z", "abcdefghijklmnopqrst", 18, 18}));

TEST(edit_field, a_selected_field_is_replaced_by_the_first_key_and_digits_take_digits) {
    editfield field;
    field.set_digits(true);
    field.set_text("255");
    field.select_all();
    EXPECT_TRUE(field.all_selected());
    play(field, "x7");
    EXPECT_EQ(field.text(), "7");
    play(field, "^4");
    EXPECT_EQ(field.text(), "47");
    // The first call sets the fixed end at 1 and the second extends from it; with two characters
    // in the field, 99 becomes 2.
    field.place_caret(1, false);
    field.place_caret(99, true);  // a drag past the end stops there
    EXPECT_EQ(field.selection_start(), 1u);
    EXPECT_EQ(field.selection_end(), 2u);
}

} // namespace

struct wrapcase {
    const char* what;
    const char* text;
    int width;  // in characters: each is one pixel wide here
    std::vector<std::string> rows;
    const char* script;  // played from the end of the text
    const char* result;
};

// A multi-line field shows its lines in rows no wider than its box, broken between words, and
// Home, End, Up and Down keep to the rows as shown.
TEST(edit_field, a_multi_line_field_wraps_between_words_and_moves_by_rows) {
    // A row ends before the word that would pass the width: "the ford at" needs 11 of 10, so "the
    // ford" stands alone. From the end of "pass", column 4, two moves up reach column 4 of the
    // first row, and X lands before "ford".
    const std::vector<wrapcase> cases{
        {"at the last blank that fits", "the ford at gamma pass", 10, {"the ford", "at gamma", "pass"}, "{{X",
         "the Xford at gamma pass"},
        {"a blank just past a full row", "abcde fgh", 5, {"abcde", "fgh"}, "{$X", "abcdeX fgh"},
        {"a word wider than a row in pieces", "abcdefghij kl", 4, {"abcd", "efgh", "ij", "kl"}, "{^X",
         "abcdefghXij kl"},
        {"the text's own lines kept", "ab cd\nef", 3, {"ab", "cd", "ef"}, "{{$X", "abX cd\nef"},
        {"down to a shorter row stops at its end", "abcdef gh ij", 6, {"abcdef", "gh ij"}, "{$}X",
         "abcdef gh ijX"},
        {"a text that fits is one row", "short", 10, {"short"}, "^X", "Xshort"},
    };
    for (const wrapcase& c : cases) {
        editfield field;
        field.set_multiline(true);
        field.set_wrap(c.width, [](const std::string& text) { return static_cast<int>(text.size()); });
        field.set_text(c.text);
        std::vector<std::string> shown;
        // A row is a half-open range of the text. The blank at a break belongs to neither row:
        // "the ford" ends at 8 and "at gamma" starts at 9.
        for (const editfield::row& row : field.rows())
            shown.push_back(field.text().substr(row.start, row.end - row.start));
        EXPECT_EQ(shown, c.rows) << c.what;
        play(field, c.script);
        EXPECT_EQ(field.text(), c.result) << c.what;
    }
}
