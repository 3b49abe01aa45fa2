// The selection as a player handles it in the bundled first mission, through the client's
// window: Shift+click, control groups, units dying while selected, the hero keys, a
// building's Upgrade button, a second peasant sent to help raise a Barracks, a chat line typed
// alone, and a full-screen display that shows the picture scaled.
//
// With DROSK_SHOTS naming a folder, the window's pixels with 2, 4 and 8 units selected are
// saved there as panel_<n>.bmp.

#include "bundledgame.h"
#include "clientprogram.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/settings.h"
#include "game/clientstartup.h"
#include "graphics/bitmap.h"
#include "graphics/ddrawwrapper.h"
#include "interface/gameinterface.h"
#include "platform/video.h"
#include "platform/window.h"
#include "scriptedplayer.h"
#include "support/temp_dir.h"
#include "viewpoints.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/simulation.h"
#include "world/unit.h"
#include "world/unitdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

gameinterface& hud() { return *theGlobals.theInterface; }

std::set<unit*> selection() {
    std::set<unit*> units;
    thingptrlist<unit>& list = hud().get_selection();
    nodeptr<unit> at;
    list.get_first(at);
    for (unit* u = list.get(at); u != nullptr; list.increment(at), u = list.get(at))
        units.insert(u);
    EXPECT_EQ(hud().get_selection_count(), static_cast<int>(units.size()));
    return units;
}

std::set<unit*> group(int index) {
    std::set<unit*> units;
    thingptrlist<unit>& list = hud().get_group(index);
    nodeptr<unit> at;
    list.get_first(at);
    for (unit* u = list.get(at); u != nullptr; list.increment(at), u = list.get(at))
        units.insert(u);
    return units;
}

bool is_army(const unit& u) { return u.get_type() == SOLDIER || u.get_type() == ARCHER; }

// Two units of the list that show in the view together, after the view moved to the first.
std::pair<unit*, unit*> two_on_screen(scripted_player& you, const std::vector<unit*>& units) {
    for (unit* first : units) {
        you.click(minimap_point(first->get_x(), first->get_y()));
        you.frames(2);
        if (!on_screen(*first))
            continue;
        for (unit* second : units)
            if (second != first && on_screen(*second))
                return {first, second};
    }
    return {nullptr, nullptr};
}

// The game settings with lines replaced, put back as they were when it goes.
class changed_game_settings {
public:
    explicit changed_game_settings(const std::vector<std::pair<std::string, std::string>>& replacements)
        : m_kept(read_text(file)) {
        std::string changed = m_kept;
        for (const auto& [pattern, line] : replacements)
            changed = std::regex_replace(changed, std::regex(pattern), line);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << changed;
    }
    ~changed_game_settings() { std::ofstream(file, std::ios::binary | std::ios::trunc) << m_kept; }
    changed_game_settings(const changed_game_settings&) = delete;
    changed_game_settings& operator=(const changed_game_settings&) = delete;

private:
    static constexpr const char* file = "settings/gamesettings.ini";
    std::string m_kept;
};

class bundled_selection : public ::testing::Test {
protected:
    bundled_selection() : m_previous(fs::current_path()) { fs::current_path(bundled_game()); }
    ~bundled_selection() override { fs::current_path(m_previous); }

    // The client, started into the first mission on the game's fixed clock.
    void start() {
        you = play_first_mission(program);
        ASSERT_NE(you, nullptr);
        you_number = theGlobals.theMission->get_player(0)->get_number();
    }

    void TearDown() override {
        if (you != nullptr)
            program.shut_down();
    }

    fs::path m_previous;
    clientprogram program;
    std::unique_ptr<scripted_player> you;
    std::int32_t you_number = -1;
};

