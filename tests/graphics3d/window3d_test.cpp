#include "fixtures3d.h"

#include "graphics3d/bitmap3d.h"
#include "graphics3d/d3dwrapper.h"
#include "graphics3d/font3d.h"
#include "graphics3d/mesh3d.h"
#include "graphics3d/sprite3d.h"
#include "platform/clock.h"
#include "platform/video.h"
#include "platform/window.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;

// One frame of everything the layer draws, shown in a real window: a lit mesh, a textured
// quad blended half over a red bar, text and a turned sprite. On SDL's dummy driver the
// window is a surface in memory; under an X display the layer draws on the window itself, and
// DROSK_WINDOW_HOLD_MS keeps it on the screen that long for a screenshot.
TEST(Window3d, SceneDrawnByTheLayerShowsInTheWindow) {
    temp_dir dir;
    platform::window window;
    ASSERT_TRUE(window.create("DROSK 3D layer", 400, 300, false, platform::window::default_procedure))
        << platform::video_error();
    ASSERT_TRUE(d3d.init(&window, 400, 300, 32, false));

    mesh3d cube;
    ASSERT_TRUE(cube.create(d3d.get_device(), dir.write("cube.x", cube_x_text(true))));
    test_picture checker(32, 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            checker.at(x, y) = opaque | ((x / 8 + y / 8) % 2 == 0 ? 0xF0F0F0 : 0x2060E0);
    bitmap3d panel;
    ASSERT_TRUE(panel.load(dir.write("checker.png", encode_png(checker))));
    test_picture arrow(64, 32, opaque | 0xFF00FF);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if ((y >= 12 && y < 20 && x < 48) || (x >= 48 && std::abs(y - 16) < 64 - x))
                arrow.at(x, y) = opaque | (x < 32 ? 0xF0C020 : 0xE08010);
    sprite3d pointer;
    ASSERT_TRUE(pointer.load_sheet(dir.write("arrow.png", encode_png(arrow)), 1, 1));
    font3d font;
    ASSERT_TRUE(font.create("Arial", 28, true, false, false));

    d3d.begin_frame();
    d3d.setup_3d(1.0f);
    d3d.get_device()->set_wireframe(false);
    cube.render(1.2f, -0.4f, 2.5f, 0.5f, 0.7f, 0);
    d3d.setup_2d();
    d3d.draw_quad(20, 150, 200, 30, make_rgb(200, 30, 30));
    panel.set_alpha(160);
    bitmap3d wide = panel;
    wide.create(128, 96);
    wide.set_alpha(160);
    wide.render(40, 120, panel.get_texture().get());
    d3d.draw_text(font, "DROSK", 20, 20, make_rgb(255, 255, 255));
    d3d.draw_rect(18, 18, 110, 36, make_rgb(255, 255, 0));
    bitmap3d turned;
    turned.create(64, 32);
    const point2d middle{32, -16};
    turned.render_transformed(240, 230, pointer.get_layer(0).at(0).get(), std::numbers::pi_v<float> / 6, 1.5f, &middle);
    d3d.end_frame();

    platform::surface_ptr drawn = d3d.get_device()->read_frame();
    ASSERT_TRUE(drawn);
    // Where the frame was copied through SDL, the window's pixels can be read back; a context
    // on an X window swaps into a buffer only the screen shows.
    RecordProperty("draws_on_window", d3d.get_device()->draws_on_window() ? "yes" : "no");
    if (!d3d.get_device()->draws_on_window()) {
        platform::surface_ptr shown = platform::read_window_pixels(window);
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->width(), 400);
        ASSERT_EQ(shown->height(), 300);
        int different = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                different += shown->row(y)[x] != drawn->row(y)[x];
        EXPECT_EQ(different, 0);
    }
    // The checker's light squares half over the red bar and half over black.
    EXPECT_TRUE(near_colour(drawn->row(170)[45], 0xE1A2A2, 4)) << hex(drawn->row(170)[45]);
    EXPECT_TRUE(near_colour(drawn->row(125)[45], 0x969696, 4)) << hex(drawn->row(125)[45]);

    if (const char* hold = std::getenv("DROSK_WINDOW_HOLD_MS")) {
        const std::uint32_t start = platform::time_ms(), hold_ms = static_cast<std::uint32_t>(std::atoi(hold));
        while (platform::time_ms() - start < hold_ms) {
            window.pump_events();
            d3d.get_device()->present(&window);
            platform::sleep_ms(50);
        }
    }
    d3d.release();
    window.destroy();
}

} // namespace
