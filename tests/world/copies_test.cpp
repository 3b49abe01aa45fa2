// Copies of the world's classes: equal to their source, independent of it, and safe to
// assign to themselves.

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "support/log_capture.h"
#include "support/working_dir.h"
#include "world/fogofwar.h"
#include "world/map.h"
#include "world/player.h"
#include "world/tileset.h"
#include "world/unit.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The grid as one flat list, so that whole fogs can be compared at once.
std::vector<int> cells_of(const fogofwar& fog) {
    std::vector<int> cells;
    for (int i = 0; i < fog.get_width() * fog.get_height(); ++i)
        cells.push_back(fog.get_index(i));
    return cells;
}

TEST(fogofwar_copy, copies_are_equal_and_independent_and_self_assignment_keeps_the_grid) {
    fogofwar seen;
    // Puts cells in different states: one revealed once, one twice, one hidden and the rest never
    // touched.
    ASSERT_TRUE(seen.init(5, 3));
    seen.reveal(0, 0);
    seen.reveal(4, 2);
    seen.reveal(4, 2);
    seen.hide(2, 1);
    // A fog without init() has no grid, and copying it must work as well.
    const fogofwar none;

    // The cast gives both list entries the same type, which the braces need: one pointer is to a
    // const fog and the other is not.
    for (const fogofwar* source : {static_cast<const fogofwar*>(&seen), &none}) {
        fogofwar constructed(*source);
        fogofwar assigned;
        // Gives the target a grid of another size first, so the assignment has to replace it, in
        // one case with no grid at all.
        ASSERT_TRUE(assigned.init(2, 2));
        assigned = *source;
        for (fogofwar* copy : {&constructed, &assigned}) {
            EXPECT_EQ(copy->get_width(), source->get_width());
            EXPECT_EQ(copy->get_height(), source->get_height());
            EXPECT_EQ(cells_of(*copy), cells_of(*source));
        }
    }
    fogofwar copy(seen);
    // A change to the copy must not reach the source, as it would if they shared a grid.
    copy.reveal(1, 1);
    EXPECT_EQ(seen.get(1, 1), fogofwar::NEVER_SEEN);
    EXPECT_EQ(fogofwar(none).get(0, 0), fogofwar::NO_GRID);

    const std::vector<int> before = cells_of(seen);
    // The reference makes this a self-assignment without writing the same name on both sides,
    // which compilers may warn about. An assignment that dropped the old grid before copying would
    // lose the cells.
    fogofwar& same = seen;
    seen = same;
    EXPECT_EQ(cells_of(seen), before);
}

TEST(fogofwar_copy, see_and_unsee_count_a_cell_by_its_index) {
    fogofwar fog;
    ASSERT_TRUE(fog.init(4, 2));
    // Index 5 in a grid 4 cells wide is x 1, y 1, since 1 * 4 + 1 = 5.
    fog.see(5);
    fog.see(5);
    EXPECT_EQ(fog.get(1, 1), 2);
    fog.unsee(5);
    fog.unsee(5);
    // One more than the two calls of see(), to reach the lower bound.
    fog.unsee(5);
    EXPECT_EQ(fog.get(1, 1), 0) << "never below 0";
    fog.unsee(0);
    EXPECT_EQ(fog.get(0, 0), 0) << "unseeing a never-seen cell marks it seen before";

    const std::vector<int> before = cells_of(fog);
    // The grid has 4 * 2 = 8 cells, so 8 is the first index past the end and -1 the last before
    // the start.
    for (int outside : {-1, 8, 1000})
        fog.see(outside);
    EXPECT_EQ(cells_of(fog), before);
    fogofwar empty;
    empty.see(0);
    EXPECT_EQ(empty.get_index(0), fogofwar::NO_GRID);
}

class map_copy : public ::testing::Test {
protected:
    void SetUp() override {
        // The map and the tileset are loaded from files, so these must exist before a test calls
        // init() or load().
        dir.write_tileset("ground", 4);
        dir.write_food_overlays(32);
    }
    world_dir dir;
};

