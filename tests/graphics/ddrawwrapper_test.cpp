/*
 * Takes the display wrapper from an init with no window at all to a frame read back from a real
 * one. Init sets up a back buffer of the requested size, the test draws into it, flip carries it
 * to the given window, and read_window_pixels fetches what arrived. Flip needs a successful init
 * first; release and a failed init both leave no back buffer. Failures are judged by return value
 * and by log text, so a log_capture is created before the calls it has to hear.
 */
#include "graphics/bitmap.h"
#include "graphics/ddrawwrapper.h"
#include "platform/text.h"
#include "platform/video.h"
#include "platform/window.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using platform::window;

// The multiplications wrap as unsigned arithmetic, giving neighbouring pixels unrelated colours,
// so a shifted or scaled frame shows up as a mismatch. The mask clears the top byte because
// holds_pattern compares all 32 bits. For example, (0, 0) gives 0 and (0, 1) gives 40503, which is
// 0x9E37.
std::uint32_t pattern(int x, int y) { return static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u) & 0x00FFFFFFu; }

void draw_pattern(platform::surface& target) {
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
            target.row(y)[x] = pattern(x, y);
}

bool holds_pattern(const platform::surface& target) {
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
            if (target.row(y)[x] != pattern(x, y))
                return false;
    return true;
}

bool all_black(const platform::surface& target) {
    // Reads the surface as a single run of width * height pixels, which relies on rows following
    // each other without padding.
    return std::all_of(target.pixels(), target.pixels() + target.width() * target.height(),
                       [](std::uint32_t pixel) { return pixel == 0; });
}

TEST(ddrawwrapper, without_a_screen_frames_stay_readable_in_the_back_buffer) {
    window host;
    ASSERT_TRUE(host.create_hidden("Drosk.NET", nullptr));
    // A null target and a hidden window must behave alike: init succeeds, the buffer starts black,
    // and flip reports success although nobody can see the frame.
    for (window* target : {static_cast<window*>(nullptr), &host}) {
        ddrawwrapper display;
        ASSERT_TRUE(display.init(target, 640, 480, 32, false));
        platform::surface_ptr back = display.back_buffer();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->width(), 640);
        EXPECT_EQ(back->height(), 480);
        EXPECT_TRUE(all_black(*back));
        draw_pattern(*back);
        EXPECT_TRUE(display.flip(target));
        // The buffer is fetched again after the flip, so this also fails if flipping swapped in
        // another surface or cleared the old one.
        EXPECT_TRUE(holds_pattern(*display.back_buffer()));
    }
}

TEST(ddrawwrapper, flipping_without_a_display_fails) {
    log_capture log;
    ddrawwrapper display;
    // Flip is tried in both states without a display, before any init and after release. Each
    // attempt writes its own line, hence the count of 2 at the end.
    EXPECT_FALSE(display.flip(nullptr));
    ASSERT_TRUE(display.init(nullptr, 64, 48, 32, false));
    display.release();
    EXPECT_EQ(display.back_buffer(), nullptr);
    EXPECT_FALSE(display.flip(nullptr));
    EXPECT_EQ(log.count("ddrawwrapper::flip - eep! priSrf is NULL\n"), 2);
}

// A failure to show frames tends to last: it is written once, not once a frame.
TEST(ddrawwrapper, a_lasting_failure_to_show_frames_is_logged_once_until_a_frame_is_shown) {
    log_capture log;
    ddrawwrapper display;
    ASSERT_TRUE(display.init(nullptr, 64, 48, 32, false));
    // Init was given no window, yet flip takes its target per call, so one display can fail on
    // this window and then succeed on another.
    window never_opened;
    const std::string failed = "ddrawwrapper::flip - failed to blit backbuffer to primary surface.  Error: ";
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(display.flip(&never_opened));
    EXPECT_EQ(log.count(failed), 1);
    window shown;
    ASSERT_TRUE(shown.create_hidden("Drosk.NET", nullptr));
    // A shown frame ends the run of failures. The next failure therefore counts as new and is
    // logged again, taking the count from 1 to 2.
    EXPECT_TRUE(display.flip(&shown));
    EXPECT_FALSE(display.flip(&never_opened));
    EXPECT_EQ(log.count(failed), 2);
}

