#pragma once
// A computer player: plays one player of the mission by giving its units orders. It turns
// basic units into workers that harvest the food region nearest its main building, recruits,
// has one training building built, trains soldiers there, and once the army is as large as
// its food can feed sends it against the enemy's houses first. What the rules refused it for
// want of gold or fame it asks for again only once the player has more.
//
// It only reads units and orders them; it never deletes a unit. Each step of a decision holds
// the global lock while it reads the world, so it can run beside the thread that updates it.
// Its own random numbers make a game replayed from the same seed decide the same.

#include "foundation/nodeptr.h"
#include "foundation/thingptrlist.h"
#include "world/simrandom.h"

#include <cstdint>

class player;
struct shortfall;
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
    // An order of the player's was refused for want of gold or fame: the orders that cost it
    // wait until the player has more of it than it had then.
    void short_of(const shortfall& lack);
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

    // Whether the player has more gold, or fame, than when an order was last refused for want
    // of it: asked again before, the rules would only refuse again.
    bool may_spend_gold() const;
    bool may_spend_fame() const;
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
    // What the player had at the last refusal for want of gold, and of fame; -1 for none.
    std::int32_t m_goldWhenShort = -1;
    std::int32_t m_fameWhenShort = -1;
};
