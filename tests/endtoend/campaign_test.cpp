// The bundled game played from the first screen to the last, through the same path a
// player's keyboard and mouse take: system events go into the window's event queue, and the
// client program reads them frame by frame. The script logs in, opens the campaign, plays
// its first mission to a win (harvest, a house, then the army against the enemy),
// returns to the menus and quits.
//
// The game runs on a fixed step of the world clock, so it plays as fast as the machine
// allows; the computer player thinks on wall-clock time and so gets fewer turns than in a
// real game.

#include "client/clientprogram.h"
#include "foundation/globals.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "interface/gameinterface.h"
#include "world/command.h"
#include "menus/playersettings.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/simulation.h"
#include "world/unit.h"
#include "datagen/gamedata.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Unit types of the bundled units file.
constexpr std::int32_t SOLDIER = 0;
constexpr std::int32_t ARCHER = 1;
constexpr std::int32_t HARVESTER = 3;
constexpr std::int32_t PEASANT = 4;
constexpr std::int32_t HOUSE = 6;

constexpr std::uint32_t game_step_ms = 50;
constexpr int game_pass_limit = 40000;  // over half an hour of game time

gameinterface& hud() { return *theGlobals.theInterface; }

struct point {
    int x;
    int y;
};

// The bundled game in a folder of its own: the settings kept with the sources and the
// generated pictures, sounds and campaign, made once for the program.
const fs::path& bundled_game() {
    static temp_dir folder;
    static const bool made = [] {
        const fs::path source = DROSK_SOURCE_DIR;
        const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(source / "settings", folder.path() / "settings", options);
        fs::create_directories(folder.path() / "client");
        fs::copy(source / "client" / "settings", folder.path() / "client" / "settings", options);
        return datagen::write_game_data(folder.path());
    }();
    EXPECT_TRUE(made);
    return folder.path();
}

// The middle of a button of a menu screen's layout file.
point button_centre(const char* layout, const char* section) {
    settings file;
    EXPECT_TRUE(file.load(layout));
    const int x = file.get_int(layout, section, "positionx").value_or(-1000);
    const int y = file.get_int(layout, section, "positiony").value_or(-1000);
    const int width = file.get_int(layout, section, "width").value_or(0);
    const int height = file.get_int(layout, section, "height").value_or(0);
    return {x + width / 2, y + height / 2};
}

// A player at the keyboard and mouse of the client's window.
class scripted_player {
public:
    explicit scripted_player(clientprogram& program) : m_program(program) {
        m_window = SDL_GetWindowID(program.get_window().sdl_window());
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.windowID = m_window;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        push(focus);
    }

    // Runs frames; false when the program's loop has ended.
    bool frames(int count = 1) {
        for (int i = 0; i < count; ++i)
            if (!m_program.run_pass())
                return false;
        return true;
    }

    // Runs frames until the condition holds; false when it never does within limit frames.
    bool frames_until(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i)
            if (!m_program.run_pass())
                return false;
        return done();
    }

    // Moves the pointer onto the pixel; the game's cursor follows it there.
    void point_at(point at) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = m_window;
        motion.motion.x = at.x;
        motion.motion.y = at.y;
        motion.motion.xrel = at.x - m_pointer.x;
        motion.motion.yrel = at.y - m_pointer.y;
        push(motion);
        m_pointer = at;
        frames();
        EXPECT_EQ(hud().get_mouse_x(), at.x);
        EXPECT_EQ(hud().get_mouse_y(), at.y);
    }

    void button(Uint8 which, bool down) {
        SDL_Event press{};
        press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        press.button.windowID = m_window;
        press.button.button = which;
        press.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        press.button.clicks = 1;
        press.button.x = m_pointer.x;
        press.button.y = m_pointer.y;
        push(press);
        frames();
    }

    void click(point at, Uint8 which = SDL_BUTTON_LEFT) {
        point_at(at);
        button(which, true);
        button(which, false);
    }

    void drag(point from, point to) {
        point_at(from);
        button(SDL_BUTTON_LEFT, true);
        point_at(to);
        button(SDL_BUTTON_LEFT, false);
    }

    void key(SDL_Scancode code) {
        for (bool down : {true, false}) {
            SDL_Event press{};
            press.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            press.key.windowID = m_window;
            press.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            press.key.keysym.scancode = code;
            press.key.keysym.sym = SDL_GetKeyFromScancode(code);
            push(press);
            frames();
        }
    }

    void type(const std::string& text) {
        for (char c : text) {
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            typed.text.windowID = m_window;
            typed.text.text[0] = c;
            push(typed);
        }
        frames();
    }

