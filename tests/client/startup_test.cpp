// The client's start-up over broken game folders, the game settings file, and the choice of
// mission for a game that names none.

#include "clientprogram.h"
#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "game/clientstartup.h"
#include "game/mainsettings.h"
#include "gamefolder.h"
#include "interface/gameinterface.h"
#include "network/cclient.h"
#include "support/log_capture.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// One way to break the game folder, with the log lines that start-up must then write exactly once
// each.
struct badfolder {
    const char* name;
    std::string settings;
    std::vector<const char*> logged;
    // Null leaves the folder as linked, so the settings text is the only thing that differs.
    const char* replaced = nullptr;  // a file of the folder written with content
    const char* content = "";
};

std::vector<badfolder> bad_folders() {
    // Most cases start from the working settings and drop or replace single lines, so the messages
    // can be traced to that one change.
    const std::string good = game_settings_text();
    return {
        {"a settings file of wrong syntax is missing its keys", "[graphics\nwidth = 800\n",
         {"load_main_settings - Error: Graphics settings not found\n",
          "Error: Failed to load necessary settings (settings/gamesettings.ini)"}},
        {"no [sounds] section", without_line(without_line(without_line(good, "duplicate effects"),
                                                          "sound effect volume"), "music volume"),
         {"load_main_settings - Error: Sound settings not found\n"}},
        {"one key of [graphics] and one of [interface]",
         without_line(without_line(good, "height ="), "scroll rate"),
         {"load_main_settings - Error: Graphics settings not found\n",
          "load_main_settings - Error: Interface settings not found\n"}},
        {"a minimap size of 0", with_line(good, "minimap size", "minimap size = 0"),
         {"load_main_settings - Error: Interface settings not found\n"}},
        {"no sfx bin named", without_line(good, "sfx bin"),
         {"load_main_settings - Error: Settings files settings not found\n"}},
        {"a missing audio file", with_line(good, "audio =", "audio = settings/noaudio.ini"),
         {"start_sound() Error: Failed to load settings/noaudio.ini\n"}},
        {"an empty interface layout file", good, {"Error: Failed to initalize the game interface.\n"},
         "settings/buttons.ini", "; nothing\n"},
    };
}

TEST(clientstartup, BadGameFoldersEndTheStartWithTheirMessages) {
    for (const badfolder& bad : bad_folders()) {
        SCOPED_TRACE(bad.name);
        // The folder has to exist before the program, since it sets the working folder against
        // which start_up resolves paths such as settings/gamesettings.ini. Locals are destroyed in
        // reverse order, so the program is gone before the working folder changes back.
        gamecopy folder(bad.settings);
        if (bad.replaced != nullptr)
            folder.write(bad.replaced, bad.content);
        log_capture log;
        clientprogram program;
        EXPECT_FALSE(program.start_up());
        for (const char* line : bad.logged)
            EXPECT_EQ(log.count(line), 1) << line;
        // Called after a failed start as well, so shut_down has to cope with a program that was
        // only partly brought up.
        program.shut_down();
    }
}

TEST(clientstartup, MissingGameSettingsFileEndsTheStart) {
    gamecopy folder;
    folder.remove("settings/gamesettings.ini");
    log_capture log;
    clientprogram program;
    // Capturing begins right before start_up, and the text is compared whole, so any further
    // output on stderr fails the test.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(program.start_up());
    // The player is told which file, not only the log.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "DROSK: Error: Failed to load necessary settings (settings/gamesettings.ini)\n");
    EXPECT_TRUE(log.contains("load_main_settings - Error: Failed to load main settings file (settings/gamesettings.ini).\n"));
    EXPECT_TRUE(log.contains("Error: Failed to load necessary settings (settings/gamesettings.ini)"));
}

