#include "world/mission.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "pathfinding/pathfinding.h"
#include "world/command.h"
#include "world/datafiles.h"
#include "world/doodad.h"
#include "world/map.h"
#include "world/player.h"
#include "world/quadtree.h"
#include "world/tables.h"
#include "world/unit.h"
#include "world/unittemplates.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Far more than any map needs. Counts in a file are also held to the bytes left, but a unit or
// doodad takes much more memory than its record: the bounds keep a forged file small.
constexpr std::int32_t MISSION_UNITS_MAX = 16384;
constexpr std::int32_t MISSION_DOODADS_MAX = 16384;
constexpr std::size_t UNIT_RECORD_BYTES = 16;
constexpr std::size_t DOODAD_RECORD_BYTES = 12;
// No valid file comes near this; a longer one is read this far and found cut short.
constexpr std::size_t MISSION_FILE_MAX = 64u << 20;
// A net number travels as one byte; entry 0 of the index table is the local player's.
constexpr std::int32_t NET_NUMBER_MAX = 255;

constexpr const char* EDITOR_SETTINGS_FILE = "morvik/settings/morvik.ini";

// The editor's unit files, with the line logged when one of them does not load.
struct editorfile {
    const char* path;
    const char* load_failed;
};

constexpr std::array<editorfile, 2> EDITOR_UNIT_FILES{{
    {"morvik/settings/units.ini", "Error: Failed to load unit settings file (%s)\n"},
    {"morvik/settings/unitanimations.ini", "Error: Failed to load unit animation settings file (%s)\n"},
}};

bool editor_build() { return theGlobals.theBuildMode == buildmode::editor; }

// The server always plays a network game; the editor never does.
bool network_game() {
    return theGlobals.theBuildMode == buildmode::server ||
           (theGlobals.theBuildMode == buildmode::client && theGlobals.theNetworkGame);
}

// The editor searches coarser cells.
int quadtree_minimum_side() { return editor_build() ? 16 : 4; }

// The editor reads its unit and doodad files with the first mission it sets up or opens; a
// later mission finds them in the store and reads them no more.
bool load_editor_file(settings& store, const char* path) { return store.has_file(path) || store.load(path); }

// Reads the unit data files into the settings store: the game's five, or the editor's own
// two. The server's template loader reads them itself.
bool load_unit_data() {
    if (theGlobals.theBuildMode == buildmode::server)
        return true;
    if (!editor_build())
        return load_unit_files();
    settings* store = world_settings();
    for (const editorfile& file : EDITOR_UNIT_FILES) {
        if (store == nullptr || !load_editor_file(*store, file.path)) {
            write_log(file.load_failed, file.path);
            return false;
        }
    }
    return true;
}

// Builds the map's doodad templates from the doodads file; a missing file costs only the
// doodads.
void load_doodads(map& ground) {
    settings* store = world_settings();
    std::string name;
    if (store != nullptr)
        name = editor_build() ? store->get_string(EDITOR_SETTINGS_FILE, "settings", "doodads").value_or(std::string())
                              : data_file_name("doodads");
    if (name.empty()) {
        write_log("Error: (mission::load) - Failed to load settings for doodads\n");
        return;
    }
    const bool loaded = editor_build() ? load_editor_file(*store, name.c_str()) : store->load(name.c_str());
    if (!loaded)
        write_log("Error: Failed to load doodads settings file (%s)\n", name.c_str());
    ground.load_doodad_templates(*store, name.c_str());
}

// Splits the next size bytes (all there) off the reader into a reader of their own. Every
// reader here reads a tail of bytes, so the unread part is the last remaining() of them.
missionreader split_off(std::span<const std::uint8_t> bytes, missionreader& in, std::size_t size) {
    const std::span<const std::uint8_t> rest = bytes.last(in.remaining());
    in = missionreader(rest.subspan(size));
    return missionreader(rest.first(size));
}

