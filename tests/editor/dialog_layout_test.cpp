#include "dialogresources.h"
#include "uidraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The layouts were made for a narrower face than the one drawn here: a label must still show
// every character inside its own box, at a height that is still read easily.
TEST(dialog_layouts, every_label_fits_its_box) {
    const std::vector<dialog> dialogs{newmap_dialog(),  openmap_dialog(), saveas_dialog(),
                                      players_dialog(), mission_dialog(), about_dialog(),
                                      message_box_dialog("Morvik", "Couldn't save the mission file missions/a.crp.\n"
                                                                   "cannot create missions/a.crp.tmp: Not a directory",
                                                         boxbuttons::ok)};
    int shrunk = 0;
    for (dialog box : dialogs) {
        box.open({0, 0, 1024, 768});
        for (const auto& [text, frame] : box.labels()) {
            const int width = frame.right - frame.left;
            const int height = ui::fitting_height(text, width);
            EXPECT_GE(height, 11) << box.caption() << ": " << text;
            std::size_t start = 0;
            while (start <= text.size()) {
                const std::size_t end = std::min(text.find('\n', start), text.size());
                EXPECT_LE(ui::text_width(text.substr(start, end - start), height), width) << box.caption() << ": " << text;
                start = end + 1;
            }
            shrunk += height < ui::TEXT_HEIGHT ? 1 : 0;
        }
    }
    // The captions the designers saw cut short are among those drawn smaller.
    EXPECT_GT(shrunk, 0);
}

} // namespace