TEST_F(map_copy, copies_cells_food_and_doodad_templates_but_not_the_tileset) {
    map ground;
    ASSERT_TRUE(ground.init(64, 128, 0, "ground"));
    // Gives one cell a tile and food of its own, so a copy filled with starting values would be
    // noticed.
    ASSERT_TRUE(modify_tile_index(ground, 3, 7, 2));
    ground.modify_tile_foodstuff(3, 7, 15);
    const int food = ground.get_tile_foodstuff(3, 7);
    // With 0 here, the comparison of food below would prove little.
    ASSERT_GT(food, 0);
    settings store;
    // The doodad is two tiles wide and one high, and its rows hold four columns in two lines, so
    // each tile has two by two collision cells.
    const std::string doodads = "[Doodads]\nnumber of doodads = 1\nassumed tile size = 32\n[0]\nimage = 0\n"
                                "dk_image = 1\nnum frames = 1\nfps = 1\nfootY = 4\ntile width = 2\ntile height = 1\n"
                                "row0 = ..00\nrow1 = \"1111\"\n";
    ASSERT_TRUE(store.load_from_memory("doodads.ini", doodads.data(), doodads.size()));
    {
        log_capture quiet;  // the doodad has no pictures here
        ground.load_doodad_templates(store, "doodads.ini");
    }
    ASSERT_EQ(ground.get_doodad_template_count(), 1);

    map copy(ground);
    EXPECT_EQ(copy.get_width(), 64);
    EXPECT_EQ(copy.get_height(), 128);
    // Two opposite corners and the changed cell. In a map of 64 by 128, a mix-up of width and
    // height would show at the far corner.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{3, 7}, std::pair{63, 127}}) {
        EXPECT_EQ(copy.get_tile(x, y), ground.get_tile(x, y));
        EXPECT_EQ(copy.get_tile_foodstuff(x, y), ground.get_tile_foodstuff(x, y));
    }
    ASSERT_EQ(copy.get_doodad_template_count(), 1);
    EXPECT_EQ(copy.get_doodad_template(0)->get_width(), 2);
    // The last column of the last row, so the collision cells were copied to their end.
    EXPECT_EQ(copy.get_doodad_template(0)->get_collision(3, 1), COLLISION_FREE);
    // Each map has its own template object.
    EXPECT_NE(copy.get_doodad_template(0), ground.get_doodad_template(0));

    // A fresh tileset: no tiles, no size, nothing drawn.
    EXPECT_EQ(copy.get_tileset().get_tile_count(), 0);
    // The width in pixels depends on the tile size, which a fresh tileset does not have, although
    // the width in cells was copied.
    EXPECT_EQ(copy.get_pixel_width(), 0);
    bitmap dest;
    ASSERT_TRUE(dest.create(64, 64));
    fogofwar fog;
    ASSERT_TRUE(fog.init(64, 128));
    // The cell is made visible, so the black pixel below is due to the missing tiles and not to
    // the fog.
    fog.reveal(0, 0);
    EXPECT_TRUE(copy.draw(dest, 0, 0, 64, 64, fog));
    EXPECT_EQ(rgb_to_pixel(dest.get_pixel(5, 5)), 0u);

    // Changes the source after the copy was made. The copy must keep tile 2 and the earlier food.
    ASSERT_TRUE(modify_tile_index(ground, 3, 7, 1));
    ground.modify_tile_foodstuff(3, 7, -5);
    EXPECT_EQ(copy.get_tile(3, 7), 2);
    EXPECT_EQ(copy.get_tile_foodstuff(3, 7), food);
}

TEST_F(map_copy, a_tileset_copy_has_the_records_but_no_pictures) {
    tileset tiles;
    ASSERT_TRUE(tiles.load("ground"));
    const tileset copy(tiles);
    EXPECT_EQ(copy.get_name(), "ground");
    EXPECT_EQ(copy.get_tile_count(), 4);
    EXPECT_EQ(copy.get_tile_width(), 32);
    EXPECT_EQ(copy.get_tile_height(), 32);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(copy.get_tile(i), nullptr);
        // The records are equal in content but are separate objects.
        EXPECT_NE(copy.get_tile(i), tiles.get_tile(i));
        EXPECT_EQ(copy.get_tile(i)->get_type(), tiles.get_tile(i)->get_type());
        EXPECT_EQ(copy.get_tile(i)->get_food_max(), tiles.get_tile(i)->get_food_max());
        EXPECT_EQ(copy.get_tile(i)->get_bits(), tiles.get_tile(i)->get_bits());
    }
    // A copy of the copy, so the records survive a second step while the pictures stay missing.
    tileset drawn(copy);
    bitmap out;
    EXPECT_FALSE(drawn.get_tile_bitmap(1, out)) << "the strip was not copied";
    bitmap dest;
    ASSERT_TRUE(dest.create(32, 32));
    // Drawing without a strip must leave the target as it was: black.
    drawn.draw(dest, 1, 0, 0, 1, FOOD_LEVEL_HIGH);
    EXPECT_EQ(rgb_to_pixel(dest.get_pixel(1, 1)), 0u);
}

