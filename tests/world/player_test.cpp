#include "world/player.h"

#include "audio/musicwrapper.h"
#include "audio/sound.h"
#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "graphics/bitmap.h"
#include "netmsg/netfields.h"
#include "netmsg/netmsg.h"
#include "support/simworld.h"
#include "support/working_dir.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/missiongenerator.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace {

// A fresh engine per test, as the client creates it, in a folder of its own.
struct player_world : ::testing::Test {
    // As a member it is constructed before SetUp and destroyed after TearDown, so the engine
    // starts and ends inside the test's own folder.
    scoped_working_dir here;

    // The engine starts as a client; tests about server behaviour switch the build mode
    // afterwards.
    void SetUp() override { ASSERT_TRUE(theGlobals.create_all(buildmode::client)); }
    void TearDown() override { theGlobals.destroy_all(); }
};

// The capacity has to come first because set_food cuts the food at the current capacity. It can be
// changed just by a difference: from the initial 100, a wanted 1000 means a change of 900.
void set_resources(player& side, std::int32_t capacity, std::int32_t food, std::int32_t gold) {
    side.change_food_capacity(capacity - side.get_food_capacity());
    side.set_food(food);
    side.set_gold(gold);
}

struct resource_case {
    const char* what;
    std::int32_t capacity, food, gold;
    // A plain function pointer is enough, as the lambdas in the table capture nothing. Rows whose
    // change has nothing to accept or refuse return true themselves.
    bool (*change)(player&);
    bool accepted;
    std::int32_t food_after, gold_after, capacity_after;
};

TEST_F(player_world, resources_keep_their_bounds) {
    // Adding past the capacity turns the excess into gold: 90 + 25 = 115 at capacity 100 leaves
    // 100 food and 15 gold. Taking too much is refused whole and changes nothing, while adding too
    // much gold is accepted and stops at INT_MAX. INT_MIN has a row of its own because its
    // negation does not fit an int32.
    const resource_case cases[] = {
        {"overflowing food turns into gold", 100, 90, 0, [](player& p) { return p.add_food(25); }, true, 100, 15, 100},
        {"food cannot go below 0", 100, 10, 0, [](player& p) { return p.add_food(-11); }, false, 10, 0, 100},
        {"food may reach 0", 100, 10, 0, [](player& p) { return p.add_food(-10); }, true, 0, 0, 100},
        {"gold cannot go below 0", 100, 80, 50, [](player& p) { return p.add_gold(-60); }, false, 80, 50, 100},
        {"gold stops at the int32 limit", 100, 80, INT_MAX - 5, [](player& p) { return p.add_gold(100); }, true, 80,
         INT_MAX, 100},
        {"the least int32 is refused, not wrapped", 100, 80, 0, [](player& p) { return p.add_gold(INT_MIN); }, false,
         80, 0, 100},
        {"a huge overflow of food stops the gold at the limit", INT_MAX, INT_MAX - 1, INT_MAX - 1,
         [](player& p) { return p.add_food(INT_MAX); }, true, INT_MAX, INT_MAX, INT_MAX},
        {"a smaller capacity cuts the food", 100, 100, 0,
         [](player& p) {
             // The capacity falls to 70 and the 30 food above it is lost; the expected gold of 0
             // shows that it is not turned into gold as an excess from add_food is.
             p.change_food_capacity(-30);
             return true;
         },
         true, 70, 0, 70},
        {"the capacity stops at 0", 100, 100, 0,
         [](player& p) {
             p.change_food_capacity(-200);
             return true;
         },
         true, 0, 0, 0},
        {"the capacity stops at the int32 limit", 100, 100, 0,
         [](player& p) {
             // 100 + INT_MAX does not fit an int32, so the sum has to be limited instead of
             // computed directly.
             p.change_food_capacity(INT_MAX);
             return true;
         },
         true, 100, 0, INT_MAX},
        {"food set above the capacity is cut", 100, 0, 0,
         [](player& p) {
             // Unlike add_food, setting a value drops the 50 above the capacity without paying
             // gold for it.
             p.set_food(150);
             return true;
         },
         true, 100, 0, 100},
    };
    for (const resource_case& c : cases) {
        SCOPED_TRACE(c.what);
        player side;
        set_resources(side, c.capacity, c.food, c.gold);
        EXPECT_EQ(c.change(side), c.accepted);
        EXPECT_EQ(side.get_food(), c.food_after);
        EXPECT_EQ(side.get_gold(), c.gold_after);
        EXPECT_EQ(side.get_food_capacity(), c.capacity_after);
    }
}

