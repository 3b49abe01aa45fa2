// The client's worker threads: the loading screen's frame, the minimap's sweep, the music
// thread under a flood of play requests, and the start-up loader.

#include "audio/musicwrapper.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "foundation/thingptrlist.h"
#include "foundation/thread.h"
#include "foundation/threadmsgids.h"
#include "game/clientstartup.h"
#include "game/loadingscreen.h"
#include "game/mainsettings.h"
#include "game/minimapsweep.h"
#include "game/minimapthread.h"
#include "gamefolder.h"
#include "graphics/bitmap.h"
#include "interface/gameinterface.h"
#include "musicthread.h"
#include "platform/clock.h"
#include "startuploading.h"
#include "support/log_capture.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <chrono>

#include <set>
#include <utility>

namespace {

constexpr rgb black = make_rgb(0, 0, 0);
constexpr rgb outline = make_rgb(194, 138, 54);
constexpr rgb bar = make_rgb(166, 206, 53);

// Every pixel of the caption's line, to tell two captions apart.
std::vector<rgb> caption_pixels(bitmap& screen) {
    std::vector<rgb> pixels;
    for (int y = 470; y < 495; ++y) {
        for (int x = 100; x < 400; ++x)
            pixels.push_back(screen.get_pixel(x, y));
    }
    return pixels;
}

TEST(loadingscreen, FrameShowsBarOutlineAndPicture) {
    bitmap screen;
    ASSERT_TRUE(screen.create(800, 600));
    bitmap background;
    ASSERT_TRUE(background.create(10, 10));
    background.clear(make_rgb(1, 2, 3));
    const char* caption = nullptr;
    draw_loading_frame(screen, background, 45, caption);
    EXPECT_STREQ(caption, "Loading Projectiles");
    EXPECT_EQ(screen.get_pixel(100, 500), outline);
    EXPECT_EQ(screen.get_pixel(700, 520), outline);
    EXPECT_EQ(screen.get_pixel(101, 501), outline);
    // int(0.45 x 597) = 268 pixels of bar from x = 102.
    EXPECT_EQ(screen.get_pixel(102, 502), bar);
    EXPECT_EQ(screen.get_pixel(102 + 267, 518), bar);
    EXPECT_EQ(screen.get_pixel(102 + 268, 510), black);
    EXPECT_EQ(screen.get_pixel(65, 130), make_rgb(1, 2, 3));
    EXPECT_EQ(screen.get_pixel(74, 139), make_rgb(1, 2, 3));
    EXPECT_EQ(screen.get_pixel(75, 140), black);
    const std::vector<rgb> shown = caption_pixels(screen);
    EXPECT_NE(shown, std::vector<rgb>(shown.size(), black));

    // A value without a caption keeps the last one; the bar follows the value.
    draw_loading_frame(screen, background, 12, caption);
    EXPECT_STREQ(caption, "Loading Projectiles");
    EXPECT_EQ(caption_pixels(screen), shown);
    EXPECT_EQ(screen.get_pixel(102 + 70, 510), bar);
    EXPECT_EQ(screen.get_pixel(102 + 71, 510), black);
    draw_loading_frame(screen, background, 99, caption);
    EXPECT_STREQ(caption, "Cleaning Up");
    EXPECT_NE(caption_pixels(screen), shown);
}

TEST(loadingscreen, CaptionsByProgress) {
    const std::pair<int, const char*> rows[] = {
        {1, "Initializing Interface"}, {10, "Loading Graphics"}, {2, "Starting Game"}, {15, "Loading Mission"},
        {45, "Loading Projectiles"}, {55, "Initializing Pathfinding"}, {70, "Starting AI"},
        {90, "Initializing Interface"}, {99, "Cleaning Up"}, {0, nullptr}, {12, nullptr}, {100, nullptr},
    };
    for (const auto& [progress, caption] : rows) {
        if (caption == nullptr)
            EXPECT_EQ(loading_caption(progress), nullptr) << progress;
        else
            EXPECT_STREQ(loading_caption(progress), caption) << progress;
    }
}

// A game of the small mission, loaded as the client loads one, without a window.
class workerworld : public ::testing::Test {
protected:
    void SetUp() override {
        game_root();
        ASSERT_TRUE(theGlobals.create_all(buildmode::client));
        ASSERT_TRUE(load_main_settings());
    }
    void TearDown() override {
        // Units go under the global lock, which their ends take too: the lock order holds.
        clear_units();
        theGlobals.destroy_all();
    }

