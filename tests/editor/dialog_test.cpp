#include "dialogresources.h"
#include "uidraw.h"

#include "graphics/bitmap.h"
#include "platform/windowmessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int FRAME_WIDTH = 640;
constexpr int FRAME_HEIGHT = 480;

std::vector<rgb> pixels_of(dialog& box) {
    bitmap frame;
    EXPECT_TRUE(frame.create(FRAME_WIDTH, FRAME_HEIGHT));
    box.draw(frame);
    std::vector<rgb> pixels;
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x)
            pixels.push_back(rgb_from_pixel(frame.get_surface()->row(y)[x]));
    return pixels;
}

bool inside(const platform::rect& area, int x, int y) {
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

// The pixels that differ between two frames, split by whether they lie in area.
void differences(const std::vector<rgb>& a, const std::vector<rgb>& b, const platform::rect& area, int& in, int& out) {
    in = out = 0;
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x)
            if (a[static_cast<std::size_t>(y * FRAME_WIDTH + x)] != b[static_cast<std::size_t>(y * FRAME_WIDTH + x)])
                (inside(area, x, y) ? in : out) += 1;
}

struct fieldcase {
    const char* what;
    dialog (*make)();
    int id;
    dialogrect box;
    std::string text;                  // typed into the field; a line break by Enter
    std::vector<std::uintptr_t> keys;  // after typing
    bool atEnd;                        // the caret ends after the last letter of a one-line field
};

std::vector<std::uintptr_t> keys(std::uintptr_t first, std::uintptr_t then, int count) {
    std::vector<std::uintptr_t> all{first};
    all.insert(all.end(), static_cast<std::size_t>(count), then);
    return all;
}