// Fame is limited at both ends by adding: 3 - 10 gives 0 and INT_MAX - 1 + 10 gives INT_MAX.
// Setting a negative value gives 0 too.
TEST_F(player_world, fame_never_drops_below_zero) {
    player side;
    side.set_fame(3);
    side.add_fame(-10);
    EXPECT_EQ(side.get_fame(), 0);
    side.set_fame(-4);
    EXPECT_EQ(side.get_fame(), 0);
    side.set_fame(INT_MAX - 1);
    side.add_fame(10);
    EXPECT_EQ(side.get_fame(), INT_MAX);
}

TEST_F(player_world, a_fresh_player_starts_as_the_game_expects) {
    player side;
    EXPECT_EQ(side.get_food(), 80);
    EXPECT_EQ(side.get_food_capacity(), 100);
    EXPECT_EQ(side.get_gold(), 0);
    // An index of -1 marks a player that has not joined a mission; on a server, such a player's
    // resource changes are not announced.
    EXPECT_EQ(side.get_array_index(), -1);
    EXPECT_FLOAT_EQ(side.get_recruit_pool(), 30.0f);
    EXPECT_EQ(side.get_color(), make_rgb(255, 255, 255));
    EXPECT_EQ(side.get_build_slot(0), 5);
    EXPECT_EQ(side.get_build_slot(6), 11);
    EXPECT_EQ(side.get_build_slot(7), 0);
    // Slot numbers outside the table, on either side, yield -1, which differs from the 0 held by
    // slot 7.
    EXPECT_EQ(side.get_build_slot(9), -1);
    EXPECT_EQ(side.get_build_slot(-1), -1);
    EXPECT_FALSE(side.has_lost());
    EXPECT_FALSE(side.has_won());
}

TEST_F(player_world, recruits_are_taken_a_fifth_at_a_time) {
    struct {
        float pool;
        std::int32_t taken;
        float left;
    } const cases[] = {{0.9f, 0, 0.9f}, {1.0f, 1, 0.0f}, {4.9f, 1, 3.9f}, {10.0f, 2, 8.0f}, {30.0f, 5, 25.0f}};
    // A plain fifth is not the whole rule. Below 1 nothing is given, 1.0 and 4.9 still give one
    // recruit, 10 gives 2, and 30 gives 5 rather than 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pool);
        player side;
        // Draining takes whole recruits from a pool of 30, so it ends at 0 and the regrowth below
        // alone decides the pool under test.
        while (side.take_recruits() > 0) {
        }
        // Turns the wanted pool into the milliseconds that grow it, at 0.00005 recruits each: 10
        // recruits need 200000 ms. Adding 0.5 rounds to the nearest millisecond before the cast
        // cuts the fraction.
        side.regrow_recruits(static_cast<std::int32_t>(c.pool / 0.00005f + 0.5f));
        ASSERT_NEAR(side.get_recruit_pool(), c.pool, 1e-4);
        EXPECT_EQ(side.take_recruits(), c.taken);
        EXPECT_NEAR(side.get_recruit_pool(), c.left, 1e-4);
    }
}