    static void clear_units() {
        global_lock_guard guard;
        if (theGlobals.theUnitList != nullptr)
            theGlobals.theUnitList->clear();
    }

    // Sound started with music off: the music thread opens no track and drops every request.
    bool start_silent_music() {
        folder.write("settings/audio.ini", "[general]\nsampling rate = 22050\nsoftware channels = 16\n"
                                           "[music]\non = 0\ndirectory = music\n[sfx]\ndirectory = sfx\n");
        return start_sound();
    }

    void load_small_mission() {
        ASSERT_TRUE(load_game_mission(SMALL_MISSION));
        theGlobals.theLocalPlayer = theGlobals.theMission->get_player(0)->get_number();
    }

    gamecopy folder;
};

std::set<std::pair<int, int>> coloured_pixels(bitmap& picture, rgb colour) {
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < picture.get_height(); ++y) {
        for (int x = 0; x < picture.get_width(); ++x) {
            if (picture.get_pixel(x, y) == colour)
                found.insert({x, y});
        }
    }
    return found;
}

// A stop queued ahead of TM_START ends a thread before it begins, so the tests that stop a
// thread let it first show, by its log line, that it has begun.
bool logged_soon(const log_capture& log, const std::string& line) {
    for (int i = 0; i < 10000 && !log.contains(line); ++i)
        platform::sleep_ms(1);
    return log.contains(line);
}

// Runs the worker through one whole sweep and the start of the next.
void sweep(minimapworker& worker) {
    while (!worker.step()) {
    }
    while (!worker.step()) {
    }
}

TEST_F(workerworld, MinimapDrawsSeenUnitsAsDotsOfTheirOwnersColour) {
    load_small_mission();
    mission& world = *theGlobals.theMission;
    const int width = world.get_map().get_pixel_width();
    const int height = world.get_map().get_pixel_height();
    player& local = *world.get_player(0);
    std::vector<unit*> own;
    std::vector<unit*> others;
    {
        global_lock_guard guard;
        nodeptr<unit> at;
        theGlobals.theUnitList->get_first(at);
        for (unit* u = theGlobals.theUnitList->get(at); u != nullptr; theGlobals.theUnitList->increment(at),
                  u = theGlobals.theUnitList->get(at))
            (u->get_owner() == local.get_number() ? own : others).push_back(u);
    }
    ASSERT_GE(own.size(), 3u);
    ASSERT_FALSE(others.empty());
    // Corners of the map, and a unit whose owner is no player.
    own[0]->place_at(0.0f, 0.0f);
    own[1]->place_at(static_cast<float>(width), static_cast<float>(height));
    own[2]->place_at(static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f);
    for (std::size_t i = 3; i < own.size(); ++i)
        own[i]->set_owner(77);

    minimapsweep out;
    minimapworker worker(128, 128, out);
    sweep(worker);
    bitmap shown;
    ASSERT_TRUE(shown.create(128, 128));
    ASSERT_TRUE(out.show(shown));
    EXPECT_FALSE(out.show(shown));
    const std::set<std::pair<int, int>> expected = {{0, 0}, {127, 127}, {63, 63}, {64, 63}, {63, 64}, {64, 64}};
    EXPECT_EQ(coloured_pixels(shown, local.get_color()), expected);
    // The other player's units are under the local player's fog: none shows.
    const player* enemy = world.get_player(others.front()->get_owner());
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(coloured_pixels(shown, enemy->get_color()).empty());

    // A unit that falls leaves the minimap with the next sweep, dying or dead.
    for (const std::int32_t fallen : {US_DYING, US_DEAD}) {
        {
            global_lock_guard guard;
            own[2]->set_state(fallen);
        }
        sweep(worker);
        ASSERT_TRUE(out.show(shown));
        EXPECT_EQ(coloured_pixels(shown, local.get_color()), (std::set<std::pair<int, int>>{{0, 0}, {127, 127}}))
            << "state " << fallen;
    }
}

