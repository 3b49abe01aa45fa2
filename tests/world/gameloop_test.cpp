// The game loop's entry points: box selection, the visible list, drawing and judging.

#include "support/simworld.h"

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "interface/gameinterface.h"
#include "world/frameinterface.h"
#include "world/gameloop.h"
#include "world/mission.h"
#include "world/projectile.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr float tile = GENERATED_TILE_SIDE;
// Gives the world coordinate of a cell's centre, so small offsets around it stay within the same
// cell.
float at(int cell) { return cell * tile + tile / 2; }

template <class T>
int listed_count(thingptrlist<T>& list) {
    return list.count();
}

// Sorting makes the comparison independent of the order of selection. Expected lists must
// therefore be written in ascending order of type value.
std::vector<std::int32_t> types_of(const std::vector<unit*>& units) {
    std::vector<std::int32_t> types;
    for (const unit* member : units)
        types.push_back(member->get_type());
    std::sort(types.begin(), types.end());
    return types;
}

// A small two-player world: player 0 has a keep and two mobile units close together, with player
// 1's soldier standing among them and player 1's keep far away. One box can so cover everything a
// selection has to choose between.
class GameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        world.place(0, TYPE_KEEP, at(10), at(10));
        world.place(0, TYPE_PEASANT, at(12), at(12));
        world.place(0, TYPE_HARVESTER, at(11), at(13));
        world.place(1, TYPE_SOLDIER, at(13), at(11));
        world.place(1, TYPE_KEEP, at(50), at(50));
        ASSERT_TRUE(world.start());
        // Read only after start has succeeded. The pointer is borrowed from the globals, not owned
        // by the fixture.
        shown = theGlobals.theInterface;
        ASSERT_NE(shown, nullptr);
    }

    // Selects with a box of world pixels, the view at the origin.
    std::vector<unit*> box(int left, int top, int right, int bottom) {
        // The request is carried out by the next update_units, so the rectangle has to be set
        // first and one frame run before the selection is read. The stored count must agree with
        // the list's real length.
        shown->set_drag_rect(platform::rect{left, top, right, bottom});
        shown->request_box_select();
        update_units(simworld::frame_ms);
        EXPECT_EQ(shown->get_selection_count(), static_cast<int>(snapshot(shown->get_selection()).size()));
        return snapshot(shown->get_selection());
    }

    simworld world;
    gameinterface* shown = nullptr;
};

TEST_F(GameLoop, BoxTakesOwnMobileUnitsOverBuildingsAndNeverAnotherPlayers) {
    // Reaches from the origin to the centre of cell 15, so it covers the keep, both mobile units
    // and the enemy soldier at (13, 11). Only the two mobile units may come back.
    const int whole_area = static_cast<int>(at(15));
    EXPECT_EQ(types_of(box(0, 0, whole_area, whole_area)), (std::vector<std::int32_t>{TYPE_HARVESTER, TYPE_PEASANT}));
    for (const unit* member : world.units())
        EXPECT_EQ(member->is_selected(), member->get_type() == TYPE_HARVESTER || member->get_type() == TYPE_PEASANT);
    // The box runs from 4 pixels before the keep's centre to 4 after it. With no mobile unit
    // inside, the building itself is taken.
    const int keep_only = static_cast<int>(at(10)) + 4;
    EXPECT_EQ(types_of(box(keep_only - 8, keep_only - 8, keep_only, keep_only)),
              (std::vector<std::int32_t>{TYPE_KEEP}));
    // The other player's keep and soldier never qualify.
    EXPECT_TRUE(box(static_cast<int>(at(49)), static_cast<int>(at(49)), static_cast<int>(at(51)),
                    static_cast<int>(at(51)))
                    .empty());
}

TEST_F(GameLoop, AFrameUpdatedButNotDrawnListsNothingTwice) {
    update_units(simworld::frame_ms);
    const std::size_t once = snapshot(*theGlobals.theVisibleUnitList).size();
    // A second update with no draw in between has to rebuild the list, not add to it. Drawing is
    // what empties it at the end.
    update_units(simworld::frame_ms);
    EXPECT_EQ(snapshot(*theGlobals.theVisibleUnitList).size(), once);
    bitmap surface;
    ASSERT_TRUE(surface.create(320, 240));
    draw_game_frame(surface, nullptr, nullptr, simworld::frame_ms);
    EXPECT_TRUE(snapshot(*theGlobals.theVisibleUnitList).empty());
}

