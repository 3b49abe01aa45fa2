#pragma once
// Every unit and building of the world. Unit templates are units too, one per unit type, and
// every unit in play is a copy of its owner's template of that type. The world list owns the
// units; the owner's lists and the mission's quad-tree refer to them.
//
// A unit's fields fall in two groups: what its type gives it (stats, animations, portrait,
// sounds) and what this one unit is doing (owner, place, health, state, timers, hero levels).
// Copying a unit copies both but never the queue; turning a unit into another type takes only
// the type's group.

#include "foundation/nodeptr.h"
#include "world/cmdqueue.h"
#include "world/quadtree.h"
#include "world/unitdata.h"

#include <cstdint>
#include <memory>
#include <vector>

class bitmap;
class missionreader;
class missionwriter;
class player;

class unit : private unittypedata, private unitinstancedata {
public:
    // A new unit takes the next unit id.
    unit();
    // A unit announced by the server keeps the server's id.
    explicit unit(std::uint32_t unit_id);
    // A full copy, id included; the queue starts empty and the copy is not selected.
    unit(const unit& other);
    // Becomes a copy of other (a template or another unit) but keeps its id and selection; the
    // queue is emptied.
    unit& operator=(const unit& other);
    virtual ~unit() = default;

    // Turns this unit into the type of unit_template (an upgrade): takes the type's stats,
    // pictures, sounds and its full health, and keeps everything this unit is doing, its
    // place, owner and hero levels included. The caller takes the old sight away first and
    // adds the new one after.
    void change_type(const unit& unit_template);

    // The record of a placed unit in a mission file: owner, template index, x, y.
    bool save(missionwriter& out) const;
    // Reads that record and becomes a copy of the named player's template (the owner then is
    // the player's array index), placed at the record's position. Refuses, with a log line, a
    // record cut short, a position off the current mission's map, or a player or template the
    // mission does not have.
    bool load(missionreader& in);

    // Orders, the only way other parts of the game command a unit. Each is refused (false,
    // nothing changed) when the unit cannot take the kind or the kind and its data make no
    // record; otherwise an order that is not queued first empties the queue. A working
    // building's owner is told that it is busy, and the owner of a unit that cannot be
    // upgraded that it cannot.
    bool order(std::int32_t kind, bool queued);
    bool order_point(std::int32_t kind, std::int32_t point_x, std::int32_t point_y, bool queued);
    bool order_target(std::int32_t kind, unit* target, bool queued);
    bool order_build(std::int32_t kind, unit* unit_template, std::int32_t site_x, std::int32_t site_y, bool queued);
    // index: a hero type among the owner's templates.
    bool order_recruit(std::int32_t kind, std::int32_t index, bool queued);
    // Whether the unit may take an order of the kind now.
    bool can_take(std::int32_t kind) const;
    // can_take, telling the owner when a working building or a unit that cannot be upgraded
    // turns the order down.
    bool takes(std::int32_t kind) const;
    unitstatus get_status() const;
    // The head's kind, CMD_STOP for an empty queue.
    std::int32_t get_command_kind() const;
    // The head's target for a kind that has one, else null.
    unit* get_command_target() const;
    cmdqueue& get_queue() { return m_queue; }

    // States and progress.
    std::int32_t get_state() const { return state; }
    // Asked to stand while still walking, the unit finishes its current step first.
    void set_state(std::int32_t new_state);
    // Ignored for a dead unit; below 1 the unit starts dying.
    void set_health(float value);
    bool is_complete() const;
    // Whether the unit's order waits at its building, busy or unfinished, and the owner has
    // been told why.
    bool waits_at_building() const { return m_waitTold; }
    // A building's stage follows its progress; the moment it completes, a house adds its
    // capacity to its owner's and the owner is told.
    void set_progress(std::int32_t value);
    void add_progress(std::int32_t delta);
    // As told by the server: no completion effects.
    void set_progress_percent(std::int32_t percent);
    // The percentage built; for a working building the upgrade's percentage, or -1 while it
    // recruits.
    std::int32_t get_progress_percent() const;
    std::int32_t get_progress() const { return progress; }
    // Ignored while the unit works.
    void set_timer(std::int32_t ms);
    std::int32_t get_timer() const { return action_timer; }