private:
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    clientprogram& m_program;
    Uint32 m_window = 0;
    point m_pointer{0, 0};
};

// The unit's picture in world pixels.
platform::rect picture_of(const unit& shown) {
    const platform::rect frame = shown.get_frame_rect();
    const int x = static_cast<int>(shown.get_draw_x());
    const int y = static_cast<int>(shown.get_draw_y());
    return {x + frame.left, y + frame.top, x + frame.right, y + frame.bottom};
}

bool inside(const platform::rect& area, int x, int y) {
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

// The pictures of the living units but one.
std::vector<platform::rect> pictures_but(const unit* left_out) {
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
    const std::vector<platform::rect> others = pictures_but(left_out);
    const platform::rect viewport = hud().get_viewport();
    const int view_x = static_cast<int>(hud().get_view_x());
    const int view_y = static_cast<int>(hud().get_view_y());
    for (int ring = 0; ring < 96; ring += 3)
        for (int dy = -ring; dy <= ring; dy += 3)
            for (int dx = -ring; dx <= ring; dx += 3) {
                const int x = world_x + dx;
                const int y = world_y + dy;
                if (!inside(within, x, y) || std::ranges::any_of(others, [&](const platform::rect& r) { return inside(r, x, y); }))
                    continue;
                const int sx = x - view_x;
                const int sy = y - view_y;
                if (sx >= viewport.left + 4 && sx < viewport.right - 4 && sy >= viewport.top + 4 && sy < viewport.bottom - 4)
                    return point{sx, sy};
            }
    return std::nullopt;
}

// Where a unit shows in the view, when it does: a point of its picture that no other unit's
// picture covers, so that a click there means this unit.
std::optional<point> on_screen(const unit& shown) {
    const platform::rect picture = picture_of(shown);
    return clear_point((picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2, picture, &shown);
}

// Bare ground near a unit, for an order to the place rather than to a unit.
std::optional<point> ground_near(const unit& near) {
    const platform::rect anywhere{-100000, -100000, 100000, 100000};
    return clear_point(static_cast<int>(near.get_x()), static_cast<int>(near.get_y()), anywhere, nullptr);
}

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

bool has_command(unit& member, std::int32_t kind) {
    for (const command* c = member.get_queue().get_head(); c != nullptr; c = c->next)
        if (c->kind == kind)
            return true;
    return false;
}

bool selected_only(const std::function<bool(const unit&)>& match) {
    thingptrlist<unit>& selection = hud().get_selection();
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
    point low{100000, 100000};
    point high{-100000, -100000};
    const int view_x = static_cast<int>(hud().get_view_x());
    const int view_y = static_cast<int>(hud().get_view_y());
    for (const unit* member : members) {
        const platform::rect picture = picture_of(*member);
        const int x = (picture.left + picture.right) / 2 - view_x;
        const int y = (picture.top + picture.bottom) / 2 - view_y;
        low = {std::min(low.x, x), std::min(low.y, y)};
        high = {std::max(high.x, x), std::max(high.y, y)};
    }
    const platform::rect viewport = hud().get_viewport();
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
            const double dx = column * tile_w + tile_w / 2 - near.get_x();
            const double dy = row * tile_h + tile_h / 2 - near.get_y();
            if (dx * dx + dy * dy < best_distance) {
                best_distance = dx * dx + dy * dy;
                best = point{column * tile_w + tile_w / 2 - static_cast<int>(hud().get_view_x()),
                             row * tile_h + tile_h / 2 - static_cast<int>(hud().get_view_y())};
            }
        }
    return best;
}

int screen_size(const char* side) {
    return theGlobals.theSettings->get_int("settings/gamesettings.ini", "graphics", side).value_or(0);
}

// The minimap pixel over a world point: the minimap sits in the panel's bottom-left corner.
point minimap_point(float world_x, float world_y) {
    const map& world = theGlobals.theMission->get_map();
    const int size = theGlobals.theSettings->get_int("settings/gamesettings.ini", "interface", "minimap size").value_or(128);
    const double scale_x = size / static_cast<double>(world.get_pixel_width());
    const double scale_y = size / static_cast<double>(world.get_pixel_height());
    const int screen_height = screen_size("height");
    const int padding = 4;
    return {padding + static_cast<int>(world_x * scale_x), screen_height - size - padding + static_cast<int>(world_y * scale_y)};
}

class bundled_campaign : public ::testing::Test {
protected:
    bundled_campaign() : m_previous(fs::current_path()) { fs::current_path(bundled_game()); }
    ~bundled_campaign() override { fs::current_path(m_previous); }

    fs::path m_previous;
};

TEST_F(bundled_campaign, first_mission_is_won_by_scripted_play_and_the_program_quits) {
    clientprogram program;
    ASSERT_TRUE(program.start_up());
    theGlobals.theSimulation->get_clock().set_fixed_step(game_step_ms);
    scripted_player you(program);
    ASSERT_TRUE(you.frames(5));

    // The login screen: a name, then on to the main menu and the campaign.
    you.click(button_centre("client/settings/screens/login.ini", "namefield"));
    you.frames(2);
    you.type("Tester");
    you.click(button_centre("client/settings/screens/login.ini", "enter"));
    you.frames(3);
    EXPECT_EQ(theGlobals.theSettings->get_string(player_settings_file(), "network", "username"), "Tester");
    you.click(button_centre("client/settings/screens/main.ini", "campaign"));
    you.frames(3);
    // The first mission's line of the list, looked for from the top as a player reads it.
    const auto picked_first = [] {
        const char* file = hud().get_mission_file();
        return file != nullptr && std::string(file).ends_with("01-first-harvest.crp");
    };
    for (int y = 54; y < 200 && !picked_first(); y += 8) {
        you.click({80, y});
        you.frames();
    }
    ASSERT_TRUE(picked_first());
    you.click(button_centre("client/settings/screens/campaign.ini", "play"));
    ASSERT_TRUE(you.frames_until([&] { return program.get_state() == GAMESTATE_IN_GAME; }, 200));
    ASSERT_NE(theGlobals.theMission, nullptr);
    EXPECT_EQ(std::string(theGlobals.theMission->get_name()), "1 - First Harvest");
    // Player number 0 stands for the local player; the other one is the enemy.
    player& you_in_game = *theGlobals.theMission->get_player(0);
    player* other = theGlobals.theMission->get_player_direct(0);
    if (other == &you_in_game)
        other = theGlobals.theMission->get_player_direct(1);
    ASSERT_NE(other, nullptr);
    player& enemy = *other;
    ASSERT_TRUE(you.frames(10));
    const std::int32_t you_number = you_in_game.get_number();
    const std::int32_t enemy_number = enemy.get_number();

    // The harvesters, boxed in, are sent to the nearest food.
    std::vector<unit*> harvesters = units_of(you_number, [](const unit& u) { return u.get_type() == HARVESTER; });
    ASSERT_FALSE(harvesters.empty());
    auto [low, high] = box_around(harvesters);
    you.drag(low, high);
    ASSERT_TRUE(selected_only([](const unit& u) { return u.get_type() == HARVESTER; })) << "the box took more than the harvesters";
    const std::optional<point> food = nearest_food(*harvesters.front());
    ASSERT_TRUE(food.has_value());
    you.click(*food, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(you.frames(2));
    for (unit* harvester : harvesters)
        EXPECT_TRUE(has_command(*harvester, CMD_HARVEST));

    // One peasant builds a house: chosen from its build buttons, placed on free ground.
    std::vector<unit*> peasants = units_of(you_number, [](const unit& u) { return u.get_type() == PEASANT; });
    ASSERT_FALSE(peasants.empty());
    unit& builder = *peasants.front();
    you.click(*on_screen(builder));
    ASSERT_TRUE(selected_only([](const unit& u) { return u.get_type() == PEASANT; }));
    you.key(SDL_SCANCODE_B);
    // The build buttons fill a 3 x 3 grid from the panel's corner, in build-slot order,
    // with the types this builder may build.
    int cell = 0;
    std::optional<point> house_button;
    for (int i = 0; i < 9; ++i) {
        const int slot = you_in_game.get_build_slot(i);
        if (you_in_game.get_unit_template(slot) == nullptr || ((builder.get_tech() >> slot) & 1) == 0)
            continue;
        if (slot == HOUSE)
            house_button = point{screen_size("width") - (3 - cell % 3) * 36 + 16,
                                 screen_size("height") - (3 - cell / 3) * 36 + 16};
        ++cell;
    }
    ASSERT_TRUE(house_button.has_value());
    you.click(*house_button);
    std::optional<point> site;
    for (int dy = -200; dy <= 200 && !site; dy += 24)
        for (int dx = 80; dx <= 320 && !site; dx += 24) {
            const int x = static_cast<int>(builder.get_x()) + dx;
            const int y = static_cast<int>(builder.get_y()) + dy;
            const platform::rect viewport = hud().get_viewport();
            const int sx = x - static_cast<int>(hud().get_view_x());
            const int sy = y - static_cast<int>(hud().get_view_y());
            if (sx < viewport.left + 40 || sx > viewport.right - 40 || sy < viewport.top + 40 || sy > viewport.bottom - 40)
                continue;
            if (hud().can_place_building(x, y, 0))
                site = point{x - static_cast<int>(hud().get_view_x()), y - static_cast<int>(hud().get_view_y())};
        }
    ASSERT_TRUE(site.has_value()) << "no free ground for a house near the builder";
    you.click(*site);
    ASSERT_TRUE(you.frames_until([&] { return !units_of(you_number, [](const unit& u) { return u.get_type() == HOUSE; }).empty(); }, 400));
    ASSERT_TRUE(you.frames_until(
        [&] {
            for (unit* house : units_of(you_number, [](const unit& u) { return u.get_type() == HOUSE; }))
                if (house->is_complete())
                    return true;
            return false;
        },
        6000));

    // The army (soldiers and archers) against the enemy: first whoever fights back, nearest
    // first, then the buildings, until none stands. Orders are given again every few seconds,
    // as a player watching the fight would.
    const auto is_army = [](const unit& u) { return u.get_type() == SOLDIER || u.get_type() == ARCHER; };
    std::vector<unit*> army = units_of(you_number, is_army);
    ASSERT_FALSE(army.empty());
    you.click(minimap_point(army.front()->get_x(), army.front()->get_y()));
    you.frames(2);
    std::tie(low, high) = box_around(army);
    you.drag(low, high);
    ASSERT_TRUE(selected_only(is_army)) << "the box took more than the army";
    ASSERT_EQ(hud().get_selection().count(), static_cast<int>(army.size()));
    int passes = 0;
    while (!you_in_game.has_won() && !you_in_game.has_lost() && passes < game_pass_limit) {
        army = units_of(you_number, is_army);
        ASSERT_FALSE(army.empty()) << "the army fell after " << passes << " frames";
        unit* target = nearest(*army.front(), units_of(enemy_number, [](const unit& u) {
                                   return u.get_status().can_move && u.get_status().can_attack;
                               }));
        if (target == nullptr)
            target = nearest(*army.front(), units_of(enemy_number, [](const unit& u) { return !u.get_status().can_move; }));
        if (target != nullptr) {
            // Over the minimap to the target, then the order on it in the view; one standing
            // behind another unit's picture is fought by an attack on the ground beside it.
            you.click(minimap_point(target->get_x(), target->get_y()));
            you.frames(2);
            if (std::optional<point> at = on_screen(*target)) {
                you.click(*at, SDL_BUTTON_RIGHT);
            } else if (std::optional<point> ground = ground_near(*target)) {
                you.key(SDL_SCANCODE_A);
                you.click(*ground);
            }
        }
        ASSERT_TRUE(you.frames(100));
        passes += 100;
    }
    ASSERT_TRUE(you_in_game.has_won()) << "after " << passes << " frames";
    EXPECT_TRUE(enemy.has_lost());

    // The win screen leads back to the campaign screen; from there to the main menu, and quit.
    you.frames(5);
    you.click(button_centre("client/settings/screens/win.ini", "continue"));
    ASSERT_TRUE(you.frames_until([&] { return program.get_state() == GAMESTATE_MENU; }, 200));
    you.frames(5);
    you.click(button_centre("client/settings/screens/campaign.ini", "back"));
    you.frames(3);
    you.click(button_centre("client/settings/screens/main.ini", "quit"));
    ASSERT_FALSE(you.frames(20)) << "the program did not quit";
    EXPECT_FALSE(program.failed());
    program.shut_down();
}

} // namespace