TEST_F(workerworld, MinimapOfNoUnitsIsThePreview) {
    load_small_mission();
    clear_units();
    minimapsweep out;
    minimapworker worker(128, 128, out);
    EXPECT_TRUE(worker.step());
    EXPECT_TRUE(worker.step());
    bitmap preview;
    ASSERT_TRUE(preview.create(128, 128));
    theGlobals.theMission->draw_preview(preview, 0, 0);
    bitmap shown;
    ASSERT_TRUE(shown.create(128, 128));
    ASSERT_TRUE(out.show(shown));
    for (int y = 0; y < 128; y += 9) {
        for (int x = 0; x < 128; x += 9)
            ASSERT_EQ(shown.get_pixel(x, y), preview.get_pixel(x, y)) << x << "," << y;
    }
}

// The minimap thread of a game, its sweeps going to out.
void start_minimap(thread& minimap, minimapsweep& out) {
    ASSERT_TRUE(minimap.start(minimap_thread));
    minimapsweep* target = &out;
    minimap.post(TM_STUFF, sizeof target, &target);
}

TEST_F(workerworld, MinimapThreadStopsInAGame) {
    ASSERT_TRUE(theGlobals.theInterface->get_minimap_surface().create(128, 128));
    load_small_mission();
    minimapsweep out;
    thread minimap;
    start_minimap(minimap, out);
    bitmap shown;
    ASSERT_TRUE(shown.create(128, 128));
    // The first sweep of a game comes at once: the thread starts past the list's end.
    while (!out.show(shown)) {
        platform::sleep_ms(1);
    }
    minimap.stop();
}

TEST_F(workerworld, MinimapThreadRestsWhileNoOneShowsItsPictures) {
    ASSERT_TRUE(theGlobals.theInterface->get_minimap_surface().create(128, 128));
    load_small_mission();
    // A crowded game, whose sweeps take a while.
    unit crowd;
    {
        global_lock_guard guard;
        crowd = *snapshot(*theGlobals.theUnitList).front();
    }
    for (int i = 0; i < 5000; ++i)
        spawn_unit(crowd, false);
    minimapsweep out;
    thread minimap;
    start_minimap(minimap, out);
    bitmap shown;
    ASSERT_TRUE(shown.create(128, 128));
    for (int frames = 0; frames < 2; ++frames) {
        while (!out.show(shown))
            platform::sleep_ms(1);
    }

    // No frame shows the minimap meanwhile: the thread finishes the sweep it is on and waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!out.unseen() && std::chrono::steady_clock::now() < deadline)
        platform::sleep_ms(1);
    const std::uint64_t cpu_before = platform::process_cpu_ms();
    platform::sleep_ms(1000);
    EXPECT_LT(platform::process_cpu_ms() - cpu_before, 50u);
    // The next frame shows that sweep, and sweeping goes on.
    EXPECT_TRUE(out.show(shown));
    while (!out.show(shown) && std::chrono::steady_clock::now() < deadline)
        platform::sleep_ms(1);
    EXPECT_LT(std::chrono::steady_clock::now(), deadline);
    minimap.stop();
}