TEST_F(player_world, the_recruit_pool_refills_in_ten_minutes_and_no_further) {
    player side;
    while (side.take_recruits() > 0) {
    }
    EXPECT_LT(side.get_recruit_pool(), 1.0f);
    // Ten minutes and a half, a frame at a time.
    for (int frame = 0; frame < 6300; ++frame)
        side.regrow_recruits(100);
    // 6300 frames of 100 ms would grow 31.5 recruits, so an exact 30 shows the upper limit at work
    // and not just the rate.
    EXPECT_FLOAT_EQ(side.get_recruit_pool(), 30.0f);
    // A negative time step must not shrink the pool.
    side.regrow_recruits(-1000);
    EXPECT_FLOAT_EQ(side.get_recruit_pool(), 30.0f);
}

struct trade_case {
    const char* what;
    bool buying;
    std::int32_t capacity, food, gold;
    bool traded;
    std::int32_t food_after, gold_after;
};

TEST_F(player_world, trades_at_the_game_rates) {
    // Food per sell, food per buy, gold per sell, gold per buy; only magnitudes count.
    theGlobals.theTradeRates = {100, -100, 30, 50};
    // Each refused row keeps both amounts, so a trade happens as a whole or not at all. With room
    // for 1000, 950 + 100 food does not fit; 40 gold does not cover the price of 50. The accepted
    // buy turns 800 food and 60 gold into 900 and 10, the accepted sell 250 and 5 into 150 and 35.
    const trade_case cases[] = {
        {"a buy needs room for the food", true, 1000, 950, 500, false, 950, 500},
        {"a buy needs the gold", true, 1000, 800, 40, false, 800, 40},
        {"a buy", true, 1000, 800, 60, true, 900, 10},
        {"a sell needs the food", false, 1000, 60, 0, false, 60, 0},
        {"a sell", false, 1000, 250, 5, true, 150, 35},
    };
    for (const trade_case& c : cases) {
        SCOPED_TRACE(c.what);
        player side;
        set_resources(side, c.capacity, c.food, c.gold);
        EXPECT_EQ(c.buying ? side.buy_food() : side.sell_food(), c.traded);
        EXPECT_EQ(side.get_food(), c.food_after);
        EXPECT_EQ(side.get_gold(), c.gold_after);
    }
}

// A sound device that plays nothing: samples for any file, channels that play until told.
struct quiet_audio final : platform::audio_driver {
    // The records belong to the test and are reached through pointers, because the device itself
    // is handed over to the music wrapper and the test has no other way to see what it did.
    std::vector<int>* started;
    std::set<int>* playing;

    quiet_audio(std::vector<int>& starts, std::set<int>& busy) : started(&starts), playing(&busy) {}
    bool open(int, int) override { return true; }
    // Leaves the records alone: they are locals of the test body and are gone by the time TearDown
    // destroys the wrapper holding this device.
    void close() override {}
    std::shared_ptr<platform::audio_sample> load_sample(const std::string&, platform::audio_format) override {
        return std::make_shared<platform::audio_sample>();
    }
    int play_sample(int channel, const platform::audio_sample&) override {
        // A negative channel asks the device to choose one. The number of starts so far serves as
        // the channel, so automatic choices get a new number each time.
        const int used = channel >= 0 ? channel : static_cast<int>(started->size());
        started->push_back(used);
        playing->insert(used);
        return used;
    }
    bool set_pan(int, int) override { return true; }
    bool set_volume(int, int) override { return true; }
    // A sound lasts until the test removes its channel from the set, which lets the test decide
    // when it ends without waiting.
    bool is_playing(int channel) override { return playing->count(channel) > 0; }
    std::unique_ptr<platform::audio_music> open_stream(const std::string&, platform::audio_format) override {
        return nullptr;
    }
    std::unique_ptr<platform::audio_music> load_song(const std::string&) override { return nullptr; }
    bool play_music(platform::audio_music&, bool) override { return false; }
    bool pause_music(bool) override { return false; }
    bool set_music_volume(int) override { return true; }
    bool music_playing() override { return false; }
    float cpu_usage() override { return 0.0f; }
};

