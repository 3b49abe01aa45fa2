#pragma once
// A whole game for the simulation tests, headless: the engine objects of the client program, the
// generated data set, and a generated mission loaded from its file, with the path-finder's grid
// made from its map. Units are placed by the test's plan; frames run at a fixed step from a
// fixed seed, so the same test always plays the same game.

#include "support/working_dir.h"
#include "world/mission.h"
#include "world/missiongenerator.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class unit;
class mission;
class player;

class simworld {
public:
    // Frames last this long.
    static constexpr std::uint32_t frame_ms = 16;
    static constexpr std::uint64_t seed = 12345;

    // A plan of players players over a width x height map of the generated mission, but with no
    // units; the test adds its own before start.
    explicit simworld(int players = 2, int width = 64, int height = 64);
    ~simworld();
    simworld(const simworld&) = delete;
    simworld& operator=(const simworld&) = delete;

    missionplan& plan() { return m_plan; }
    // Places a unit of the type for the player (array index) at the world point.
    void place(std::int32_t owner, std::int32_t type, float x, float y);
    // A network game's players (slot, net number), for the mission to load with.
    void set_network_players(std::vector<netplayerslot> players) { m_networkPlayers = std::move(players); }
    // Generates, saves and loads the mission; false (with a test failure) when that failed.
    bool start();

    mission& game();
    player& side(std::int32_t index);
    // The nth unit (from 0, oldest first) of the type that the player at the array index owns;
    // null when there is none.
    unit* find(std::int32_t index, std::int32_t type, int nth = 0);
    // The units of the world list, oldest first (the list itself runs newest first).
    std::vector<unit*> units() const;
    // Runs frames of the game loop until done returns true or max_frames have run; true when
    // done came true.
    bool run_until(const std::function<bool()>& done, int max_frames);
    void run_frames(int frames);

    // Whether every player's fog counts exactly the sight of its living units: each cell seen
    // now by as many units as count it, seen cells never forgotten.
    bool fog_matches_units() const;

private:
    scoped_working_dir m_dir;
    missionplan m_plan;
    std::vector<netplayerslot> m_networkPlayers;
};
