/*
 * Turns the state of the running game into pixels a scripted player can click, and reads drawn
 * pixels back to check what shows. Units and map cells lie in world pixels; taking away the
 * interface's view position gives a point of the view, which goes stale once the view scrolls or
 * the unit moves. Points on the panel are worked out from the picture's size instead. The unit and
 * map lookups read theGlobals, so a mission must be running. Two helpers chain lookups with clicks
 * and keys, and hand a failed step back as an assertion result.
 */
#include "viewpoints.h"

#include "clientprogram.h"
#include "graphics/bitmap.h"
#include "graphics/circlepoints.h"
#include "platform/text.h"
#include "platform/video.h"
#include "platform/window.h"
#include "foundation/globals.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "game/clientstartup.h"
#include "interface/gameinterface.h"
#include "world/command.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// The unit's picture in world pixels.
platform::rect picture_of(const unit& shown) {
    // The frame rectangle is relative to the draw position, which is cut to whole pixels before
    // the two are added.
    const platform::rect frame = shown.get_frame_rect();
    const int x = static_cast<int>(shown.get_draw_x());
    const int y = static_cast<int>(shown.get_draw_y());
    return {x + frame.left, y + frame.top, x + frame.right, y + frame.bottom};
}

// All four edges count as inside, so a point on the border of another unit's picture is already
// taken as covered.
bool inside(const platform::rect& area, int x, int y) {
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

// The pictures of the living units but one.
std::vector<platform::rect> pictures_but(const unit* left_out) {
    // With a null left_out no unit is skipped, and the pictures of all the living are returned.
    std::vector<platform::rect> found;
    thingptrlist<unit>& all = *theGlobals.theUnitList;
    nodeptr<unit> at;
    all.get_first(at);
    for (unit* member = all.get(at); member != nullptr; all.increment(at), member = all.get(at))
        if (member != left_out && member->get_health() > 0)
            found.push_back(picture_of(*member));
    return found;
}

// The view point nearest the world point, within the area, that no other picture covers,
// searched from the middle outwards.
std::optional<point> clear_point(int world_x, int world_y, const platform::rect& within, const unit* left_out) {
    // The pictures are gathered once, before the search, and stay in world pixels like the
    // candidates; only the viewport test below needs view pixels.
    const std::vector<platform::rect> others = pictures_but(left_out);
    const platform::rect viewport = theGlobals.theInterface->get_viewport();
    const int view_x = static_cast<int>(theGlobals.theInterface->get_view_x());
    const int view_y = static_cast<int>(theGlobals.theInterface->get_view_y());
    // Offsets grow in steps of 3 pixels up to 93 each way. Every ring scans its whole square
    // again, but the inner points have failed already, so the first hit lies on the smallest ring
    // that has one. Within a ring the topmost row wins, then the leftmost point: ring 3 tries
    // (-3,-3), (0,-3), (3,-3), (-3,0) and so on.
    for (int ring = 0; ring < 96; ring += 3)
        for (int dy = -ring; dy <= ring; dy += 3)
            for (int dx = -ring; dx <= ring; dx += 3) {
                const int x = world_x + dx;
                const int y = world_y + dy;
                if (!inside(within, x, y) || std::ranges::any_of(others, [&](const platform::rect& r) { return inside(r, x, y); }))
                    continue;
                const int sx = x - view_x;
                const int sy = y - view_y;
                // A margin of 4 pixels keeps the point off the viewport's border.
                if (sx >= viewport.left + 4 && sx < viewport.right - 4 && sy >= viewport.top + 4 && sy < viewport.bottom - 4)
                    return point{sx, sy};
            }
    return std::nullopt;
}

} // namespace