// Table of a network game: entry 0 the local player's number, entry n the slot of the player
// with net number n, -1 for none.
std::vector<std::int32_t> network_index_table(const std::vector<netplayerslot>& players) {
    std::int32_t largest = 0;
    for (const netplayerslot& other : players)
        if (other.net_number <= NET_NUMBER_MAX)
            largest = std::max(largest, other.net_number);
    std::vector<std::int32_t> table(static_cast<std::size_t>(largest) + 1, -1);
    table[0] = theGlobals.theLocalPlayer;
    for (const netplayerslot& other : players)
        if (other.slot != -1 && other.net_number >= 1 && other.net_number <= NET_NUMBER_MAX)
            table[static_cast<std::size_t>(other.net_number)] = other.slot;
    return table;
}

// Table of a local game: the local player is number 1, player i - 1 number i.
std::vector<std::int32_t> local_index_table(std::int32_t count) {
    std::vector<std::int32_t> table(static_cast<std::size_t>(count) + 1);
    table[0] = 1;
    for (std::int32_t i = 1; i <= count; ++i)
        table[static_cast<std::size_t>(i)] = i - 1;
    return table;
}

// The editor's numbers are the array indices.
std::vector<std::int32_t> editor_index_table(std::int32_t count) {
    std::vector<std::int32_t> table(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        table[static_cast<std::size_t>(i)] = i;
    return table;
}

// The owner the templates of the player at slot get in a network game: the net number of
// the first record playing that slot; without one it stays.
std::int32_t network_owner(const std::vector<netplayerslot>& players, std::int32_t slot, std::int32_t owner) {
    for (const netplayerslot& other : players)
        if (other.slot == slot)
            return other.net_number;
    return owner;
}

// A new mission's player colours, by index.
rgb initial_color(std::int32_t index, std::int32_t step) {
    const int v = step * index;
    const auto fade = static_cast<std::uint8_t>(std::clamp(255 - v, 0, 255));
    switch (index % 8) {
    case 0: return make_rgb(fade, 0, 0);
    case 1: return make_rgb(0, fade, 0);
    case 2: return make_rgb(0, 0, fade);
    case 3: return make_rgb(fade, fade, 0);
    case 4: return make_rgb(0, fade, fade);
    case 5: return make_rgb(fade, 0, fade);
    default: return make_rgb(255, 0, static_cast<std::uint8_t>((v + 128) % 256));
    }
}

// The list's elements in order, read under its lock; none without a list.
template <class T>
std::vector<T*> contents_of(thingptrlist<T>* list) {
    return list != nullptr ? snapshot(*list) : std::vector<T*>{};
}

// The rectangles of food cells food grows back on: from each food cell not yet covered, the
// run of food cells to the right by the run of food cells downward. Runs go on through cells
// already covered, so regions may overlap.
std::vector<foodregion> find_food_regions(const map& ground, std::vector<bool>& covered) {
    const int width = ground.get_width();
    const int height = ground.get_height();
    covered.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    auto food = [&](int x, int y) { return ground.get_tile_foodstuff(x, y) >= 0; };
    std::vector<foodregion> regions;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (covered[static_cast<std::size_t>(y) * width + x] || !food(x, y))
                continue;
            int right = x + 1;
            while (right < width && food(right, y))
                ++right;
            int bottom = y + 1;
            while (bottom < height && food(x, bottom))
                ++bottom;
            for (int row = y; row < bottom; ++row)
                std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(row) * width + x, right - x, true);
            regions.push_back(foodregion{x, y, right, bottom});
        }
    return regions;
}

} // namespace

const tileset* world_tiles() {
    if (theGlobals.theMission == nullptr)
        return nullptr;
    const tileset& tiles = theGlobals.theMission->get_map().get_tileset();
    return tiles.get_tile_width() > 0 && tiles.get_tile_height() > 0 ? &tiles : nullptr;
}