TEST_F(player_world, a_refused_payment_of_this_machines_player_sounds_once_while_it_plays) {
    std::vector<int> started;
    std::set<int> playing;
    // The fixture has already created a wrapper; it is deleted before the pointer is overwritten
    // so that it does not leak.
    delete theGlobals.theMusicWrapper;
    theGlobals.theMusicWrapper = new musicwrapper(std::make_unique<quiet_audio>(started, playing));
    theGlobals.theMusicWrapper->set_sound_on(true);
    ASSERT_TRUE(theGlobals.theMusicWrapper->initialize(44100, 8));
    // The size in the list has to agree with the loop that adds the 47 entries. The named sound
    // files need not exist, since the device above returns a sample for any name.
    std::string list = "[main]\nsize = 47\ndirectory = \"sfx/\"\n[resources]\n";
    for (int i = 0; i < 47; ++i)
        list += std::to_string(i) + " = \"s" + std::to_string(i) + ".wav\"\n";
    ASSERT_TRUE(theGlobals.theSfxBin->initialize(here.dir().write("sfx.ini", list).c_str()));

    theGlobals.theLocalPlayer = 1;
    player other;
    other.set_number(2);
    // A new player has no gold, so taking 1 is refused. Its number 2 differs from the local
    // player's 1, which is why no sound may start.
    EXPECT_FALSE(other.add_gold(-1));
    EXPECT_TRUE(started.empty()) << "another machine's player is not heard";

    player local;
    local.set_number(1);
    EXPECT_FALSE(local.add_gold(-1));
    EXPECT_FALSE(local.add_gold(-1));
    ASSERT_EQ(started.size(), 1u) << "not started over itself";
    // Stands for the sound coming to its end, after which the next refusal may start it again.
    playing.clear();
    EXPECT_FALSE(local.add_gold(-1));
    EXPECT_EQ(started.size(), 2u) << "heard again once it has ended";
    // Adding zero is accepted even with no gold, so it must not sound like a refusal.
    EXPECT_TRUE(local.add_gold(0));
    EXPECT_EQ(started.size(), 2u);
}

// Unit graphics whose every pixel but the key is in the marked team colours.
void write_team_bin(const temp_dir& dir) {
    bitmap picture;
    ASSERT_TRUE(picture.create(4, 4));
    // The magenta fill is the marked colour that tinting replaces. Pixel (0, 0) gets the key
    // colour instead, so one picture serves both the tint and the transparency checks.
    picture.clear(make_rgb(200, 0, 200));
    picture.set_pixel(0, 0, make_rgb(0, 128, 128));
    std::filesystem::create_directories(dir.file("units"));
    ASSERT_TRUE(picture.save(dir.file("units/team.bmp")));
    dir.write("units.ini", "[main]\nsize = 1\ndirectory = \"units/\"\n[resources]\n0 = \"team.bmp\"\n");
    // Both bins load the same list, so graphics and portraits can be expected to show the same
    // colours.
    ASSERT_TRUE(theGlobals.theGraphicsBin->initialize(dir.file("units.ini").c_str()));
    ASSERT_TRUE(theGlobals.thePortraitBin->initialize(dir.file("units.ini").c_str()));
}

// Reads pixel (2, 2), away from the key colour at (0, 0).
std::uint32_t pixel_of(resourcebin<bitmap>& bin) { return rgb_to_pixel(bin[0].get_pixel(2, 2)); }