TEST_F(bundled_selection, shift_click_adds_groups_and_the_selection_lose_the_dead_and_hero_keys_pick_the_hero) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::vector<unit*> army = units_of(you_number, is_army);
    ASSERT_GE(army.size(), 3u);
    const std::pair<unit*, unit*> pair = two_on_screen(*you, army);
    unit* first = pair.first;
    unit* second = pair.second;
    ASSERT_NE(first, nullptr) << "no two soldiers show together";

    // A click takes one unit; Shift+click adds another, and the frames the button is held
    // down in (when the game repeats the box under the pointer) keep the first.
    you->click(*on_screen(*first));
    EXPECT_EQ(selection(), (std::set<unit*>{first}));
    you->hold(SDL_SCANCODE_LSHIFT, true);
    you->point_at(*on_screen(*second));
    you->button(SDL_BUTTON_LEFT, true);
    you->frames(3);
    you->button(SDL_BUTTON_LEFT, false);
    you->hold(SDL_SCANCODE_LSHIFT, false);
    you->frames(2);
    EXPECT_EQ(selection(), (std::set<unit*>{first, second})) << "Shift+click adds";

    // Ctrl+1 keeps the pair as group 1. Then one dies: it leaves the selection and the group
    // in the frame it dies, before anything reads them.
    you->hold(SDL_SCANCODE_LCTRL, true);
    you->key(SDL_SCANCODE_1);
    you->hold(SDL_SCANCODE_LCTRL, false);
    EXPECT_EQ(group(0), (std::set<unit*>{first, second}));
    {
        global_lock_guard guard;
        second->set_health(0.0f);
    }
    you->frames(1);
    EXPECT_EQ(selection(), (std::set<unit*>{first})) << "the dead leave the selection";
    EXPECT_FALSE(second->is_selected());
    EXPECT_EQ(group(0), (std::set<unit*>{first})) << "the dead leave their group";
    // An order now reaches only the living one.
    const std::optional<point> ground = ground_near(*first);
    ASSERT_TRUE(ground.has_value());
    you->click(*ground, SDL_BUTTON_RIGHT);
    you->frames(2);
    EXPECT_TRUE(has_command(*first, CMD_MOVE));
    EXPECT_FALSE(has_command(*second, CMD_MOVE));
    // A click on bare ground empties the selection; the group brings back only the living.
    ASSERT_TRUE(you->frames_until([&] { return !has_command(*first, CMD_MOVE); }, 600)) << "the walk never ended";
    you->click(*ground_near(*first));
    you->frames(2);
    EXPECT_TRUE(selection().empty());
    you->key(SDL_SCANCODE_1);
    EXPECT_EQ(selection(), (std::set<unit*>{first}));

    // F1, held as a hand holds a key, picks the player's hero and keeps it.
    unit* hero = nullptr;
    for (unit* u : army)
        if (u != first && u != second)
            hero = u;
    {
        global_lock_guard guard;
        hero->set_hero(true);
    }
    you->click(*ground_near(*first));
    you->hold(SDL_SCANCODE_F1, true);
    you->frames(6);
    you->hold(SDL_SCANCODE_F1, false);
    EXPECT_EQ(selection(), (std::set<unit*>{hero})) << "next hero";
    you->click(*ground_near(*first));
    you->hold(SDL_SCANCODE_F2, true);
    you->frames(6);
    you->hold(SDL_SCANCODE_F2, false);
    EXPECT_EQ(selection(), (std::set<unit*>{hero})) << "previous hero";

    // A chat line typed in a game without a server shows in the chat area.
    you->key(SDL_SCANCODE_T);
    you->type("hello");
    you->key(SDL_SCANCODE_RETURN);
    you->frames(2);
    thingptrlist<chatfield>& lines = hud().get_chat_lines();
    ASSERT_EQ(lines.count(), 1);
    nodeptr<chatfield> line;
    lines.get_first(line);
    EXPECT_STREQ(lines.get(line)->get_text(), "hello");

    // The panel with 2, 4 and 8 units of several kinds, for a look.
    std::vector<unit*> shown = units_of(you_number, [](const unit& u) { return u.get_status().can_move; });
    for (std::size_t count : {2u, 4u, 8u}) {
        if (shown.size() < count)
            break;
        hud().clear_selection(hud().get_selection());
        for (std::size_t i = 0; i < count; ++i)
            hud().add_to_selection(*shown[shown.size() - 1 - i * shown.size() / count]);
        hud().sort_selection();
        you->frames(2);
        save_shot(program, "panel_" + std::to_string(count));
    }
}

