/*
 * Keeps one side's resources, templates, tinted pictures and unit lists consistent while other
 * threads read its numbers. Changes to food, gold and fame mostly end in the store_ helpers, which
 * write the atomic and, on the server, send the new amount to the clients. The adding and trading
 * methods hold the global lock across their read, test and write, and they call one another while
 * holding it, so the lock must be one that a thread can take again. Templates draw from the
 * player's own bins, so they are bound to those bins whenever they are copied in. Colours and the
 * array index have to be set before the templates that take them over.
 */
#include "world/player.h"

#include "audio/sound.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/thread.h"
#include "foundation/threadmsgids.h"
#include "foundation/wholenumber.h"
#include "netmsg/netmsgformat.h"
#include "world/command.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/refusal.h"
#include "world/simulation.h"
#include "world/unit.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// One second adds 0.05 of a recruit, so an empty pool needs 600,000 ms to reach its limit of 30.
constexpr double RECRUITS_PER_MS = 0.00005;

// The magnitude is taken in 64 bits because that of INT32_MIN does not fit an int32. The result is
// never negative, so callers can put a minus sign before it without overflow.
std::int32_t trade_rate(traderate which) {
    return clamp_to_int(std::llabs(static_cast<long long>(theGlobals.theTradeRates[which])));
}

// The server tells every client about a player's change; other programs keep it to themselves.
template <class Message>
void tell_clients(const Message& message) {
    if (simulation_mode() == simmode::server)
        send_to_all(netmsgs::encode(message));
}

// The message type is fixed by Id at compile time, so food, gold and fame share this one sender.
template <netmsgid Id>
void send_amount(std::int32_t number, std::int32_t amount) {
    tell_clients(netmsgs::playeramount<Id>{static_cast<std::uint8_t>(number), amount});
}

// The map's extent in pixels along one axis, when there is a mission to measure.
std::optional<long long> map_extent(bool across) {
    const mission* current = theGlobals.theMission;
    if (current == nullptr)
        return std::nullopt;
    return across ? current->get_map().get_pixel_width() : current->get_map().get_pixel_height();
}

// Adding in 64 bits keeps the sum from wrapping before it is limited. On a map 2048 pixels wide,
// 2000 + 100 gives 2048 and 100 - 300 gives 0. Without a mission only the lower limit of 0
// applies.
std::int32_t offset_within_map(std::int32_t start, std::int32_t delta, bool across) {
    const long long moved = static_cast<long long>(start) + delta;
    const std::optional<long long> extent = map_extent(across);
    return clamp_to_int(std::max(0LL, extent ? std::min(moved, *extent) : moved));
}

} // namespace

// The bins are copied here by value, so the shared bins must already be loaded for the new player
// to have pictures.
player::player() {
    if (theGlobals.theGraphicsBin != nullptr)
        m_graphics = *theGlobals.theGraphicsBin;
    if (theGlobals.thePortraitBin != nullptr)
        m_portraits = *theGlobals.thePortraitBin;
}

player::~player() = default;

// The members take their default values first and the assignment then overwrites those it covers.
// What it leaves out, such as the computer player and the lost and won flags, therefore starts
// fresh.
player::player(const player& other) { *this = other; }

// Written out by hand because atomics cannot be copied. A new member has to be added here too, or
// copies will silently keep their old value for it.
player& player::operator=(const player& other) {
    if (this == &other)
        return *this;
    m_fame.store(other.get_fame(), relaxed);
    m_arrayIndex = other.m_arrayIndex;
    m_number.store(other.get_number(), relaxed);
    m_food.store(other.get_food(), relaxed);
    m_foodCapacity.store(other.get_food_capacity(), relaxed);
    m_gold.store(other.get_gold(), relaxed);
    m_startX = other.m_startX;
    m_startY = other.m_startY;
    m_recruitPool.store(other.get_recruit_pool(), relaxed);
    m_color = other.m_color;
    m_projectileColor = other.m_projectileColor;
    m_buildSlots = other.m_buildSlots;
    m_fog = other.m_fog;
    m_graphics = other.m_graphics;
    m_portraits = other.m_portraits;
    m_binsTinted = other.m_binsTinted;
    m_unitTemplates = other.m_unitTemplates;
    // The copies would still draw from other's bins, which may go before this player.
    for (unit& copy : m_unitTemplates)
        bind_to_bins(copy);
    m_projectileTemplates = other.m_projectileTemplates;
    m_units = other.m_units;
    m_heroes = other.m_heroes;
    m_upkeepTally = other.m_upkeepTally;
    return *this;
}