TEST_F(player_world, each_player_tints_its_own_copies_and_the_shared_bins_stay_as_they_were) {
    write_team_bin(here.dir());
    player red;
    player blue;
    red.set_color(make_rgb(255, 0, 0));
    blue.set_color(make_rgb(0, 0, 255));
    red.colorize_bins();
    blue.colorize_bins();
    // The mark's strength of 200 carries over to the player's colour slightly reduced: 200 * 255 /
    // 256 is 199, or 0xC7. The shared picture keeps its 200, or 0xC8, so the two cannot be
    // mistaken for each other.
    EXPECT_EQ(pixel_of(red.get_graphics_bin()), 0xC70000u);
    EXPECT_EQ(pixel_of(blue.get_graphics_bin()), 0x0000C7u);
    EXPECT_EQ(pixel_of(red.get_portrait_bin()), 0xC70000u);
    EXPECT_EQ(pixel_of(*theGlobals.theGraphicsBin), 0xC800C8u);
    EXPECT_EQ(pixel_of(*theGlobals.thePortraitBin), 0xC800C8u);

    // A new colour starts from the shared pictures again.
    red.set_color(make_rgb(0, 255, 0));
    // The red copy no longer contains any marked magenta, so tinting that copy again could not
    // give a clean green.
    red.colorize_bins();
    EXPECT_EQ(pixel_of(red.get_graphics_bin()), 0x00C700u);
    EXPECT_EQ(pixel_of(blue.get_graphics_bin()), 0x0000C7u);
}

TEST_F(player_world, template_copies_draw_from_the_players_own_bin) {
    write_team_bin(here.dir());
    unit knight;
    advbinsprite standing;
    standing.set_bitmap_index(0);
    knight.set_animation(unitanimation::standing, standing);
    knight.set_capabilities(CAP_HERO_TYPE);
    knight.set_category(2);

    player side;
    side.set_array_index(3);
    side.set_color(make_rgb(0, 0, 255));
    side.colorize_bins();
    // Type 1 has the same category as the others but neither their capability nor their standing
    // animation. The category lookup further down is expected to leave it out and return 0 and 2.
    unit types[3] = {knight, unit(), knight};
    types[1].set_category(2);
    ASSERT_TRUE(side.set_unit_templates(types, 3));
    // A null list is refused and the three templates set before remain, as the count after it
    // shows.
    EXPECT_FALSE(side.set_unit_templates(nullptr, 3));
    ASSERT_EQ(side.get_unit_template_count(), 3);
    // The copies take the player's array index as their owner.
    EXPECT_EQ(side.get_unit_template(0)->get_owner(), 3);
    EXPECT_EQ(side.get_unit_template(3), nullptr);
    EXPECT_EQ(side.get_templates_in_category(2), (std::vector<std::int32_t>{0, 2}));
    EXPECT_TRUE(side.get_templates_in_category(1).empty());

    bitmap screen;
    ASSERT_TRUE(screen.create(8, 8));
    // The sprite named just a bitmap index when the template was made. Drawing it shows which bin
    // the copy uses: blue means the player's tinted one, magenta would mean the shared one.
    advbinsprite& drawn = side.get_unit_template(0)->get_animation(unitanimation::standing);
    drawn.set_position(0, 0);
    ASSERT_TRUE(drawn.draw(screen, 0));
    EXPECT_EQ(rgb_to_pixel(screen.get_pixel(2, 2)), 0x0000C7u);
    EXPECT_EQ(rgb_to_pixel(screen.get_pixel(0, 0)), 0u) << "the key colour stays transparent";
}

TEST_F(player_world, heroes_upkeep_and_the_units_list) {
    unit soldier;
    // A negative intake checks that upkeep counts magnitudes: the soldier adds 2 and the hero 3.
    // The corpse and the unfinished site are copies with the same intake, so counting either would
    // give more than 5.
    soldier.set_food_intake(-2);
    soldier.set_max_health(10);
    soldier.set_health(10);
    unit hero(soldier);
    hero.set_hero(true);
    hero.set_food_intake(3);
    unit corpse(soldier);
    corpse.set_health(0);
    unit site(soldier);
    site.set_progress(0);

    player side;
    // The player works on these very units, as the later change to the hero's health shows. They
    // are declared before the player and therefore outlive it.
    for (unit* member : {&soldier, &hero, &corpse, &site})
        side.add_unit(member);
    EXPECT_EQ(side.get_units().count(), 4);
    EXPECT_EQ(side.count_heroes(), 1);
    side.update_food_upkeep();
    EXPECT_EQ(side.get_food_upkeep(), 5) << "living, complete units only, by the size of their intake";
    // count_heroes looks at the current health, so a fallen hero drops out of the count without
    // being removed from the player.
    hero.set_health(0);
    EXPECT_EQ(side.count_heroes(), 0);
    side.add_hero(&soldier);
    EXPECT_EQ(side.get_heroes().count(), 1) << "only a hero joins the heroes";
}