TEST(ddrawwrapper, a_failed_init_holds_nothing) {
    struct size_case {
        int width, height;
        const char* line;
    };
    for (const size_case& c : {size_case{0, 480, "Size: 0x480\n"}, size_case{640, -1, "Size: 640x-1\n"},
                               size_case{20000, 10, "Size: 20000x10\n"}}) {
        log_capture log;
        ddrawwrapper display;
        // A working display comes first so that the failing init has something to lose. Were the
        // old 64 x 48 buffer kept, back_buffer would not be null below.
        ASSERT_TRUE(display.init(nullptr, 64, 48, 32, false));
        EXPECT_FALSE(display.init(nullptr, c.width, c.height, 32, false));
        EXPECT_EQ(display.back_buffer(), nullptr);
        EXPECT_TRUE(log.contains(std::string("ddrawwrapper::init - failed to create the back buffer surface.  ") + c.line));
    }

    log_capture log;
    window closed;
    ddrawwrapper display;
    // The sizes are valid here, so the failure comes from the window: unlike a null target, one
    // that was never opened is refused, and the log gives the reason.
    EXPECT_FALSE(display.init(&closed, 64, 48, 32, false));
    EXPECT_TRUE(log.contains("ddrawwrapper::init - failed to create the primary surface.  Error: the window is not open\n"));
}

TEST(ddrawwrapper, create_surface_replaces_the_surface_or_leaves_none) {
    log_capture log;
    ddrawwrapper display;
    platform::surface_ptr out;
    ASSERT_TRUE(display.create_surface(32, 16, out));
    // A second owner of the first surface. It keeps that surface alive when out is replaced, and
    // its different address proves that the 8 x 4 request did not reuse it.
    platform::surface_ptr first = out;
    draw_pattern(*first);
    ASSERT_TRUE(display.create_surface(8, 4, out));
    EXPECT_NE(out, first);
    EXPECT_EQ(out->width(), 8);
    EXPECT_EQ(out->height(), 4);
    EXPECT_TRUE(all_black(*out));
    // Whoever still shares the old surface keeps it intact.
    EXPECT_TRUE(holds_pattern(*first));

    // At this point out still holds the 8 x 4 surface. A refused size must reset it to null, so
    // that a caller who ignores the result cannot go on drawing into a stale surface.
    EXPECT_FALSE(display.create_surface(0, 4, out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(display.create_surface(5, 100000, out));
    EXPECT_TRUE(log.contains("ddrawwrapper::create_surface - failed to create offscreen surface.  Size: 0x4\n"));
    EXPECT_TRUE(log.contains("ddrawwrapper::create_surface - failed to create offscreen surface.  Size: 5x100000\n"));
}

TEST(ddrawwrapper, flip_shows_the_back_buffer_in_the_window) {
    window target;
    ASSERT_TRUE(target.create("DROSK", 160, 120, false, nullptr)) << platform::video_error();
    ddrawwrapper display;
    ASSERT_TRUE(display.init(&target, 160, 120, 32, false));
    EXPECT_FALSE(display.is_fullscreen());
    draw_pattern(*display.back_buffer());
    ASSERT_TRUE(display.flip(&target));
    platform::surface_ptr shown = platform::read_window_pixels(target);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->width(), 160);
    EXPECT_TRUE(holds_pattern(*shown));

    // Full screen turns the window into one covering the desktop; the frame is scaled.
    ASSERT_TRUE(display.init(&target, 160, 120, 32, true));
    EXPECT_TRUE(target.is_fullscreen());
    // The fill covers 160 * 120 pixels because the back buffer keeps the requested size in full
    // screen. One flat colour is used since scaling would break a pixel-by-pixel pattern check,
    // and sampling the middle of the window stays clear of its borders.
    std::fill(display.back_buffer()->pixels(), display.back_buffer()->pixels() + 160 * 120, 0x00FFFFFFu);
    ASSERT_TRUE(display.flip(&target));
    shown = platform::read_window_pixels(target);
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(shown->width(), 160);
    EXPECT_EQ(shown->row(shown->height() / 2)[shown->width() / 2], 0x00FFFFFFu);

    // A further init with the flag off has to bring the same window back out of full screen.
    ASSERT_TRUE(display.init(&target, 160, 120, 32, false));
    EXPECT_FALSE(target.is_fullscreen());
}

// A whole frame as the game draws one: bitmaps blitted into the back buffer bitmap, text on
// top, then flipped and read back from the window.
TEST(ddrawwrapper, bitmaps_and_text_drawn_into_the_back_buffer_reach_the_window) {
    window target;
    ASSERT_TRUE(target.create("DROSK", 160, 120, false, nullptr)) << platform::video_error();
    ddrawwrapper display;
    ASSERT_TRUE(display.init(&target, 160, 120, 32, false));
    bitmap frame;
    // From here frame shares its pixels with the display's back buffer; with a copy, nothing drawn
    // below would reach the window.
    display.get_back_buffer(frame);
    ASSERT_EQ(frame.get_width(), 160);

    bitmap sprite;
    ASSERT_TRUE(sprite.create(20, 10));
    ASSERT_TRUE(sprite.clear(make_rgb(0, 0, 255)));
    ASSERT_TRUE(frame.clear(make_rgb(0, 64, 0)));
    // The sprite would span columns 150 to 169, but the frame ends at 159, so ten columns remain,
    // in rows 5 to 14. Hence (155, 8) is blue below, while (149, 8), one column to the left, keeps
    // the green background.
    ASSERT_TRUE(sprite.blit(frame, 150, 5, nullptr));  // clipped at the right edge
    platform::text_style style;
    style.colour = 0x000000FF;  // red, as a text colour is given
    ASSERT_TRUE(platform::draw_text(*frame.get_surface(), 4, 60, "DROSK", style));
    ASSERT_TRUE(display.flip(&target));

    platform::surface_ptr shown = platform::read_window_pixels(target);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->row(8)[155], 0x000000FFu);
    EXPECT_EQ(shown->row(8)[149], 0x00004000u);
    int red = 0;  // glyph edges blend into the background, so count reddish pixels
    // Surface pixels hold red in bits 16 to 23, whereas the text colour above has it in the low
    // byte. The background has red 0 and fails the first test; a solid glyph pixel has red 255 and
    // green 0 and passes both.
    for (int y = 60; y < 80; ++y)
        for (int x = 4; x < 80; ++x)
            red += (shown->row(y)[x] >> 16) > 160 && ((shown->row(y)[x] >> 8) & 0xFF) < 80;
    EXPECT_GT(red, 40);
}

