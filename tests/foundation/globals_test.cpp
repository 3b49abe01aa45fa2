/*
 * Starts and shuts down the shared theGlobals object in the client, server and editor modes and
 * checks which members exist in between. Since the tests all work on that one object, a test must
 * leave it shut down for the next, which TearDown sees to. The log tests follow one path:
 * create_all opens the logs by relative path, write adds a line, destroy_all adds the end line,
 * and then the file is read back. That is why the files are read after the shutdown and the
 * fixture prepares the folders first.
 */
#include "foundation/globals.h"
#include "foundation/logger.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "world/unit.h"
#include "foundation/timer.h"
#include "support/working_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

namespace fs = std::filesystem;

// Cuts each time stamp together with the two spaces behind it, so "12:34:56  server running"
// becomes "server running" and the text compares equal at any time of day.
std::string without_stamps(const std::string& text) {
    return std::regex_replace(text, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}  "), "");
}

// The member is built before SetUp and destroyed after TearDown, so the folders are made once it
// is in place and the shutdown comes before it goes.
struct globals_test : ::testing::Test {
    scoped_working_dir here;

    // Opening a log does not create its folder: without "server" the server's logs fail to open,
    // as a later test shows by removing it.
    void SetUp() override {
        fs::create_directories("client");
        fs::create_directories("server");
        fs::create_directories("morvik");
    }
    // Runs even when an ASSERT ended the test early. After a test that shut down by itself this is
    // a second destroy_all, which has to be harmless.
    void TearDown() override { theGlobals.destroy_all(); }
};

// The three modes run one after another in one process, so this also shows that create_all works
// again after destroy_all.
TEST_F(globals_test, each_program_creates_its_members_once_and_frees_them_all) {
    for (buildmode mode : {buildmode::client, buildmode::server, buildmode::editor}) {
        ASSERT_TRUE(theGlobals.create_all(mode));
        EXPECT_EQ(theGlobals.theBuildMode, mode);
        EXPECT_NE(theGlobals.theGlobalLock, nullptr);
        EXPECT_NE(theGlobals.theSettings, nullptr);
        EXPECT_NE(theGlobals.theNodePool, nullptr);
        EXPECT_NE(theGlobals.theNetsockList, nullptr);
        EXPECT_NE(theGlobals.theUnitList, nullptr);
        EXPECT_NE(theGlobals.theVisibleDoodadList, nullptr);
        EXPECT_NE(theGlobals.theMusicWrapper, nullptr);
        EXPECT_NE(theGlobals.theMusic, nullptr);
        EXPECT_NE(theGlobals.theCdPlayer, nullptr);
        EXPECT_NE(theGlobals.theSfxBin, nullptr);
        EXPECT_NE(theGlobals.theGraphicsBin, nullptr);
        EXPECT_NE(theGlobals.thePortraitBin, nullptr);
        EXPECT_NE(theGlobals.theDoodadBin, nullptr);
        EXPECT_NE(theGlobals.theTimer, nullptr);
        EXPECT_NE(theGlobals.theLog, nullptr);
        // From here on the members depend on the mode: the net log is missing in the editor, and
        // the three game members exist in the server alone.
        EXPECT_EQ(theGlobals.theNetLog != nullptr, mode != buildmode::editor);
        EXPECT_EQ(theGlobals.theGameSettings != nullptr, mode == buildmode::server);
        EXPECT_EQ(theGlobals.theGameTimer != nullptr, mode == buildmode::server);
        EXPECT_EQ(theGlobals.theGameLog != nullptr, mode == buildmode::server);

        // A second create_all without a shutdown must succeed and keep the objects it finds. New
        // ones would leave these saved pointers different from the members.
        settings* store = theGlobals.theSettings;
        logger* log = theGlobals.theLog;
        ASSERT_TRUE(theGlobals.create_all(mode));
        EXPECT_EQ(theGlobals.theSettings, store);
        EXPECT_EQ(theGlobals.theLog, log);

        theGlobals.destroy_all();
        EXPECT_EQ(theGlobals.theGlobalLock, nullptr);
        EXPECT_EQ(theGlobals.theSettings, nullptr);
        EXPECT_EQ(theGlobals.theNodePool, nullptr);
        EXPECT_EQ(theGlobals.theNetsockList, nullptr);
        EXPECT_EQ(theGlobals.theUnitList, nullptr);
        EXPECT_EQ(theGlobals.theVisibleDoodadList, nullptr);
        EXPECT_EQ(theGlobals.theMusicWrapper, nullptr);
        EXPECT_EQ(theGlobals.theMusic, nullptr);
        EXPECT_EQ(theGlobals.theCdPlayer, nullptr);
        EXPECT_EQ(theGlobals.theSfxBin, nullptr);
        EXPECT_EQ(theGlobals.theGraphicsBin, nullptr);
        EXPECT_EQ(theGlobals.thePortraitBin, nullptr);
        EXPECT_EQ(theGlobals.theDoodadBin, nullptr);
        EXPECT_EQ(theGlobals.theGameSettings, nullptr);
        EXPECT_EQ(theGlobals.theTimer, nullptr);
        EXPECT_EQ(theGlobals.theGameTimer, nullptr);
        EXPECT_EQ(theGlobals.theLog, nullptr);
        EXPECT_EQ(theGlobals.theNetLog, nullptr);
        EXPECT_EQ(theGlobals.theGameLog, nullptr);
        EXPECT_EQ(theGlobals.theGameNetLog, nullptr);
    }
}