struct mission::state {
    float regrowth = 0.0f;  // food steps not yet taken
    std::int32_t foodRegenRate = 0;
    std::vector<std::unique_ptr<player>> players;
    std::string path;
    std::string fileName;
    std::string name;
    std::string description;
    bitmap preview;
    std::vector<std::int32_t> indexTable;
    map ground;
    std::vector<foodregion> foodRegions;
    std::vector<std::int32_t> foodCells;  // every cell of a region, once, as y x width + x
    quadtree units;
    std::int32_t leftOut = 0;  // unit and doodad records of the file not placed
};

// What the file holds beyond the fresh state: the player blocks and the doodad records, each
// with a reader of its records.
struct mission::filecontents {
    struct block {
        rgb colour;
        std::int32_t fame = 0;
        std::int32_t gold = 0;
        std::int32_t food = 0;
        std::int32_t units = 0;
        missionreader records{{}};
    };
    std::vector<block> blocks;
    std::int32_t doodads = 0;
    missionreader doodadRecords{{}};
};

mission::mission() : m_state(std::make_unique<state>()) {}

mission::~mission() = default;

bool mission::load(const char* path, const std::function<void()>& ready) {
    std::vector<std::uint8_t> bytes;
    if (!read_file_bytes(path, bytes, MISSION_FILE_MAX)) {
        write_log("Error: (mission::load) - failed to open mission file: %s\n", path != nullptr ? path : "(null)");
        return false;
    }
    return load_bytes(bytes, path, ready);
}

bool mission::load_bytes(std::span<const std::uint8_t> bytes, const char* path, const std::function<void()>& ready) {
    if (path == nullptr)
        path = "(null)";
    if (!ready && theGlobals.theMission != this) {
        write_log("Error: (mission::load) - mission for %s is not the current mission\n", path);
        return false;
    }
    if (theGlobals.theUnitList == nullptr || theGlobals.theDoodadList == nullptr) {
        write_log("Error: (mission::load) - there are no world lists to load %s into\n", path);
        return false;
    }
    // Every load numbers units from 0, so a server and its clients number a mission's units
    // alike in every game.
    {
        global_lock_guard guard;
        theGlobals.theNextUnitId = 0;
    }
    auto fresh = std::make_unique<state>();
    filecontents contents;
    const bool prepared = prepare(bytes, path, *fresh, contents);
    // Only the players' copies of the templates live on.
    free_template_units();
    if (!prepared)
        return false;
    if (ready)
        ready();
    if (theGlobals.theMission != this) {
        write_log("Error: (mission::load) - mission for %s is not the current mission\n", path);
        return false;
    }
    std::swap(m_state, fresh);
    return populate(contents);
}

