// Mission files arrive from other players: a whole load of any bytes must either build a world
// or refuse the file, never read outside the bytes or the world's tables, and a refused file
// must leave nothing behind. The inputs load into one world made once: the generated data set
// (a tileset of four tiles, six unit types, two doodads) with empty picture bins.

#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "world/doodad.h"
#include "world/mission.h"
#include "world/missiongenerator.h"
#include "world/unit.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace {

// The world's data files live in a folder of their own, removed when the run ends.
class world_folder {
public:
    world_folder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("drosk-mission-fuzz-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(m_path);
        std::filesystem::current_path(m_path);
    }
    ~world_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    world_folder(const world_folder&) = delete;
    world_folder& operator=(const world_folder&) = delete;

private:
    std::filesystem::path m_path;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static world_folder folder;
    if (!theGlobals.create_all(buildmode::client) || !install_generated_world())
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto* fresh = new mission;
    theGlobals.theMission = fresh;
    const bool loaded = fresh->load_bytes({data, size}, "fuzz.crp");
    if (!loaded && (fresh->get_player_count() != 0 || fresh->get_map().get_width() != 0 ||
                    theGlobals.theUnitList->count() != 0 || theGlobals.theDoodadList->count() != 0))
        __builtin_trap();
    // As at the end of a game: the mission and its references go before the units.
    theGlobals.theMission = nullptr;
    delete fresh;
    theGlobals.theUnitList->clear();
    theGlobals.theDoodadList->clear();
    return 0;
}