    // Effective values, raised by hero levels and the game's hero bonus percentages.
    std::int32_t get_armor() const;
    double get_attack_delay() const;
    double get_damage() const;
    std::int32_t get_max_health() const;
    std::int32_t get_speed() const;
    std::int32_t get_display_speed() const;
    std::int32_t get_range() const;
    std::int32_t get_regeneration() const;
    std::int32_t get_sight() const;
    std::int32_t get_health() const;

    // Geometry, all from the animation the unit shows now.
    advbinsprite& get_animation();
    const advbinsprite& get_animation() const;
    advbinsprite& get_animation(unitanimation which) { return animations[static_cast<std::size_t>(which)]; }
    const advbinsprite& get_animation(unitanimation which) const {
        return animations[static_cast<std::size_t>(which)];
    }
    // The frame's rectangle at the origin; move it by the draw position to place it.
    platform::rect get_frame_rect() const;
    std::int32_t get_width() const;
    std::int32_t get_height() const;
    std::int32_t get_radius() const { return get_width() / 2; }
    std::int32_t get_hotspot_x() const;
    std::int32_t get_hotspot_y() const;
    float get_draw_x() const { return x - static_cast<float>(get_hotspot_x()); }
    float get_draw_y() const { return y - static_cast<float>(get_hotspot_y()); }
    // The map cell under the unit; -1 without a tileset to measure cells by.
    std::int32_t get_cell_x() const;
    std::int32_t get_cell_y() const;
    // Stores the position alone; keeping sight and the quad-tree in step is the mover's.
    void place_at(float new_x, float new_y);

    // Queries.
    bool is_hero() const { return hero; }
    void set_hero(bool is) { hero = is; }
    bool is_building() const { return move_speed == 0; }
    // Selection order: heroes first, then higher ranks.
    bool ranks_above(const unit& other) const;
    bool ranks_below(const unit& other) const;
    std::int32_t get_category() const { return category; }
    std::int32_t get_base_unit() const { return base_unit; }
    std::int32_t get_train_unit() const { return train_unit; }
    std::int32_t get_aura_radius() const { return aura_radius; }
    std::int32_t get_size() const { return size; }
    std::uint32_t get_tech() const { return tech; }
    std::int32_t get_food_intake() const { return food_intake; }
    std::int32_t get_food_capacity() const { return food_capacity; }
    std::int32_t get_carried_food() const { return carried_food; }
    std::int32_t get_cost() const { return cost; }
    std::int32_t get_build_speed() const { return build_speed; }
    std::int32_t get_move_speed() const { return move_speed; }
    std::int32_t get_rank() const { return rank; }
    std::int32_t get_type() const { return type; }
    std::int32_t get_owner() const { return owner; }
    std::uint32_t get_capabilities() const { return capabilities; }
    std::int32_t get_facing() const { return facing; }
    std::int32_t get_corpse_time() const { return corpse_time; }
    void set_corpse_time(std::int32_t ms) { corpse_time = ms; }
    const platform::rect& get_selection_rect() const { return selection_rect; }
    std::uint32_t get_id() const { return m_id; }
    // What other units' scans read of this one, as the quad-tree keeps it.
    scanrecord scan_record() const {
        return scanrecord{const_cast<unit*>(this), x, y, owner, health, state, m_queue.is_stopped(), move_speed == 0};
    }
    // Brings the unit's record in the quad-tree in step after a change of its owner, health,
    // place or state, or its queue's stopping or taking an order: every such change in play is
    // followed by this.
    void note_scanned();
    float get_x() const { return x; }
    float get_y() const { return y; }
    const herolevels& get_hero_levels() const { return hero_levels; }
    void set_hero_levels(const herolevels& levels) { hero_levels = levels; }
    bool is_selected() const { return m_selected; }
    void select() { m_selected = true; }
    void deselect() { m_selected = false; }
    const unitsfx& get_sfx() const { return sfx; }
    binsprite& get_portrait() { return portrait; }
    const binsprite& get_portrait() const { return portrait; }

