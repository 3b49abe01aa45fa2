#include "foundation/globals.h"

#include "foundation/globallock.h"
#include "foundation/logger.h"
#include "foundation/memorymanager.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "foundation/timer.h"
#include "platform/sync.h"

globals theGlobals;

namespace {

template <class T>
void destroy(T*& slot) {
    delete slot;
    slot = nullptr;
}

template <class T>
void destroy(owned<T>& slot) {
    slot.destroy();
}

// Through the base, so that the list's destructor (which needs T) is not made here.
template <class T>
void destroy(thingptrlist<T>*& list) {
    delete static_cast<anythingptrlist*>(list);
    list = nullptr;
}

// The world's number tables: plain arrays, emptied like their loaders' free_ functions do.
template <class T>
void destroy_table(T*& table) {
    delete[] table;
    table = nullptr;
}

void close_log(logger*& slot, const char* end_line) {
    if (slot != nullptr)
        slot->write("%s", end_line);
    destroy(slot);
}

} // namespace

globals::~globals() { destroy_all(); }

// Its records' sockets leave the socket list, and its lists give their nodes back to the pool.
void globals::destroy_server_object() {
    if (theServer != nullptr && theServerDeleter != nullptr)
        theServerDeleter(theServer);
    theServer = nullptr;
}

// The world goes first, while the lists, pools and lock it uses still exist; the lists
// that only refer to units go before the lists that own them.
void globals::destroy_world() {
    destroy(theMission);
    destroy(theUnitTemplates);
    destroy_table(theArmorTable);
    destroy_table(theHeroFameTable);
    destroy(theProjectileTemplates);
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