// The messages the server would send to every client.
struct sent_messages {
    std::vector<std::vector<std::uint8_t>> wire;

    // The hook captures this object's address, so the object has to stay in place and in scope
    // while messages are being sent. Each message is serialized at once, which keeps its bytes
    // after the message itself is gone.
    sent_messages() {
        theGlobals.theSendToAll = [this](const netmsg& message) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(message.get_size()));
            message.serialize(bytes.data());
            wire.push_back(bytes);
        };
    }
};

// Builds the expected six bytes: message id, player number, then the amount as four bytes from
// offset 2.
std::vector<std::uint8_t> amount_message(std::uint8_t id, std::uint8_t number, std::int32_t amount) {
    std::vector<std::uint8_t> bytes{id, number, 0, 0, 0, 0};
    netfields::put_i32(bytes.data() + 2, amount);
    return bytes;
}

TEST_F(player_world, the_server_tells_every_client_of_each_change) {
    // Switched after the fixture has created the engine as a client; from here on the player's
    // changes are announced.
    theGlobals.theBuildMode = buildmode::server;
    sent_messages sent;
    player side;
    side.set_number(7);
    side.set_gold(100);
    side.set_food(20);
    EXPECT_TRUE(sent.wire.empty()) << "a player not yet in the mission tells nobody";

    side.set_array_index(0);
    // 20 + 90 food is 110; at capacity 100 the excess of 10 raises the gold from 100 to 110. That
    // gold message goes out before the one for the food.
    EXPECT_TRUE(side.add_food(90));
    // A refused change sends nothing, so it has no entry in the expected list.
    EXPECT_FALSE(side.add_gold(-1000));
    EXPECT_TRUE(side.add_food(-5));
    side.add_fame(4);
    side.set_lost();
    const std::vector<std::vector<std::uint8_t>> expected{
        amount_message(NM_PGOLD, 7, 110), amount_message(NM_PFOOD, 7, 100),  // the excess first
        amount_message(NM_PGOLD, 7, 110), amount_message(NM_PFOOD, 7, 95),   // no excess: gold all the same
        amount_message(NM_PFAME, 7, 4),   {NM_PLAYER_LOST, 7},
    };
    // Comparing the complete record catches missing, extra and reordered messages alike.
    EXPECT_EQ(sent.wire, expected);
    EXPECT_TRUE(side.has_lost());

    player outsider;
    outsider.set_number(3);
    outsider.set_won();
    EXPECT_EQ(sent.wire.back(), (std::vector<std::uint8_t>{NM_PLAYER_WON, 3})) << "the end goes out whatever the index";
}

TEST_F(player_world, other_programs_send_nothing) {
    sent_messages sent;
    player side;
    // With an index and a hook in place, the client build mode is what keeps the player silent.
    side.set_array_index(0);
    side.add_gold(5);
    side.set_won();
    EXPECT_TRUE(sent.wire.empty());
}

