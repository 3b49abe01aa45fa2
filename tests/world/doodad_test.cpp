/*
 * Checks how doodads are built from settings text into a map's templates, copied into placed
 * doodads, saved, tested against a view rectangle and drawn. The fixture writes two picture sheets
 * and a bin listing, then points the global doodad bin at its own bin, so templates loaded
 * afterwards take their pictures from there. A test loads settings text into a store, lets a map
 * build templates from it and reads those templates or copies of them. The global bin and build
 * mode are shared with the code under test, so both are put back after each test.
 */
#include "world/doodad.h"

#include "bytes.h"
#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "foundation/settings.h"
#include "support/log_capture.h"
#include "world/fogofwar.h"
#include "world/map.h"
#include "world/missionfile.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

namespace {

// The drawing test tells sheets and frames apart by one pixel, so these colours must all differ.
// They must also differ from 0, which is what an untouched destination pixel reads as.
constexpr std::uint32_t KEY = 0xFF00FF;
constexpr std::uint32_t LIT = 0x30A030;
constexpr std::uint32_t LIT_SECOND_FRAME = 0x30A0F0;
constexpr std::uint32_t DARK = 0x103010;

// A kind of 2 x 1 tiles whose collision rows are given; the other keys are complete.
std::string kind(int index, const std::vector<std::string>& rows, const std::string& extra = "") {
    // image and dk_image are the bin entries 0 and 1 that SetUp lists.
    std::string text = "[" + std::to_string(index) + "]\nimage = 0\ndk_image = 1\nnum frames = 2\nfps = 10\nfootY = 40\n";
    // extra follows the complete keys, so a test can repeat one of them and the later value
    // counts: "tile width = 0" here turns the size 2x1 into 0x1.
    text += "tile width = 2\ntile height = 1\n" + extra;
    // Only the rows given are written. A tile is two cells wide and two high, so 2 x 1 tiles need
    // row0 and row1 of four characters each; passing one row leaves row1 missing.
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += "row" + std::to_string(i) + " = " + rows[i] + "\n";
    return text;
}

// The doodad bin of the tests: sheet 0 is the picture in two frames of 64 x 32 (first frame
// LIT, second LIT_SECOND_FRAME), sheet 1 the dark picture; pixel (0, 0) is the key colour.
class doodad_test : public ::testing::Test {
protected:
    // The sheets have to be on disk before the bin is initialized from the listing that names
    // them.
    void SetUp() override {
        write_sheet("gfx/rock.bmp", LIT, LIT_SECOND_FRAME);
        write_sheet("gfx/rockdark.bmp", DARK, DARK);
        dir.write("settings/doodadbin.ini", "[main]\nsize = 2\ndirectory = gfx/\n[resources]\n0 = rock.bmp\n1 = rockdark.bmp\n");
        ASSERT_TRUE(bin.initialize("settings/doodadbin.ini"));
        // Saved before the global is replaced. The bin is a member of the fixture and ends with
        // the test, so a global left pointing at it would dangle.
        previousBin = theGlobals.theDoodadBin;
        previousMode = theGlobals.theBuildMode;
        theGlobals.theDoodadBin = &bin;
    }
    void TearDown() override {
        theGlobals.theDoodadBin = previousBin;
        theGlobals.theBuildMode = previousMode;
    }

    void write_sheet(const std::string& name, std::uint32_t first, std::uint32_t second) {
        bitmap sheet;
        // The two frames of 64 x 32 are stacked, the second starting at y = 32.
        ASSERT_TRUE(sheet.create(64, 64));
        sheet.clear(rgb_from_pixel(first));
        sheet.draw_rect_filled(0, 32, 64, 32, rgb_from_pixel(second));
        // Set after the fills, which would paint over it. Only the first frame has a key pixel;
        // the same corner of the second frame is solid colour.
        sheet.set_pixel(0, 0, rgb_from_pixel(KEY));
        std::filesystem::create_directories(dir.file("gfx"));
        ASSERT_TRUE(sheet.save(dir.file(name)));
    }