// Where a unit shows in the view, when it does: a point of its picture that no other unit's
// picture covers, so that a click there means this unit.
std::optional<point> on_screen(const unit& shown) {
    // The search starts at the picture's middle and may not leave the picture. The unit itself is
    // left out of the covering pictures, or it would cover every point of its own.
    const platform::rect picture = picture_of(shown);
    return clear_point((picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2, picture, &shown);
}

// The point is not tested against the viewport or other units. The subtraction comes before the
// cut to whole pixels, so it can differ by one from the other lookups: 100.2 less 50.9 gives 49
// here, while cutting each first gives 50.
point feet_of(const unit& member) {
    return point{static_cast<int>(member.get_x() - theGlobals.theInterface->get_view_x()),
                 static_cast<int>(member.get_y() - theGlobals.theInterface->get_view_y())};
}

// Bare ground near a unit, for an order to the place rather than to a unit.
std::optional<point> ground_near(const unit& near) {
    // The area is wide enough to rule nothing out, so the viewport and the units' pictures set the
    // limits. No unit is left out, so the point also keeps clear of the near unit's own picture.
    // Terrain is not looked at.
    const platform::rect anywhere{-100000, -100000, 100000, 100000};
    return clear_point(static_cast<int>(near.get_x()), static_cast<int>(near.get_y()), anywhere, nullptr);
}

// The owner and health tests run first, so match is asked about living units of that owner only.
// The result keeps the order of the unit list.
std::vector<unit*> units_of(std::int32_t owner, const std::function<bool(const unit&)>& match) {
    std::vector<unit*> found;
    thingptrlist<unit>& all = *theGlobals.theUnitList;
    nodeptr<unit> at;
    all.get_first(at);
    for (unit* member = all.get(at); member != nullptr; all.increment(at), member = all.get(at))
        if (member->get_owner() == owner && member->get_health() > 0 && match(*member))
            found.push_back(member);
    return found;
}

// Looks through the whole queue, so an order still waiting behind others counts as well as the one
// at its head.
bool has_command(unit& member, std::int32_t kind) {
    for (const command* c = member.get_queue().get_head(); c != nullptr; c = c->next)
        if (c->kind == kind)
            return true;
    return false;
}

// An empty selection gives false, so a click or box that took nothing does not pass. It does not
// tell whether every matching unit is selected.
bool selected_only(const std::function<bool(const unit&)>& match) {
    thingptrlist<unit>& selection = theGlobals.theInterface->get_selection();
    nodeptr<unit> at;
    selection.get_first(at);
    int count = 0;
    for (unit* member = selection.get(at); member != nullptr; selection.increment(at), member = selection.get(at)) {
        if (!match(*member))
            return false;
        ++count;
    }
    return count > 0;
}

// Compares squared distances, which order the same as distances and need no root. The first of
// equals wins, and an empty list gives null.
unit* nearest(const unit& from, const std::vector<unit*>& candidates) {
    unit* best = nullptr;
    float best_distance = 0.0f;
    for (unit* candidate : candidates) {
        const float dx = candidate->get_x() - from.get_x();
        const float dy = candidate->get_y() - from.get_y();
        if (best == nullptr || dx * dx + dy * dy < best_distance) {
            best = candidate;
            best_distance = dx * dx + dy * dy;
        }
    }
    return best;
}

// A box on screen around the middles of the units' pictures.
std::pair<point, point> box_around(const std::vector<unit*>& members) {
    // The corners start crossed over, so the first member sets both. The list must not be empty,
    // or they stay crossed.
    point low{100000, 100000};
    point high{-100000, -100000};
    const int view_x = static_cast<int>(theGlobals.theInterface->get_view_x());
    const int view_y = static_cast<int>(theGlobals.theInterface->get_view_y());
    for (const unit* member : members) {
        const platform::rect picture = picture_of(*member);
        const int x = (picture.left + picture.right) / 2 - view_x;
        const int y = (picture.top + picture.bottom) / 2 - view_y;
        low = {std::min(low.x, x), std::min(low.y, y)};
        high = {std::max(high.x, x), std::max(high.y, y)};
    }
    const platform::rect viewport = theGlobals.theInterface->get_viewport();
    // The box reaches 12 pixels past the outermost middles, then is held inside the viewport:
    // middles at x 100 and 160 give a box from 88 to 172 where the viewport allows it.
    return {{std::max(low.x - 12, viewport.left + 1), std::max(low.y - 12, viewport.top + 1)},
            {std::min(high.x + 12, viewport.right - 2), std::min(high.y + 12, viewport.bottom - 2)}};
}

// The food cell nearest the unit, as a point of the view.
std::optional<point> nearest_food(const unit& near) {
    const map& world = theGlobals.theMission->get_map();
    const int tile_w = world.get_pixel_width() / world.get_width();
    const int tile_h = world.get_pixel_height() / world.get_height();
    std::optional<point> best;
    double best_distance = 1e18;
    for (int row = 0; row < world.get_height(); ++row)
        for (int column = 0; column < world.get_width(); ++column) {
            if (world.get_tile_foodstuff(column, row) <= 0)
                continue;
            // Distance is measured to the middle of the cell: with tiles 32 pixels wide, column 3
            // has its middle at 3 * 32 + 16 = 112.
            const double dx = column * tile_w + tile_w / 2 - near.get_x();
            const double dy = row * tile_h + tile_h / 2 - near.get_y();
            if (dx * dx + dy * dy < best_distance) {
                best_distance = dx * dx + dy * dy;
                // The point is not held to the viewport, so the view should already be near the
                // food when the result is to be clicked.
                best = point{column * tile_w + tile_w / 2 - static_cast<int>(theGlobals.theInterface->get_view_x()),
                             row * tile_h + tile_h / 2 - static_cast<int>(theGlobals.theInterface->get_view_y())};
            }
        }
    return best;
}

// The members must not be empty and should show in the view, since they are picked by dragging a
// box over them.
testing::AssertionResult send_to_nearest_food(scripted_player& you, const std::vector<unit*>& members) {
    const auto [low, high] = box_around(members);
    you.drag(low, high);
    const auto member = [&](const unit& u) { return std::ranges::find(members, &u) != members.end(); };
    // Checked before the order is given, so that no stranger caught in the box is sent along. A
    // box that took only some of the members passes.
    if (!selected_only(member))
        return testing::AssertionFailure() << "the box took other units too";
    // The first member stands for the whole group when the nearest food is chosen.
    const std::optional<point> food = nearest_food(*members.front());
    if (!food)
        return testing::AssertionFailure() << "no food left";
    you.click(*food, SDL_BUTTON_RIGHT);
    return testing::AssertionSuccess();
}

// Gives the picture's size, not the window's, because scripted_player scales its points to the
// window itself. Any side other than "width" gives the height.
int screen_size(const char* side) { return std::string(side) == "width" ? PICTURE_WIDTH : PICTURE_HEIGHT; }

// The minimap pixel over a world point: the minimap sits in the panel's bottom-left corner.
point minimap_point(float world_x, float world_y) {
    // The whole map is squeezed into a square, each axis with its own scale. With size 128, a
    // picture 600 high and a world 4096 pixels square, the world point (1024, 2048) lands on x 4 +
    // 32 = 36 and y 600 - 128 - 4 + 64 = 532.
    const map& world = theGlobals.theMission->get_map();
    const int size = theGlobals.theSettings->get_int("settings/gamesettings.ini", "interface", "minimap size").value_or(128);
    const double scale_x = size / static_cast<double>(world.get_pixel_width());
    const double scale_y = size / static_cast<double>(world.get_pixel_height());
    const int screen_height = screen_size("height");
    const int padding = 4;
    return {padding + static_cast<int>(world_x * scale_x), screen_height - size - padding + static_cast<int>(world_y * scale_y)};
}

// The grid is 3 x 3 cells of 36 pixels, set against the picture's bottom-right corner, and 16 more
// pixels reach well into the cell. On an 800 x 600 picture cell (0, 0) gives (708, 508) and cell
// (2, 2) gives (780, 580).
point command_cell(int column, int row) {
    return {screen_size("width") - (3 - column) * 36 + 16, screen_size("height") - (3 - row) * 36 + 16};
}

// Reads the button's cell from the layout file on each call. A missing position falls back to cell
// -10, far outside the grid, so the click cannot land on another command button.
point command_button(const char* section) {
    settings layout;
    EXPECT_TRUE(layout.load("settings/buttons.ini"));
    return command_cell(layout.get_int("settings/buttons.ini", section, "positionx").value_or(-10),
                        layout.get_int("settings/buttons.ini", section, "positiony").value_or(-10));
}

// Saved only when DROSK_SHOTS names a folder.
void save_shot(clientprogram& program, const std::string& name) {
    const char* folder = std::getenv("DROSK_SHOTS");
    if (folder == nullptr)
        return;
    program.get_window().show(true);
    // When the window's pixels cannot be read, no picture is saved and the test goes on.
    if (platform::surface_ptr shown = platform::read_window_pixels(program.get_window())) {
        bitmap picture;
        if (picture.create(shown->width(), shown->height())) {
            for (int y = 0; y < shown->height(); ++y)
                for (int x = 0; x < shown->width(); ++x)
                    picture.set_pixel(x, y, rgb_from_pixel(shown->row(y)[x]));
            picture.save((std::filesystem::path(folder) / (name + ".bmp")).string());
        }
    }
}

std::vector<std::string> chat_lines() {
    std::vector<std::string> lines;
    thingptrlist<chatfield>& all = theGlobals.theInterface->get_chat_lines();
    // The list is locked for the whole walk, and the texts are copied out so that the caller can
    // use them after the lock is gone.
    std::lock_guard guard(all);
    nodeptr<chatfield> at;
    for (all.get_first(at); all.get(at) != nullptr; all.increment(at))
        lines.push_back(all.get(at)->get_text());
    return lines;
}

bool shows_chat_text(clientprogram& program, const std::string& text) {
    // The first line with this exact text gives the place. The inner block ends the lock on the
    // list before the slower drawing and comparing begin.
    std::optional<point> at;
    {
        thingptrlist<chatfield>& all = theGlobals.theInterface->get_chat_lines();
        std::lock_guard guard(all);
        nodeptr<chatfield> node;
        for (all.get_first(node); all.get(node) != nullptr && !at; all.increment(node))
            if (all.get(node)->get_text() == text)
                at = point{all.get(node)->get_x(), all.get(node)->get_y()};
    }
    const platform::text_style style{};
    const platform::text_size size = platform::text_extent(text.c_str(), style);
    bitmap letters;
    if (!at || size.width <= 0 || !letters.create(size.width, size.height))
        return false;
    // The same text is drawn on black in a bitmap of its own, as a stencil: where it is pure
    // white, the frame must be white too. Other pixels, such as the ground between letters, are
    // not compared.
    letters.clear(make_rgb(0, 0, 0));
    platform::draw_text(*letters.get_surface(), 0, 0, text.c_str(), style);
    const rgb white = make_rgb(255, 255, 255);
    bitmap& frame = program.get_back_buffer();
    int covered = 0;
    for (int j = 0; j < size.height; ++j) {
        for (int i = 0; i < size.width; ++i) {
            if (letters.get_pixel(i, j) != white)
                continue;
            if (frame.get_pixel(at->x + i, at->y + j) != white)
                return false;
            ++covered;
        }
    }
    // Without a single white pixel nothing was compared, so that does not count as shown.
    return covered > 0;
}

ringpixels ring_pixels(clientprogram& program, const unit& member) {
    const gameinterface& hud = *theGlobals.theInterface;
    // Where the interface draws the ring: the unit's place in whole pixels, less the view's.
    const int x = static_cast<int>(member.get_x()) - static_cast<int>(hud.get_view_x());
    const int y = static_cast<int>(member.get_y()) - static_cast<int>(hud.get_view_y());
    bitmap& frame = program.get_back_buffer();
    ringpixels seen;
    // Visits just the points of a ring of the unit's size, and compares colours exactly: pure
    // green counts as own, pure red as foreign, and a ring pixel hidden under something else as
    // neither.
    for_each_flat_circle_point(member.get_size(), [&](long long dx, long long dy) {
        const rgb shown = frame.get_pixel(x + static_cast<int>(dx), y + static_cast<int>(dy));
        if (shown == make_rgb(0, 255, 0))
            ++seen.own;
        else if (shown == make_rgb(255, 0, 0))
            ++seen.foreign;
    });
    return seen;
}

// The builder must be selected beforehand, as the B key goes to whatever is selected. Success
// means that the ground was clicked, not that building has begun; the caller has to run frames and
// wait for the site.
testing::AssertionResult place_building(scripted_player& you, const player& owner, const unit& builder,
                                        std::int32_t type) {
    gameinterface& hud = *theGlobals.theInterface;
    you.key(SDL_SCANCODE_B);
    // The build buttons fill the panel's 3 x 3 grid in build-slot order, with the types this
    // builder may build.
    int cell = 0;
    std::optional<point> button;
    for (int i = 0; i < 9 && !button; ++i) {
        const int slot = owner.get_build_slot(i);
        // A slot that shows no button must not take up a cell. With slots of types 5, 7 and 2 and
        // a builder lacking 7, type 2 sits in cell 1, not 2.
        if (owner.get_unit_template(slot) == nullptr || ((builder.get_tech() >> slot) & 1) == 0)
            continue;
        if (slot == type)
            button = command_cell(cell % 3, cell / 3);
        ++cell;
    }
    if (!button)
        return testing::AssertionFailure() << "the builder has no button for type " << type;
    you.click(*button);
    const platform::rect viewport = hud.get_viewport();
    // Tries spots to the right of the builder, 80 to 320 pixels away and up to 200 above or below,
    // row by row from the top, and takes the first that fits.
    for (int dy = -200; dy <= 200; dy += 24)
        for (int dx = 80; dx <= 320; dx += 24) {
            const int x = static_cast<int>(builder.get_x()) + dx;
            const int y = static_cast<int>(builder.get_y()) + dy;
            const int sx = x - static_cast<int>(hud.get_view_x());
            const int sy = y - static_cast<int>(hud.get_view_y());
            // The spot must lie 40 pixels inside the viewport. The placing test takes world
            // pixels, while the click below takes the same spot in view pixels.
            if (sx < viewport.left + 40 || sx > viewport.right - 40 || sy < viewport.top + 40 ||
                sy > viewport.bottom - 40 || !hud.can_place_building(x, y, 0))
                continue;
            you.click({sx, sy});
            return testing::AssertionSuccess();
        }
    return testing::AssertionFailure() << "no free ground for type " << type << " near the builder";
}
