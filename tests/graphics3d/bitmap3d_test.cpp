/*
 * Draws bitmaps through the global d3d display and compares the pixels read back with values
 * worked out by hand. Pictures arrive either as PNG files written to a temporary directory and
 * loaded, or as small textures built in memory and passed to the render call. The headless_display
 * has to exist before drawing, since it makes the device and begins the frame that is read at the
 * end. Blended and textured colours are compared with a tolerance for rounding, while positions
 * are checked exactly.
 */
#include "fixtures3d.h"

#include "graphics3d/bitmap3d.h"
#include "graphics3d/d3dwrapper.h"
#include "platform/bmpfile.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Full alpha in the source pixels means a magenta pixel can vanish only through its colour, not
// through its own transparency.
constexpr std::uint32_t opaque = 0xFF000000u;
constexpr std::uint32_t magenta = opaque | 0xFF00FF;

TEST(Bitmap3d, MagentaPixelsOfALoadedPictureShowTheBackground) {
    temp_dir dir;
    test_picture picture(64, 32, opaque | 0x2040C0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
            picture.at(x, y) = magenta;
    const std::string file = dir.write("keyed.png", encode_png(picture));

    headless_display display(100, 60);
    // The ground is drawn before the picture and differs from black, so a keyed pixel must let
    // this green through; one painted black would fail.
    d3d.draw_quad(0, 0, 100, 60, make_rgb(0, 128, 0));
    bitmap3d image;
    ASSERT_TRUE(image.load(file));
    EXPECT_EQ(image.get_width(), 64);
    EXPECT_EQ(image.get_height(), 32);
    image.render(10, 5, image.get_texture().get());
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            // The 64 x 32 picture at (10, 5) covers x 10 to 73 and y 5 to 36. Its 16 magenta
            // columns land on x 10 to 25, so the blue starts at x = 26.
            const bool inside = x >= 10 && x < 74 && y >= 5 && y < 37;
            const std::uint32_t expected = inside && x >= 26 ? 0x2040C0 : 0x008000;
            ASSERT_TRUE(near_colour(frame->row(y)[x], expected)) << x << "," << y << " " << hex(frame->row(y)[x]);
        }
}

// One texture is shown as it is, a second is multiplied in, and passing a third makes the second
// be subtracted from the first instead.
TEST(Bitmap3d, TextureStagesModulateOrSubtract) {
    headless_display display(16, 8);
    platform::device3d& device = *d3d.get_device();
    platform::rgba_image grey{2, 2, std::vector<std::uint8_t>(16, 128)};
    platform::rgba_image orange{2, 2, {}};
    for (int i = 0; i < 4; ++i)
        orange.pixels.insert(orange.pixels.end(), {240, 160, 20, 255});
    // The fill above also set the alpha bytes to 128; every fourth byte, from index 3, goes back
    // to 255 so that grey is opaque.
    for (int i = 3; i < 16; i += 4)
        grey.pixels[static_cast<std::size_t>(i)] = 255;
    platform::texture3d_ptr t_grey = device.create_texture(grey), t_orange = device.create_texture(orange);
    ASSERT_TRUE(t_grey && t_orange);

    bitmap3d quad;
    // White leaves the texture colours unchanged when multiplied in, so the samples show the
    // stages alone.
    quad.create(4, 4, make_rgb(255, 255, 255));
    quad.render(0, 0, t_orange.get());                               // orange
    quad.render(4, 0, t_orange.get(), t_grey.get());                 // orange x grey
    quad.render(8, 0, t_grey.get(), t_orange.get(), t_grey.get());   // grey - orange: clamped at 0
    quad.render(12, 0, t_orange.get(), t_grey.get(), t_grey.get());  // orange - grey
    quad.set_colour(make_rgb(0, 0, 255));
    quad.render(0, 4);  // no texture: the plain colour
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    // One sample inside each 4 x 4 quad. Orange is (240, 160, 20): times 128/255 it gives (120,
    // 80, 10), grey minus orange gives (0, 0, 108), and orange minus grey gives (112, 32, 0).
    const struct {
        int x, y;
        std::uint32_t expected;
    } cases[] = {{1, 1, 0xF0A014}, {5, 1, 0x78500A}, {9, 1, 0x000000 | (128 - 20) << 0}, {13, 1, 0x702000}, {1, 5, 0x0000FF}};
    for (const auto& c : cases)
        EXPECT_TRUE(near_colour(frame->row(c.y)[c.x], c.expected)) << c.x << " " << hex(frame->row(c.y)[c.x]);
}