    // The doodads file text loaded into the store under "settings/doodads.ini".
    void load_file(const std::string& text, int count, int tileSize = 32) {
        // count is independent of the sections in text, so the two may disagree.
        const std::string full = "[Doodads]\nnumber of doodads = " + std::to_string(count) +
                                 "\nassumed tile size = " + std::to_string(tileSize) + "\n" + text;
        // Nothing is read from disk: path is only the name the text is stored under, and the same
        // name must be given to load_doodad_templates.
        ASSERT_TRUE(store.load_from_memory(path, full.data(), full.size()));
    }

    world_dir dir;
    resourcebin<bitmap> bin;
    resourcebin<bitmap>* previousBin = nullptr;
    buildmode previousMode = buildmode::client;
    settings store;
    const char* path = "settings/doodads.ini";
};

// A '.' gives -1, '0' gives 0 and '1' gives 1. When a row is refused the whole collision is
// dropped, not just that row, but the template still exists with its size.
TEST_F(doodad_test, collision_rows) {
    struct row_case {
        std::vector<std::string> rows;
        // Row after row, four cells each: column 2 of row 1 is cells[6].
        std::vector<int> cells; // empty: no collision
        const char* message;
    };
    // An unexpected character within the row's width reads as 1 and is warned about, so "1a0."
    // gives 1, 1, 0, -1. An unquoted 0011 is held as the number 11 and padded on the left to four
    // digits. Text longer than the row is cut, while a number longer than the row is an error.
    const std::vector<row_case> cases = {
        {{"..00", "1111"}, {-1, -1, 0, 0, 1, 1, 1, 1}, nullptr},
        {{"..00x", "\"1111\""}, {-1, -1, 0, 0, 1, 1, 1, 1}, nullptr}, // the fifth character is ignored
        {{"1a0.", "0000x"}, {1, 1, 0, -1, 0, 0, 0, 0},
         "doodad::doodad - Warning: unexpected character 'a' in collision data for doodad 0, row0, offset 1\n"},
        {{"..0", "1111"}, {}, "doodad::doodad - Error: collision row0 not long enough for doodad 0\n"},
        {{"..00"}, {}, "doodad::doodad - Error: missing collision row1 for doodad 0\n"},
        {{"..00", "1111 "}, {-1, -1, 0, 0, 1, 1, 1, 1}, nullptr},
        // Rows of digits are kept as numbers by the settings store; their zeros come back.
        {{"0011", "0000"}, {0, 0, 1, 1, 0, 0, 0, 0}, nullptr},
        {{"0110", "'0001'"}, {0, 1, 1, 0, 0, 0, 0, 1}, nullptr},
        // ... unless the number is longer than the row or is a decimal.
        {{"11111", "1111"}, {}, "doodad::doodad - Error: collision row0 for doodad 0 cannot be read as a number; quote it\n"},
        {{"..00", "1.11"}, {}, "doodad::doodad - Error: collision row1 for doodad 0 cannot be read as a number; quote it\n"},
        {{"..00", "99999999999"}, {}, "doodad::doodad - Error: collision row1 for doodad 0 cannot be read as a number; quote it\n"},
    };
    for (const row_case& c : cases) {
        // A new store, log and map for each case, so neither rows nor messages of an earlier case
        // can satisfy a later one.
        settings caseStore;
        const std::string text = "[Doodads]\nnumber of doodads = 1\nassumed tile size = 32\n" + kind(0, c.rows);
        ASSERT_TRUE(caseStore.load_from_memory(path, text.data(), text.size()));
        log_capture log;
        map ground;
        ground.load_doodad_templates(caseStore, path);
        // Stops the test before the dereference below if no template was made.
        ASSERT_EQ(ground.get_doodad_template_count(), 1);
        const doodad& d = *ground.get_doodad_template(0);
        EXPECT_EQ(d.get_width(), 2);
        EXPECT_EQ(d.get_height(), 1);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(d.get_collision(column, row), c.cells.empty() ? -1 : c.cells[row * 4 + column])
                    << c.rows[0] << " cell " << column << "," << row;
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << log.text();
        } else {
            // A case without a message must log nothing from the doodad code, warnings included.
            EXPECT_FALSE(log.contains("doodad::")) << log.text();
        }
    }
}