// A player without an array index (-1) is not yet placed among the mission's players, so its
// amounts are stored but not sent. The same test guards gold and fame.
void player::store_food(std::int32_t food) {
    m_food.store(food, relaxed);
    if (m_arrayIndex >= 0)
        send_amount<NM_PFOOD>(get_number(), food);
}

void player::store_gold(std::int32_t gold) {
    m_gold.store(gold, relaxed);
    if (m_arrayIndex >= 0)
        send_amount<NM_PGOLD>(get_number(), gold);
}

void player::store_fame(std::int32_t fame) {
    m_fame.store(fame, relaxed);
    if (m_arrayIndex >= 0)
        send_amount<NM_PFAME>(get_number(), fame);
}

// With 80 food, a capacity of 100 and a delta of 50, the sum is 130: the excess of 30 goes to gold
// and the food becomes 100. The lock spans both stores, so no other holder of it sees one changed
// without the other.
bool player::add_food(std::int32_t delta) {
    global_lock_guard guard;
    const long long food = static_cast<long long>(get_food()) + delta;
    if (food < 0)
        return false;
    const long long capacity = get_food_capacity();
    const long long excess = food > capacity ? food - capacity : 0;
    // The server tells the clients about the gold (even when nothing overflowed) before the food.
    add_gold(clamp_to_int(excess));
    store_food(clamp_to_int(food - excess));
    return true;
}

// The test comes before the store, so a refused payment leaves the gold as it was. That lets
// callers use the result to decide whether to go on with a purchase.
bool player::add_gold(std::int32_t delta) {
    global_lock_guard guard;
    const long long gold = static_cast<long long>(get_gold()) + delta;
    if (gold < 0) {
        refuse(refusal::gold);
        return false;
    }
    store_gold(clamp_to_int(gold));
    return true;
}

namespace {

// A static inside a function is built on the first call, so the notice can be set from any other
// start-up code without depending on the order in which globals are built.
std::function<void(std::int32_t, const std::string&)>& refusal_notice() {
    static std::function<void(std::int32_t, const std::string&)> notice;
    return notice;
}

} // namespace

void set_refusal_notice(std::function<void(std::int32_t, const std::string&)> notice) {
    refusal_notice() = std::move(notice);
}

void player::refuse(const std::string& why) const {
    // A computer player's side has no one to tell: its connection is the server's own.
    if (m_aiThread != nullptr)
        return;
    if (refusal_notice())
        refusal_notice()(get_number(), why);
    // Only the client plays sounds; the server's bin is empty.
    if (get_number() != theGlobals.theLocalPlayer || theGlobals.theSfxBin == nullptr ||
        theGlobals.theBuildMode != buildmode::client)
        return;
    sound& refusal = (*theGlobals.theSfxBin)[REFUSAL_SOUND];
    // From the middle of the view, on the sound's own channel so that it is not started over itself.
    if (!refusal.is_playing())
        refusal.play(sound_origin{128.0f, 0, 256});
}

// std::clamp needs its lower bound not to exceed its upper one; this holds because
// change_food_capacity keeps the capacity at 0 or more. The lock keeps the capacity from changing
// between the read and the store.
void player::set_food(std::int32_t food) {
    global_lock_guard guard;
    store_food(std::clamp(food, 0, get_food_capacity()));
}

void player::set_gold(std::int32_t gold) { store_gold(gold); }

void player::set_fame(std::int32_t fame) { store_fame(std::max(fame, 0)); }

// The lock covers the read and the store, so two additions at once cannot lose one of them. Fame 5
// with a delta of -8 ends at 0.
void player::add_fame(std::int32_t delta) {
    global_lock_guard guard;
    store_fame(clamp_to_int(std::max(0LL, static_cast<long long>(get_fame()) + delta)));
}

void player::change_food_capacity(std::int32_t delta) {
    global_lock_guard guard;
    const std::int32_t capacity = clamp_to_int(std::max(0LL, static_cast<long long>(get_food_capacity()) + delta));
    m_foodCapacity.store(capacity, relaxed);
    m_food.store(std::min(get_food(), capacity), relaxed);
}