    // The unit's food intake counts towards the tally from now on while it is alive and
    // complete (its owner's food upkeep); a unit counts towards the first tally it is filed with.
    void file_upkeep_with(const std::shared_ptr<long long>& tally);

    // Changes whenever any unit's capabilities may have changed (it took another type's values,
    // or was promoted): records kept by capability know from it when they are stale.
    static std::uint64_t get_type_version();

    // Seen by that player: its own living units, and the others on cells its fog shows now.
    bool is_visible_to(std::int32_t player_number) const;
    // The same test on a unit's record in the quad-tree.
    static bool is_visible_to(const scanrecord& seen, std::int32_t player_number);
    // Whether the unit's picture touches the rectangle (world pixels, edges included) on a
    // cell the local player sees; for drag selection.
    bool in_screen_rect(const platform::rect& area) const;

    // Advances the animation the unit shows by the elapsed time. The unit's update calls it
    // every frame, seen or not, since the rules wait for animations to end.
    void animate(std::int32_t elapsed_ms);
    // Draws the unit's current animation frame for a view whose top left is at (view_x,
    // view_y) in world pixels.
    void draw(bitmap& dest, std::int32_t view_x, std::int32_t view_y);
    void draw_portrait(bitmap& dest, std::int32_t at_x, std::int32_t at_y, std::int32_t elapsed_ms);
    // The middle of the portrait, width x height, for the panel's small pictures.
    void draw_portrait_middle(bitmap& dest, std::int32_t at_x, std::int32_t at_y, std::int32_t width,
                              std::int32_t height);
    // The ring under a unit the local player sees, pulsing with the time now_ms.
    void draw_ground_marker(bitmap& dest, std::int32_t view_x, std::int32_t view_y, std::uint32_t now_ms);

    // Draw the animations (or the portrait) from another bin: the owner's recoloured copy.
    void colorize(resourcebin<bitmap>* bin);
    void colorize_portrait(resourcebin<bitmap>* bin);

    // Sounds for the unit, panned by where it stands in the view.
    void play_selected_sfx(std::int32_t view_left, std::int32_t view_right);
    void play_confirmation_sfx(std::int32_t view_left, std::int32_t view_right);
    void play_report_sfx(std::int32_t view_left, std::int32_t view_right);

