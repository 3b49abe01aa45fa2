#pragma once
// A computer player: plays one player of the mission by giving its units orders. It turns
// basic units into workers that harvest the food region nearest its main building, recruits,
// has one training building built, trains soldiers there, and once the army is as large as
// its food can feed sends it against the enemy's houses first. It gives an order that costs
// gold or fame only when the player has that much, and never gives again an order a unit is
// carrying out.
//
// It only reads units and orders them; it never deletes a unit. Each step of a decision holds
// the global lock while it reads the world, so it can run beside the thread that updates it.
// Its own random numbers make a game replayed from the same seed decide the same.

#include "foundation/nodeptr.h"
#include "foundation/thingptrlist.h"
#include "world/simrandom.h"

#include <cstdint>

class player;
class unit;

class ai {
public:
    explicit ai(std::uint64_t seed);
    virtual ~ai();
    ai(const ai&) = delete;
    ai& operator=(const ai&) = delete;

    // Takes over the player: files its units, finds its main and recruiting buildings and the
    // food region to harvest, and sets the worker and army limits by that region.
    void possess(player* played);
    // A new unit of the player: the training building, a hero for the army, or a unit to give
    // a role later.
    void file_new_unit(unit* member);
    // A unit of the player became complete: a trainee finished joins the army.
    void unit_completed(unit* member);
    // One decision, the nine steps in order; nothing without a player.
    void decide();

    player* get_player() const { return m_player; }
    std::int32_t get_worker_count() const { return m_workerCount; }
    std::int32_t get_worker_limit() const { return m_workerLimit; }
    std::int32_t get_army_count() const { return m_armyCount; }
    std::int32_t get_army_limit() const { return m_armyLimit; }
    float get_harvest_time() const { return m_harvestTime; }
    std::int32_t get_food_x() const { return m_foodX; }
    std::int32_t get_food_y() const { return m_foodY; }
    std::int32_t get_food_area() const { return m_foodArea; }
    unit* get_main_building() const { return m_mainBuilding; }
    unit* get_recruit_building() const { return m_recruitBuilding; }
    unit* get_training_building() const { return m_trainingBuilding; }
    unit* get_target() const { return m_target; }
    unit* get_builder() const { return m_builder; }
    thingptrlist<unit>& get_units() { return m_units; }
    thingptrlist<unit>& get_workers() { return m_workers; }
    thingptrlist<unit>& get_army() { return m_army; }
    thingptrlist<unit>& get_trainees() { return m_trainees; }
    thingptrlist<unit>& get_attackers() { return m_attackers; }

private:
    void find_buildings();
    void measure_harvest_time();
    void choose_food_region();
    void set_limits();
    void file_workers();

    // The decision steps.
    void forget_the_dead();
    void make_worker();
    void keep_workers_busy();
    void choose_builder();
    void recruit();
    void construct();
    void train();
    void choose_target();
    void attack();
    void send_attackers_back();

    // Whether the player has that much gold: ordered without it, the rules would refuse the
    // order when it comes to paying, and the step would give it again.
    bool can_pay(long long gold) const;
    // Whether a worker waits at the building to be upgraded there: recruiting would keep the
    // building busy, and the worker waiting, for its whole length. One still on its way holds
    // nothing back: it may never arrive.
    bool worker_waits_for(const unit& building);
    // Whether the player has a finished storehouse standing, for harvesters to take food to.
    bool has_storehouse();
    // Whether the finished training building stands idle with nobody in training or on the way.
    bool trainer_waits_for_recruit();
    // Orders the unit to attack-move to the target's place.
    bool send_to_target(unit& attacker) const;
    // The first idle unit of the units without a role that can build, or null.
    unit* idle_builder_at(nodeptr<unit>& at);
    std::int32_t draw_hero_type();

    player* m_player = nullptr;
    simrandom m_random;
    std::int32_t m_workerCount = 0;
    std::int32_t m_armyCount = 0;
    std::int32_t m_workerLimit;
    float m_harvestTime = 0.0f;
    std::int32_t m_armyLimit = 0;
    unit* m_mainBuilding = nullptr;
    unit* m_recruitBuilding = nullptr;
    unit* m_trainingBuilding = nullptr;
    unit* m_target = nullptr;
    std::int32_t m_foodX = 0;
    std::int32_t m_foodY = 0;
    std::int32_t m_foodArea = 0;
    // Units without a role yet, workers, soldiers waiting to attack, units being trained into
    // soldiers, soldiers sent to attack.
    thingptrlist<unit> m_units;
    thingptrlist<unit> m_workers;
    thingptrlist<unit> m_army;
    thingptrlist<unit> m_trainees;
    thingptrlist<unit> m_attackers;
    unit* m_builder = nullptr;
};
