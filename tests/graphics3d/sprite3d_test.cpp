/*
 * Loads sprites from files written on the spot and checks which picture lands in which frame,
 * direction and layer, how draw moves the frame clock, and what a refused load leaves behind. The
 * pictures are mostly solid squares of distinct colours, so one pixel read from a texture or a
 * drawn frame tells which picture is there. A headless_display has to exist before a load that
 * should succeed, because loading without a display device fails.
 */
#include "fixtures3d.h"

#include "graphics3d/d3dwrapper.h"
#include "graphics3d/sprite3d.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;

// A distinct colour for picture k.
std::uint32_t colour_of(int k) {
    // Picture 5 gets 0x203040 + 5 * 0x181008 = 0x988068. For the numbers used here, 0 to 7, no
    // channel carries into the next: picture 7 gives 0xC8A078.
    return 0x203040u + static_cast<std::uint32_t>(k) * 0x181008u;
}

std::string square_png(std::uint32_t colour, int side = 4) {
    return encode_png(test_picture(side, side, opaque | colour));
}

// The texture's colour at its upper left pixel, 0x00RRGGBB.
std::uint32_t texture_colour(const platform::texture3d_ptr& texture) {
    // A missing texture gives a value with bits above the low 24, which no pixel colour can equal,
    // so the comparison fails without a null pointer being read.
    if (!texture)
        return 0xDEADBEEF;
    const platform::rgba_image picture = texture->read();
    return static_cast<std::uint32_t>(picture.pixels[0]) << 16 | static_cast<std::uint32_t>(picture.pixels[1]) << 8 |
           picture.pixels[2];
}

TEST(Sprite3d, FilePicturesGoToFrameKModTwoDirectionKDivTwo) {
    temp_dir dir;
    std::vector<std::string> images;
    for (int k = 0; k < 8; ++k)
        images.push_back(square_png(colour_of(k)));
    const std::string file = dir.write("walk.spr", sprite_file(2, 4, 4, 4, 1, images));

    headless_display display(16, 16);
    sprite3d walker;
    ASSERT_TRUE(walker.load(file));
    EXPECT_EQ(walker.get_num_frames(), 2);
    EXPECT_EQ(walker.get_num_directions(), 4);
    EXPECT_EQ(walker.get_frame_width(), 4);
    EXPECT_EQ(walker.get_frame_height(), 4);
    EXPECT_FALSE(walker.has_layer1());
    for (int k = 0; k < 8; ++k) {
        // The file runs through the frames of one direction before the next direction starts,
        // while a loaded layer keeps the directions of one frame together. Picture 5 is frame 5 %
        // 2 = 1, direction 5 / 2 = 2, and sits in slot 1 * 4 + 2 = 6.
        const int frame = k % 2, direction = k / 2;
        EXPECT_EQ(hex(texture_colour(walker.get_layer(0).at(static_cast<std::size_t>(frame * 4 + direction)))),
                  hex(colour_of(k)))
            << k;
    }
    // Drawn: frame 1, direction 2 is picture 5.
    walker.set_frame(1);
    // Directions wrap round, negative ones too: -2 of 4 directions becomes 2.
    walker.set_direction(-2);
    EXPECT_EQ(walker.get_direction(), 2);
    // The 4 x 4 picture now covers columns 6 to 9 and rows 3 to 6, so column 7 is inside it on row
    // 4 and outside on row 2.
    walker.set_position(6, 3);
    ASSERT_TRUE(walker.draw(0));
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(near_colour(frame->row(4)[7], colour_of(5))) << hex(frame->row(4)[7]);
    EXPECT_EQ(frame->row(2)[7], 0u);
}

