#pragma once
// The loaded scenario: the players, the map with its tileset and doodad templates, the preview
// picture, the food regions and the unit quad-tree. theGlobals.theMission points at the one in
// play; its units and doodads live in the world lists (theUnitList, theDoodadList).
//
// Players have an array index (their place in the mission, the order of the file's player
// blocks) and a number (what unit owners, messages and the interface use). The index table
// maps numbers to indices; its entry 0 holds the local player's number. In a local game
// player i has number i + 1 and the local player is number 1; in a network game each player
// has the net number of the client playing its slot. The editor numbers players by index.
//
// Mission files come from other people: load checks every count, length, index and position,
// and a file it refuses leaves the mission and the world lists as they were.

#include "world/foodregion.h"
#include "world/map.h"
#include "world/missionfile.h"
#include "world/player.h"
#include "world/quadtree.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class bitmap;

// A player of a network game: the mission slot (array index) the server gave it, -1 for
// none, and its net number.
struct netplayerslot {
    std::int32_t slot = -1;
    std::int32_t net_number = 0;
};

class mission {
public:
    mission();
    virtual ~mission();
    mission(const mission&) = delete;
    mission& operator=(const mission&) = delete;

    // Loads the mission file at path: map, players with their colours, resources, template
    // copies and units, doodads, fog, food regions. The five unit data files are read into the
    // settings store and the unit templates built from them on the way. The units find their
    // players through theGlobals.theMission, which must be this mission.
    // A caller that must know the file is good before it gives up what it has passes ready:
    // it runs once the whole file has been read and checked, before anything enters the world,
    // and must make this mission the current one. A file refused before it leaves the world
    // and the current mission alone.
    bool load(const char* path, const std::function<void()>& ready = nullptr);
    // The same from the file's bytes; path only names the file in log lines.
    bool load_bytes(std::span<const std::uint8_t> bytes, const char* path,
                    const std::function<void()>& ready = nullptr);
    // The front part of a mission file, for the mission pickers. With a preview bitmap that
    // bitmap becomes the file's 128 x 128 picture.
    static bool load_header(const char* path, missionheader& out, bitmap* preview = nullptr);

    // A new mission (the editor's): a width x height map of the tileset's flat tile of the
    // terrain level, and players with their own template copies, 300 gold and 50 food each,
    // coloured by their index. Players are numbered by index.
    bool init(const std::string& name, const std::string& tilesetName, int width, int height, int level,
              int players);
    // Writes the mission file: front, map, each player's block with the units of the world
    // list it owns (owner = array index, as the editor keeps them), then the world's doodads.
    // The file at path is replaced only when everything was written.
    bool save(const char* path);

    // The preview becomes a black 128 x 128 picture with the minimap image at (left, top).
    bool make_preview(bitmap& minimap, int left, int top);
    // Blits the whole preview at (x, y), no colour key.
    bool draw_preview(bitmap& dest, int x, int y);
    bitmap& get_preview();

    // The players of the next network game to load, from the client's (or the server's)
    // records of the game.
    void set_network_players(std::vector<netplayerslot> players) { m_networkPlayers = std::move(players); }
    // Replaces the players with count fresh ones numbered as in a local game: the player at
    // index i has number i + 1, and the local player is number 1.
    void create_players(std::int32_t count);
    // The player with that number; 0 means the local player. Without an index table the number
    // is the array index. Null, logged, for a number no player has.
    player* get_player(std::int32_t number);
    const player* get_player(std::int32_t number) const;
    // Null, logged, for an index outside the players.
    player* get_player_direct(std::int32_t index);
    std::int32_t get_player_count() const;
    const std::vector<std::int32_t>& get_index_table() const;

    // Lets food grow back by the time passed: one food per cell with food every "food regen
    // rate" seconds, up to the tile's maximum. Each cell grows once per step, however many
    // regions cover it; a rate of 0 or less grows nothing.
    void regrow_food(std::int32_t ms);
    const std::vector<foodregion>& get_food_regions() const;
    // Seconds per food step, as read at load.
    std::int32_t get_food_regen_rate() const;

    map& get_map();
    const map& get_map() const;
    quadtree& get_quadtree();

    // The editor's file name is "<name>.crp".
    void set_file_name(const std::string& name);
    void set_name(const std::string& text);
    void set_description(const std::string& text);
    const std::string& get_file_name() const;
    const std::string& get_name() const;
    const std::string& get_description() const;
    // The path the mission was loaded from.
    const std::string& get_path() const;
    // The unit and doodad records of the loaded file that were not placed (a player, a type or
    // a position that does not exist): a save of this mission drops them.
    std::int32_t get_left_out_records() const;

private:
    struct state;
    struct filecontents;

    // Reads the file into fresh, ready to be put in place; the world is not touched.
    bool prepare(std::span<const std::uint8_t> bytes, const char* path, state& fresh, filecontents& contents);
    bool prepare_players(state& fresh, const filecontents& contents);
    // Puts the file's units and doodads into the world and fits everything together.
    bool populate(filecontents& contents);
    bool played_slot(std::int32_t slot) const;
    void spawn_units(std::size_t block, missionreader& records, std::int32_t count);

    std::unique_ptr<state> m_state;
    std::vector<netplayerslot> m_networkPlayers;
};

// The current mission's tileset, or null without a mission or while its tiles have no size:
// what cells and fog are measured by.
const tileset* world_tiles();