// Sets up the engine's globals around each test. Units and players that are locals of a test body
// are destroyed before TearDown() runs, so the globals are still there when they go.
struct engine_copy : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(theGlobals.create_all(buildmode::client)); }
    void TearDown() override { theGlobals.destroy_all(); }
};

TEST_F(engine_copy, a_unit_list_assigned_refers_to_the_same_units_and_owns_none) {
    // Declared before the lists, so the units are destroyed after the lists that point to them.
    std::vector<std::unique_ptr<unit>> units;
    thingptrlist<unit> source;
    nodeptr<unit> end;
    // Taken from the empty list and moved on after each add, so the units are appended in order
    // and units[0] comes first.
    source.get_first(end);
    for (int i = 0; i < 3; ++i) {
        units.push_back(std::make_unique<unit>());
        ASSERT_TRUE(source.add(end, units.back().get()));
        source.increment(end);
    }
    thingptrlist<unit> owning;
    nodeptr<unit> owned;
    owning.get_first(owned);
    // Unlike add(), which is handed a unit of the test's, add_new() has the list create its own.
    ASSERT_TRUE(owning.add_new(owned));

    thingptrlist<unit> target;
    target = owning;
    // The target points to the unit that owning created and does not get one of its own.
    EXPECT_EQ(snapshot(target), snapshot(owning));
    target = source;  // the earlier element goes, and nothing is freed twice
    EXPECT_EQ(snapshot(target), snapshot(source));
    ASSERT_EQ(snapshot(target).size(), 3u);
    EXPECT_EQ(snapshot(target)[0], units[0].get());

    thingptrlist<unit>& same = target;
    // Clearing the target first would also empty the source of the assignment.
    target = same;
    EXPECT_EQ(snapshot(target), snapshot(source));

    nodeptr<unit> first;
    target.get_first(first);
    // Takes out one link of this list. The source still has its three.
    target.remove(first);
    EXPECT_EQ(source.count(), 3) << "the lists are independent";
}

