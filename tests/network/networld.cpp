/*
 * Fills the globals that the world code works through, and empties them again in an order that the
 * units' destruction dictates. make_mission has to run before spawn, which copies the owner's unit
 * template out of the mission. u16le and unit_message build wire images, and message_of turns one
 * into a netmsg. record_count and record_of read the lobby list in the globals, so they need a
 * live networld.
 */
#include "networld.h"

#include "foundation/genericnode.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/memorymanager.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "interface/gameinterface.h"
#include "network/cclient.h"
#include "platform/sync.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

constexpr int map_side = 64;

// A template's place in the vector is its type number, which is how the barracks and the veteran
// are picked out below. The loop gives all types a soldier's values first; only what differs is
// set again afterwards.
std::vector<unit> unit_types() {
    std::vector<unit> made(types::count);
    for (std::int32_t i = 0; i < types::count; ++i) {
        made[static_cast<std::size_t>(i)].set_type(i);
        made[static_cast<std::size_t>(i)].set_move_speed(100);
        made[static_cast<std::size_t>(i)].set_damage(10);
        made[static_cast<std::size_t>(i)].set_max_health(100);
        made[static_cast<std::size_t>(i)].set_health(100.0f);
        made[static_cast<std::size_t>(i)].set_attack_delay(1000);
        made[static_cast<std::size_t>(i)].set_capabilities(CAP_HARVEST | CAP_BUILD | CAP_UPGRADABLE);
    }
    unit& barracks = made[types::barracks];
    barracks.set_move_speed(0);
    barracks.set_max_health(400);
    barracks.set_health(400.0f);
    barracks.set_capabilities(CAP_UPGRADER | CAP_RECRUIT);
    // tech is a mask in which bit n stands for type n: veteran is 2, so the value is 4.
    barracks.set_tech(1u << types::veteran);
    // 150 instead of the soldier's 100 lets a test tell by the maximum health which template was
    // copied.
    made[types::veteran].set_max_health(150);
    made[types::veteran].set_health(150.0f);
    return made;
}

} // namespace

// m_folder is read from m_dir, which works because the class declares m_dir first and members are
// initialised in that order.
networld::networld() : m_folder(m_dir.dir().path().string()) {
    theGlobals.theGlobalLock = new platform::recursive_lock;
    theGlobals.theNodePool = new memorymanager(genericnode_size, 10, 2, true);
    theGlobals.theSettings = new settings;
    theGlobals.theInterface = new gameinterface;
    theGlobals.theNetPlayerAssocList = new thingptrlist<cclient>;
    theGlobals.theUnitList = new thingptrlist<unit>;
    theGlobals.theBuildMode = buildmode::client;
    theGlobals.theNetworkGame = true;
}

networld::~networld() {
    {
        // Units take the global lock as they go: it comes before the list's.
        global_lock_guard guard;
        // The quadtree is emptied while the units still exist. m_mission is null when the test
        // never called make_mission.
        if (m_mission != nullptr)
            m_mission->get_quadtree().clear();
        delete theGlobals.theUnitList;
    }
    // The global only borrows the mission that m_mission owns, so it is cleared before the mission
    // goes.
    theGlobals.theMission = nullptr;
    m_mission.reset();
    delete theGlobals.theNetPlayerAssocList;
    delete theGlobals.theInterface;
    delete theGlobals.theSettings;
    delete theGlobals.theNodePool;
    // The guard above let go of the lock at the end of its block; a guard that lasted to the end
    // of the destructor would unlock a deleted lock.
    delete theGlobals.theGlobalLock;
    theGlobals.theUnitList = nullptr;
    theGlobals.theNetPlayerAssocList = nullptr;
    theGlobals.theInterface = nullptr;
    theGlobals.theSettings = nullptr;
    theGlobals.theNodePool = nullptr;
    theGlobals.theGlobalLock = nullptr;
    theGlobals.theBuildMode = buildmode::client;
    theGlobals.theNetworkGame = false;
    theGlobals.theUnitTemplateCount = 0;
    theGlobals.theLocalPlayer = 0;
    // A test may have stored a callback that captures its fixture, as unit_broadcasts does; the
    // next test must not find it.
    theGlobals.theSendToAll = nullptr;
}