TEST_F(player_world, the_start_point_stays_on_the_map) {
    ASSERT_TRUE(install_generated_world());
    theGlobals.theMission = new mission;
    // The start point is limited by the size of the current mission's map, so a mission with an
    // initialized map has to exist first.
    ASSERT_TRUE(theGlobals.theMission->get_map().init(64, 64, 1, GENERATED_TILESET));
    player side;
    side.offset_start_x(100);
    side.offset_start_x(-250);
    EXPECT_EQ(side.get_start_x(), 0);
    side.offset_start_y(5000);
    // The upper limit is the map's full size in pixels and is itself allowed.
    EXPECT_EQ(side.get_start_y(), 64 * GENERATED_TILE_SIDE);
    side.set_start_point(-3, 700);
    EXPECT_EQ(side.get_start_x(), 0);
    EXPECT_EQ(side.get_start_y(), 700);
}

// Sight of a unit in the middle of a grass map with a ridge of hill tiles east of it.
TEST_F(player_world, the_fog_is_rebuilt_from_the_living_units_sight) {
    ASSERT_TRUE(install_generated_world());
    auto* current = new mission;
    theGlobals.theMission = current;
    ASSERT_TRUE(current->get_map().init(64, 64, 1, GENERATED_TILESET));
    // The ridge fills column 22 from top to bottom, two cells east of the scout, so sight to the
    // east has to deal with it in every row.
    for (int y = 0; y < 64; ++y)
        ASSERT_TRUE(modify_tile_index(current->get_map(), 22, y, TILE_HILL));
    current->create_players(1);
    player& side = *current->get_player_direct(0);
    ASSERT_TRUE(side.get_fog().init(64, 64));

    unit scout;
    scout.set_max_health(10);
    scout.set_health(10);
    scout.set_sight(3);
    scout.set_owner(1);
    scout.place_at(20 * 32 + 16, 20 * 32 + 16);  // cell (20, 20)
    unit corpse(scout);
    // The corpse has the scout's sight but stands too far away for the two areas to overlap, so
    // any cell seen near (40, 40) could come from the corpse alone.
    corpse.place_at(40 * 32 + 16, 40 * 32 + 16);
    corpse.set_health(0);
    side.add_unit(&scout);
    side.add_unit(&corpse);

    // Fog values above 0 mean seen now, 0 means seen earlier and -1 not seen yet, so the
    // comparison leaves remembered cells out.
    auto seen_now = [&] {
        std::set<std::pair<int, int>> cells;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (side.get_fog().get(x, y) > 0)
                    cells.insert({x, y});
        return cells;
    };
    theGlobals.theCircularSight = false;
    side.update_fog();
    std::set<std::pair<int, int>> diamond = seen_now();
    // A diamond of radius 3 has 1 + 4 * (1 + 2 + 3) = 25 cells. In column 22, two steps away, it
    // spans one row up and down, which makes three hill cells.
    EXPECT_EQ(diamond.size(), 25u - 3u) << "the hill cells (22, 19..21) are higher than the unit";
    EXPECT_FALSE(diamond.count({22, 20}));
    EXPECT_TRUE(diamond.count({23, 20})) << "the diamond looks over the hill";
    EXPECT_TRUE(diamond.count({17, 20}));

    theGlobals.theCircularSight = true;
    side.update_fog();
    std::set<std::pair<int, int>> circle = seen_now();
    // A disc of radius 3 holds 29 cells; the hill column holds 5 of them, and behind it the
    // cell (23, 20) is hidden by it.
    EXPECT_EQ(circle.size(), 29u - 5u - 1u);
    EXPECT_FALSE(circle.count({23, 20}));
    EXPECT_EQ(side.get_fog().get(40, 40), -1) << "the dead see nothing";
    // The diamond pass saw this cell and the circular pass does not. Its 0 shows that a rebuild
    // keeps the memory of earlier sight.
    EXPECT_EQ(side.get_fog().get(23, 20), 0) << "seen before, not now";
    // The mission's player outlives this test body while the units are locals, so the list must
    // let go of them before they are destroyed.
    side.get_units().clear();
}