bool player::buy_food() {
    global_lock_guard guard;
    const std::int32_t food = trade_rate(TRADE_FOOD_PER_BUY);
    // Room is tested before any gold is spent: with 80 food of 100, a purchase of 25 is refused
    // because only 20 fits. It also means add_food below has no excess to turn back into gold.
    if (static_cast<long long>(get_food_capacity()) - get_food() < food) {
        refuse(refusal::granary);
        return false;
    }
    // Paying comes first. If the gold is short, add_gold has already given the reason and the food
    // is not added.
    return add_gold(-trade_rate(TRADE_GOLD_PER_BUY)) && add_food(food);
}

bool player::sell_food() {
    global_lock_guard guard;
    // add_food says nothing when it refuses: units that eat are turned down without a word.
    if (!add_food(-trade_rate(TRADE_FOOD_PER_SELL))) {
        refuse(refusal::food);
        return false;
    }
    return add_gold(trade_rate(TRADE_GOLD_PER_SELL));
}

void player::regrow_recruits(std::int32_t ms) {
    if (ms <= 0)
        return;
    const double pool = get_recruit_pool() + ms * RECRUITS_PER_MS;
    m_recruitPool.store(static_cast<float>(std::min<double>(pool, RECRUIT_POOL_MAX)), relaxed);
}

// A full pool of 30 gives 6, cut to 5; a pool of 12 gives 2; a pool of 1.5 gives 0, raised to 1.
// As the pool holds at least 1 here, the subtraction cannot take it below 0.
std::int32_t player::take_recruits() {
    global_lock_guard guard;
    const float pool = get_recruit_pool();
    if (pool < 1.0f)
        return 0;
    const auto taken = std::clamp(static_cast<std::int32_t>(pool * 0.2f), 1, 5);
    m_recruitPool.store(pool - static_cast<float>(taken), relaxed);
    return taken;
}

// The array index must be set before this call, since set_array_index does not touch the owner of
// templates already made. The source must not lie inside this player's own list, which assign
// forbids. A count of 0 empties the list and still succeeds.
bool player::set_unit_templates(const unit* templates, std::int32_t count) {
    if (templates == nullptr || count < 0)
        return false;
    m_unitTemplates.assign(templates, templates + count);
    for (unit& copy : m_unitTemplates) {
        bind_to_bins(copy);
        copy.set_owner(m_arrayIndex);
    }
    return true;
}

// The templates are given the addresses of the member bins, not copies. Replacing a bin's contents
// in place, as colorize_bins does, therefore leaves them bound to the right bins.
void player::bind_to_bins(unit& unit_template) {
    unit_template.colorize(&m_graphics);
    unit_template.colorize_portrait(&m_portraits);
}

std::int32_t player::get_unit_template_count() const { return static_cast<std::int32_t>(m_unitTemplates.size()); }

// The pointer is good only until the template list is replaced by set_unit_templates or an
// assignment.
const unit* player::get_unit_template(std::int32_t index) const {
    if (index < 0 || index >= get_unit_template_count())
        return nullptr;
    return &m_unitTemplates[static_cast<std::size_t>(index)];
}

unit* player::get_unit_template(std::int32_t index) {
    // Casting const away is sound here because this overload is called on a player that is not
    // const.
    return const_cast<unit*>(static_cast<const player*>(this)->get_unit_template(index));
}

std::vector<std::int32_t> player::get_templates_in_category(std::int32_t category) const {
    std::vector<std::int32_t> indices;
    for (std::int32_t i = 0; i < get_unit_template_count(); ++i) {
        const unit& type = m_unitTemplates[static_cast<std::size_t>(i)];
        if ((type.get_capabilities() & CAP_HERO_TYPE) != 0 && type.get_category() == category)
            indices.push_back(i);
    }
    return indices;
}

std::int32_t player::get_build_slot(int i) const {
    if (i < 0 || i >= BUILD_SLOT_COUNT)
        return -1;
    return m_buildSlots[static_cast<std::size_t>(i)];
}

// The copies take the projectile colour as it is now; a later set_projectile_color does not reach
// them.
bool player::set_projectile_template(const projectile* templates, std::int32_t count) {
    if (templates == nullptr || count < 0)
        return false;
    m_projectileTemplates.assign(templates, templates + count);
    for (projectile& copy : m_projectileTemplates)
        copy.set_color(m_projectileColor);
    return true;
}