// A sound driver that does not exist: no device opens while the object lives.
class nosounddevice {
public:
    // Remembers whether the variable was set at all, because an unset variable and an empty one
    // must be restored differently. The value is copied into a string before setenv runs, since
    // the pointer from getenv may not stay valid after that. SDL reads this variable when it opens
    // its audio, so the object must be created before start_up.
    nosounddevice() : m_had(std::getenv("SDL_AUDIODRIVER") != nullptr) {
        if (m_had)
            m_kept = std::getenv("SDL_AUDIODRIVER");
        setenv("SDL_AUDIODRIVER", "nosuchdevice", 1);
    }
    ~nosounddevice() {
        if (m_had)
            setenv("SDL_AUDIODRIVER", m_kept.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    // A copy's destructor would put the variable back while the other object still relies on the
    // false driver.
    nosounddevice(const nosounddevice&) = delete;
    nosounddevice& operator=(const nosounddevice&) = delete;

private:
    bool m_had;
    std::string m_kept;
};

TEST(clientstartup, NoSoundDevicePlaysSilently) {
    gamecopy folder;
    nosounddevice none;
    log_capture log;
    clientprogram program;
    // The lack of a device is not a start-up failure: the program logs that it plays without
    // sound, and the line for a failed sound initialization must not appear.
    EXPECT_TRUE(program.start_up());
    program.shut_down();
    EXPECT_TRUE(log.contains("Audio: no sound device could be opened; the game plays without sound\n"));
    EXPECT_FALSE(log.contains("start_sound() Failed to initialize fMod.\n"));
}

TEST(clientstartup, SoundOffTouchesNoDevice) {
    gamecopy folder;
    // Replaces the linked audio settings by ones with music switched off; start-up has to succeed
    // even though the driver chosen below does not exist.
    folder.write("settings/audio.ini", "[general]\nsampling rate = 22050\nsoftware channels = 16\n"
                                       "[music]\non = 0\ndirectory = music\n[sfx]\ndirectory = sfx\n");
    nosounddevice none;
    clientprogram program;
    EXPECT_TRUE(program.start_up());
    program.shut_down();
}

TEST(clientstartup, MissingBinLeavesTheGameWithoutItsPictures) {
    gamecopy folder(with_line(game_settings_text(), "graphics bin", "graphics bin = settings/nobin.ini"));
    log_capture log;
    clientprogram program;
    ASSERT_TRUE(program.start_up());
    // The first game waits for the loading thread, which ends although it failed.
    theGlobals.theInterface->set_mission_file(SMALL_MISSION);
    theGlobals.theInterface->set_state(GAMESTATE_LOAD_GAME);
    // Five passes are enough because the load waits for the loader inside a pass instead of
    // polling over many. The assertion ends the test if the message loop stops before the game is
    // reached.
    for (int i = 0; i < 5 && program.get_state() != GAMESTATE_IN_GAME; ++i)
        ASSERT_TRUE(program.run_pass());
    EXPECT_EQ(program.get_state(), GAMESTATE_IN_GAME);
    EXPECT_TRUE(log.contains("startup_loading_thread - Failed to initialize bitmap bin\n"));
    EXPECT_TRUE(log.contains("startup_loading_thread - problems occoured when loading the unit graphics!\n"));
    // The loader gives up at the bitmap bin, before the step that reports on the sound effects, so
    // no such line may appear.
    EXPECT_FALSE(log.contains("loading sound effects"));
}

TEST(clientstartup, MissingLoadingPictureOnlyLeavesTheScreenBare) {
    // Unlike the keys dropped in bad_folders, this one is not required: start_up still succeeds
    // and the loss is only logged.
    gamecopy folder(without_line(game_settings_text(), "background image"));
    log_capture log;
    clientprogram program;
    EXPECT_TRUE(program.start_up());
    program.shut_down();
    EXPECT_TRUE(log.contains("loading_screen_thread - Error: settings for the loading screen were not found\n"));
}

// Runs load_main_settings and load_game_mission without a clientprogram, so the fixture creates
// and destroys the globals that the program would otherwise provide.
class mainsettingstest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared folder is made with globals of its own, before the test's.
        game_root();
        ASSERT_TRUE(theGlobals.create_all(buildmode::client));
    }
    void TearDown() override { theGlobals.destroy_all(); }
};