TEST(Bitmap3d, AlphaBlendsTheQuadOverTheFrame) {
    headless_display display(8, 8);
    d3d.draw_quad(0, 0, 8, 8, make_rgb(0, 0, 200));
    bitmap3d quad;
    quad.create(8, 8, make_rgb(200, 0, 0));
    quad.set_alpha(128);
    quad.render(0, 0);
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    // Alpha 128 keeps 200 x 128/255 = 100 of the red and 200 x 127/255, between 99 and 100, of the
    // blue beneath it.
    EXPECT_TRUE(near_colour(frame->row(4)[4], 0x640063, 2)) << hex(frame->row(4)[4]);
}

TEST(Bitmap3d, RenderTransformedTurnsTheQuadAboutItsCentre) {
    headless_display display(40, 40);
    platform::rgba_image strip{8, 2, {}};
    for (int i = 0; i < 16; ++i)
        strip.pixels.insert(strip.pixels.end(), {255, 255, 255, 255});
    platform::texture3d_ptr texture = d3d.get_device()->create_texture(strip);
    bitmap3d bar;
    bar.create(20, 4);
    // Measured from the quad's top left corner with y pointing up, so -2 lies two pixels below the
    // top edge: (10 + 10, 18 + 2) is (20, 20) on the screen.
    const point2d centre{10, -2};
    // A 20 x 4 bar whose centre stands at (20, 20); turned a quarter it is 4 wide and 20 high.
    bar.render_transformed(10, 18, texture.get(), std::numbers::pi_v<float> / 2, 1.0f, &centre);
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    // The bounds start inside out, so a frame with nothing drawn keeps left at 40 and right at -1
    // and fails the checks below.
    int left = 40, right = -1, top = 40, bottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (frame->row(y)[x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_EQ(left, 18);
    EXPECT_EQ(right, 21);
    EXPECT_EQ(top, 10);
    EXPECT_EQ(bottom, 29);
}

TEST(Bitmap3d, RenderingWhatWasNeverCreatedDrawsNothingAndSaysSo) {
    log_capture log;
    headless_display display(8, 8);
    bitmap3d never;
    never.render(0, 0);
    never.render_transformed(0, 0, nullptr, 1.0f, 1.0f);
    // Both calls report under the same name, so the one message is expected twice.
    EXPECT_EQ(log.count("Error: (bitmap3d::render) - Bitmap has no vertices!\n"), 2);
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(frame->pixels()[i], 0u);
}

TEST(Bitmap3d, FailedLoadsLeaveTheBitmapEmptyAndSaveWritesTheTexture) {
    temp_dir dir;
    log_capture log;
    headless_display display(8, 8);
    bitmap3d image;
    EXPECT_FALSE(image.load(dir.file("missing.png")));
    // The signature is right but no chunks follow, so the load gets past a check of the first
    // bytes and must still fail.
    EXPECT_FALSE(image.load(dir.write("junk.png", "\x89PNG\r\n\x1a\n not really")));
    EXPECT_FALSE(image.get_texture());
    EXPECT_EQ(image.get_width(), 0);
    EXPECT_FALSE(image.save(dir.file("nothing.bmp")));
    EXPECT_TRUE(log.contains("Error: (bitmap3d::save) - failed to save bitmap. Code: 0x00000001\n"));

    test_picture picture(3, 2, opaque | 0x102030);
    // The odd pixel sits in the last column of the last row, so rows or columns swapped on the way
    // through load and save would show.
    picture.at(2, 1) = opaque | 0xA0B0C0;
    ASSERT_TRUE(image.load(dir.write("small.png", encode_png(picture))));
    // The copy has to keep the picture usable by itself: the original is released before the copy
    // is saved.
    bitmap3d copy = image;
    image.release();
    ASSERT_TRUE(copy.save(dir.file("small.bmp")));
    platform::bmp_image saved = platform::read_bmp(dir.file("small.bmp"));
    ASSERT_TRUE(saved.pixels);
    EXPECT_EQ(saved.pixels->width(), 3);
    // The pixels read back carry zero in the top byte, although the picture was written with full
    // alpha.
    EXPECT_EQ(saved.pixels->row(0)[0], 0x102030u);
    EXPECT_EQ(saved.pixels->row(1)[2], 0xA0B0C0u);
}

} // namespace