// Units belong to the world list; a shutdown frees them with it, after the mission and the
// templates and before the node pool they sit in.
TEST_F(globals_test, a_shutdown_frees_the_world_with_its_lists) {
    // The position is taken while the list is still empty and serves both adds; the count of 2
    // shows that the second add did not replace the first.
    ASSERT_TRUE(theGlobals.create_all(buildmode::server));
    nodeptr<unit> position;
    theGlobals.theUnitList->get_first(position);
    ASSERT_TRUE(theGlobals.theUnitList->add_copy(position, unit()));
    ASSERT_TRUE(theGlobals.theUnitList->add_copy(position, unit()));
    EXPECT_EQ(theGlobals.theUnitList->count(), 2);
    theGlobals.destroy_all();
    EXPECT_EQ(theGlobals.theUnitList, nullptr);
    EXPECT_EQ(theGlobals.theNodePool, nullptr);
}

// create_all fills in a member only when it is still null, so settings can be supplied ahead of
// the start. The stored value 1 shows that the object was not reset either. The test does not
// delete it: from the assignment on it belongs to theGlobals.
TEST_F(globals_test, a_member_set_before_start_is_kept) {
    auto* early = new settings;
    early->set_int("f", "s", "a", 1);
    theGlobals.theSettings = early;
    ASSERT_TRUE(theGlobals.create_all(buildmode::client));
    EXPECT_EQ(theGlobals.theSettings, early);
    EXPECT_EQ(theGlobals.theSettings->get_int("f", "s", "a"), 1);
}

// The second destroy_all must find the logs already gone, or the end line would stand in the files
// twice. The net log gets its own end text and none of the main log's lines.
TEST_F(globals_test, the_server_logs_start_and_end_lines_once) {
    ASSERT_TRUE(theGlobals.create_all(buildmode::server));
    theGlobals.theLog->write("server running\n");
    theGlobals.destroy_all();
    theGlobals.destroy_all();
    EXPECT_EQ(without_stamps(read_text("server/mainlog.txt")),
              "--- Log Started ---\n\nserver running\n----End of Log----");
    EXPECT_EQ(without_stamps(read_text("server/netlog.txt")), "--- Log Started ---\n\n----End of Net Log----");
}

// The client still has a log object to write to, but it must leave the folder empty, even after a
// write and a shutdown.
TEST_F(globals_test, the_client_writes_no_log_files) {
    ASSERT_TRUE(theGlobals.create_all(buildmode::client));
    theGlobals.theLog->write("nothing\n");
    theGlobals.destroy_all();
    EXPECT_TRUE(fs::is_empty("client"));
}

TEST_F(globals_test, the_editor_logs_to_its_own_file) {
    ASSERT_TRUE(theGlobals.create_all(buildmode::editor));
    theGlobals.destroy_all();
    EXPECT_EQ(without_stamps(read_text("morvik/Log.txt")), "--- Log Started ---\n\n----End of Log----");
}

// The remove works because SetUp left the folder empty. The capture has to start before
// create_all, which prints the warnings. Each of the two logs warns for itself, and theLog stays
// an object, so code that writes through it needs no null check.
TEST_F(globals_test, a_log_that_cannot_open_warns_but_the_program_still_starts) {
    fs::remove("server");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(theGlobals.create_all(buildmode::server));
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Drosk.NET: Warning: Failed to start logger."), std::string::npos);
    EXPECT_NE(shown.find("Drosk.NET: Warning: Failed to start net logger."), std::string::npos);
    EXPECT_NE(theGlobals.theLog, nullptr);
}

// Every value is set to something other than its start value before the shutdown. theCircularSight
// is the one that starts as true, so merely zeroing the values would not pass.
TEST_F(globals_test, values_start_fresh_after_a_shutdown) {
    ASSERT_TRUE(theGlobals.create_all(buildmode::client));
    theGlobals.theNextUnitId = 40;
    theGlobals.theTradeRates[2] = 7;
    theGlobals.theNetworkGame = true;
    theGlobals.theCircularSight = false;
    theGlobals.destroy_all();
    EXPECT_EQ(theGlobals.theNextUnitId, 0);
    EXPECT_EQ(theGlobals.theTradeRates[2], 0);
    EXPECT_FALSE(theGlobals.theNetworkGame);
    EXPECT_TRUE(theGlobals.theCircularSight);
}

} // namespace