TEST_F(mainsettingstest, RuleValuesGoToTheirGlobals) {
    std::string text = game_settings_text();
    // Apart from circular sight, each rule gets a different number, so a value stored in the wrong
    // global or array place shows. The 256 is 0x100, whose low byte is 0, hence the false expected
    // below.
    const std::vector<std::pair<const char*, const char*>> values = {
        {"circular sight", "circular sight = 256"},   // only the low byte counts
        {"food per buy", "food per buy = 11"},        {"food per sell", "food per sell = 12"},
        {"gold per buy", "gold per buy = 13"},        {"gold per sell", "gold per sell = 14"},
        {"food intake rate", "food intake rate = 15"}, {"hunger damage rate", "hunger damage rate = 16"},
        {"damage percent", "damage percent bonus = 21"}, {"speed percent", "speed percent bonus = 22"},
        {"food capacity", "food capacity percent bonus = 23"}, {"health percent", "health percent bonus = 24"},
        {"regen percent", "regen percent bonus = 25"}, {"attack speed", "attack speed percent bonus = 26"},
        {"maximum number", "maximum number of heroes = 5"}, {"hero inflation", "hero inflation rate = 7"},
    };
    for (const auto& [start, line] : values)
        text = with_line(text, start, line);
    gamecopy folder(text);
    // Any value but 0 would do; it makes the reset to 0 by load_main_settings visible.
    theGlobals.theNextUnitId = 99;
    ASSERT_TRUE(load_main_settings());
    const globals& g = theGlobals;
    EXPECT_FALSE(g.theCircularSight);
    // The array holds the sell rate before the buy rate, food before gold, while the table above
    // lists buy first: 12, 11, 14, 13.
    EXPECT_EQ(g.theTradeRates, (std::array<std::int32_t, 4>{12, 11, 14, 13}));
    EXPECT_EQ(g.theHeroBonuses, (std::array<std::int32_t, 6>{21, 22, 23, 24, 25, 26}));
    EXPECT_EQ(g.theFoodIntakeRate, 15);
    EXPECT_EQ(g.theHungerDamageRate, 16);
    EXPECT_EQ(g.theMaxHeroes, 5);
    EXPECT_EQ(g.theHeroInflationRate, 7);
    EXPECT_EQ(g.theNextUnitId, 0);
}

TEST_F(mainsettingstest, MissingOptionalKeysCountAsZero) {
    std::string text = game_settings_text();
    // "ingamemenu" and "doodad bin" are dropped along with the rule values only to show that the
    // load succeeds without them.
    for (const char* start : {"damage percent", "speed percent", "food capacity", "health percent", "regen percent",
                              "attack speed", "maximum number", "hero inflation", "ingamemenu", "doodad bin"})
        text = without_line(text, start);
    gamecopy folder(text);
    ASSERT_TRUE(load_main_settings());
    EXPECT_EQ(theGlobals.theHeroBonuses, (std::array<std::int32_t, 6>{}));
    EXPECT_EQ(theGlobals.theMaxHeroes, 0);
}