bool mission::prepare(std::span<const std::uint8_t> bytes, const char* path, state& fresh, filecontents& contents) {
    missionreader in(bytes);
    missionfront front;
    if (!read_mission_front(in, front, "mission::load", path))
        return false;
    fresh.path = path;
    fresh.name = std::move(front.name);
    fresh.description = std::move(front.description);
    if (!set_preview_pixels(fresh.preview, front.preview)) {
        write_log("Error: (mission::load) - could not make the preview of %s\n", path);
        return false;
    }
    if (!fresh.ground.load(in)) {
        write_log("Error: (mission::load) - failed to load map\n");
        return false;
    }

    std::int32_t units = 0;
    for (std::int32_t i = 0; i < front.players; ++i) {
        filecontents::block block;
        std::uint8_t colour[3];
        if (!in.read_bytes(colour, sizeof colour) || !in.read_int(block.fame) || !in.read_int(block.gold) ||
            !in.read_int(block.food) || !in.read_int(block.units)) {
            write_log("Error: (mission::load) - file: %s ends early\n", path);
            return false;
        }
        if (block.units < 0 || static_cast<std::size_t>(block.units) > in.remaining() / UNIT_RECORD_BYTES ||
            block.units > MISSION_UNITS_MAX - units) {
            write_log("Error: (mission::load) - file: %s has an invalid unit count (%i) for player %i\n", path,
                      block.units, i);
            return false;
        }
        units += block.units;
        block.colour = make_rgb(colour[0], colour[1], colour[2]);
        block.records = split_off(bytes, in, UNIT_RECORD_BYTES * static_cast<std::size_t>(block.units));
        contents.blocks.push_back(block);
    }
    if (!in.read_int(contents.doodads)) {
        write_log("Error: (mission::load) - file: %s ends early\n", path);
        return false;
    }
    if (contents.doodads < 0 || static_cast<std::size_t>(contents.doodads) > in.remaining() / DOODAD_RECORD_BYTES ||
        contents.doodads > MISSION_DOODADS_MAX) {
        write_log("Error: (mission::load) - file: %s has an invalid doodad count (%i)\n", path, contents.doodads);
        return false;
    }
    contents.doodadRecords = split_off(bytes, in, DOODAD_RECORD_BYTES * static_cast<std::size_t>(contents.doodads));

    if (!fresh.units.init(fresh.ground.get_width(), fresh.ground.get_height(), quadtree_minimum_side())) {
        write_log("mission::init - Error: unit quad-tree not constructed.\n");
        return false;
    }
    load_armor_table();
    load_hero_fame_table();
    if (!load_unit_data())
        return false;
    load_doodads(fresh.ground);
    return prepare_players(fresh, contents);
}

bool mission::prepare_players(state& fresh, const filecontents& contents) {
    const auto count = static_cast<std::int32_t>(contents.blocks.size());
    const bool network = network_game();
    if (editor_build()) {
        fresh.indexTable = editor_index_table(count);
    } else if (network) {
        fresh.indexTable = network_index_table(m_networkPlayers);
    } else {
        theGlobals.theLocalPlayer = 1;
        fresh.indexTable = local_index_table(count);
    }
    const unit* templates = load_mission_templates();
    if (templates == nullptr) {
        write_log("Error: (mission::load) - load unit templates failed\n");
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const filecontents::block& block = contents.blocks[static_cast<std::size_t>(i)];
        auto side = std::make_unique<player>();
        if (editor_build())
            side->set_number(i);
        else if (!network)
            side->set_number(i + 1);
        side->set_color(block.colour);
        // The array index is not set yet, so the server tells no client about these.
        side->set_gold(std::max(block.gold, 0));
        side->set_food(std::max(block.food, 0));
        // Players start a game without fame; the editor keeps the designer's value so that
        // it saves what it opened.
        if (editor_build())
            side->set_fame(block.fame);
        side->colorize_bins();
        if (!side->get_fog().init(fresh.ground.get_width(), fresh.ground.get_height()))
            write_log("Error: (mission::load) - could not init fog of war for player: %i\n", i);
        side->set_array_index(i);
        if (!side->set_unit_templates(templates, theGlobals.theUnitTemplateCount)) {
            write_log("Error: (mission::load) - set unit templates for player failed\n");
            return false;
        }
        if (editor_build())
            side->release_unused_pictures();
        // Units are owned by player numbers; the editor's numbers are the array indices.
        for (std::int32_t t = 0; t < side->get_unit_template_count(); ++t) {
            unit& copy = *side->get_unit_template(t);
            copy.set_owner(network ? network_owner(m_networkPlayers, i, copy.get_owner()) : side->get_number());
        }
        fresh.players.push_back(std::move(side));
    }
    return true;
}