    // The setters the template loader uses, one field each.
    void set_armor(std::int32_t value) { armor = value; }
    void set_attack_delay(std::int32_t value) { attack_delay = value; }
    void set_damage(std::int32_t value) { damage = value; }
    void set_max_health(std::int32_t value) {
        max_health = value;
        settle_upkeep();
    }
    void set_move_speed(std::int32_t value) { move_speed = value; }
    void set_range(std::int32_t value) { range = value; }
    void set_regeneration(std::int32_t value) { regeneration = value; }
    void set_sight(std::int32_t value) { sight = value; }
    void set_cost(std::int32_t value) { cost = value; }
    void set_category(std::int32_t value) { category = value; }
    void set_base_unit(std::int32_t value) { base_unit = value; }
    void set_rank(std::int32_t value) { rank = value; }
    void set_train_unit(std::int32_t value) { train_unit = value; }
    void set_aura_radius(std::int32_t value) { aura_radius = value; }
    void set_size(std::int32_t value) { size = value; }
    void set_food_capacity(std::int32_t value) { food_capacity = value; }
    void set_food_intake(std::int32_t value) {
        food_intake = value;
        settle_upkeep();
    }
    void set_build_speed(std::int32_t value) { build_speed = value; }
    void set_tech(std::uint32_t value) { tech = value; }
    void set_capabilities(std::uint32_t value) {
        capabilities = value;
        note_type_change();
    }
    void set_owner(std::int32_t value) {
        owner = value;
        note_scanned();
    }
    void set_type(std::int32_t value) { type = value; }
    void set_selection_rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
        selection_rect = platform::rect{left, top, right, bottom};
    }
    void set_animation(unitanimation which, const advbinsprite& animation) { get_animation(which) = animation; }
    void set_portrait(const binsprite& picture) { portrait = picture; }
    unitsfx& get_sfx() { return sfx; }

    // ---- The rules of play: movement and sight, combat, hunger, auras, heroes, target scan.
    // The per-tick update calls these holding the global lock; every change of position,
    // health and hero levels in play goes through them, so the owner's fog, the mission's
    // quad-tree and the clients stay right.

    // Movement. Positions are world pixels; head_toward starts a straight segment toward the
    // point (clamped to where the unit may stand) and refuses for a unit that cannot move;
    // step moves along it, keeping sight and quad-tree in step as the unit crosses cells.
    bool head_toward(std::int32_t to_x, std::int32_t to_y);
    bool step(std::int32_t elapsed_ms);
    void clamp_to_map();
    // Jumps to the point (clamped), moving sight and quad-tree entry along.
    void set_position(std::int32_t to_x, std::int32_t to_y);
    void set_velocity(float new_vx, float new_vy);
    float get_vx() const { return vx; }
    float get_vy() const { return vy; }
    // Whether the unit has passed the head command's point, or the waypoint after the head
    // (true when no waypoint follows), on every axis it moves along.
    bool reached_goal() const;
    bool reached_waypoint() const;
    // Truncated distances between positions; -1 to no unit.
    std::int32_t distance_to_point(std::int32_t to_x, std::int32_t to_y) const;
    std::int32_t distance_to(const unit* other) const;
    std::int32_t distance_to(const scanrecord& other) const;
    // Touching the head command's target; false without one.
    bool next_to_target() const;
    bool in_range_of(const unit* target) const;
    // Whether the target would be in range of this unit standing at (from_x, from_y).
    bool in_range_from(const unit* target, std::int32_t from_x, std::int32_t from_y) const;
    // Adds the unit's sight to its owner's fog (again, where it has changed), or takes away
    // exactly what it added.
    void update_sight(bool add);
    // The owner's fog was cleared: the unit has nothing there to take away any more.
    void sight_cleared() { m_sight = addedsight{}; }
    // Puts the unit into the mission's quad-tree at its cell, or takes it out (a corpse is
    // never searched for).
    void enter_quadtree();
    void leave_quadtree();

    // Combat. attack and heal act on a target in range when the action timer allows: false
    // without a target or while the timer runs. change_health is the only way health changes
    // in play; a hit unit fights back, and a unit brought below 1 starts dying.
    bool attack(unit* target, std::int32_t elapsed_ms);
    bool heal(unit* target, std::int32_t elapsed_ms);
    void change_health(float amount, unit* attacker);

    // Hunger: the owner's food is eaten at the game's intake rate; without food the unit
    // starves and (but for workers) loses health.
    void eat(std::int32_t elapsed_ms);
    // Food: one harvest action takes one food from the cell under the unit into its basket;
    // a delivery empties the basket. A client takes them as its server tells of them.
    void take_harvest();
    void empty_basket();
    // Auras, once a second: the unit takes the best levels of its owner's heroes of its
    // category within reach; heroes keep their own.
    void update_aura();
    void take_aura(const unit& hero);
    void clear_aura();
    // Makes the unit a hero's body; a hero stays as it is.
    void promote();
    // Puts an attack (or, for a healer, a heal) on the best unit within scan radius at the
    // front of the queue; false when there is none.
    bool find_target();
    // Cells: the larger of sight and range.
    std::int32_t get_scan_radius() const;

    // Advances the unit by dt ms (unitupdate.h): its once-a-second rules, hunger and
    // regeneration, timers and animations, then one step of its head command. force_tick makes
    // this call the unit's once-a-second tick. The caller holds the global lock.
    void update(std::int32_t dt, bool force_tick);

    // What recruiting peasants and recruiting a hero cost the player in gold; 0 without a
    // recruit template.
    static long long recruit_price(const player& payer);
    static long long hero_price(const player& payer);
    // The player's template of a building that upgrades units into the category, which a hero
    // of that category needs; null for none.
    static const unit* upgrader_template_of_category(const player& payer, std::int32_t wanted);