// The Keep's Upgrade button arms a target; the peasant clicked walks into the Keep.
TEST_F(bundled_selection, the_keeps_upgrade_button_sends_the_clicked_peasant_in) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::vector<unit*> keeps = units_of(you_number, [](const unit& u) { return u.get_type() == KEEP; });
    ASSERT_FALSE(keeps.empty());
    unit& keep = *keeps.front();
    you->click(minimap_point(keep.get_x(), keep.get_y()));
    you->frames(2);
    unit* peasant = nullptr;
    for (unit* u : units_of(you_number, [](const unit& u) { return u.get_type() == PEASANT; }))
        if (on_screen(*u))
            peasant = u;
    ASSERT_NE(peasant, nullptr) << "no peasant in view near the keep";
    ASSERT_TRUE(on_screen(keep).has_value());
    you->click(*on_screen(keep));
    ASSERT_EQ(selection(), (std::set<unit*>{&keep}));
    you->click(command_button("upgradebutton"));
    EXPECT_EQ(hud().get_input().get_mode().command, icmd::UPGRADE);
    you->click(*on_screen(*peasant));
    you->frames(2);
    ASSERT_TRUE(has_command(*peasant, CMD_UPGRADE)) << "the peasant was not sent to the keep";
    EXPECT_EQ(peasant->get_command_target(), &keep);
}

// A second peasant right-clicked onto a Barracks going up helps build it: it swings at the
// site until the Barracks stands, and stays a peasant, rather than wait there to be upgraded.
TEST_F(bundled_selection, a_peasant_right_clicked_onto_an_unfinished_barracks_helps_build_it) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto is_peasant = [](const unit& u) { return u.get_type() == PEASANT; };
    const auto is_barracks = [](const unit& u) { return u.get_type() == BARRACKS; };
    const std::vector<unit*> peasants = units_of(you_number, is_peasant);
    ASSERT_GE(peasants.size(), 2u);
    unit& builder = *peasants.front();
    you->click(minimap_point(builder.get_x(), builder.get_y()));
    you->frames(2);
    const std::vector<unit*> standing = units_of(you_number, is_barracks);
    ASSERT_TRUE(on_screen(builder).has_value());
    you->click(*on_screen(builder));
    ASSERT_EQ(selection(), (std::set<unit*>{&builder}));
    ASSERT_TRUE(place_building(*you, *theGlobals.theMission->get_player(0), builder, BARRACKS));
    unit* site = nullptr;
    ASSERT_TRUE(you->frames_until(
        [&] {
            for (unit* barracks : units_of(you_number, is_barracks))
                if (std::ranges::find(standing, barracks) == standing.end())
                    site = barracks;
            return site != nullptr;
        },
        400))
        << "the Barracks was not begun";
    unit* helper = nullptr;
    for (unit* peasant : peasants)
        if (peasant != &builder && on_screen(*peasant))
            helper = peasant;
    ASSERT_NE(helper, nullptr) << "no second peasant in view";
    you->click(*on_screen(*helper));
    ASSERT_EQ(selection(), (std::set<unit*>{helper}));
    ASSERT_FALSE(site->is_complete());
    ASSERT_TRUE(on_screen(*site).has_value());
    you->click(*on_screen(*site), SDL_BUTTON_RIGHT);
    you->frames(2);
    EXPECT_TRUE(has_command(*helper, CMD_BUILD)) << "command " << helper->get_command_kind();
    EXPECT_FALSE(has_command(*helper, CMD_UPGRADE));

    bool swung = false;
    ASSERT_TRUE(you->frames_until(
        [&] {
            swung = swung || (helper->get_state() == US_ATTACK && helper->get_command_target() == site);
            return site->is_complete();
        },
        4000))
        << "the Barracks was not finished";
    EXPECT_TRUE(swung) << "the second peasant did not work on the site";
    you->frames(200);
    EXPECT_EQ(std::ranges::count(units_of(you_number, is_peasant), helper), 1) << "the second peasant is a peasant no more";
    for (const std::string& line : chat_lines())
        EXPECT_NE(line, "The Barracks is not finished.");
}

