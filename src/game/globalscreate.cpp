#include "foundation/globals.h"

#include "audio/cdplayer.h"
#include "audio/music.h"
#include "audio/musicwrapper.h"
#include "audio/sound.h"
#include "foundation/genericnode.h"
#include "foundation/globallock.h"
#include "foundation/logger.h"
#include "foundation/memorymanager.h"
#include "foundation/resourcebin.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "foundation/timer.h"
#include "graphics/bitmap.h"
#include "interface/gameinterface.h"
#include "network/cclient.h"
#include "network/netsock.h"
#include "network/netsocklist.h"
#include "pathfinding/pathfinding.h"
#include "pathfinding/pathnode.h"
#include "pathfinding/searchnode.h"
#include "platform/messagebox.h"
#include "platform/sync.h"
#include "world/doodad.h"
#include "world/mission.h"
#include "world/projectile.h"
#include "world/simulation.h"
#include "world/unit.h"

#include <new>
#include <type_traits>

// Making the globals' objects names every layer's classes, so it is built with the programs'
// code at the top; deleting them (globals.cpp) needs none of those types.

namespace {

// slot: a plain pointer member or an owned one.
template <class Slot, class... Args>
bool create(Slot& slot, Args&&... args) {
    using object = std::remove_reference_t<decltype(*slot)>;
    if (slot == nullptr)
        slot = new (std::nothrow) object(std::forward<Args>(args)...);
    return slot != nullptr;
}

// Creates each slot in the order given, every one even when an earlier one fails, as the
// objects depend on those before them.
template <class... Slots>
bool create_each(Slots&... slots) {
    bool ok = true;
    ((ok = create(slots) && ok), ...);
    return ok;
}

void warn(const char* caption, const char* text) {
    platform::show_message_box(caption, text, platform::message_icon::warning);
}

// Opens a main or net log; a log that cannot be opened is worth a warning, not a stop.
bool open_log(logger*& slot, const char* path, bool silent, const char* caption, const char* failure) {
    if (slot != nullptr)
        return true;
    if (!create(slot, silent))
        return false;
    if (slot->open(path))
        slot->write("--- Log Started ---\n\n");
    else
        warn(caption, failure);
    return true;
}

constexpr std::size_t pool_objects_per_page = 10;
constexpr std::size_t pool_initial_pages = 2;

constexpr const char* client_caption = "DROSK";
constexpr const char* server_caption = "Drosk.NET";
constexpr const char* editor_caption = "Morvik";

} // namespace

// The editor checks every release into its pools; so do debug builds, where a double
// release is worth catching early.
bool globals::checked_pools() const {
#ifdef NDEBUG
    return theBuildMode == buildmode::editor;
#else
    return true;
#endif
}

bool globals::create_all(buildmode mode) {
    theBuildMode = mode;
    switch (mode) {
    case buildmode::client: return create_client();
    case buildmode::server: return create_server();
    case buildmode::editor: return create_editor();
    }
    return false;
}

// The client's logs write nothing: the calls stay so that every build logs alike.
bool globals::create_client() {
    bool ok = create(theTimer);
    bool fresh_log = theLog == nullptr;
    ok = open_log(theLog, "client/mainlog.txt", true, client_caption, "Warning: Failed to start logger.") && ok;
    if (fresh_log && theLog != nullptr && !theLog->open_console())
        warn(client_caption, "Warning: Failed to start console logger.");
    ok = open_log(theNetLog, "client/netlog.txt", true, client_caption, "Warning: Failed to start net logger.") && ok;
    ok = create_engine_objects() && ok;
    return create_each(theInterface, theClientSocket) && ok;
}

bool globals::create_server() {
    bool ok = create_each(theTimer, theGameTimer);
    ok = open_log(theLog, "server/mainlog.txt", false, server_caption, "Warning: Failed to start logger.") && ok;
    ok = open_log(theNetLog, "server/netlog.txt", false, server_caption, "Warning: Failed to start net logger.") && ok;
    // The per-game logs get their files when a game starts.
    ok = create_each(theGameLog, theGameNetLog) && ok;
    ok = create_engine_objects() && ok;
    ok = create_server_object() && ok;
    ok = create_each(theInterface, theClientSocket, theGameSettings) && ok;
    // Every game reads the same data files: once a run is enough.
    if (theGameSettings != nullptr)
        theGameSettings->keep_first_reads();
    return ok;
}

bool globals::create_server_object() {
    if (theServer == nullptr && theServerMaker != nullptr)
        theServer = theServerMaker();
    return theServer != nullptr || theServerMaker == nullptr;
}

bool globals::create_editor() {
    bool ok = create(theTimer);
    ok = open_log(theLog, "morvik/Log.txt", false, editor_caption, "Warning: Failed to start logger.") && ok;
    ok = create_engine_objects() && ok;
    return ok;
}

// What every program shares, in the order the objects depend on each other.
bool globals::create_engine_objects() {
    bool ok = create(theGlobalLock);
    const struct {
        memorymanager*& slot;
        std::size_t objectSize;
    } pools[] = {
        {theNodePool, genericnode_size},
        {theSearchListPool, sizeof(searchlist)},
        {theSearchNodePool, sizeof(searchnode)},
        {thePathListPool, sizeof(pathlist)},
        {thePathNodePool, sizeof(pathnode)},
    };
    for (const auto& pool : pools)
        ok = create(pool.slot, pool.objectSize, pool_objects_per_page, pool_initial_pages, checked_pools()) && ok;
    ok = create(theSettings) && ok;
    ok = create_world_lists() && ok;
    if (theBuildMode == buildmode::client)
        ok = create(theNetPlayerAssocList) && ok;
    return create_each(theNetsockList, thePathfinding, theMusicWrapper, theMusic, theCdPlayer, theSfxBin,
                       theGraphicsBin, thePortraitBin, theDoodadBin) &&
           ok;
}

bool globals::create_world_lists() {
    return create_each(theUnitList, theVisibleUnitList, theProjectileList, theSpareProjectileList,
                       theVisibleProjectileList, theDoodadList, theVisibleDoodadList, theSimulation);
}
