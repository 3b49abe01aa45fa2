/*
 * Creates and destroys the globals in client, server and editor mode, checking that each gets a
 * path finder with its four pools and that destroy_all sets the pointers back to null.
 */
#include "foundation/globals.h"
#include "pathfinding/pathfinding.h"
#include "support/working_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(pathfinding_globals, every_program_has_the_path_finder_and_its_pools) {
    scoped_working_dir here;
    for (const char* folder : {"client", "server", "morvik"})
        std::filesystem::create_directories(folder);
    for (buildmode mode : {buildmode::client, buildmode::server, buildmode::editor}) {
        ASSERT_TRUE(theGlobals.create_all(mode));
        EXPECT_NE(theGlobals.theSearchListPool, nullptr);
        EXPECT_NE(theGlobals.theSearchNodePool, nullptr);
        EXPECT_NE(theGlobals.thePathListPool, nullptr);
        EXPECT_NE(theGlobals.thePathNodePool, nullptr);
        // Fatal, unlike the checks on the pools, because the pointer is dereferenced next.
        ASSERT_NE(theGlobals.thePathfinding, nullptr);
        // Its records come from the globals' pools.
        EXPECT_TRUE(theGlobals.thePathfinding->get_path().add(3, 4));
        // The cell goes back while its pool still exists; destroy_all takes the pools away next.
        theGlobals.thePathfinding->get_path().clear();
        theGlobals.destroy_all();
        EXPECT_EQ(theGlobals.theSearchListPool, nullptr);
        EXPECT_EQ(theGlobals.theSearchNodePool, nullptr);
        EXPECT_EQ(theGlobals.thePathListPool, nullptr);
        EXPECT_EQ(theGlobals.thePathNodePool, nullptr);
        EXPECT_EQ(theGlobals.thePathfinding, nullptr);
    }
}

} // namespace