bool mission::populate(filecontents& contents) {
    state& now = *m_state;
    for (std::size_t i = 0; i < contents.blocks.size(); ++i) {
        // A slot of a network game that nobody plays takes no part: its units would belong
        // to no one in the game, and every look-up of their owner would fail.
        if (network_game() && !played_slot(static_cast<std::int32_t>(i))) {
            now.players[i]->set_unplayed();
            continue;
        }
        spawn_units(i, contents.blocks[i].records, contents.blocks[i].units);
    }
    if (network_game())
        for (const netplayerslot& other : m_networkPlayers)
            if (other.slot >= 0 && other.slot < get_player_count())
                now.players[static_cast<std::size_t>(other.slot)]->set_number(other.net_number);

    thingptrlist<doodad>& doodads = *theGlobals.theDoodadList;
    for (std::int32_t k = 0; k < contents.doodads; ++k) {
        doodad placed;
        nodeptr<doodad> end;
        doodads.get_last(end);
        doodads.increment(end);
        if (placed.load(contents.doodadRecords, now.ground))
            doodads.add_copy(end, placed);
        else
            ++now.leftOut;
    }
    for (const std::unique_ptr<player>& side : now.players)
        side->update_fog();
    if (editor_build())
        return true;
    if (const settings* store = world_settings())
        now.foodRegenRate = store->get_int(GAME_SETTINGS_FILE, "game", "food regen rate").value_or(0);
    std::vector<bool> covered;
    now.foodRegions = find_food_regions(now.ground, covered);
    for (std::size_t cell = 0; cell < covered.size(); ++cell)
        if (covered[cell])
            now.foodCells.push_back(static_cast<std::int32_t>(cell));
    // Only a map without a size fails here, and the file of such a map was refused before.
    if (theGlobals.thePathfinding != nullptr && !theGlobals.thePathfinding->set_map(now.ground)) {
        write_log("Error: (mission::load) - failed to set the map in pathfinding.\n");
        return false;
    }
    return true;
}

bool mission::played_slot(std::int32_t slot) const {
    return std::ranges::any_of(m_networkPlayers, [slot](const netplayerslot& other) { return other.slot == slot; });
}

// Places the unit records of one player block into the world: each a copy of its player's
// template at the record's position on the map. A record that names another player, a
// template the player lacks or a position off the map is left out.
void mission::spawn_units(std::size_t block, missionreader& records, std::int32_t count) {
    state& now = *m_state;
    player& owner = *now.players[block];
    std::vector<missionreader> each;
    for (std::int32_t n = 0; n < count; ++n) {
        each.push_back(records);
        std::uint8_t skipped[UNIT_RECORD_BYTES];
        records.read_bytes(skipped, sizeof skipped);
    }
    // Units enter at the front of the world list. The editor places its units there too and
    // saves in list order, so it takes the records last first to keep the file's order.
    if (editor_build())
        std::reverse(each.begin(), each.end());
    bool started = false;
    for (missionreader& record : each) {
        missionreader peek = record;
        std::int32_t named = 0;
        peek.read_int(named);
        if (named != static_cast<std::int32_t>(block)) {
            write_log("Error: (mission::load) - a unit record of player %i names player %i\n",
                      static_cast<int>(block), named);
            ++now.leftOut;
            continue;
        }
        unit placed;
        if (!placed.load(record)) {
            ++now.leftOut;
            continue;
        }
        placed.clamp_to_map();
        nodeptr<unit> at = spawn_unit(placed, false);
        unit* spawned = theGlobals.theUnitList->get(at);
        if (spawned == nullptr) {
            ++now.leftOut;
            continue;
        }
        if (spawned->get_type() == MAIN_BUILDING_TYPE && !started) {
            owner.set_start_point(static_cast<std::int32_t>(spawned->get_x()),
                                  static_cast<std::int32_t>(spawned->get_y()));
            started = true;
        }
        // Houses placed complete give their room now, as a house does when it is finished.
        if (spawned->is_complete() && (spawned->get_capabilities() & CAP_HOUSING) != 0)
            owner.change_food_capacity(spawned->get_food_capacity());
    }
}