TEST_F(workerworld, MusicThreadTakesAFloodOfPlayRequests) {
    // Sound is off: no track is opened, and every request is taken and dropped.
    ASSERT_TRUE(start_silent_music());
    log_capture log;
    thread music;
    ASSERT_TRUE(music.start(music_thread));
    ASSERT_TRUE(logged_soon(log, "music_thread - no problems loading the music.\n"));
    for (int i = 0; i < 10000; ++i)
        music.post(TM_PLAY);
    music.stop();
    EXPECT_FALSE(log.contains("Error playing"));
}

// Its rest between looks at the track is 200 ms; a stop ends it at once, so the game's end does
// not wait it out. The loading line is logged just before the first rest.
TEST_F(workerworld, MusicThreadEndsAtOnceWhenStopped) {
    ASSERT_TRUE(start_silent_music());
    log_capture log;
    thread music;
    ASSERT_TRUE(music.start(music_thread));
    ASSERT_TRUE(logged_soon(log, "music_thread - no problems loading the music.\n"));
    const auto start = std::chrono::steady_clock::now();
    music.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST_F(workerworld, MusicThreadWithoutMusicFolderIdlesUntilStopped) {
    folder.write("settings/audio.ini", "[general]\nsampling rate = 22050\nsoftware channels = 16\n[music]\non = 1\n");
    ASSERT_TRUE(theGlobals.theSettings->load("settings/audio.ini"));
    log_capture log;
    thread music;
    ASSERT_TRUE(music.start(music_thread));
    ASSERT_TRUE(logged_soon(log, "music_thread - Problems occoured while loading the music.\n"));
    EXPECT_TRUE(log.contains("music_thread - Error: All necessary settings were not specified in main settings file "
                             "(settings/audio.ini).\n"));
    music.post(TM_PLAY);
    music.stop();
}

TEST_F(workerworld, StartupLoaderFillsTheBinsAndKeysPicturesByTheirCorner) {
    ASSERT_TRUE(start_sound());
    log_capture log;
    thread loader;
    ASSERT_TRUE(loader.start(startup_loading_thread));
    ASSERT_TRUE(loader.wait(platform::wait_forever));
    EXPECT_TRUE(log.contains("startup_loading_thread - no problems loading unit graphics.\n"));
    EXPECT_TRUE(log.contains("startup_loading_thread - no problems loading sound effects.\n"));
    resourcebin<bitmap>& graphics = *theGlobals.theGraphicsBin;
    ASSERT_GT(graphics.size(), 0);
    EXPECT_GT(theGlobals.thePortraitBin->size(), 0);
    EXPECT_GT(theGlobals.theDoodadBin->size(), 0);
    EXPECT_GT(theGlobals.theSfxBin->size(), 0);
    for (int i = 0; i < graphics.size(); ++i) {
        if (graphics[i].has_surface()) {
            EXPECT_TRUE(graphics[i].is_keyed()) << i;
            EXPECT_EQ(graphics[i].get_surface()->color_key(), rgb_to_pixel(graphics[i].get_pixel(0, 0))) << i;
        }
    }
}

TEST_F(workerworld, StartupLoaderStoppedBetweenFilesLoadsNoLaterBin) {
    ASSERT_TRUE(start_sound());
    int asked = 0;
    EXPECT_FALSE(load_bitmap_bins([&] { return ++asked == 3; }));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(theGlobals.theGraphicsBin->size(), 0);
    EXPECT_EQ(theGlobals.thePortraitBin->size(), 0);
    EXPECT_EQ(theGlobals.theDoodadBin->size(), 0);
    EXPECT_FALSE(load_sfx_bin([] { return true; }));
    EXPECT_EQ(theGlobals.theSfxBin->size(), 0);
}

TEST_F(workerworld, StartupLoaderStoppedAtOnceLoadsNothing) {
    log_capture log;
    thread loader;
    ASSERT_TRUE(loader.start(startup_loading_thread));
    loader.stop();
    // A stop ahead of the start leaves at once; otherwise at most the pictures are loaded.
    EXPECT_FALSE(log.contains("sound effects"));
}

} // namespace