TEST_F(GameLoop, TheServersStatusLineIsDrawnOverTheFrameLowOnTheLeft) {
    // White pixels in the line's rows (150 above the bottom, 20 high), left of x 160 and from it.
    const auto white_in_rows = [](bitmap& surface, bool from_line_start) {
        int white = 0;
        // On the 240-pixel-high surface used here these are rows 90 to 109.
        for (int y = surface.get_height() - 150; y < surface.get_height() - 130; ++y)
            for (int x = from_line_start ? 160 : 0; x < (from_line_start ? surface.get_width() : 160); ++x) {
                const rgb pixel = surface.get_pixel(x, y);
                white += pixel.r == 255 && pixel.g == 255 && pixel.b == 255 ? 1 : 0;
            }
        return white;
    };
    bitmap surface;
    ASSERT_TRUE(surface.create(320, 240));
    // The frame may hold white pixels of its own, so one drawing without the text gives a baseline
    // for each side. With the text, the left count must not change and the right must grow by more
    // than 20.
    draw_game_frame(surface, nullptr, nullptr, simworld::frame_ms);
    const int left = white_in_rows(surface, false);
    const int right = white_in_rows(surface, true);
    draw_game_frame(surface, nullptr, nullptr, simworld::frame_ms, " 50.0 FPS    0 X    0 Y CPU Usage: 3.5%");
    EXPECT_EQ(white_in_rows(surface, false), left);
    EXPECT_GT(white_in_rows(surface, true), right + 20);
}

// Units in view are drawn by their feet, top to bottom; of units level with each other the one
// the world list walks first is drawn first. Reference: each unit placed, as it comes, before
// the first listed unit lower than it.
std::vector<unit*> drawing_order(const std::vector<unit*>& walked) {
    // Passing over units with an equal y puts a newcomer behind those level with it. Units at y
    // 10, 20 and 10 are listed as first, third, second. This slow insertion serves as the
    // reference for the real list.
    std::vector<unit*> listed;
    for (unit* member : walked) {
        auto at = listed.begin();
        while (at != listed.end() && (*at)->get_y() <= member->get_y())
            ++at;
        listed.insert(at, member);
    }
    return listed;
}

// An interface that shows the map's first 800 x 450 pixels and asks nothing else of the frame.
class fixedview final : public frameinterface {
public:
    // A constant rectangle makes a unit's place in the list depend on its position alone.
    platform::rect get_view_rect() const override { return {0, 0, 800, 450}; }
    thingptrlist<unit>& get_selection() override { return m_selection; }
    void clear_selection(thingptrlist<unit>&) override {}
    void set_selection_count(int) override {}
    void sort_selection() override {}
    platform::rect get_drag_rect() const override { return {}; }
    // Reports no pending box, so updating the frame never changes the selection.
    bool take_box_select() override { return false; }
    bool draw(bitmap&, int) override { return true; }
    void draw_selection_circles(bitmap&) override {}

private:
    thingptrlist<unit> m_selection;
};

TEST(GameLoopVisibleList, ACrowdedViewIsListedInDrawingOrder) {
    simworld world(2);
    // Static because the lambda below captures nothing and could not name an ordinary local. The
    // object also outlives the test body, so the pointer handed out stays valid.
    static fixedview view;
    set_shown_interface_finder([]() -> frameinterface* { return &view; });
    world.place(0, TYPE_KEEP, at(60), at(60));
    world.place(1, TYPE_KEEP, at(62), at(62));
    // Rows of units level with each other, both players' mixed, some beyond the view's edges.
    for (int i = 0; i < 600; ++i)
        world.place(i % 3 == 0 ? 1 : 0, i % 2 == 0 ? TYPE_PEASANT : TYPE_SOLDIER, 10.0f + static_cast<float>(i % 40) * 22,
                    10.0f + static_cast<float>(i / 40) * 36);
    // The 600 units stand in 40 columns 22 apart and 15 rows 36 apart, reaching x 868 and y 514.
    // The last columns and rows so lie beyond the 800 x 450 view, and each row holds up to 40
    // units with equal y.
    ASSERT_TRUE(world.start());
    world.run_frames(3);
    // No draw follows this update, so the list is still filled when it is read below.
    update_units(simworld::frame_ms);
    std::vector<unit*> walked = world.units();
    // The loop walks the units in the opposite order to world.units(), which decides who comes
    // first among units level with each other.
    std::reverse(walked.begin(), walked.end());
    std::erase_if(walked, [](const unit* member) { return !member->in_screen_rect(get_view_rect()); });
    const std::vector<unit*> listed = snapshot(*theGlobals.theVisibleUnitList);
    // Guards the test itself: the view must be crowded, yet some units must have been left out, or
    // the comparison would prove little.
    ASSERT_GT(listed.size(), 300u);
    ASSERT_LT(listed.size(), 600u);
    EXPECT_EQ(listed, drawing_order(walked));
}

