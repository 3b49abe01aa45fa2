/*
 * Builds and tears down the global engine state that world tests run on. The constructor installs
 * the lock, node pool and settings; make_bins and make_mission then write small generated files
 * and load them through the engine's own readers, so files always come before the objects that
 * read them. The mission belongs to the fixture and theGlobals only borrows it, which fixes the
 * order of the destructor.
 */
#include "unitworld.h"

#include "foundation/genericnode.h"
#include "foundation/globals.h"
#include "foundation/memorymanager.h"
#include "foundation/resourcebin.h"
#include "foundation/settings.h"
#include "graphics/bitmap.h"
#include "platform/sync.h"
#include "world/mission.h"
#include "world/projectile.h"
#include "world/tables.h"
#include "world/unittemplates.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A bin file listing the pictures named by the indices of count, all in folder.
std::string bin_file(const std::string& folder, int count) {
    // For "units" and 2 this lists 0 = "0.bmp" and 1 = "1.bmp" in directory "units/", the same
    // names make_bins gives its pictures.
    std::string text = "[main]\nsize = " + std::to_string(count) + "\ndirectory = \"" + folder + "/\"\n[resources]\n";
    for (int i = 0; i < count; ++i)
        text += std::to_string(i) + " = \"" + std::to_string(i) + ".bmp\"\n";
    return text;
}

} // namespace

unitworld::unitworld() {
    theGlobals.theGlobalLock = new platform::recursive_lock;
    theGlobals.theNodePool = new memorymanager(genericnode_size, 10, 2, true);
    theGlobals.theSettings = new settings;
}

// The borrowed pointer is cleared before the mission is deleted, and the mission goes while the
// lock, pool and settings still exist. The build mode is reset so that a server test does not
// affect the next one.
unitworld::~unitworld() {
    theGlobals.theMission = nullptr;
    m_mission.reset();
    theGlobals.destroy_all();
    theGlobals.theBuildMode = buildmode::client;
}

std::string unitworld::write(const std::string& name, const std::string& content) const {
    return m_dir.dir().write(name, content);
}

void unitworld::write_picture(const std::string& name, int width, int height) const {
    bitmap picture;
    ASSERT_TRUE(picture.create(width, height));
    picture.clear(rgb_from_pixel(picture_pixel));
    picture.set_pixel(0, 0, make_rgb(0, 0, 0));
    const std::filesystem::path path = m_dir.dir().file(name);
    // The name may contain folders, such as units/0.bmp, which must exist before the picture is
    // saved.
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(picture.save(path.string())) << name;
}

void unitworld::make_bins(const std::vector<std::pair<int, int>>& sizes, int portrait_count) {
    for (std::size_t i = 0; i < sizes.size(); ++i)
        write_picture("units/" + std::to_string(i) + ".bmp", sizes[i].first, sizes[i].second);
    for (int i = 0; i < portrait_count; ++i)
        write_picture("portraits/" + std::to_string(i) + ".bmp", 16, 16);
    write("units.ini", bin_file("units", static_cast<int>(sizes.size())));
    write("portraits.ini", bin_file("portraits", portrait_count));
    // Deleting the old bins first lets a test call this again with other sizes; on the first call
    // the pointers are expected to be null, which delete ignores.
    delete theGlobals.theGraphicsBin;
    delete theGlobals.thePortraitBin;
    theGlobals.theGraphicsBin = new resourcebin<bitmap>;
    theGlobals.thePortraitBin = new resourcebin<bitmap>;
    ASSERT_TRUE(theGlobals.theGraphicsBin->initialize("units.ini"));
    ASSERT_TRUE(theGlobals.thePortraitBin->initialize("portraits.ini"));
}

mission& unitworld::make_mission(int players, int width, int height) {
    write("settings/flat.ini",
          "[0]\nupper left = 1\nupper right = 1\nlower left = 1\nlower right = 1\nfood = 50\nheight = 0\ntype = 0\n");
    write_picture("gfx/flat.bmp", tile_side, 2 * tile_side);
    m_mission = std::make_unique<mission>();
    // EXPECT is used here because the ASSERT macros return without a value and do not compile in a
    // function that returns a reference.
    EXPECT_TRUE(m_mission->get_map().init(width, height, 1, "flat"));
    m_mission->create_players(players);
    // The fog belongs to the players, so they have to be created first, and it takes the same size
    // as the map.
    for (int i = 0; i < players; ++i)
        EXPECT_TRUE(m_mission->get_player_direct(i)->get_fog().init(width, height));
    theGlobals.theMission = m_mission.get();
    theGlobals.theLocalPlayer = 1;
    return *m_mission;
}
