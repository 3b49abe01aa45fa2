#pragma once
// One side of a mission: its colour, its resources (food, gold, fame), the pool it recruits
// from, its own copies of the unit and projectile templates and of the unit graphics and
// portrait bins (tinted in its colour), its units and heroes, its fog of war, its start point
// and whether it has lost or won. The mission owns the players; the rest of the game reaches
// them through mission::get_player (by number) or mission::get_player_direct (by array index).
//
// Food has a ceiling, the food capacity; food beyond it turns into gold one for one. Sums are
// taken in 64 bits and held at the int32 limits, so no amount wraps round.
//
// In the server build every change of food, gold and fame, and the end of the game for the
// player, goes to every client through theGlobals.theSendToAll.
//
// Threads: the game (main thread or server game thread) changes a player; computer-player
// threads read it. The numbers are relaxed atomics so those reads are defined; changes that
// touch more than one number hold the global lock.

#include "foundation/resourcebin.h"
#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "graphics/rgb.h"
#include "world/fogofwar.h"
#include "world/projectile.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class thread;
class unit;

// The template of the main building: the first one of a player placed in a mission marks its
// start point.
inline constexpr std::int32_t MAIN_BUILDING_TYPE = 5;
inline constexpr float RECRUIT_POOL_MAX = 30.0f;
inline constexpr int BUILD_SLOT_COUNT = 9;
// Played when a player of this machine cannot pay.
inline constexpr int REFUSAL_SOUND = 46;

// Told of every refusal with the refused player's number and the line that says why
// (refusal.h): the client shows its own player's lines, the server sends each to the
// player's connection. Empty: nothing is told.
void set_refusal_notice(std::function<void(std::int32_t player, const std::string& why)> notice);

class player {
public:
    // A fresh player with the starting resources and its own untinted copies of the shared
    // unit graphics and portrait bins (empty bins when the globals hold none).
    player();
    virtual ~player();
    // A copy of other (see operator=) that no computer player plays.
    player(const player& other);
    // Takes other's numbers, resources, start point, recruit pool, colours, build slots, fog
    // of war and tinted bins, and its own copies of other's templates bound to those bins. The unit and hero lists refer to other's units: a player never owns its
    // units (the world list does), so both players may go without freeing anything twice.
    // The computer player, lost and won stay this player's own.
    player& operator=(const player& other);

    // Resources. add_food refuses (false, nothing changes) a change that would leave less than
    // no food; food above the capacity is cut and the excess goes to the gold. add_gold refuses
    // a change that would leave less than no gold and refuses the player (below) with
    // "Not enough gold.".
    bool add_food(std::int32_t delta);
    bool add_gold(std::int32_t delta);
    // An order of this player's was turned down for the reason given: this machine's player
    // hears the refusal sound (unless it is playing already), and the refusal notice is told.
    // A side that a computer plays has no one to read the line: its computer player is told
    // instead when gold or fame was short.
    void refuse(const std::string& why) const;
    // Kept within 0 .. the capacity.
    void set_food(std::int32_t food);
    void set_gold(std::int32_t gold);
    // Fame never goes below 0.
    void set_fame(std::int32_t fame);
    void add_fame(std::int32_t delta);
    // The capacity never drops below 0; the food never stays above the capacity.
    void change_food_capacity(std::int32_t delta);
    std::int32_t get_food() const { return m_food.load(relaxed); }
    std::int32_t get_food_capacity() const { return m_foodCapacity.load(relaxed); }
    std::int32_t get_gold() const { return m_gold.load(relaxed); }
    std::int32_t get_fame() const { return m_fame.load(relaxed); }

    // Trade at a storehouse at the game's rates (theGlobals.theTradeRates, magnitudes only).
    // Buying needs room for the food bought and the gold to pay; selling needs the food. A
    // trade turned down refuses the player (above) with the reason. True when the trade took
    // place.
    bool buy_food();
    bool sell_food();

    // Recruits: the pool grows by one recruit per 20 seconds up to RECRUIT_POOL_MAX.
    void regrow_recruits(std::int32_t ms);
    // A fifth of the pool, at least 1 and at most 5, taken from it; 0 while the pool holds
    // less than one recruit.
    std::int32_t take_recruits();
    float get_recruit_pool() const { return m_recruitPool.load(relaxed); }

    // The unit templates, one per unit type. set_unit_templates replaces the player's with
    // copies of these drawn from the player's own bins, owned by the player's array index.
    bool set_unit_templates(const unit* templates, std::int32_t count);
    // Null for an index outside the player's templates.
    const unit* get_unit_template(std::int32_t index) const;
    unit* get_unit_template(std::int32_t index);
    std::int32_t get_unit_template_count() const;
    // The indices of the hero types (CAP_HERO_TYPE) of that category, in template order.
    std::vector<std::int32_t> get_templates_in_category(std::int32_t category) const;
    // The template shown on build button i; -1 for a button that does not exist.
    std::int32_t get_build_slot(int i) const;