TEST(Sprite3d, FrameClockAdvancesByElapsedTimesRateKeepingTheRemainder) {
    temp_dir dir;
    headless_display display(8, 8);
    std::vector<std::string> images;
    for (int k = 0; k < 4; ++k)
        images.push_back(square_png(colour_of(k)));
    sprite3d spinner;
    ASSERT_TRUE(spinner.load(dir.write("spin.spr", sprite_file(4, 1, 4, 4, 1, images))));
    spinner.set_fps(10);
    spinner.set_loops(-1);
    // The clock counts milliseconds times rate, 1000 to a frame: 250 * 10 = 2500 moves on two
    // frames and leaves 500 for the next draw.
    ASSERT_TRUE(spinner.draw(250));
    EXPECT_EQ(spinner.get_frame(), 2);
    EXPECT_EQ(spinner.get_remainder(), 500);
    ASSERT_TRUE(spinner.draw(50));  // 500 + 500
    EXPECT_EQ(spinner.get_frame(), 3);
    EXPECT_EQ(spinner.get_remainder(), 0);
    ASSERT_TRUE(spinner.draw(100));  // wraps
    EXPECT_EQ(spinner.get_frame(), 0);
    EXPECT_EQ(spinner.get_loops(), -1);

    spinner.set_loops(1);
    spinner.set_frame(3);
    // The step from frame 3 back to 0 uses up the one loop. After that draw still succeeds, but
    // the frame stands even when another 1000 ms go by.
    ASSERT_TRUE(spinner.draw(100));
    EXPECT_EQ(spinner.get_frame(), 0);
    EXPECT_TRUE(spinner.is_finished());
    ASSERT_TRUE(spinner.draw(1000));
    EXPECT_EQ(spinner.get_frame(), 0);

    spinner.set_loops(-1);
    spinner.set_fps(-10);  // stands still rather than running backwards out of the grid
    ASSERT_TRUE(spinner.draw(1000));
    EXPECT_EQ(spinner.get_frame(), 0);
}

TEST(Sprite3d, BadSpriteFilesAreRefusedWithTheirLogLineAndLeaveTheSpriteEmpty) {
    temp_dir dir;
    const std::string good = square_png(0x102030);
    const std::string truncated = good.substr(0, good.size() / 2);
    std::string huge_count = sprite_file(1, 1, 4, 4, 1, {good});
    huge_count[10] = '\x7F';  // the byte count says 2 GB
    // A PNG whose header claims 16384 x 16384 pixels in a few dozen bytes.
    std::string bomb = good;
    // A PNG keeps its width and height as big-endian 32-bit numbers at offsets 16 and 20, after
    // the signature and the length and type of the first chunk. Decoded to four bytes a pixel,
    // this size would take 1 GiB.
    bomb[16] = 0, bomb[17] = 0, bomb[18] = 0x40, bomb[19] = 0;
    bomb[20] = 0, bomb[21] = 0, bomb[22] = 0x40, bomb[23] = 0;
    const std::string header_line = "sprite3d::load - Error reading header in sprite file";
    const std::string load_line = "Error: (sprite3d::load) - failed to load image\n.";
    // 65535 * 65535 * 3 pictures are more than 32 bits can count, and the line expected for them
    // is the header's, not one about a picture. In "byte count cut short" the first picture is
    // whole and two bytes of the second count follow, hence frame 1 in the message.
    const struct {
        const char* what;
        std::string bytes;
        std::string line;
    } cases[] = {
        {"short header", std::string("\0\1\0\1\0", 5), header_line},
        {"no frames", sprite_file(0, 4, 4, 4, 1, {}), "sprite3d::load - Error: nFrames or nDirs == 0 in sprite file"},
        {"no directions", sprite_file(2, 0, 4, 4, 1, {}), "sprite3d::load - Error: nFrames or nDirs == 0 in sprite file"},
        {"no layers", sprite_file(1, 1, 4, 4, 0, {good}), header_line},
        {"four layers", sprite_file(1, 1, 4, 4, 4, {good, good, good, good}), header_line},
        {"more pictures than the file holds", sprite_file(65535, 65535, 4, 4, 3, {good}), header_line},
        {"byte count cut short", sprite_file(2, 1, 4, 4, 1, {good}) + std::string("\0\0", 2),
         "sprite3d::load - Error reading image file size (dir: 0, frame: 1) in sprite file"},
        {"byte count past the end", huge_count, "sprite3d::load - Error while reading image file (dir: 0, frame: 0) from"},
        {"truncated picture", sprite_file(1, 1, 4, 4, 1, {truncated}), load_line},
        {"not a picture", sprite_file(1, 1, 4, 4, 1, {"GIF89a not a png at all"}), load_line},
        {"picture larger than its bytes", sprite_file(1, 1, 4, 4, 1, {bomb}), load_line},
        {"second picture broken", sprite_file(2, 1, 4, 4, 1, {good, truncated}), load_line},
    };
    headless_display display(8, 8);
    for (const auto& c : cases) {
        // A fresh log and sprite for each case keep an earlier case's lines and state from
        // satisfying this one's checks.
        log_capture log;
        sprite3d victim;
        EXPECT_FALSE(victim.load(dir.write("bad.spr", c.bytes))) << c.what;
        EXPECT_TRUE(log.contains(c.line)) << c.what << "\n" << log.text();
        // In the last case the first picture is good and the second is not; the sprite must still
        // end up without a texture, not half filled.
        EXPECT_FALSE(victim.has_texture()) << c.what;
        EXPECT_FALSE(victim.has_layer1()) << c.what;
        EXPECT_FALSE(victim.draw(10)) << c.what;
        EXPECT_TRUE(log.contains("Error: (sprite3d::draw) - No texture on sprite\n")) << c.what;
    }
    log_capture log;
    sprite3d victim;
    EXPECT_FALSE(victim.load(dir.file("missing.spr")));
    EXPECT_TRUE(log.contains("sprite3d::load - Error: failed to open sprite file '" + dir.file("missing.spr") +
                             "' for reading\n"));
}