// A name far wider than the Save As field, and a description longer than the Mission dialog's
// field holds: whatever the caret does, the text stays inside the field's box and the caret
// stays in view. The caret shows as the difference between the focused field and the same
// field once the focus has moved on.
TEST(dialog_fields, a_long_text_stays_in_its_box_and_keeps_the_caret_in_view) {
    const std::string name = "a_mission_name_much_wider_than_its_field_of_the_dialog";
    const dialogrect nameBox{82, 27, 61, 12};
    const std::string story = "The wagons must cross the river at Gamma Pass before the winter comes, and the ice "
                              "closes the ford for good. Hold the bridge with the spearmen while the archers keep "
                              "the riders away from the wagons, then burn the bridge behind the last of them.";
    const dialogrect storyBox{17, 55, 224, 50};
    std::vector<std::uintptr_t> upAndDown(12, platform::KEY_UP);
    upAndDown.insert(upAndDown.end(), 12, platform::KEY_DOWN);
    const std::vector<fieldcase> cases{
        {"typed to the end", saveas_dialog, IDC_NAME, nameBox, name, {}, true},
        {"home", saveas_dialog, IDC_NAME, nameBox, name, {platform::KEY_HOME}, false},
        {"home, then right past the box", saveas_dialog, IDC_NAME, nameBox, name,
         keys(platform::KEY_HOME, platform::KEY_RIGHT, 30), false},
        {"end after home", saveas_dialog, IDC_NAME, nameBox, name, {platform::KEY_HOME, platform::KEY_END}, true},
        {"back from the end", saveas_dialog, IDC_NAME, nameBox, name,
         std::vector<std::uintptr_t>(12, platform::KEY_LEFT), false},
        {"a description typed to the end", mission_dialog, IDC_MISSION_DESCRIPTION, storyBox, story, {}, false},
        {"a description, up to its first row", mission_dialog, IDC_MISSION_DESCRIPTION, storyBox, story,
         keys(platform::KEY_END, platform::KEY_UP, 12), false},
        {"a description, down again from its first row", mission_dialog, IDC_MISSION_DESCRIPTION, storyBox, story,
         upAndDown, false},
        {"a description of many short lines", mission_dialog, IDC_MISSION_DESCRIPTION, storyBox,
         "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight", {}, false},
        {"a word wider than the description's box", mission_dialog, IDC_MISSION_DESCRIPTION, storyBox,
         std::string(90, 'w') + " and on", {platform::KEY_UP, platform::KEY_END}, false},
    };
    for (const fieldcase& c : cases) {
        dialog box = c.make();
        box.open({0, 0, FRAME_WIDTH, FRAME_HEIGHT});
        const platform::rect field = box.to_frame(c.box);
        box.focus(c.id);
        const std::vector<rgb> empty = pixels_of(box);
        for (char ch : c.text) {
            if (ch == '\n')
                box.key_down(platform::KEY_ENTER, false);
            else
                box.character(static_cast<std::uint32_t>(ch));
        }
        for (std::uintptr_t key : c.keys)
            box.key_down(key, false);
        const std::vector<rgb> focused = pixels_of(box);
        int in = 0;
        int out = 0;
        differences(empty, focused, field, in, out);
        EXPECT_GT(in, 0) << c.what;
        EXPECT_EQ(out, 0) << c.what << ": the text is drawn outside its field";

        box.key_down(platform::KEY_TAB, false);
        const std::vector<rgb> unfocused = pixels_of(box);
        const platform::rect inner{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
        differences(focused, unfocused, inner, in, out);
        EXPECT_GT(in, 0) << c.what << ": the caret is out of view";
        if (!c.atEnd)
            continue;
        // The caret stands right after the last letter drawn, not a letter's width beyond.
        int caret = -1;
        int lastLetter = -1;
        for (int x = inner.left; x < inner.right; ++x)
            for (int y = inner.top; y < inner.bottom; ++y) {
                const std::size_t at = static_cast<std::size_t>(y * FRAME_WIDTH + x);
                if (focused[at] != unfocused[at])
                    caret = x;
                else if (unfocused[at] != ui::WHITE)
                    lastLetter = x;
            }
        EXPECT_LE(caret - lastLetter, 3) << c.what;
    }
}

// The Players dialog's player list drops down under its field, one player a row within the
// field's width, and scrolls to every player of a large mission.
TEST(dialog_lists, the_player_list_drops_down_in_one_column_and_scrolls) {
    dialog box = players_dialog();
    box.open({0, 0, FRAME_WIDTH, FRAME_HEIGHT});
    for (int i = 1; i <= 64; ++i)
        box.add_entry(IDC_PLAYER, std::to_string(i));
    box.select_entry(IDC_PLAYER, 0);
    const platform::rect field = box.to_frame({89, 15, 57, 13});
    const int x = (field.left + field.right) / 2 - 8;
    const int firstRow = field.bottom + 10;
    const int lowerBar = field.bottom + 200;
    box.focus(IDC_PLAYER);
    const std::vector<rgb> closed = pixels_of(box);

    box.press(x, field.top + 5);
    const std::vector<rgb> open = pixels_of(box);
    int in = 0;
    int out = 0;
    differences(closed, open, {field.left, field.top, field.right, FRAME_HEIGHT}, in, out);
    EXPECT_GT(in, 0);
    EXPECT_EQ(out, 0) << "the list reaches beyond its field's width";

    box.press(x, firstRow + 18 * 2);  // the third row
    EXPECT_EQ(box.get_selection(IDC_PLAYER), 2);

    // Down from the focused list to player 41, then open it: its first row is a player shown
    // with 41, not player 1.
    for (int i = 0; i < 38; ++i)
        box.key_down(platform::KEY_DOWN, false);
    ASSERT_EQ(box.get_selection(IDC_PLAYER), 40);
    box.press(x, field.top + 5);
    box.press(x, firstRow);
    const int top = box.get_selection(IDC_PLAYER);
    EXPECT_GT(top, 20);
    EXPECT_LE(top, 40);

    // The bar at the list's right pages down to the last player; Escape closes the list only.
    box.press(x, field.top + 5);
    for (int i = 0; i < 6; ++i)
        box.press(field.right - 4, lowerBar);
    box.key_down(platform::KEY_ESCAPE, false);
    EXPECT_FALSE(box.has_ended());
    box.press(x, field.top + 5);
    for (int i = 0; i < 6; ++i)
        box.press(field.right - 4, lowerBar);
    int last = -1;
    for (int y = firstRow; y < FRAME_HEIGHT && last != 63; y += 18) {
        box.press(x, y);
        last = box.get_selection(IDC_PLAYER);
        box.press(x, field.top + 5);
    }
    EXPECT_EQ(last, 63);
}

} // namespace