// The food upkeep is a running total the units keep as they are recruited, finish, change type,
// starve and fall; at every frame of a game it must equal a recount of the living, complete units.
TEST(food_upkeep, the_running_total_equals_a_recount_at_every_frame_of_a_game) {
    // Gives the pixel position of the middle of a cell.
    const auto at = [](int cell) { return cell * static_cast<float>(GENERATED_TILE_SIDE) + GENERATED_TILE_SIDE / 2; };
    simworld world(2);
    world.place(0, TYPE_KEEP, at(8), at(8));
    world.place(0, TYPE_HARVESTER, at(12), at(8));
    world.place(1, TYPE_KEEP, at(55), at(55));
    for (int i = 0; i < 6; ++i) {
        world.place(0, TYPE_SOLDIER, at(20 + i), at(30));
        world.place(1, TYPE_ARCHER, at(20 + i), at(34));
    }
    ASSERT_TRUE(world.start());
    player& first = world.side(0);
    player& second = world.side(1);
    // Plenty of gold lets the first side pay for recruiting, building and upgrading. The second
    // side starts without food so that hunger sets in during the run.
    first.set_gold(100000);
    second.set_food(0);
    theGlobals.theFoodIntakeRate = 1000;
    theGlobals.theHungerDamageRate = 300;
    unit* keep = world.find(0, TYPE_KEEP);
    unit* builder = world.find(0, TYPE_HARVESTER);
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(builder, nullptr);
    ASSERT_TRUE(keep->order(CMD_RECRUIT, false));
    builder->set_build_speed(5000);
    ASSERT_TRUE(builder->order_build(CMD_CONSTRUCT, first.get_unit_template(TYPE_KEEP),
                                     static_cast<std::int32_t>(at(16)), static_cast<std::int32_t>(at(12)), false));

    // The reference value goes through the whole unit list with the same conditions as the upkeep:
    // health above 0 and construction complete. Widening to 64 bits before taking the magnitude
    // avoids overflow.
    const auto recount = [](player& side) {
        long long upkeep = 0;
        side.get_units().for_each([&upkeep](const unit& member) {
            if (member.get_health() > 0 && member.is_complete())
                upkeep += std::llabs(static_cast<long long>(member.get_food_intake()));
        });
        return upkeep;
    };
    unit* upgraded = nullptr;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        world.run_frames(1);
        for (player* side : {&first, &second}) {
            side->update_food_upkeep();
            // Checking after each single frame points to the very frame in which the running total
            // and the recount part, where a check at the end could miss errors that cancel out.
            ASSERT_EQ(side->get_food_upkeep(), recount(*side)) << "side " << side->get_array_index() << " frame " << frame;
        }
        // The first peasant found is kept in the pointer, so the search stops and the upgrade is
        // ordered once.
        if (upgraded == nullptr && (upgraded = world.find(0, TYPE_PEASANT)) != nullptr) {
            keep->set_build_speed(1000);
            ASSERT_TRUE(upgraded->order_target(CMD_UPGRADE, keep, false));
        }
    }
    // The game went through every kind of change the total follows.
    ASSERT_NE(upgraded, nullptr);
    // The same unit object is now a harvester: the upgrade changes its type in place, which is the
    // case where the old intake must be replaced by the new one in the total.
    EXPECT_EQ(upgraded->get_type(), TYPE_HARVESTER) << "recruited, then upgraded";
    // The last argument picks the second match, counting from 0, so the keep placed at the start
    // is not enough.
    EXPECT_NE(world.find(0, TYPE_KEEP, 1), nullptr) << "a second keep was built";
    int fallen = 0;
    for (player* side : {&first, &second})
        side->get_units().for_each([&fallen](const unit& member) { fallen += member.get_health() <= 0 ? 1 : 0; });
    // The fallen stay in their side's list with no health left, which is why they can still be
    // counted here. Without enough deaths the frame checks would say little about units leaving
    // the total.
    EXPECT_GE(fallen, 6) << "units died in battle and of hunger";
}

} // namespace