TEST(GameLoopJudge, ExactlyOneSecondDoesNotJudgeTheNextFrameDoes) {
    simworld world(2);
    world.place(0, TYPE_KEEP, at(10), at(10));
    world.place(1, TYPE_SOLDIER, at(30), at(30));
    ASSERT_TRUE(world.start());
    // 600 + 400 makes exactly 1000 ms, which is not yet enough; the 1 ms after it brings the
    // judging. Player 1 has a soldier but no keep and loses, which leaves player 0 as the winner.
    update_units(600);
    update_units(400);
    EXPECT_FALSE(world.side(1).has_lost());
    update_units(1);
    EXPECT_TRUE(world.side(1).has_lost());
    EXPECT_TRUE(world.side(0).has_won());
}

TEST(GameLoopJudge, NobodyWinsWhenEveryoneHasLost) {
    simworld world(2);
    world.place(0, TYPE_SOLDIER, at(10), at(10));
    world.place(1, TYPE_SOLDIER, at(30), at(30));
    ASSERT_TRUE(world.start());
    // Neither side has a building, so both lose in the same judging and no winner is left.
    update_units(1001);
    EXPECT_TRUE(world.side(0).has_lost());
    EXPECT_TRUE(world.side(1).has_lost());
    EXPECT_FALSE(world.side(0).has_won());
    EXPECT_FALSE(world.side(1).has_won());
}

TEST(GameLoopJudge, ServerJudgesOnlyItsConnectedPlayers) {
    simworld world(3);
    world.place(0, TYPE_KEEP, at(10), at(10));
    ASSERT_TRUE(world.start());
    theGlobals.theBuildMode = buildmode::server;
    // More clients than the mission has players: only the mission's are judged.
    game_loop().connected_players = 2;
    update_units(1001);
    EXPECT_TRUE(world.side(1).has_lost());
    EXPECT_FALSE(world.side(2).has_lost());
    EXPECT_TRUE(world.side(0).has_won());
    // Nine is more than the three players of the mission; the judging has to stop at the third.
    game_loop().connected_players = 9;
    update_units(1001);
    EXPECT_TRUE(world.side(2).has_lost());
}

TEST(GameLoopLeftovers, CorpsesAndSpentArrowsLeaveTheFrame) {
    simworld world(2);
    world.place(0, TYPE_ARCHER, at(20), at(20));
    world.place(1, TYPE_PEASANT, at(23), at(20));
    // Each side gets a keep because a side without one is judged lost after a second, and this
    // test runs far longer.
    world.place(0, TYPE_KEEP, at(5), at(5));
    world.place(1, TYPE_KEEP, at(55), at(55));
    ASSERT_TRUE(world.start());
    unit* archer = world.find(0, TYPE_ARCHER);
    unit* victim = world.find(1, TYPE_PEASANT);
    ASSERT_TRUE(archer->order_target(CMD_ATTACK, victim, false));
    // Waits until an arrow is really in flight; otherwise the later check for an empty projectile
    // list could pass without any shot.
    ASSERT_TRUE(world.run_until([&] { return listed_count(*theGlobals.theProjectileList) > 0; }, 60 * 5));
    ASSERT_TRUE(world.run_until([&] { return victim->get_state() == US_DEAD; }, 60 * 60));
    world.run_frames(60 * 3);
    EXPECT_EQ(listed_count(*theGlobals.theProjectileList), 0);
    // Taken while the corpse is still listed, so the count after the long run must be lower by
    // exactly one.
    const std::size_t with_corpse = world.units().size();
    world.run_frames(60 * 62);
    // Out of the list, but still a unit that old orders may point at.
    EXPECT_EQ(world.units().size(), with_corpse - 1);
    // The victim is read through the old pointer after leaving the list. The graveyard keeps the
    // object, and the archer's attack has ended in a stop.
    EXPECT_EQ(victim->get_state(), US_DEAD);
    EXPECT_EQ(game_loop().graveyard.size(), 1u);
    EXPECT_EQ(archer->get_command_kind(), CMD_STOP);
    EXPECT_TRUE(world.fog_matches_units());
}

} // namespace
