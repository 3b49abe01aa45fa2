#pragma once
// One side of a mission. This holds, so far, what units and the template loaders ask of their
// player: its number, its fog of war, its food capacity and upkeep, its units, its own copies
// of the unit and projectile templates, and the computer player to tell about its units. The
// rest of the player (resources, recruits, bins, won and lost) comes with the mission.

#include "foundation/thingptrlist.h"
#include "foundation/thread.h"
#include "foundation/threadmsgids.h"
#include "graphics/rgb.h"
#include "world/fogofwar.h"
#include "world/projectile.h"
#include "world/unit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Build buttons a player has.
inline constexpr int BUILD_SLOT_COUNT = 9;

class player {
public:
    player() = default;
    virtual ~player() = default;
    player(const player&) = delete;
    player& operator=(const player&) = delete;

    std::int32_t get_number() const { return m_number; }
    void set_number(std::int32_t number) { m_number = number; }
    std::int32_t get_array_index() const { return m_arrayIndex; }
    void set_array_index(std::int32_t index) { m_arrayIndex = index; }
    fogofwar& get_fog() { return m_fog; }
    const fogofwar& get_fog() const { return m_fog; }

    std::int32_t get_food() const { return m_food; }
    // Refused (false, nothing changes) when it would leave less than no food; cut to the capacity.
    bool add_food(std::int32_t delta) {
        const long long sum = 0LL + m_food + delta;
        if (sum < 0)
            return false;
        m_food = static_cast<std::int32_t>(std::min<long long>(sum, m_foodCapacity));
        return true;
    }
    void set_food(std::int32_t food) { m_food = std::clamp(food, 0, m_foodCapacity); }
    std::int32_t get_fame() const { return m_fame; }
    // Fame never goes below 0.
    void add_fame(std::int32_t delta) {
        m_fame = static_cast<std::int32_t>(std::clamp<long long>(0LL + m_fame + delta, 0, INT32_MAX));
    }
    std::int32_t get_food_capacity() const { return m_foodCapacity; }
    std::int32_t get_gold() const { return m_gold; }
    void set_gold(std::int32_t gold) { m_gold = gold; }
    // Fame never goes below 0.
    void set_fame(std::int32_t fame) { m_fame = std::max(fame, 0); }
    void set_lost() { m_lost = true; }
    void set_won() { m_won = true; }
    bool has_lost() const { return m_lost; }
    bool has_won() const { return m_won; }
    // The template shown on build button i; -1 for a button that does not exist.
    std::int32_t get_build_slot(int i) const {
        return i >= 0 && i < BUILD_SLOT_COUNT ? m_buildSlots[static_cast<std::size_t>(i)] : -1;
    }
    // The capacity never drops below 0; the food never stays above the capacity.
    void change_food_capacity(std::int32_t delta) {
        m_foodCapacity = std::max(m_foodCapacity + delta, 0);
        m_food = std::min(m_food, m_foodCapacity);
    }
    std::int32_t get_food_upkeep() const { return m_foodUpkeep; }
    // What the player's living, complete units eat.
    void update_food_upkeep() {
        std::int32_t upkeep = 0;
        nodeptr<unit> at;
        m_units.get_first(at);
        for (unit* member = m_units.get(at); member != nullptr; m_units.increment(at), member = m_units.get(at)) {
            if (member->get_health() > 0 && member->is_complete())
                upkeep += std::abs(member->get_food_intake());
        }
        m_foodUpkeep = upkeep;
    }

    // Files a new unit of the player (and its heroes apart) and tells the computer player.
    void add_unit(unit* member) {
        tell_computer_player(TM_NEW_UNIT, member);
        append(m_units, member);
        if (member->is_hero())
            append(m_heroes, member);
    }
    void unit_completed(unit* member) { tell_computer_player(TM_UNIT_COMPLETED, member); }
    void set_ai_thread(thread* computer_player) { m_aiThread = computer_player; }
    thingptrlist<unit>& get_units() { return m_units; }
    thingptrlist<unit>& get_heroes() { return m_heroes; }

    // Replaces the player's templates with copies of these, owned by the player's array index.
    bool set_unit_templates(const unit* templates, std::int32_t count) {
        if (templates == nullptr || count < 0)
            return false;
        m_unitTemplates.assign(templates, templates + count);
        for (unit& copy : m_unitTemplates)
            copy.set_owner(m_arrayIndex);
        return true;
    }
    // Null for an index outside the player's templates.
    const unit* get_unit_template(std::int32_t index) const {
        if (index < 0 || index >= get_unit_template_count())
            return nullptr;
        return &m_unitTemplates[static_cast<std::size_t>(index)];
    }
    std::int32_t get_unit_template_count() const { return static_cast<std::int32_t>(m_unitTemplates.size()); }

    rgb get_projectile_color() const { return m_projectileColor; }
    void set_projectile_color(rgb colour) { m_projectileColor = colour; }
    // Replaces the player's projectile templates with copies in its projectile colour.
    bool set_projectile_template(const projectile* templates, std::int32_t count) {
        if (templates == nullptr || count < 0)
            return false;
        m_projectileTemplates.assign(templates, templates + count);
        for (projectile& copy : m_projectileTemplates)
            copy.set_color(m_projectileColor);
        return true;
    }
    const std::vector<projectile>& get_projectile_templates() const { return m_projectileTemplates; }

private:
    static void append(thingptrlist<unit>& list, unit* member) {
        nodeptr<unit> end;
        list.get_last(end);
        list.increment(end);
        list.add(end, member);
    }
    void tell_computer_player(std::uint32_t message, unit* member) {
        if (m_aiThread != nullptr)
            m_aiThread->post(message, sizeof member, &member);
    }

    std::int32_t m_arrayIndex = -1;
    std::int32_t m_number = -1;
    std::int32_t m_food = 80;
    std::int32_t m_gold = 0;
    bool m_lost = false;
    bool m_won = false;
    std::array<std::int32_t, BUILD_SLOT_COUNT> m_buildSlots{5, 6, 7, 8, 9, 10, 11, 0, 0};
    std::int32_t m_foodCapacity = 100;
    std::int32_t m_fame = 0;
    std::vector<unit> m_unitTemplates;
    std::vector<projectile> m_projectileTemplates;
    rgb m_projectileColor = make_rgb(255, 255, 255);
    std::int32_t m_foodUpkeep = 0;
    thread* m_aiThread = nullptr;
    thingptrlist<unit> m_units;
    thingptrlist<unit> m_heroes;
    fogofwar m_fog;
};
