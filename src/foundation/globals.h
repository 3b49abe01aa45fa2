#pragma once
// The one engine-wide object: everything the engine shares lives behind these members.
// create_all fills every empty member in the program's fixed order at start; destroy_all
// deletes them in the fixed reverse-dependency order at exit (world first, loggers and
// timers last, so every destructor before them can still log).

#include "foundation/buildmode.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace platform {
class recursive_lock;
}
class logger;
class memorymanager;
class netsocklist;
class cclient;
class pathfinding;
class settings;
class timer;
class bitmap;
class sound;
class musicwrapper;
class music;
class cdplayer;
template <class T>
class resourcebin;
template <class T>
class thingptrlist;
class unit;
class projectile;
class doodad;
class mission;
class simulation;
class netmsg;
class gameinterface;
class netsock;
class server;

// A member that owns what it is given (an array for owned<T[]>). It deletes through a function
// made where the object was handed over, where the type is complete, so that destroy_all frees
// every layer's objects without naming their types and a program links only the layers it uses.
// It reads like the plain pointer it replaces.
template <class T>
class owned {
public:
    using element = std::remove_extent_t<T>;

    owned() = default;
    owned(const owned&) = delete;
    owned& operator=(const owned&) = delete;

    owned& operator=(element* object) {
        m_object = object;
        m_delete = &delete_object;
        return *this;
    }
    owned& operator=(std::nullptr_t) {
        m_object = nullptr;
        m_delete = nullptr;
        return *this;
    }
    operator element*() const { return m_object; }
    element* operator->() const { return m_object; }

    // Deletes the object, if any; the member is empty afterwards.
    void destroy() {
        if (m_object != nullptr)
            m_delete(m_object);
        *this = nullptr;
    }

private:
    static void delete_object(element* object) {
        static_assert(sizeof(element) > 0, "the type must be complete where the object is handed over");
        if constexpr (std::is_array_v<T>)
            delete[] object;
        else
            delete object;
    }

    element* m_object = nullptr;
    void (*m_delete)(element*) = nullptr;
};

// Where each rate of the game settings' [game] section sits in globals::theTradeRates.
enum traderate : std::size_t {
    TRADE_FOOD_PER_SELL,
    TRADE_FOOD_PER_BUY,
    TRADE_GOLD_PER_SELL,
    TRADE_GOLD_PER_BUY,
    TRADE_RATE_COUNT
};
// Where each hero bonus percentage sits in globals::theHeroBonuses.
enum herobonus : std::size_t {
    BONUS_DAMAGE,
    BONUS_SPEED,
    BONUS_FOOD_CAPACITY,
    BONUS_HEALTH,
    BONUS_REGENERATION,
    BONUS_ATTACK_SPEED,
    HERO_BONUS_COUNT
};

class globals {
public:
    globals() = default;
    virtual ~globals();
    globals(const globals&) = delete;
    globals& operator=(const globals&) = delete;

    // Creates every member that is still empty, for the given program. False when one
    // could not be created (the program then ends).
    bool create_all(buildmode mode);
    // Deletes every member that is set; a second call finds nothing to delete.
    void destroy_all();

    buildmode theBuildMode = buildmode::client;

    platform::recursive_lock* theGlobalLock = nullptr;
    memorymanager* theNodePool = nullptr;  // list nodes
    // The path-finder's pools: crawler lists, crawlers, path lists, path cells.
    memorymanager* theSearchListPool = nullptr;
    memorymanager* theSearchNodePool = nullptr;
    memorymanager* thePathListPool = nullptr;
    memorymanager* thePathNodePool = nullptr;
    settings* theSettings = nullptr;
    settings* theGameSettings = nullptr;   // server: the game thread's settings
    timer* theTimer = nullptr;
    timer* theGameTimer = nullptr;         // server: the game thread's timer

    owned<musicwrapper> theMusicWrapper;  // the sound device and the sound-on switch
    owned<music> theMusic;                // the music track
    owned<cdplayer> theCdPlayer;

