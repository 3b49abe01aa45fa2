#pragma once
// The per-frame update of a unit: the frame around the command step, idle behaviour, the walk
// along planned paths, and each command's step (unitupdate.cpp for moving and fighting,
// uniteconomy.cpp for gathering, building, upgrading, recruiting and trading). It is a class
// of its own, a friend of unit, so that changing how units behave rebuilds these files and
// not everything that reads or orders a unit.

#include "world/unit.h"

#include <cstdint>
#include <string>

class player;

class unitupdate {
public:
    explicit unitupdate(unit& updated) : self(updated) {}

    // unit::update's work: see there.
    void update(std::int32_t dt, bool force_tick);
    // Plan the head's path once (to its point, its target or its building site). True while
    // the head may go on; false when it could not start (the head is popped then).
    bool begin_path_to_goal();
    bool begin_path_to_target();
    bool begin_path_to_site();

private:
    enum class walk { on_the_way, arrived, lost };

    void finish_dying();
    bool second_tick(std::int32_t dt);
    void regenerate(std::int32_t dt);
    void end_finished_animations();
    void run_command(std::int32_t dt, bool tick);
    bool update_idle(bool tick);
    bool step_off_building();
    bool spread_from_neighbour();
    long long squared_distance_to(const unit& other) const;
    long long squared_distance_to(const scanrecord& other) const;
    unit* nearest_visible_enemy() const;

    // The server tells its clients the unit has stopped.
    void announce_stop() const;
    void end_command();
    void stop_moving();
    void drop_stale_waypoints();
    bool plan_path(std::int32_t goal_x, std::int32_t goal_y);
    bool begin_path(std::int32_t goal_x, std::int32_t goal_y);
    bool head_to_next_waypoint();
    // One step along the planned path; stay_started false makes each reached waypoint plan
    // the rest of the way again.
    walk follow_waypoints(std::int32_t dt, bool stay_started);
    // The same, ending the command when no path is left.
    walk walk_or_end(std::int32_t dt, bool stay_started);
    bool replan_to(const unit& target);
    // On a tick near the end of the path, plans again toward the moving target; false when
    // that found no way.
    bool replan_on_tick(unit& target, bool tick, bool without_path_too);
    void stay_beside();

    void run_move(std::int32_t dt);
    void run_attack_unit(std::int32_t dt, bool tick);
    bool make_room_in_range(const unit& target);
    void run_attack_area(std::int32_t dt, bool tick);
    void run_forced_move(std::int32_t dt);
    bool start_forced_move();
    void run_follow(std::int32_t dt, bool tick);
    void run_guard(std::int32_t dt, bool tick);
    void run_patrol();
    void run_hold(std::int32_t dt, bool tick);

    void run_economy_command(std::int32_t dt, bool tick);
    void play_action();
    void run_harvest(std::int32_t dt);
    void harvest_once();
    // A harvester that arrived on a spot of another walks to the nearest free spot with food;
    // false when its spot is its own or none is free.
    bool make_room_to_harvest();
    void move_harvest_to_food();
    // The harvest goes on at that point, its path planned afresh.
    void harvest_next_at(std::int32_t x, std::int32_t y);
    void run_deposit(std::int32_t dt);
    bool find_storehouse();
    unit* nearest_storehouse() const;
    void approach_storehouse(std::int32_t dt);
    void run_construct(std::int32_t dt);
    void place_building();
    // A construction that ends short of its site tells the owner when it could not have paid.
    void tell_if_unaffordable(const unit& plan) const;
    void run_build(std::int32_t dt);
    void build_step(unit& building);
    void run_repair(std::int32_t dt, bool tick);
    void repair_once(player& payer, unit& target);
    void run_upgrade(std::int32_t dt);
    // Tells the owner, once per order, why the unit waits at the building.
    void tell_wait(const unit& building);
    void become_upgrade_on_client();
    void run_do_upgrade();
    const unit* upgrade_type_for(const unit& candidate) const;
    void start_upgrade(player& payer, unit& upgraded);
    void continue_upgrade(unit& upgraded);
    void end_upgrading();
    void run_recruit();
    void start_recruiting(player& payer, long long price);
    void send_out_recruit(const unit& recruit, std::int32_t count, std::int32_t k);
    void finish_recruiting(player& payer);
    void run_recruit_hero();
    // Why the payer may not recruit a hero of the type (refusal.h); empty when it may.
    std::string hero_refusal(player& payer, const unit& hero_type) const;
    static bool has_upgrader_of_category(player& payer, std::int32_t wanted);
    void raise_random_level();
    void run_trade(bool buying);

    unit& self;
};