// Full screen shows the 800 x 600 picture scaled onto the display; the pointer lands on the
// picture's pixel it is shown over, on every screen of the menus and in the game.
TEST_F(bundled_selection, full_screen_points_at_the_pixel_shown_under_the_pointer) {
    const changed_game_settings full_screen{{{"fullscreen *= *0", "fullscreen = 1"}}};
    ASSERT_TRUE(program.start_up());
    const platform::viewport_rect area = program.get_window().viewport();
    if (area.width == program.get_window().width() && area.height == program.get_window().height()) {
        program.shut_down();
        GTEST_SKIP() << "the display is as large as the picture";
    }
    theGlobals.theSimulation->get_clock().set_fixed_step(game_step_ms);
    you = std::make_unique<scripted_player>(program);
    ASSERT_TRUE(you->frames(5));
    // Every pointer move checks that the game's cursor stands on the pixel meant.
    ASSERT_TRUE(start_first_mission(*you, program));
    you->frames(10);
    const std::vector<unit*> army = units_of(theGlobals.theMission->get_player(0)->get_number(), is_army);
    ASSERT_FALSE(army.empty());
    you->click(minimap_point(army.front()->get_x(), army.front()->get_y()));
    you->frames(2);
    ASSERT_TRUE(on_screen(*army.front()).has_value());
    you->click(*on_screen(*army.front()));
    EXPECT_EQ(selection(), (std::set<unit*>{army.front()}));
}

// A window larger than the picture shows the 800 x 600 picture scaled to fill it, the panel
// across the window's bottom, and the panel's buttons take clicks where they are shown.
TEST_F(bundled_selection, a_larger_window_shows_the_picture_scaled_with_the_panel_at_its_bottom) {
    const changed_game_settings larger{{{"width *= *800", "width = 1024"}, {"height *= *600", "height = 768"}}};
    ASSERT_NO_FATAL_FAILURE(start());
    const platform::window& shown = program.get_window();
    EXPECT_EQ(shown.width(), PICTURE_WIDTH);
    EXPECT_EQ(shown.height(), PICTURE_HEIGHT);
    const platform::viewport_rect area = shown.viewport();
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.y, 0);
    EXPECT_EQ(area.width, 1024);
    EXPECT_EQ(area.height, 768);

    // Every shown pixel of the window's bottom quarter, the panel's place, is the picture's
    // pixel under it (or a neighbour's, as scaling rounds).
    you->frames(2);
    bitmap picture;
    ddraw.get_back_buffer(picture);
    EXPECT_EQ(picture.get_width(), PICTURE_WIDTH);
    const platform::surface_ptr window_pixels = platform::read_window_pixels(shown);
    ASSERT_NE(window_pixels, nullptr);
    ASSERT_EQ(window_pixels->width(), 1024);
    ASSERT_EQ(window_pixels->height(), 768);
    int wrong = 0;
    for (int y = 576; y < 768; y += 7)
        for (int x = 0; x < 1024; x += 5) {
            const rgb seen = rgb_from_pixel(window_pixels->row(y)[x]);
            const int px = x * PICTURE_WIDTH / 1024;
            const int py = y * PICTURE_HEIGHT / 768;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int cx = std::clamp(px + dx, 0, PICTURE_WIDTH - 1);
                    const int cy = std::clamp(py + dy, 0, PICTURE_HEIGHT - 1);
                    const rgb drawn = picture.get_pixel(cx, cy);
                    near = drawn.r == seen.r && drawn.g == seen.g && drawn.b == seen.b;
                }
            wrong += near ? 0 : 1;
        }
    EXPECT_EQ(wrong, 0);

    // The Keep's Upgrade button, clicked where the scaled panel shows it, arms its target.
    const std::vector<unit*> keeps = units_of(you_number, [](const unit& u) { return u.get_type() == KEEP; });
    ASSERT_FALSE(keeps.empty());
    you->click(minimap_point(keeps.front()->get_x(), keeps.front()->get_y()));
    you->frames(2);
    ASSERT_TRUE(on_screen(*keeps.front()).has_value());
    you->click(*on_screen(*keeps.front()));
    ASSERT_EQ(selection(), (std::set<unit*>{keeps.front()}));
    you->click(command_button("upgradebutton"));
    EXPECT_EQ(hud().get_input().get_mode().command, icmd::UPGRADE);
    save_shot(program, "window_1024x768");
}

} // namespace