TEST(ddrawwrapper, flip_into_a_closed_window_fails_with_the_reason) {
    log_capture log;
    window target;
    ASSERT_TRUE(target.create("DROSK", 32, 32, false, nullptr)) << platform::video_error();
    ddrawwrapper display;
    ASSERT_TRUE(display.init(&target, 32, 32, 32, false));
    // Destroyed only after init has succeeded, so it is flip that must notice the closed window,
    // with the same reason init gives for one.
    target.destroy();
    EXPECT_FALSE(display.flip(&target));
    EXPECT_TRUE(log.contains(
        "ddrawwrapper::flip - failed to blit backbuffer to primary surface.  Error: the window is not open\n"));
}

TEST(ddrawwrapper, a_worker_flips_while_the_window_thread_pumps) {
    window target;
    ASSERT_TRUE(target.create("DROSK", 200, 150, false, nullptr)) << platform::video_error();
    ddrawwrapper display;
    ASSERT_TRUE(display.init(&target, 200, 150, 32, false));

    // The loading screen: draws and flips on its own thread, then tells the window it is done.
    std::atomic<int> failed_flips{0};
    // The lambda uses display and target by reference, so both must outlive the thread. No
    // assertion that returns early may stand between here and the join, since destroying a
    // joinable std::thread terminates the program. Failed flips are counted and checked afterwards
    // on the main thread.
    std::thread loading_screen([&] {
        platform::surface_ptr back = display.back_buffer();
        for (int frame = 0; frame < 60; ++frame) {
            std::fill(back->pixels(), back->pixels() + back->width() * back->height(),
                      static_cast<std::uint32_t>(frame) * 0x010101u);
            if (!display.flip(&target))
                ++failed_flips;
        }
        // Posted after the last flip, so the message loop below keeps running for as long as
        // frames are being shown.
        target.post(platform::MSG_USER);
    });
    for (platform::window_message message = target.get_message(); message.id != platform::MSG_USER;
         message = target.get_message()) {
    }
    loading_screen.join();
    EXPECT_EQ(failed_flips, 0);
    platform::surface_ptr shown = platform::read_window_pixels(target);
    ASSERT_NE(shown, nullptr);
    // The last of the 60 frames is number 59, a grey of 0x3B3B3B. An older frame still on show
    // would be darker.
    EXPECT_EQ(shown->row(75)[100], 59u * 0x010101u);
}

} // namespace