// A repeated tint copies the whole shared bins again, so pictures dropped by
// release_unused_pictures come back and have to be released once more.
void player::colorize_bins() {
    // Tinted pixels are no longer in the marked colours: a new tint starts from fresh copies.
    if (m_binsTinted) {
        m_graphics = theGlobals.theGraphicsBin != nullptr ? *theGlobals.theGraphicsBin : resourcebin<bitmap>();
        m_portraits = theGlobals.thePortraitBin != nullptr ? *theGlobals.thePortraitBin : resourcebin<bitmap>();
    }
    for (resourcebin<bitmap>* bin : {&m_graphics, &m_portraits}) {
        for (int i = 0; i < bin->size(); ++i) {
            bitmap& picture = (*bin)[i];
            // Entries without a surface, such as released pictures, have nothing to tint.
            if (picture.has_surface())
                picture.colorize(m_color);
        }
    }
    m_binsTinted = true;
}

// The templates must be in place first: with none, every picture counts as unused. Unused entries
// are overwritten with empty bitmaps rather than removed, so the indices held by the templates
// still name the same pictures.
void player::release_unused_pictures() {
    std::vector<bool> drawn(static_cast<std::size_t>(m_graphics.size()), false);
    std::vector<bool> shown(static_cast<std::size_t>(m_portraits.size()), false);
    auto mark = [](std::vector<bool>& used, int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < used.size())
            used[static_cast<std::size_t>(index)] = true;
    };
    for (const unit& kind : m_unitTemplates) {
        for (int a = 0; a < UNIT_ANIMATION_COUNT; ++a)
            mark(drawn, kind.get_animation(static_cast<unitanimation>(a)).get_bitmap_index());
        mark(shown, kind.get_portrait().get_bitmap_index());
    }
    for (int i = 0; i < m_graphics.size(); ++i)
        if (!drawn[static_cast<std::size_t>(i)])
            m_graphics[i] = bitmap();
    for (int i = 0; i < m_portraits.size(); ++i)
        if (!shown[static_cast<std::size_t>(i)])
            m_portraits[i] = bitmap();
}

// The unit is given the shared tally so that it can keep its own share of the upkeep up to date. A
// unit that turns hero only later is filed by add_hero instead.
void player::add_unit(unit* member) {
    tell_computer_player(TM_NEW_UNIT, member);
    append(m_units, member);
    member->file_upkeep_with(m_upkeepTally);
    if (member->is_hero())
        append(m_heroes, member);
}

void player::add_hero(unit* member) {
    if (member->is_hero())
        append(m_heroes, member);
}

void player::unit_completed(unit* member) { tell_computer_player(TM_UNIT_COMPLETED, member); }

// The message carries the pointer itself, so its size is that of a pointer and not of a unit.
void player::tell_computer_player(std::uint32_t message, unit* member) {
    if (m_aiThread != nullptr)
        m_aiThread->post(message, sizeof member, &member);
}

std::int32_t player::count_heroes() {
    std::int32_t living = 0;
    m_heroes.for_each([&living](const unit& hero) { living += hero.get_health() > 0 ? 1 : 0; });
    return living;
}

// The tally is a plain 64-bit number; publishing it through the atomic lets other threads read the
// upkeep without touching the tally.
void player::update_food_upkeep() { m_foodUpkeep.store(clamp_to_int(*m_upkeepTally), relaxed); }

void player::offset_start_x(std::int32_t dx) { m_startX = offset_within_map(m_startX, dx, true); }

void player::offset_start_y(std::int32_t dy) { m_startY = offset_within_map(m_startY, dy, false); }

// A delta of 0 uses the offset helper purely for its limits, so a point off the map moves to the
// nearest edge.
void player::set_start_point(std::int32_t x, std::int32_t y) {
    m_startX = offset_within_map(x, 0, true);
    m_startY = offset_within_map(y, 0, false);
}

// The fog is wiped before any unit looks again. Every unit, dead ones included, is told that its
// sight is gone, so that living ones mark their surroundings anew and dead ones add nothing.
void player::update_fog() {
    m_fog.clear();
    m_units.for_each([](unit& member) {
        member.sight_cleared();
        if (member.get_health() > 0)
            member.update_sight(true);
    });
}

void player::set_lost() {
    tell_clients(netmsgs::player_lost{static_cast<std::uint8_t>(get_number())});
    m_lost.store(true, relaxed);
}

void player::set_won() {
    tell_clients(netmsgs::player_won{static_cast<std::uint8_t>(get_number())});
    m_won.store(true, relaxed);
}