TEST(Sprite3d, LoadingNeedsTheDisplayDevice) {
    temp_dir dir;
    log_capture log;
    d3d.release();
    sprite3d lonely;
    const std::string file = dir.write("one.spr", sprite_file(1, 1, 4, 4, 1, {square_png(0x112233)}));
    EXPECT_FALSE(lonely.load(file));
    EXPECT_TRUE(log.contains("sprite3d::load - Error: NULL device recieved when loading '" + file + "'\n"));
}

TEST(Sprite3d, ThreeLayersDrawTheFirstMinusTheSecondAndMagentaOnlyKeysTheFirst) {
    temp_dir dir;
    const std::string layer0 = square_png(0xF0A014);
    const std::string layer1 = square_png(0x808080);
    const std::string magenta = square_png(0xFF00FF);
    headless_display display(8, 8);
    sprite3d layered;
    ASSERT_TRUE(layered.load(dir.write("three.spr", sprite_file(1, 1, 4, 4, 3, {layer0, layer1, magenta}))));
    EXPECT_TRUE(layered.has_layer1());
    EXPECT_TRUE(layered.has_layer2());
    // Layer 2 kept its magenta: no key outside layer 0.
    EXPECT_EQ(hex(texture_colour(layered.get_layer(2).at(0))), "FF00FF");
    ASSERT_TRUE(layered.draw(0));
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    // The second layer is taken from the first channel by channel, stopping at zero: F0 - 80 = 70,
    // A0 - 80 = 20, and 14 - 80 gives 00. The magenta third layer leaves no trace in the result.
    EXPECT_TRUE(near_colour(frame->row(1)[1], 0x702000)) << hex(frame->row(1)[1]);
}

TEST(Sprite3d, SheetCellsAreRowsOfFramesAndColumnsOfDirections) {
    temp_dir dir;
    // Two frames of three directions on a 6 x 4 sheet make cells of 2 x 2. Frame 1, direction 2
    // fills columns 4 and 5 of rows 2 and 3 and is cell 1 * 3 + 2 = 5.
    test_picture sheet(6, 4, 0);
    for (int frame = 0; frame < 2; ++frame)
        for (int direction = 0; direction < 3; ++direction)
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    sheet.at(direction * 2 + x, frame * 2 + y) = opaque | colour_of(frame * 3 + direction);
    const std::string file = dir.write("sheet.png", encode_png(sheet));
    headless_display display(8, 8);
    sprite3d cut;
    ASSERT_TRUE(cut.load_sheet(file, 2, 3));
    EXPECT_EQ(cut.get_frame_width(), 2);
    EXPECT_EQ(cut.get_frame_height(), 2);
    for (int cell = 0; cell < 6; ++cell)
        EXPECT_EQ(hex(texture_colour(cut.get_layer(0).at(static_cast<std::size_t>(cell)))), hex(colour_of(cell)));

    // No frames and no directions count as one: the whole sheet.
    ASSERT_TRUE(cut.load_sheet(file, 0, 0));
    EXPECT_EQ(cut.get_frame_width(), 6);
    EXPECT_EQ(cut.get_frame_height(), 4);
    EXPECT_EQ(cut.get_num_frames(), 1);
    EXPECT_TRUE(cut.is_finished());

    log_capture log;
    EXPECT_FALSE(cut.load_sheet(file, 5, 1));  // cells less than a pixel high
    EXPECT_TRUE(log.contains("Error: (sprite3d::load) - failed to copy rect\n"));
    // The sprite still held the whole sheet from the load before; a failed load drops that too.
    EXPECT_FALSE(cut.has_texture());
    EXPECT_FALSE(cut.load_sheet(dir.file("none.png"), 1, 1));
    EXPECT_TRUE(log.contains("Error: (sprite3d::load) - failed to load image\n."));
}

} // namespace