bool mission::load_header(const char* path, missionheader& out, bitmap* preview) {
    if (!load_mission_header(path, out))
        return false;
    return preview == nullptr || set_preview_pixels(*preview, out.preview);
}

bool mission::init(const std::string& name, const std::string& tilesetName, int width, int height, int level,
                   int players) {
    if (players < 1 || players > MISSION_PLAYERS_MAX) {
        write_log("Error: (mission::init) - invalid number of players (%i)\n", players);
        return false;
    }
    auto fresh = std::make_unique<state>();
    fresh->fileName = name + ".crp";
    if (!fresh->ground.init(width, height, level, tilesetName)) {
        write_log("Error: (mission::init) - couldn't initialize map\n");
        return false;
    }
    if (!load_unit_data())
        return false;
    load_doodads(fresh->ground);
    const unit* templates = load_mission_templates();
    bool ok = templates != nullptr;
    if (!ok)
        write_log("Error: (mission::load) - load unit templates failed\n");
    const std::int32_t step = 160 / players;
    for (std::int32_t i = 0; i < players && ok; ++i) {
        auto side = std::make_unique<player>();
        side->set_gold(300);
        side->set_food(50);
        side->set_array_index(i);
        side->set_number(i);
        side->set_color(initial_color(i, step));
        side->colorize_bins();
        if (!side->get_fog().init(width, height))
            write_log("Error: (mission::load) - could not init fog of war for player: %i\n", i);
        ok = side->set_unit_templates(templates, theGlobals.theUnitTemplateCount);
        if (!ok)
            write_log("Error: (mission::load) - set unit templates for player failed\n");
        // Units copied from the player's templates are its own.
        for (std::int32_t t = 0; ok && t < side->get_unit_template_count(); ++t)
            side->get_unit_template(t)->set_owner(i);
        side->release_unused_pictures();
        fresh->players.push_back(std::move(side));
    }
    free_template_units();
    if (!ok)
        return false;
    if (!fresh->units.init(width, height, quadtree_minimum_side())) {
        write_log("mission::init - Error: unit quad-tree not constructed.\n");
        return false;
    }
    fresh->indexTable = editor_index_table(players);
    std::swap(m_state, fresh);
    return true;
}

bool mission::save(const char* path) {
    state& now = *m_state;
    missionwriter out;
    if (!out.open(path)) {
        write_log("Error: (mission::save) - failed to open mission file: %s\n", path != nullptr ? path : "(null)");
        return false;
    }
    if (now.name.empty())
        now.name = " ";
    if (now.description.empty())
        now.description = " ";
    missionfront front;
    front.name = now.name;
    front.description = now.description;
    front.width = now.ground.get_width();
    front.height = now.ground.get_height();
    front.players = get_player_count();
    front.preview = now.preview.has_surface() ? get_preview_pixels(now.preview)
                                              : std::vector<std::uint32_t>(MISSION_PREVIEW_BYTES / 3, 0u);
    if (!write_mission_front(out, front))
        return false;
    if (!now.ground.save(out)) {
        write_log("Error: (mission::save) - Couldn't save map");
        return false;
    }
    for (std::int32_t k = 0; k < get_player_count(); ++k) {
        const player& side = *now.players[static_cast<std::size_t>(k)];
        const rgb colour = side.get_color();
        out.write_byte(colour.r);
        out.write_byte(colour.g);
        out.write_byte(colour.b);
        out.write_int(side.get_fame());
        out.write_int(side.get_gold());
        out.write_int(side.get_food());
        std::vector<const unit*> owned;
        for (const unit* member : contents_of(theGlobals.theUnitList))
            if (member->get_owner() == k)
                owned.push_back(member);
        out.write_int(static_cast<std::int32_t>(owned.size()));
        for (const unit* member : owned)
            member->save(out);
    }
    const std::vector<doodad*> placed = contents_of(theGlobals.theDoodadList);
    out.write_int(static_cast<std::int32_t>(placed.size()));
    for (const doodad* each : placed)
        each->save(out);
    return out.commit();
}