// Columns run from 0 to 3 and rows from 0 to 1; each pair lies one step outside. All cells block,
// so COLLISION_KEEP cannot have come from a neighbouring cell.
TEST_F(doodad_test, collision_lookup_outside_the_cells) {
    load_file(kind(0, {"0000", "0000"}), 1);
    map ground;
    ground.load_doodad_templates(store, path);
    const doodad& d = *ground.get_doodad_template(0);
    for (auto [column, row] : {std::pair{4, 0}, std::pair{-1, 0}, std::pair{0, 2}, std::pair{0, -1}})
        EXPECT_EQ(d.get_collision(column, row), COLLISION_KEEP);
    // The last valid cell, which shows that the bounds are not too tight.
    EXPECT_EQ(d.get_collision(3, 1), COLLISION_BLOCK);
    // A default doodad has no cells at all, so even (0, 0) is outside.
    EXPECT_EQ(doodad().get_collision(0, 0), COLLISION_KEEP);
}

TEST_F(doodad_test, templates_take_the_pictures_and_keys_of_their_sections) {
    load_file(kind(0, {"..00", "1111"}) + kind(1, {"1111", "1111"}), 2);
    map ground;
    ground.load_doodad_templates(store, path);
    ASSERT_EQ(ground.get_doodad_template_count(), 2);
    // The second template is examined because its index shows that section numbers become template
    // indices.
    const doodad& d = *ground.get_doodad_template(1);
    EXPECT_EQ(d.get_template_index(), 1);
    EXPECT_EQ(d.get_foot_y(), 40);
    EXPECT_EQ(d.get_picture_width(), 64);
    // The height of one frame, not of the sheet: 64 rows divided by 2 frames.
    EXPECT_EQ(d.get_picture_height(), 32);
    EXPECT_EQ(d.get_x(), 0);
    // Indices outside 0 to count - 1 give null.
    EXPECT_EQ(ground.get_doodad_template(2), nullptr);
    EXPECT_EQ(ground.get_doodad_template(-1), nullptr);

    // Without a doodad bin (a program that has not loaded it) templates get no picture.
    theGlobals.theDoodadBin = nullptr;
    // Loading again rebuilds the templates, so they are fetched anew below instead of being read
    // through d. Collision comes from the settings alone and survives the lack of a picture.
    ground.load_doodad_templates(store, path);
    EXPECT_EQ(ground.get_doodad_template(1)->get_picture_width(), 0);
    EXPECT_EQ(ground.get_doodad_template(1)->get_collision(0, 1), COLLISION_FREE);
}