mission& networld::make_mission(int players) {
    // The ini file and the picture share the name "flat" that the map's init is given below, so
    // both are written before that call.
    m_dir.dir().write("settings/flat.ini", "[0]\nupper left = 1\nupper right = 1\nlower left = 1\nlower right = 1\n"
                                          "food = 50\nheight = 0\ntype = 0\n");
    bitmap picture;
    EXPECT_TRUE(picture.create(tile, 2 * tile));
    std::filesystem::create_directories(m_dir.dir().file("gfx"));
    EXPECT_TRUE(picture.save(m_dir.dir().file("gfx/flat.bmp")));
    m_mission = std::make_unique<mission>();
    EXPECT_TRUE(m_mission->get_map().init(map_side, map_side, 1, "flat"));
    EXPECT_TRUE(m_mission->get_quadtree().init(map_side, map_side, 4));
    m_mission->create_players(players);
    const std::vector<unit> templates = unit_types();
    for (int i = 0; i < players; ++i) {
        // get_player_direct counts from index 0, whereas get_player in spawn takes the player's
        // number, which starts at 1.
        player* side = m_mission->get_player_direct(i);
        EXPECT_TRUE(side->get_fog().init(map_side, map_side));
        EXPECT_TRUE(side->set_unit_templates(templates.data(), types::count));
    }
    theGlobals.theUnitTemplateCount = types::count;
    theGlobals.theMission = m_mission.get();
    return *m_mission;
}

unit& networld::spawn(std::uint32_t id, std::int32_t owner, std::uint8_t type, int x, int y) {
    unit prepared(id);
    prepared = *m_mission->get_player(owner)->get_unit_template(type);
    // Owner and place are set after the template is assigned, so they hold whatever the template
    // carries. The id was given at construction and has to survive the assignment.
    prepared.set_owner(owner);
    prepared.place_at(static_cast<float>(x), static_cast<float>(y));
    // The caller gets the unit that lives in theUnitList; prepared ends with this call.
    unit* spawned = theGlobals.theUnitList->get(spawn_unit(prepared, false));
    EXPECT_NE(spawned, nullptr);
    return *spawned;
}

// Low byte first: 0x1234 becomes {0x34, 0x12}.
bytes u16le(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

// The unit id follows the message id and three zero bytes: id 61 for unit 0x1234 gives {61, 0, 0,
// 0, 0x34, 0x12}.
bytes unit_message(std::uint8_t id, std::uint16_t unit_id, const bytes& rest) {
    bytes out{id, 0, 0, 0};
    const bytes id_bytes = u16le(unit_id);
    out.insert(out.end(), id_bytes.begin(), id_bytes.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

netmsg message_of(const bytes& wire_image) {
    netmsg message;
    // A message that is nothing but its id has no contents to point at, hence the null.
    const std::uint8_t* contents = wire_image.size() > 1 ? wire_image.data() + 1 : nullptr;
    // Checked first: the message copies as many bytes as the id calls for.
    const bool whole = !wire_image.empty() &&
                       static_cast<std::size_t>(netmsg::calc_size(wire_image[0], contents)) == wire_image.size();
    EXPECT_TRUE(whole) << "a test message of the wrong size";
    if (whole) {
        EXPECT_TRUE(message.set(wire_image[0], contents));
    }
    // After a size mismatch this is still the default message; the failure has been recorded by
    // then.
    return message;
}

int record_count() { return theGlobals.theNetPlayerAssocList->count(); }

const cclient* record_of(std::int32_t net_number) {
    thingptrlist<cclient>& records = *theGlobals.theNetPlayerAssocList;
    nodeptr<cclient> at;
    records.get_first(at);
    // get gives null past the last record, which ends the walk; an empty list therefore yields
    // null at once.
    for (const cclient* record = records.get(at); record != nullptr; records.increment(at), record = records.get(at))
        if (record->get_net_number() == net_number)
            return record;
    return nullptr;
}
