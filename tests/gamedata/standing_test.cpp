// The standing pictures as the game draws them: a unit that stands may breathe, but its legs
// stay where they are, or at the standing animation's pace it seems to walk on the spot.

#include "gamedata_root.h"

#include "datagen/campaign.h"
#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "graphics/advbinsprite.h"
#include "graphics/bitmap.h"
#include "support/log_capture.h"
#include "world/datafiles.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::string game_file(const char* key) { return datafile_store("settings/gamesettings.ini").text("settings files", key); }

// The rows of one drawn cell, from the top.
std::vector<std::vector<std::uint32_t>> drawn_frame(advbinsprite& animation, int direction, int frame) {
    bitmap canvas;
    EXPECT_TRUE(canvas.create(animation.get_frame_width(), animation.get_frame_height()));
    canvas.clear(make_rgb(60, 120, 40));
    animation.set_position(0, 0);
    animation.set_direction(direction);
    animation.set_frame(frame);
    EXPECT_TRUE(animation.draw(canvas, 0));
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(canvas.get_height()));
    bitmap::lockedview view;
    EXPECT_TRUE(canvas.lock(view));
    for (int y = 0; y < view.height; ++y)
        rows[static_cast<std::size_t>(y)].assign(view.pixels + y * view.pitch, view.pixels + y * view.pitch + view.width);
    canvas.unlock();
    return rows;
}

TEST(standing_pictures, a_standing_unit_keeps_its_legs_still_in_every_frame_and_facing) {
    ASSERT_TRUE(generate());
    in_gamedata_root here;
    log_capture log;
    ASSERT_TRUE(theGlobals.create_all(buildmode::client));
    ASSERT_TRUE(world_settings()->load(GAME_SETTINGS_FILE));
    ASSERT_TRUE(theGlobals.theGraphicsBin->initialize(game_file("graphics bin").c_str()));
    ASSERT_TRUE(theGlobals.thePortraitBin->initialize(game_file("portrait bin").c_str()));
    ASSERT_TRUE(theGlobals.theDoodadBin->initialize(game_file("doodad bin").c_str()));
    theGlobals.theMission = new mission;
    ASSERT_TRUE(theGlobals.theMission->load(datagen::campaign_missions().front().path.c_str()));

    // The local player's templates draw from its tinted copy of the unit pictures, as in play.
    const player& side = *theGlobals.theMission->get_player(1);
    int walkers = 0;
    for (std::int32_t index = 0; index < side.get_unit_template_count(); ++index) {
        const unit& kind = *side.get_unit_template(index);
        if (kind.is_building())
            continue;
        ++walkers;
        SCOPED_TRACE(index);
        advbinsprite standing = kind.get_animation(unitanimation::standing);
        ASSERT_GE(standing.get_num_frames(), 2);
        // From a quarter of the frame above the foot point down: the hips, legs and feet.
        const int hips = standing.get_offset_y() - standing.get_frame_height() / 4;
        for (int direction = 0; direction < standing.get_num_directions(); ++direction) {
            SCOPED_TRACE(direction);
            const auto first = drawn_frame(standing, direction, 0);
            for (int frame = 1; frame < standing.get_num_frames(); ++frame) {
                const auto other = drawn_frame(standing, direction, frame);
                for (std::size_t row = static_cast<std::size_t>(hips); row < first.size(); ++row)
                    EXPECT_EQ(first[row], other[row]) << "frame " << frame << " moves the legs in row " << row;
            }
        }
    }
    EXPECT_GE(walkers, 7);
    theGlobals.destroy_all();
}

} // namespace