// A missing or out-of-range count is refused before anything is replaced, so the earlier templates
// stay. A valid count replaces them all, and a bad section then leaves an empty template in its
// slot so that later indices do not shift.
TEST_F(doodad_test, bad_doodads_files_leave_templates_empty_or_as_they_were) {
    const std::string two = kind(0, {"..00", "1111"}) + kind(1, {"..00", "1111"});
    struct file_case {
        const char* what;
        std::string text;
        int expectedCount; // templates afterwards (2 were there before)
        // One entry for each expected template, since the loop below indexes it up to
        // expectedCount.
        std::vector<bool> built;
        const char* message;
    };
    // A named string because the cases keep only its c_str(), which must stay valid while they are
    // used.
    const std::string notPresent = "map::load_doodad_templates - Error: all settings for doodad 1 are not present in settings/doodads.ini\n";
    const std::vector<file_case> cases = {
        {"no count", "[Doodads]\nassumed tile size = 32\n" + two, 2, {true, true},
         "map::load_doodad_templates - Error: Could not find number of doodads\n"},
        {"negative count", "[Doodads]\nnumber of doodads = -1\nassumed tile size = 32\n" + two, 2, {true, true},
         "map::load_doodad_templates - Error: number of doodads -1 is outside 0 to 4096"},
        {"huge count", "[Doodads]\nnumber of doodads = 2000000000\nassumed tile size = 32\n" + two, 2, {true, true},
         "map::load_doodad_templates - Error: number of doodads 2000000000 is outside 0 to 4096"},
        {"count 0", "[Doodads]\nnumber of doodads = 0\nassumed tile size = 32\n" + two, 0, {}, nullptr},
        {"section missing fps", "[Doodads]\nnumber of doodads = 2\nassumed tile size = 32\n" + kind(0, {"..00", "1111"}) +
                                    "[1]\nimage = 0\ndk_image = 1\nnum frames = 1\nfootY = 0\ntile width = 2\ntile height = 1\n",
         2, {true, false}, notPresent.c_str()},
        {"count beyond the sections", "[Doodads]\nnumber of doodads = 3\nassumed tile size = 32\n" + two, 3, {true, true, false},
         "map::load_doodad_templates - Error: all settings for doodad 2 are not present"},
        {"tile size 0", "[Doodads]\nnumber of doodads = 2\nassumed tile size = 0\n" + two, 2, {false, false}, notPresent.c_str()},
        {"no tile size", "[Doodads]\nnumber of doodads = 2\n" + two, 2, {false, false}, notPresent.c_str()},
        {"width 0", "[Doodads]\nnumber of doodads = 1\nassumed tile size = 32\n" +
                        kind(0, {"..00", "1111"}, "tile width = 0\n"),
         1, {false}, "doodad::doodad - Error: size 0x1 of doodad 0 is outside 1 to 64 tiles\n"},
        {"height 65", "[Doodads]\nnumber of doodads = 1\nassumed tile size = 32\n" +
                          kind(0, {"..00", "1111"}, "tile height = 65\n"),
         1, {false}, "doodad::doodad - Error: size 2x65 of doodad 0 is outside 1 to 64 tiles\n"},
    };
    for (const file_case& c : cases) {
        // Each case starts from two good templates; otherwise "left as they were" could not be
        // told from "never loaded".
        settings good;
        const std::string goodText = "[Doodads]\nnumber of doodads = 2\nassumed tile size = 32\n" + two;
        ASSERT_TRUE(good.load_from_memory(path, goodText.data(), goodText.size()));
        map ground;
        ground.load_doodad_templates(good, path);
        ASSERT_EQ(ground.get_doodad_template_count(), 2);

        settings caseStore;
        ASSERT_TRUE(caseStore.load_from_memory(path, c.text.data(), c.text.size()));
        // Created after the good load, so it holds only what the case itself logs.
        log_capture log;
        ground.load_doodad_templates(caseStore, path);
        ASSERT_EQ(ground.get_doodad_template_count(), c.expectedCount) << c.what;
        for (int i = 0; i < c.expectedCount; ++i) {
            const doodad& d = *ground.get_doodad_template(i);
            // An empty template still knows its own index.
            EXPECT_EQ(d.get_template_index(), i) << c.what;
            // A built template has its size, a picture and its collision; an empty one none.
            EXPECT_EQ(d.get_collision(2, 0) == COLLISION_BLOCK, c.built[static_cast<std::size_t>(i)]) << c.what << " " << i;
            EXPECT_EQ(d.get_picture_width() == 64, c.built[static_cast<std::size_t>(i)]) << c.what << " " << i;
        }
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.what << ": " << log.text();
        }
    }
}

TEST_F(doodad_test, the_editor_reads_its_doodads_without_dark_picture_and_rate) {
    // Set before loading, because the mode decides which keys a section must have. With the
    // client's mode the missing fps would leave this template empty.
    theGlobals.theBuildMode = buildmode::editor;
    load_file("[0]\nimage = 0\nnum frames = 2\nfootY = 3\ntile width = 2\ntile height = 1\nrow0 = ..00\nrow1 = ....\n", 1);
    map ground;
    log_capture log;
    ground.load_doodad_templates(store, path);
    ASSERT_EQ(ground.get_doodad_template_count(), 1);
    EXPECT_EQ(ground.get_doodad_template(0)->get_picture_width(), 64);
    EXPECT_EQ(ground.get_doodad_template(0)->get_collision(2, 0), COLLISION_BLOCK);
    EXPECT_FALSE(log.contains("Error")) << log.text();
}