bool mission::make_preview(bitmap& minimap, int left, int top) {
    return ::make_preview(m_state->preview, minimap, left, top);
}

bool mission::draw_preview(bitmap& dest, int x, int y) { return m_state->preview.blit(dest, x, y); }

bitmap& mission::get_preview() { return m_state->preview; }

void mission::create_players(std::int32_t count) {
    m_state->players.clear();
    m_state->indexTable = local_index_table(std::max(count, 0));
    for (std::int32_t i = 0; i < count; ++i) {
        m_state->players.push_back(std::make_unique<player>());
        m_state->players.back()->set_array_index(i);
        m_state->players.back()->set_number(i + 1);
    }
}

const player* mission::get_player(std::int32_t number) const {
    const std::vector<std::int32_t>& table = m_state->indexTable;
    std::int32_t index = number;
    if (!table.empty()) {
        // The server keeps its own value in entry 0 and looks 0 up like any number.
        if (number == 0 && theGlobals.theBuildMode != buildmode::server)
            number = table[0];
        const bool listed = number >= 0 && static_cast<std::size_t>(number) < table.size();
        index = listed ? table[static_cast<std::size_t>(number)] : -1;
    }
    if (index >= 0 && index < get_player_count())
        return m_state->players[static_cast<std::size_t>(index)].get();
    write_log("Error: (mission::get_player) - failed, tried to access a player that isn't there\n");
    return nullptr;
}

player* mission::get_player(std::int32_t number) {
    return const_cast<player*>(static_cast<const mission*>(this)->get_player(number));
}

player* mission::get_player_direct(std::int32_t index) {
    if (index >= 0 && index < get_player_count())
        return m_state->players[static_cast<std::size_t>(index)].get();
    write_log("player::get_player_direct - Error: failed to get player %i from array of players 0x%08X (%i players)\n",
              index, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_state->players.data())),
              get_player_count());
    return nullptr;
}

std::int32_t mission::get_player_count() const { return static_cast<std::int32_t>(m_state->players.size()); }

const std::vector<std::int32_t>& mission::get_index_table() const { return m_state->indexTable; }

void mission::regrow_food(std::int32_t ms) {
    state& now = *m_state;
    if (now.foodRegenRate <= 0 || ms <= 0)
        return;
    now.regrowth += static_cast<float>(ms / (now.foodRegenRate * 1000.0));
    const auto steps = static_cast<std::int32_t>(now.regrowth);
    if (steps < 1)
        return;
    now.regrowth -= static_cast<float>(steps);
    // Steps of one food each, cut at the tile's maximum, come to the same as one of them all.
    const int width = now.ground.get_width();
    for (const std::int32_t cell : now.foodCells) {
        const int x = cell % width;
        const int y = cell / width;
        if (now.ground.get_tile_foodstuff(x, y) >= 0)
            now.ground.modify_tile_foodstuff(x, y, steps);
    }
}

const std::vector<foodregion>& mission::get_food_regions() const { return m_state->foodRegions; }

std::int32_t mission::get_food_regen_rate() const { return m_state->foodRegenRate; }

map& mission::get_map() { return m_state->ground; }

const map& mission::get_map() const { return m_state->ground; }

quadtree& mission::get_quadtree() { return m_state->units; }

void mission::set_file_name(const std::string& name) { m_state->fileName = name + ".crp"; }

void mission::set_name(const std::string& text) { m_state->name = text; }

void mission::set_description(const std::string& text) { m_state->description = text; }

const std::string& mission::get_file_name() const { return m_state->fileName; }

const std::string& mission::get_name() const { return m_state->name; }

const std::string& mission::get_description() const { return m_state->description; }

const std::string& mission::get_path() const { return m_state->path; }

std::int32_t mission::get_left_out_records() const { return m_state->leftOut; }
