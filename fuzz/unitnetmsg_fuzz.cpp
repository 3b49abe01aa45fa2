// The client's message dispatcher over any bytes from a server: the stream is cut into
// messages as the socket would cut it, and each goes to client_netmsg_proc (and on to the
// unit handler) against a small world of two players with a few units. Nothing may read out
// of bounds or crash, no two units may share an id, and no unit may appear but from a new
// unit message.
//
// The world's tileset files are written once into a folder of the fuzzer's own.

#include "foundation/genericnode.h"
#include "foundation/globals.h"
#include "foundation/memorymanager.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "interface/gameinterface.h"
#include "network/cclient.h"
#include "network/clientnethandler.h"
#include "network/netmsgdecoder.h"
#include "network/netsock.h"
#include "platform/sync.h"
#include "world/command.h"
#include "world/datafiles.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

namespace {

constexpr int map_side = 64;
constexpr int tile = 32;
constexpr std::int32_t type_count = 3;

void check(bool condition) {
    if (!condition)
        std::abort();
}

std::vector<unit> unit_types() {
    std::vector<unit> made(type_count);
    for (std::int32_t i = 0; i < type_count; ++i) {
        unit& type = made[static_cast<std::size_t>(i)];
        type.set_type(i);
        type.set_move_speed(i == 1 ? 0 : 100);
        type.set_damage(10);
        type.set_max_health(100);
        type.set_health(100.0f);
        type.set_attack_delay(1000);
        type.set_capabilities(i == 1 ? CAP_UPGRADER | CAP_RECRUIT : CAP_HARVEST | CAP_BUILD | CAP_UPGRADABLE);
    }
    made[1].set_tech(1u << 2);
    return made;
}

struct world {
    world() {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "drosk_unitnetmsg_fuzz";
        std::filesystem::create_directories(folder / "settings");
        std::filesystem::create_directories(folder / "gfx");
        std::filesystem::current_path(folder);
        std::ofstream("settings/flat.ini") << "[0]\nupper left = 1\nupper right = 1\nlower left = 1\nlower right = 1\n"
                                              "food = 50\nheight = 0\ntype = 0\n";
        bitmap picture;
        check(picture.create(tile, 2 * tile) && picture.save("gfx/flat.bmp"));

        theGlobals.theGlobalLock = new platform::recursive_lock;
        theGlobals.theNodePool = new memorymanager(genericnode_size, 10, 2, false);
        theGlobals.theSettings = new settings;
        theGlobals.theSettings->set_string(GAME_SETTINGS_FILE, "network", "username", "fuzz");
        theGlobals.theInterface = new gameinterface;
        theGlobals.theBuildMode = buildmode::client;
        theGlobals.theNetworkGame = true;
        theGlobals.theUnitTemplateCount = type_count;
        // The globals own the mission from here, as they own the loader's.
        theGlobals.theMission = new mission;
        check(current().get_map().init(map_side, map_side, 1, "flat"));
        check(current().get_quadtree().init(map_side, map_side, 4));
    }

    // Fresh players, units and records for every input.
    void reset() {
        current().get_quadtree().clear();
        delete theGlobals.theUnitList;
        delete theGlobals.theNetPlayerAssocList;
        theGlobals.theUnitList = new thingptrlist<unit>;
        theGlobals.theNetPlayerAssocList = new thingptrlist<cclient>;
        current().create_players(2);
        const std::vector<unit> templates = unit_types();
        for (int i = 0; i < 2; ++i) {
            player* side = current().get_player_direct(i);
            check(side->get_fog().init(map_side, map_side));
            check(side->set_unit_templates(templates.data(), type_count));
        }
        const struct {
            std::uint32_t id;
            std::int32_t owner;
            std::int32_t type;
            float x;
            float y;
        } placed[] = {{1, 1, 0, 100, 100}, {2, 1, 1, 600, 600}, {3, 2, 0, 140, 100}, {4, 2, 2, 900, 900}};
        for (const auto& spec : placed) {
            unit prepared(spec.id);
            prepared = *current().get_player(spec.owner)->get_unit_template(spec.type);
            prepared.set_owner(spec.owner);
            prepared.place_at(spec.x, spec.y);
            spawn_unit(prepared, false);
        }
        theGlobals.theLocalPlayer = 1;
    }

    static mission& current() { return *theGlobals.theMission; }

    netsock socket;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static world fixture;
    fixture.reset();
    netmsgdecoder decoder;
    decoder.append(data, size);
    netmsg message;
    int announced = 0;
    while (decoder.take(message) == netmsgdecoder::status::message) {
        announced += message.get_id() == NM_NEW_UNIT ? 1 : 0;
        client_netmsg_proc(message, fixture.socket);
    }
    std::set<std::uint32_t> ids;
    nodeptr<unit> at;
    thingptrlist<unit>& units = *theGlobals.theUnitList;
    units.get_first(at);
    for (unit* member = units.get(at); member != nullptr; units.increment(at), member = units.get(at))
        check(ids.insert(member->get_id()).second);
    check(static_cast<int>(ids.size()) <= 4 + announced);
    return 0;
}