private:
    // The per-frame update works on the unit's own fields, as its member functions would.
    friend class unitupdate;

    // Sets the state as given, with none of set_state's waiting for a walk to play out, and
    // brings the record in the quad-tree in step.
    void put_state(std::int32_t new_state) {
        state = new_state;
        note_scanned();
    }
    static void note_type_change();
    // The animation draw shows now, or null when the unit is not drawn.
    advbinsprite* shown_animation();
    // The owner's player in the current mission, or null.
    player* owner_player() const;
    // Stores the progress and, for a building going up, its stage.
    void store_progress(std::int32_t value);
    void become_complete();
    // Brings the tally the unit is filed with in step after a change of its health, completion
    // or food intake.
    void settle_upkeep();
    bool order_record(std::unique_ptr<command> record, bool queued);

    // The sight area this unit has added to a fog: where, how far, for whom. Removal takes
    // away exactly this, whatever the unit has become since.
    struct addedsight {
        std::int32_t cell_x = 0;
        std::int32_t cell_y = 0;
        std::int32_t sight = 0;
        std::int32_t owner = -1;
        bool added = false;
    };
    void change_sight(const addedsight& area, bool add) const;
    // Takes away the sight from and adds the sight to, both in the same owner's fog.
    void move_sight(const addedsight& from, const addedsight& to) const;
    addedsight current_sight() const;
    void follow_in_quadtree();
    bool act_on(unit* target, bool healing);
    void fire_projectile(unit* target, float carried_damage);
    void fight_back(unit* attacker);
    void die(unit* attacker);
    void apply_levels(const herolevels& levels);

    std::uint32_t m_id = 0;
    bool m_selected = false;
    cmdqueue m_queue;
    // Not copied: a copy has added no sight and is in no quad-tree leaf until it is placed.
    addedsight m_sight;
    std::int32_t m_treeCellX = 0;
    std::int32_t m_treeCellY = 0;
    bool m_inQuadtree = false;
    std::uint32_t m_treeSlot = 0;
    // Not copied: a copy is filed with no tally until its owner takes it in.
    std::weak_ptr<long long> m_upkeepTally;
    long long m_upkeepShare = 0;
    bool m_idle = false;  // in an idle spell: the spread-out check has run
    bool m_waitTold = false;  // the owner has been told why this order waits at its building
    bool m_besideTold = false;  // the clients have been told this unit stands beside its target
};

// The rules' lookups and spawning. find_unit_by_id: the first unit of the world list with
// that id, or null. spawn_unit: a copy of source (id included) goes to the front of the world
// list, to its owner and into the quad-tree, and its sight to the owner's fog (the source's,
// if it had added any, is taken back); the server announces it when asked to.
unit* find_unit_by_id(std::uint32_t id);
nodeptr<unit> spawn_unit(unit& source, bool announce);
// Hero levels in the order NM_UHERO_STATS carries them (armor, attack speed, level 9,
// damage, level 8, health, speed, range, regeneration, sight) to and from hero_levels order.
void unpack_hero_levels(herolevels& out, const std::uint8_t* in);
void pack_hero_levels(std::uint8_t* out, const herolevels& in);

// The food of the map cell under a world point: NO_FOOD for a cell without food, outside the
// map, or without a mission.
std::int32_t food_under_point(std::int32_t point_x, std::int32_t point_y);