TEST_F(doodad_test, records_load_as_copies_of_their_template_and_save_back) {
    load_file(kind(0, {"..00", "1111"}) + kind(1, {"0000", "0000"}), 2);
    map ground;
    ground.load_doodad_templates(store, path);

    bytes records;
    // A record is three values: template index, x and y. These are (1, 100, -20), (2, 0, 0), (-1,
    // 0, 0) and a last one that stops after two values.
    records.i32(1).i32(100).i32(-20).i32(2).i32(0).i32(0).i32(-1).i32(0).i32(0).i32(0).i32(5);
    missionreader in(records.data());
    doodad placed;
    ASSERT_TRUE(placed.load(in, ground));
    EXPECT_EQ(placed.get_template_index(), 1);
    EXPECT_EQ(placed.get_x(), 100);
    EXPECT_EQ(placed.get_y(), -20);
    EXPECT_EQ(placed.get_collision(0, 0), COLLISION_BLOCK);
    EXPECT_EQ(placed.get_picture_width(), 64);
    // Moving the placed doodad must not move the template it was copied from.
    EXPECT_EQ(ground.get_doodad_template(1)->get_x(), 0) << "the template keeps its place";

    log_capture log;
    // Starts with recognisable values, so the checks below can show that a refused load changes
    // nothing.
    doodad refused(7, 1, 2);
    // A refused record is still read in full; that is why the next call finds template -1 and not
    // the rest of this record.
    EXPECT_FALSE(refused.load(in, ground)); // template 2 of 2
    EXPECT_FALSE(refused.load(in, ground)); // template -1
    EXPECT_EQ(refused.get_template_index(), 7);
    EXPECT_EQ(refused.get_x(), 1);
    EXPECT_FALSE(refused.load(in, ground)); // 4 bytes left
    EXPECT_TRUE(log.contains("doodad::load - Error: doodad template 2 does not exist.\n"));
    EXPECT_TRUE(log.contains("doodad::load - Error: doodad template -1 does not exist.\n"));
    EXPECT_TRUE(log.contains("doodad::load - Error: doodad record ends early.\n"));

    missionwriter unopened;
    EXPECT_FALSE(placed.save(unopened));
    EXPECT_TRUE(log.contains("doodad::save - Error: attempting to save to NULL file pointer.\n"));
    // The bytes written equal the first record read, so saving and loading agree on order and
    // width.
    EXPECT_EQ(dir.written([&](missionwriter& out) { return placed.save(out); }), bytes().i32(1).i32(100).i32(-20).str());
}

// At (100, 50) the 64 x 32 picture covers x 100 to 163 and y 50 to 81. Views starting at x = 164
// or y = 82, or ending at x = 99, just miss it; a view of 101 x 51 from the origin shares the
// single pixel (100, 50).
TEST_F(doodad_test, overlap_with_a_view_rectangle) {
    load_file(kind(0, {"..00", "1111"}), 1);
    map ground;
    ground.load_doodad_templates(store, path);
    doodad d = *ground.get_doodad_template(0);
    d.set_position(100, 50);
    EXPECT_TRUE(d.overlaps(150, 0, 800, 600));
    EXPECT_FALSE(d.overlaps(164, 0, 800, 600));
    EXPECT_TRUE(d.overlaps(0, 0, 101, 51));
    EXPECT_FALSE(d.overlaps(0, 0, 100, 600));
    EXPECT_FALSE(d.overlaps(0, 82, 800, 600));
    // The right edge would be 2147483637 + 64, beyond a 32-bit int, so the edges have to be
    // computed in a wider type.
    d.set_position(2147483647 - 10, 0);
    EXPECT_TRUE(d.overlaps(2147483647 - 1, 0, 2147483647, 600)); // no overflow
}

