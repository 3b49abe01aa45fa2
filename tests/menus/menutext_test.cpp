#include "menus/menutext.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int width_of(const std::string& line) {
    platform::text_style style;
    style.face = "Arial";
    style.height = 20;
    style.weight = 500;
    return platform::text_extent(line.c_str(), style).width;
}

std::string joined(const std::vector<std::string>& lines, const char* between) {
    std::string all;
    for (std::size_t i = 0; i < lines.size(); ++i)
        all += (i > 0 ? between : "") + lines[i];
    return all;
}

struct wrapcase {
    const char* what;
    std::string text;
    int width;
    int most;
    std::vector<std::string> expected;  // empty: checked by the rules below only
    const char* between;                // how the lines join back into the text, when they do
};

// Every line fits; the text's own breaks stay breaks; words are not cut unless one is wider
// than a line; and a text longer than the lines allowed ends its last line with "...".
TEST(menu_text, wraps_inside_the_width_keeping_breaks_and_ends_what_does_not_fit_with_dots) {
    const std::string sentence = "Hold the ford at Gamma Pass until the wagons have crossed the river";
    const std::string word(60, 'w');
    const std::vector<wrapcase> cases{
        {"own breaks", "First line.\nSecond line.", 350, 3, {"First line.", "Second line."}, nullptr},
        {"windows breaks", "First\r\nSecond", 350, 3, {"First", "Second"}, nullptr},
        {"a blank line kept", "a\n\nb", 350, 3, {"a", "", "b"}, nullptr},
        {"words wrapped", sentence, 150, 20, {}, " "},
        {"a word wider than a line", word, 150, 20, {}, ""},
        {"too long", sentence + "\n" + sentence, 150, 3, {}, nullptr},
    };
    for (const wrapcase& c : cases) {
        const std::vector<std::string> lines = wrap_menu_text(c.text, c.width, c.most);
        if (!c.expected.empty()) {
            EXPECT_EQ(lines, c.expected) << c.what;
        }
        EXPECT_LE(static_cast<int>(lines.size()), c.most) << c.what;
        for (const std::string& line : lines)
            EXPECT_LE(width_of(line), c.width) << c.what << ": " << line;
        if (c.between != nullptr) {
            EXPECT_GT(lines.size(), 1u) << c.what;
            EXPECT_EQ(joined(lines, c.between), c.text) << c.what;
        }
    }
    const std::vector<std::string> cut = wrap_menu_text(sentence + "\n" + sentence, 150, 3);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_TRUE(cut.back().ends_with("...")) << cut.back();
    EXPECT_TRUE(wrap_menu_text(sentence, 150, 20).size() > 3) << "so the text did not fit";
}

} // namespace