TEST_F(engine_copy, a_player_copies_every_field_and_its_own_templates_and_shares_the_units) {
    // The test owns these units, so they stay valid after the source player is gone.
    std::vector<std::unique_ptr<unit>> members(2);
    for (auto& member : members)
        member = std::make_unique<unit>();
    unit types[2];
    // Different categories tell the two templates apart, so a copy in the wrong order would be
    // found.
    types[0].set_category(4);
    types[1].set_category(7);
    projectile arrows[1];

    auto source = std::make_unique<player>();
    source->set_array_index(2);
    source->set_number(5);
    source->change_food_capacity(400);
    source->set_food(321);
    source->set_gold(1234);
    source->set_fame(17);
    source->set_start_point(640, 320);
    source->take_recruits();
    source->set_color(make_rgb(10, 20, 30));
    source->set_projectile_color(make_rgb(40, 50, 60));
    ASSERT_TRUE(source->set_unit_templates(types, 2));
    ASSERT_TRUE(source->set_projectile_template(arrows, 1));
    ASSERT_TRUE(source->get_fog().init(8, 8));
    source->get_fog().reveal(3, 4);
    for (auto& member : members)
        source->add_unit(member.get());

    player constructed(*source);
    player assigned;
    assigned = *source;
    // The copy constructor and the assignment must give the same result, so both go through the
    // same checks.
    for (player* copy : {&constructed, &assigned}) {
        EXPECT_EQ(copy->get_array_index(), 2);
        EXPECT_EQ(copy->get_number(), 5);
        EXPECT_EQ(copy->get_food_capacity(), source->get_food_capacity());
        EXPECT_EQ(copy->get_food(), 321);
        EXPECT_EQ(copy->get_gold(), 1234);
        EXPECT_EQ(copy->get_fame(), 17);
        EXPECT_EQ(copy->get_start_x(), source->get_start_x());
        EXPECT_EQ(copy->get_start_y(), source->get_start_y());
        EXPECT_EQ(copy->get_recruit_pool(), source->get_recruit_pool());
        EXPECT_EQ(copy->get_color(), make_rgb(10, 20, 30));
        EXPECT_EQ(copy->get_projectile_color(), make_rgb(40, 50, 60));
        for (int i = 0; i < BUILD_SLOT_COUNT; ++i)
            EXPECT_EQ(copy->get_build_slot(i), source->get_build_slot(i));
        ASSERT_EQ(copy->get_unit_template_count(), 2);
        EXPECT_EQ(copy->get_unit_template(1)->get_category(), 7);
        EXPECT_NE(copy->get_unit_template(1), source->get_unit_template(1)) << "templates are owned per player";
        EXPECT_EQ(copy->get_projectile_templates().size(), 1u);
        EXPECT_EQ(copy->get_fog().get(3, 4), 1);
        // The lists hold the same pointers, unlike the templates above.
        EXPECT_EQ(snapshot(copy->get_units()), snapshot(source->get_units()));
    }

    // Changing the source changes no copy; the copies outlive it and their units.
    source->get_unit_template(1)->set_category(9);
    source->get_fog().reveal(0, 0);
    source->set_gold(1);
    // A template or fog shared with the source would be freed here, and the checks below would
    // read it.
    source.reset();
    EXPECT_EQ(constructed.get_unit_template(1)->get_category(), 7);
    EXPECT_EQ(constructed.get_fog().get(0, 0), fogofwar::NEVER_SEEN);
    EXPECT_EQ(constructed.get_gold(), 1234);

    const std::vector<unit*> units = snapshot(constructed.get_units());
    player& same = constructed;
    // Templates belong to the player, so an assignment that freed them first would have nothing
    // left to copy from itself.
    constructed = same;
    EXPECT_EQ(snapshot(constructed.get_units()), units);
    EXPECT_EQ(constructed.get_unit_template_count(), 2);
}

TEST_F(engine_copy, a_copied_players_templates_draw_from_its_own_bins) {
    // The bin file names its picture directory relative to the working directory, so the test
    // needs one of its own.
    scoped_working_dir here;
    bitmap team;
    ASSERT_TRUE(team.create(4, 4));
    team.clear(make_rgb(200, 0, 200));  // player-colour pixels
    // One pixel in another colour, in a corner that the check at the end stays away from.
    team.set_pixel(0, 0, make_rgb(0, 128, 128));
    std::filesystem::create_directories(here.dir().file("units"));
    ASSERT_TRUE(team.save(here.dir().file("units/team.bmp")));
    const std::string bin = here.dir().write("units.ini", "[main]\nsize = 1\ndirectory = \"units/\"\n[resources]\n0 = \"team.bmp\"\n");
    // Both bins read the same small file. They are loaded before the player colours its own in
    // colorize_bins().
    ASSERT_TRUE(theGlobals.theGraphicsBin->initialize(bin.c_str()));
    ASSERT_TRUE(theGlobals.thePortraitBin->initialize(bin.c_str()));

    unit knight;
    advbinsprite standing;
    standing.set_bitmap_index(0);
    knight.set_animation(unitanimation::standing, standing);
    auto source = std::make_unique<player>();
    source->set_color(make_rgb(0, 0, 255));
    source->colorize_bins();
    // The template is a plain unit whose standing sprite shows picture 0. Its player's bins supply
    // the coloured version.
    ASSERT_TRUE(source->set_unit_templates(&knight, 1));

    player copy(*source);
    source.reset();  // its bins go with it
    bitmap screen;
    ASSERT_TRUE(screen.create(8, 8));
    // The sprite must have been pointed at the copy's bins. If it still referred to those of the
    // source, this drawing would use freed memory.
    advbinsprite& drawn = copy.get_unit_template(0)->get_animation(unitanimation::standing);
    // At 0, 0 the screen pixel 2, 2 falls inside the 4 by 4 picture, away from the odd corner
    // pixel.
    drawn.set_position(0, 0);
    ASSERT_TRUE(drawn.draw(screen, 0));
    // The strength of 200 moves into the blue channel and comes out as C7, which is 199.
    EXPECT_EQ(rgb_to_pixel(screen.get_pixel(2, 2)), 0x0000C7u) << "tinted in the copied colour";
}

} // namespace