TEST_F(doodad_test, draws_lit_dark_or_still_by_fog_and_program) {
    dir.write_tileset("ground", 2);
    map ground;
    ASSERT_TRUE(ground.init(64, 64, 1, "ground"));
    load_file(kind(0, {"..00", "1111"}), 1);
    ground.load_doodad_templates(store, path);
    fogofwar fog;
    // The fog has the map's size in cells, and a doodad's cell is its position divided by the tile
    // side of 32: (100, 70) falls in cell (3, 2) and (10, 10) in cell (0, 0).
    ASSERT_TRUE(fog.init(64, 64));
    fog.reveal(3, 2);            // the cell of (100, 70): seen now
    fog.reveal(0, 0);
    fog.hide(0, 0);              // seen before

    struct draw_case {
        int x, y;
        buildmode mode;
        // In milliseconds: at fps = 10 a frame lasts 100, so 100 moves on to the second frame.
        int elapsed;
        std::uint32_t expected;
    };
    const std::vector<draw_case> cases = {
        {100, 70, buildmode::client, 0, LIT},
        {100, 70, buildmode::client, 100, LIT_SECOND_FRAME}, // 10 frames a second
        {10, 10, buildmode::client, 0, DARK},
        {10, 10, buildmode::server, 0, DARK},
        {10, 10, buildmode::editor, 0, LIT},                 // the editor has no fog
    };
    for (const draw_case& c : cases) {
        theGlobals.theBuildMode = c.mode;
        // A new copy for each case, so every animation starts at the first frame.
        doodad d = *ground.get_doodad_template(0);
        d.set_position(c.x, c.y);
        // The checks for 0 below count on a new bitmap being blank.
        bitmap dest;
        ASSERT_TRUE(dest.create(200, 200));
        EXPECT_TRUE(d.draw(dest, 0, 0, c.elapsed, fog, ground.get_tileset()));
        // Checked only while the first frame shows, since the second has no key pixel.
        if (c.elapsed == 0) {
            EXPECT_EQ(rgb_to_pixel(dest.get_pixel(c.x, c.y)), 0u) << "the key colour is transparent";
        }
        EXPECT_EQ(rgb_to_pixel(dest.get_pixel(c.x + 1, c.y)), c.expected) << c.x << " elapsed " << c.elapsed;
        // The far corner of the frame, at offset 63, 31.
        EXPECT_EQ(rgb_to_pixel(dest.get_pixel(c.x + 63, c.y + 31)), c.expected);
        // One row below the frame stays blank, so the second frame is not drawn along with the
        // first.
        EXPECT_EQ(rgb_to_pixel(dest.get_pixel(c.x + 1, c.y + 32)), 0u);
    }
    // Drawn at the position less the view, even from far away.
    theGlobals.theBuildMode = buildmode::client;
    doodad d = *ground.get_doodad_template(0);
    d.set_position(100, 70);
    bitmap dest;
    ASSERT_TRUE(dest.create(200, 200));
    // The picture lands at (100 - 90, 70 - 65) = (10, 5). Its corner is the key colour, so the
    // pixel to the right is read.
    EXPECT_TRUE(d.draw(dest, 90, 65, 0, fog, ground.get_tileset()));
    EXPECT_EQ(rgb_to_pixel(dest.get_pixel(11, 5)), LIT);
    // 100 minus the smallest int does not fit an int. The call must still succeed, though the
    // picture lies far outside the bitmap.
    EXPECT_TRUE(d.draw(dest, -2147483647 - 1, 0, 0, fog, ground.get_tileset()));
    // An empty doodad draws nothing.
    bitmap clean;
    ASSERT_TRUE(clean.create(8, 8));
    // Having no picture counts as success, not as a failed draw.
    EXPECT_TRUE(doodad(0, 0, 0).draw(clean, 0, 0, 0, fog, ground.get_tileset()));
    EXPECT_EQ(rgb_to_pixel(clean.get_pixel(1, 1)), 0u);
}

} // namespace