    // Replaces the player's projectile templates with copies in its projectile colour.
    bool set_projectile_template(const projectile* templates, std::int32_t count);
    const std::vector<projectile>& get_projectile_templates() const { return m_projectileTemplates; }

    // Colours. The team colour takes effect on the pictures through colorize_bins.
    void set_color(rgb colour) { m_color = colour; }
    rgb get_color() const { return m_color; }
    void set_projectile_color(rgb colour) { m_projectileColor = colour; }
    rgb get_projectile_color() const { return m_projectileColor; }
    // Makes the player's bins fresh copies of the shared bins tinted in the team colour. The
    // shared bins are never tinted, and no other player's pictures change.
    void colorize_bins();
    // Lets go of the pictures of the player's bins that none of its unit templates names. The
    // editor draws only its types' standing pictures, and each player's tinted copy of the
    // whole bin would cost megabytes (a new 64-player mission would hold hundreds).
    void release_unused_pictures();
    resourcebin<bitmap>& get_graphics_bin() { return m_graphics; }
    resourcebin<bitmap>& get_portrait_bin() { return m_portraits; }

    // Units. add_unit files a new unit (and a hero among the heroes too) and tells the
    // computer player; add_hero files a unit that has become a hero.
    void add_unit(unit* member);
    void add_hero(unit* member);
    void unit_completed(unit* member);
    thingptrlist<unit>& get_units() { return m_units; }
    thingptrlist<unit>& get_heroes() { return m_heroes; }
    // The heroes still alive.
    std::int32_t count_heroes();
    // What the player's living, complete units eat.
    void update_food_upkeep();
    std::int32_t get_food_upkeep() const { return m_foodUpkeep.load(relaxed); }
    // The computer player to tell about new and completed units and refusals (not owned; null
    // for none).
    void set_ai_thread(thread* computer_player) { m_aiThread = computer_player; }
    // Whether a computer player plays this side, rather than a person.
    bool is_computer_played() const { return m_aiThread != nullptr; }

    // The start point, world pixels kept within the current mission's map.
    void offset_start_x(std::int32_t dx);
    void offset_start_y(std::int32_t dy);
    void set_start_point(std::int32_t x, std::int32_t y);
    std::int32_t get_start_x() const { return m_startX; }
    std::int32_t get_start_y() const { return m_startY; }

    // Fog of war: update_fog rebuilds it from the sight of the player's living units.
    fogofwar& get_fog() { return m_fog; }
    const fogofwar& get_fog() const { return m_fog; }
    void update_fog();

    std::int32_t get_number() const { return m_number.load(relaxed); }
    void set_number(std::int32_t number) { m_number.store(number, relaxed); }
    std::int32_t get_array_index() const { return m_arrayIndex; }
    void set_array_index(std::int32_t index) { m_arrayIndex = index; }

    void set_lost();
    // Out of the game from the start, as a slot of a network game that nobody plays: lost,
    // without telling anyone.
    void set_unplayed() { m_lost.store(true, relaxed); }
    void set_won();
    bool has_lost() const { return m_lost.load(relaxed); }
    bool has_won() const { return m_won.load(relaxed); }

private:
    static constexpr auto relaxed = std::memory_order_relaxed;

    // Stores the value and, in the server build, tells the clients.
    void store_food(std::int32_t food);
    void store_gold(std::int32_t gold);
    void store_fame(std::int32_t fame);

    // The template draws its animations and portrait from this player's bins.
    void bind_to_bins(unit& unit_template);
    void tell_computer_player(std::uint32_t message, unit* member);

    std::atomic<std::int32_t> m_fame{0};
    std::int32_t m_arrayIndex = -1;
    std::atomic<std::int32_t> m_number{-1};
    std::atomic<std::int32_t> m_food{80};
    std::atomic<std::int32_t> m_foodCapacity{100};
    std::atomic<std::int32_t> m_gold{0};
    std::int32_t m_startX = 0;
    std::int32_t m_startY = 0;
    std::atomic<float> m_recruitPool{RECRUIT_POOL_MAX};
    std::vector<unit> m_unitTemplates;
    std::vector<projectile> m_projectileTemplates;
    rgb m_color = make_rgb(255, 255, 255);
    rgb m_projectileColor = make_rgb(255, 255, 255);
    std::array<std::int32_t, BUILD_SLOT_COUNT> m_buildSlots{5, 6, 7, 8, 9, 10, 11, 0, 0};
    resourcebin<bitmap> m_graphics;
    resourcebin<bitmap> m_portraits;
    bool m_binsTinted = false;
    std::atomic<std::int32_t> m_foodUpkeep{0};
    // What the living, complete units of the list eat, kept by the units themselves; a copy of
    // the player shares it, as its list refers to the same units.
    std::shared_ptr<long long> m_upkeepTally = std::make_shared<long long>(0);
    thread* m_aiThread = nullptr;
    std::atomic<bool> m_lost{false};
    std::atomic<bool> m_won{false};
    thingptrlist<unit> m_units;
    thingptrlist<unit> m_heroes;
    fogofwar m_fog;
};