// The built-in missions of a game started with no mission named take turns, moving on only
// after a good load. The two differ in map size, so each load shows which one it was.
TEST_F(mainsettingstest, UnnamedGamesTakeTheBuiltInMissionsInTurn) {
    gamecopy folder;
    ASSERT_TRUE(load_main_settings());
    namespace fs = std::filesystem;
    // delmar.crp belongs beside the game folder, not in it, so a missions folder has to be made
    // there first. The other mission goes into the game folder's own missions.
    fs::create_directories(folder.outside() / "missions");
    fs::copy_file(game_root() / SMALL_MISSION, folder.folder() / "missions" / "operationkill.crp");
    const fs::path delmar = folder.outside() / "missions" / "delmar.crp";
    fs::copy_file(game_root() / LARGE_MISSION, delmar);
    // A null name asks for the built-in mission whose turn it is. The lambda returns a value, so
    // it can use EXPECT_TRUE but not ASSERT_TRUE, which returns without one.
    const auto loaded_width = [] {
        EXPECT_TRUE(load_game_mission(nullptr));
        return theGlobals.theMission->get_map().get_width();
    };
    // Which mission comes first is left open. If the widths are 64 and then 256, the third load
    // gives 64 again, and delmar.crp is due next.
    const int first = loaded_width();
    const int second = loaded_width();
    EXPECT_NE(first, second);
    EXPECT_EQ(loaded_width(), first);
    // The next one is second's mission: take it away, and it is asked for until it is back.
    const fs::path next = second == 256 ? delmar : folder.folder() / "missions" / "operationkill.crp";
    fs::rename(next, folder.outside() / "kept.crp");
    log_capture log;
    EXPECT_FALSE(load_game_mission(nullptr));
    // The second failure must name the same file as the first, which shows that a failed load does
    // not pass the turn on. The mission pointer stays non-null throughout.
    EXPECT_FALSE(load_game_mission(nullptr));
    EXPECT_NE(theGlobals.theMission, nullptr);
    const char* failure = second == 256 ? "Error: Failed to load mission file: 'delmar.crp'\n"
                                        : "Error: Failed to load mission file: 'operationkill.crp'\n";
    EXPECT_EQ(log.count(failure), 2);
    fs::rename(folder.outside() / "kept.crp", next);
    EXPECT_EQ(loaded_width(), second);
}

// A network game's mission numbers its players by the lobby's records: each connection
// plays the slot the server gave it, under its net number, and number 0 is the receiver.
TEST_F(mainsettingstest, NetworkGameTakesItsPlayersFromTheLobbyRecords) {
    gamecopy folder;
    ASSERT_TRUE(load_main_settings());
    theGlobals.theNetworkGame = true;
    // 7 is the receiver's own net number, which get_player(0) has to lead to.
    theGlobals.theLocalPlayer = 7;
    thingptrlist<cclient>& records = *theGlobals.theNetPlayerAssocList;
    // Net number 3 plays slot 0 and 7 plays slot 1, so no net number equals its slot and a mix-up
    // of the two cannot pass unnoticed.
    for (const auto& [net_number, slot] : {std::pair{3, 0}, std::pair{7, 1}}) {
        cclient record;
        record.set_net_number(net_number);
        record.set_local_number(slot);
        nodeptr<cclient> front;
        records.get_first(front);
        // The record lives for one round only, so the list must keep a copy of it for the load
        // below. On the first round the list is still empty, and add_copy has to accept the
        // position get_first gives for that.
        ASSERT_TRUE(records.add_copy(front, record));
    }
    const bool loaded = load_game_mission(SMALL_MISSION);
    // Cleared before the assertion, which returns from the test at once on failure and would
    // otherwise leave the flag set.
    theGlobals.theNetworkGame = false;
    ASSERT_TRUE(loaded);
    mission& world = *theGlobals.theMission;
    ASSERT_NE(world.get_player(0), nullptr);
    // get_player takes a net number and get_player_direct a slot. Number 0 stands for local player
    // 7, whose record names slot 1; number 3 leads to slot 0.
    EXPECT_EQ(world.get_player(0), world.get_player_direct(1));
    EXPECT_EQ(world.get_player(3), world.get_player_direct(0));
    EXPECT_EQ(world.get_player_direct(1)->get_number(), 7);
    std::map<std::int32_t, int> owned;
    thingptrlist<unit>& units = *theGlobals.theUnitList;
    nodeptr<unit> at;
    units.get_first(at);
    // Counts the units by owner until get returns null at the end of the list.
    for (const unit* member = units.get(at); member != nullptr; units.increment(at), member = units.get(at))
        ++owned[member->get_owner()];
    // Owners are net numbers, not slots, so 3 and 7 must be the only keys. The size is checked
    // first because owned[3] and owned[7] would add a missing key.
    EXPECT_EQ(owned.size(), 2u);
    EXPECT_GT(owned[3], 0);
    EXPECT_GT(owned[7], 0);
}

} // namespace
