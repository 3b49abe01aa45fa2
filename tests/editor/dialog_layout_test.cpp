#include "dialogresources.h"
#include "uidraw.h"

#include "graphics/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<dialog> every_dialog() {
    return {newmap_dialog(),  openmap_dialog(), saveas_dialog(),
            players_dialog(), mission_dialog(), about_dialog(),
            message_box_dialog("Morvik", "Couldn't save the mission file missions/a.crp.\n"
                                         "cannot create missions/a.crp.tmp: Not a directory",
                               boxbuttons::ok)};
}

// The layouts were made for a narrower face than the one drawn here: a label must still show
// every character inside its own box, at a height that is still read easily.
TEST(dialog_layouts, every_label_fits_its_box) {
    int shrunk = 0;
    for (dialog box : every_dialog()) {
        box.open({0, 0, 1024, 768});
        for (const auto& [text, frame] : box.labels()) {
            const int width = frame.right - frame.left;
            const int height = ui::fitting_height(text, width);
            EXPECT_GE(height, 11) << box.caption() << ": " << text;
            for (const std::string& line : lines_of(text))
                EXPECT_LE(ui::text_width(line, height), width) << box.caption() << ": " << text;
            shrunk += height < ui::TEXT_HEIGHT ? 1 : 0;
        }
    }
    // The captions the designers saw cut short are among those drawn smaller.
    EXPECT_GT(shrunk, 0);
}

// A dialog draws all its labels at one height, the largest at which every one of them fits:
// each label's box holds exactly its text drawn alone at that height.
TEST(dialog_layouts, a_dialog_draws_all_its_labels_at_one_height) {
    for (dialog box : every_dialog()) {
        box.open({0, 0, 1024, 768});
        int height = ui::TEXT_HEIGHT;
        for (const auto& [text, area] : box.labels())
            height = std::min(height, ui::fitting_height(text, area.right - area.left));
        bitmap frame;
        ASSERT_TRUE(frame.create(1024, 768));
        box.draw(frame);
        for (const auto& [text, area] : box.labels()) {
            bitmap alone;
            ASSERT_TRUE(alone.create(area.right - area.left, area.bottom - area.top));
            ui::fill(alone, {0, 0, area.right - area.left, area.bottom - area.top}, ui::FACE);
            int y = 0;
            for (const std::string& line : lines_of(text)) {
                ui::draw_text(alone, 0, y, line, ui::BLACK, height);
                y += height + 1;
            }
            int differing = 0;
            for (int py = area.top; py < area.bottom; ++py)
                for (int px = area.left; px < area.right; ++px)
                    differing += frame.get_pixel(px, py) != alone.get_pixel(px - area.left, py - area.top) ? 1 : 0;
            EXPECT_EQ(differing, 0) << box.caption() << ": " << text << " at height " << height;
        }
    }
}

} // namespace