    owned<resourcebin<sound>> theSfxBin;        // sound effects
    owned<resourcebin<bitmap>> theGraphicsBin;  // unit graphics
    owned<resourcebin<bitmap>> thePortraitBin;  // portraits
    owned<resourcebin<bitmap>> theDoodadBin;    // doodad graphics

    owned<gameinterface> theInterface;  // client and server: the game's interface
    owned<netsock> theClientSocket;     // client: the connection to the server; the server makes one too

    thingptrlist<unit>* theUnitList = nullptr;               // every unit of the game; owns them
    thingptrlist<unit>* theVisibleUnitList = nullptr;        // units in view, by y
    thingptrlist<projectile>* theProjectileList = nullptr;   // flying projectiles; owns them
    thingptrlist<projectile>* theSpareProjectileList = nullptr;
    thingptrlist<projectile>* theVisibleProjectileList = nullptr;
    thingptrlist<doodad>* theDoodadList = nullptr;         // placed doodads; owns them
    thingptrlist<doodad>* theVisibleDoodadList = nullptr;  // doodads in view
    owned<mission> theMission;                           // the loaded mission, set by its loader
    owned<simulation> theSimulation;                     // the world's clock and random numbers
    // Server: sends a message to every client; set by the network layer, or by tests to capture.
    std::function<void(const netmsg&)> theSendToAll;

    // World tables, each replaced by its loader and freed by its free_ function.
    owned<unit[]> theUnitTemplates;              // theUnitTemplateCount, only while a mission loads
    float* theArmorTable = nullptr;                // theArmorTableSize percentages
    std::int32_t* theHeroFameTable = nullptr;      // theHeroFameTableSize fame values
    owned<projectile[]> theProjectileTemplates;  // theProjectileTemplateCount

    std::array<std::int32_t, TRADE_RATE_COUNT> theTradeRates{};   // by traderate; only magnitudes count
    std::array<std::int32_t, HERO_BONUS_COUNT> theHeroBonuses{};  // percentages, by herobonus
    std::int32_t theNextUnitId = 0;
    std::int32_t theUnitTemplateCount = 0;
    std::int32_t theArmorTableSize = 0;
    std::int32_t theHeroFameTableSize = 0;
    std::int32_t theProjectileTemplateCount = 0;
    std::atomic<bool> theNetworkGame{false};
    std::int32_t theHungerDamageRate = 0;
    std::int32_t theFoodIntakeRate = 0;
    std::int32_t theMaxHeroes = 0;
    std::int32_t theHeroInflationRate = 0;
    std::atomic<bool> theMinimized{false};
    bool theCircularSight = true;

    logger* theLog = nullptr;
    logger* theNetLog = nullptr;
    logger* theGameLog = nullptr;     // server: per-game log, opened by each game start
    logger* theGameNetLog = nullptr;  // server: per-game net log
    std::atomic<std::int32_t> theLocalPlayer{0};
    std::atomic<std::int32_t> theLoadingProgress{0};  // client: percent shown by the loading screen
    owned<netsocklist> theNetsockList;  // socket handle -> netsock, for socket events
    server* theServer = nullptr;            // server: the hosted game and its connections
    // The server object lives in the server program's own library, which the engine does not
    // link: that library sets these before create_all, and the server is then made and
    // deleted in its place among the others.
    server* (*theServerMaker)() = nullptr;
    void (*theServerDeleter)(server*) = nullptr;
    thingptrlist<cclient>* theNetPlayerAssocList = nullptr;  // client: the lobby's players, newest first; owns them
    owned<pathfinding> thePathfinding;

private:
    bool create_client();
    bool create_server();
    bool create_editor();
    bool create_engine_objects();
    bool create_world_lists();
    bool create_server_object();
    void destroy_server_object();
    void destroy_world();
    void destroy_world_lists();
    bool checked_pools() const;
    void reset_values();
};

extern globals theGlobals;
