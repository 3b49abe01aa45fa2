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
#include "graphics/bitmap.h"
#include "interface/gameinterface.h"
#include "foundation/thingptrlist.h"
#include "network/cclient.h"
#include "network/netsock.h"
#include "network/netsocklist.h"
#include "pathfinding/pathfinding.h"
#include "pathfinding/pathnode.h"
#include "pathfinding/searchnode.h"
#include "world/doodad.h"
#include "world/mission.h"
#include "world/projectile.h"
#include "world/simulation.h"
#include "world/tables.h"
#include "world/unit.h"
#include "world/unittemplates.h"
#include "foundation/timer.h"
#include "platform/messagebox.h"
#include "platform/sync.h"

#include <new>

globals theGlobals;

namespace {

template <class T, class... Args>
bool create(T*& slot, Args&&... args) {
    if (slot == nullptr)
        slot = new (std::nothrow) T(std::forward<Args>(args)...);
    return slot != nullptr;
}

template <class T>
void destroy(T*& slot) {
    delete slot;
    slot = nullptr;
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

void close_log(logger*& slot, const char* end_line) {
    if (slot != nullptr)
        slot->write("%s", end_line);
    destroy(slot);
}

constexpr std::size_t pool_objects_per_page = 10;
constexpr std::size_t pool_initial_pages = 2;

constexpr const char* client_caption = "DROSK";
constexpr const char* server_caption = "Drosk.NET";
constexpr const char* editor_caption = "Morvik";

} // namespace

globals::~globals() { destroy_all(); }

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
    ok = create(theInterface) && ok;
    ok = create(theClientSocket) && ok;
    return ok;
}

bool globals::create_server() {
    bool ok = create(theTimer);
    ok = create(theGameTimer) && ok;
    ok = open_log(theLog, "server/mainlog.txt", false, server_caption, "Warning: Failed to start logger.") && ok;
    ok = open_log(theNetLog, "server/netlog.txt", false, server_caption, "Warning: Failed to start net logger.") && ok;
    // The per-game logs get their files when a game starts.
    ok = create(theGameLog) && ok;
    ok = create(theGameNetLog) && ok;
    ok = create_engine_objects() && ok;
    ok = create_server_object() && ok;
    ok = create(theInterface) && ok;
    ok = create(theClientSocket) && ok;
    ok = create(theGameSettings) && ok;
    return ok;
}

bool globals::create_server_object() {
    if (theServer == nullptr && theServerMaker != nullptr)
        theServer = theServerMaker();
    return theServer != nullptr || theServerMaker == nullptr;
}

// Its records' sockets leave the socket list, and its lists give their nodes back to the pool.
void globals::destroy_server_object() {
    if (theServer != nullptr && theServerDeleter != nullptr)
        theServerDeleter(theServer);
    theServer = nullptr;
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
    ok = create(theNodePool, genericnode_size, pool_objects_per_page, pool_initial_pages, checked_pools()) && ok;
    ok = create(theSearchListPool, sizeof(searchlist), pool_objects_per_page, pool_initial_pages, checked_pools()) && ok;
    ok = create(theSearchNodePool, sizeof(searchnode), pool_objects_per_page, pool_initial_pages, checked_pools()) && ok;
    ok = create(thePathListPool, sizeof(pathlist), pool_objects_per_page, pool_initial_pages, checked_pools()) && ok;
    ok = create(thePathNodePool, sizeof(pathnode), pool_objects_per_page, pool_initial_pages, checked_pools()) && ok;
    ok = create(theSettings) && ok;
    ok = create_world_lists() && ok;
    if (theBuildMode == buildmode::client)
        ok = create(theNetPlayerAssocList) && ok;
    ok = create(theNetsockList) && ok;
    ok = create(thePathfinding) && ok;
    ok = create(theMusicWrapper) && ok;
    ok = create(theMusic) && ok;
    ok = create(theCdPlayer) && ok;
    ok = create(theSfxBin) && ok;
    ok = create(theGraphicsBin) && ok;
    ok = create(thePortraitBin) && ok;
    ok = create(theDoodadBin) && ok;
    return ok;
}

bool globals::create_world_lists() {
    bool ok = create(theUnitList);
    ok = create(theVisibleUnitList) && ok;
    ok = create(theProjectileList) && ok;
    ok = create(theSpareProjectileList) && ok;
    ok = create(theVisibleProjectileList) && ok;
    ok = create(theDoodadList) && ok;
    ok = create(theVisibleDoodadList) && ok;
    ok = create(theSimulation) && ok;
    return ok;
}

// The world goes first, while the lists, pools and lock it uses still exist; the lists
// that only refer to units go before the lists that own them.
void globals::destroy_world() {
    destroy(theMission);
    free_template_units();
    free_armor_table();
    free_hero_fame_table();
    free_template_projectiles();
}

// Units leave the world holding the global lock, so the lists go under it too: the global
// lock is always taken before a list's own.
void globals::destroy_world_lists() {
    global_lock_guard guard;
    destroy(theSimulation);
    destroy(theVisibleDoodadList);
    destroy(theDoodadList);
    destroy(theVisibleProjectileList);
    destroy(theSpareProjectileList);
    destroy(theProjectileList);
    destroy(theVisibleUnitList);
    destroy(theUnitList);
}

void globals::destroy_all() {
    destroy_world();
    reset_values();
    destroy(theInterface);
    destroy(theClientSocket);
    destroy(theDoodadBin);
    destroy(thePortraitBin);
    destroy(theGraphicsBin);
    destroy(theSfxBin);
    destroy(theCdPlayer);
    destroy(theMusic);
    destroy(theMusicWrapper);
    destroy(thePathfinding);
    destroy_server_object();
    destroy(theNetsockList);
    destroy(theNetPlayerAssocList);
    destroy_world_lists();
    destroy(theSettings);
    destroy(theGameSettings);
    destroy(theNodePool);
    destroy(theSearchListPool);
    destroy(theSearchNodePool);
    destroy(thePathListPool);
    destroy(thePathNodePool);
    destroy(theGlobalLock);
    destroy(theGameNetLog);
    destroy(theGameLog);
    close_log(theNetLog, "----End of Net Log----");
    close_log(theLog, "----End of Log----");
    destroy(theGameTimer);
    destroy(theTimer);
}

// Values go back to what a fresh start finds, so a test can create the engine again.
void globals::reset_values() {
    theTradeRates = {};
    theHeroBonuses = {};
    theNextUnitId = 0;
    theUnitTemplateCount = 0;
    theArmorTableSize = 0;
    theHeroFameTableSize = 0;
    theProjectileTemplateCount = 0;
    theNetworkGame = false;
    theHungerDamageRate = 0;
    theFoodIntakeRate = 0;
    theMaxHeroes = 0;
    theHeroInflationRate = 0;
    theMinimized = false;
    theCircularSight = true;
    theLocalPlayer = 0;
    theLoadingProgress = 0;
    theSendToAll = nullptr;
}
