/*
 * Exercises platform::window as a message queue, as an SDL window and as a place to show frames.
 * Messages enter the queue by post or by translation of pushed SDL events, and are taken back
 * through peek_message, get_message or the take_all helper, then compared by id, wparam and
 * lparam. Display tests open a window, present a surface and read the pixels back, in windowed and
 * full screen form. SDL's video state is shared by the whole process, so tests that choose a
 * driver or check its release depend on no other window being open. The remaining tests check
 * plain arithmetic and decisions: point packing, fitting, frame pacing and the choice of renderer.
 */
#include "platform/video.h"
#include "platform/window.h"
#include "support/scoped_env.h"
#include "support/sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces sanitizers with macros and Clang through __has_feature. The Clang test is nested
// because a compiler without __has_feature could not parse it in the same condition. The result
// only decides whether the offscreen OpenGL test is skipped.
#define DROSK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DROSK_SANITIZED 1
#endif
#endif

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::window;
using platform::window_message;

// Everything queued now, pumping the system's events first.
std::vector<window_message> take_all(window& target) {
    std::vector<window_message> messages;
    window_message message;
    // Passing true removes each message as it is read; with false this loop would see the same
    // first message forever.
    while (target.peek_message(message, true))
        messages.push_back(message);
    return messages;
}

// A shown window on the dummy display, with the messages of its opening taken away.
void open_shown(window& target, int width = 64, int height = 48, bool fullscreen = false) {
    // A failed ASSERT returns from this helper only, not from the test that called it, so the
    // caller runs on with an unopened window after the failure is recorded.
    ASSERT_TRUE(target.create("DROSK", width, height, fullscreen, nullptr)) << platform::video_error();
    take_all(target);
}

TEST(window, a_hidden_window_works_without_any_display) {
    // Names a video driver SDL does not have, so opening a shown window must fail while a hidden
    // one must still work.
    scoped_env driver("SDL_VIDEODRIVER", "no-such-driver");
    window shown;
    EXPECT_FALSE(shown.create("DROSK", 64, 48, false, nullptr));
    EXPECT_FALSE(shown.is_open());

    window host;
    ASSERT_TRUE(host.create_hidden("Drosk.NET", nullptr));
    EXPECT_TRUE(host.is_hidden());
    EXPECT_EQ(host.title(), "Drosk.NET");
    EXPECT_FALSE(host.is_visible());
    host.post(platform::MSG_SOCKET_EVENT, 7, 0x20);
    window_message message = host.get_message();
    // Pins the numeric value of MSG_SOCKET_EVENT as well as the round trip, so renumbering the
    // constant fails here.
    EXPECT_EQ(message.id, 1025u);
    EXPECT_EQ(message.wparam, 7u);
    EXPECT_EQ(message.lparam, 0x20);
    // Neither the failed create nor the hidden window may leave SDL's video subsystem running.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

    // Nothing to show a frame in, and nothing to read back.
    platform::surface frame(4, 4);
    // Presenting to an open hidden window counts as success although nothing is drawn, whereas a
    // destroyed window makes present return false. Callers can therefore run the same frame loop
    // on a hidden host.
    EXPECT_TRUE(platform::present(&host, frame));
    EXPECT_EQ(platform::read_window_pixels(host), nullptr);
}

TEST(window, a_window_can_be_hidden_from_the_screen_and_shown_again) {
    window game;
    open_shown(game);
    EXPECT_TRUE(game.is_visible());
    game.show(false);
    EXPECT_FALSE(game.is_visible());
    // Hiding changes visibility only; the window stays open and can be shown again without another
    // create.
    EXPECT_TRUE(game.is_open());
    game.show(true);
    EXPECT_TRUE(game.is_visible());
}

TEST(window, refuses_sizes_below_one_and_a_second_open) {
    window target;
    // A refused size must leave the object unopened, since the same window is opened properly two
    // lines later.
    EXPECT_FALSE(target.create("DROSK", 0, 48, false, nullptr));
    EXPECT_FALSE(target.create("DROSK", 64, -1, false, nullptr));
    open_shown(target);
    EXPECT_FALSE(target.create("DROSK", 64, 48, false, nullptr));
    EXPECT_FALSE(target.create_hidden("DROSK", nullptr));
    // The refused second open must not disturb the size of the window already open.
    EXPECT_EQ(target.width(), 64);
    EXPECT_EQ(target.height(), 48);
}

// The same queue contract with and without a display (the shown window's wait also looks at
// the system's events).
class window_queue : public testing::TestWithParam<bool> {
protected:
    // The parameter picks the kind of window: true for shown, false for hidden. A fatal failure
    // here, including one inside open_shown, makes GoogleTest skip the test body.
    void SetUp() override {
        if (GetParam())
            open_shown(m_window);
        else
            ASSERT_TRUE(m_window.create_hidden("host", nullptr));
    }
    // GoogleTest builds a new fixture for each test, so no test inherits messages from another.
    window m_window;
};

TEST_P(window_queue, messages_from_many_threads_all_arrive_each_threads_in_order) {
    constexpr int threads = 4;
    // Four threads with 500 posts each make 2000 messages. The type matches wparam, which carries
    // the sequence number.
    constexpr std::uintptr_t per_thread = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([this, t] {
            for (std::uintptr_t i = 0; i < per_thread; ++i)
                m_window.post(platform::MSG_USER + static_cast<std::uint32_t>(t), i);
        });
    // The next sequence number due from each thread. The id tells which thread posted, so messages
    // may interleave between threads but not change places within one.
    std::vector<std::uintptr_t> next(threads, 0);
    // Takes exactly as many messages as will be posted, while the posters may still be running;
    // get_message has to wait whenever the queue is empty.
    for (std::uintptr_t n = 0; n < threads * per_thread; ++n) {
        window_message message = m_window.get_message();
        // An id below MSG_USER would wrap to a very large index, which the range check below
        // rejects before next is used.
        auto t = static_cast<std::size_t>(message.id - platform::MSG_USER);
        ASSERT_LT(t, next.size());
        ASSERT_EQ(message.wparam, next[t]++);
    }
    for (std::thread& poster : posters)
        poster.join();
    // With the posters joined nothing more can arrive, so a message left here would be a duplicate
    // or a stray.
    window_message extra;
    EXPECT_FALSE(m_window.peek_message(extra, true));
}

TEST_P(window_queue, peek_looks_without_taking_and_takes_the_oldest_first) {
    window_message message;
    EXPECT_FALSE(m_window.peek_message(message, false));
    m_window.post(platform::MSG_USER, 1);
    m_window.post(platform::MSG_USER, 2);
    // Peeking with false leaves the message queued, which is why the following peek returns 1
    // again before 2 comes up.
    ASSERT_TRUE(m_window.peek_message(message, false));
    EXPECT_EQ(message.wparam, 1u);
    ASSERT_TRUE(m_window.peek_message(message, true));
    EXPECT_EQ(message.wparam, 1u);
    ASSERT_TRUE(m_window.peek_message(message, true));
    EXPECT_EQ(message.wparam, 2u);
    EXPECT_FALSE(m_window.peek_message(message, true));
}

TEST_P(window_queue, wait_ends_when_another_thread_posts_or_when_the_time_is_up) {
    // Nothing is queued, so the limited wait has to run out and return false.
    EXPECT_FALSE(m_window.wait_message(30));
    // The post may come before or after the wait begins; both orders must end the wait. The
    // message itself stays queued, so get_message still finds the 9 afterwards.
    std::thread poster([this] { m_window.post(platform::MSG_USER, 9); });
    EXPECT_TRUE(m_window.wait_message());
    poster.join();
    EXPECT_EQ(m_window.get_message().wparam, 9u);
}

// Runs each queue test twice and names the runs by the kind of window instead of by index.
INSTANTIATE_TEST_SUITE_P(shown_and_hidden, window_queue, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "shown" : "hidden"; });

TEST(window, close_destroys_the_window_and_the_quit_message_ends_the_loop) {
    std::vector<std::uint32_t> seen;
    window target;
    // A procedure as the programs write theirs: destroying posts the quit message.
    ASSERT_TRUE(target.create_hidden("DROSK", [&seen](window& self, const window_message& message) {
        seen.push_back(message.id);
        if (message.id == platform::MSG_DESTROY) {
            self.post_quit(3);
            return std::intptr_t{0};
        }
        return window::default_procedure(self, message);
    }));
    target.post(platform::MSG_CLOSE);
    target.post(platform::MSG_SOCKET_EVENT, 5, 1);

    // The client's pump: the quit message is taken, never dispatched.
    std::uintptr_t exit_code = 0;
    // The loop has no condition of its own and ends only on the quit message. The queue must
    // therefore keep delivering after the window has been destroyed, or get_message would never
    // return it.
    for (window_message message = target.get_message();; message = target.get_message()) {
        if (message.id == platform::MSG_QUIT) {
            exit_code = message.wparam;
            break;
        }
        target.dispatch(message);
    }
    // The value given to post_quit travels in the quit message's wparam.
    EXPECT_EQ(exit_code, 3u);
    EXPECT_FALSE(target.is_open());
    // The socket event reached a destroyed window and was dropped.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{platform::MSG_CLOSE, platform::MSG_DESTROY}));
}

TEST(window, destroying_a_shown_window_releases_the_display) {
    window first;
    open_shown(first);
    {
        window second;
        open_shown(second);
        second.destroy();
        EXPECT_FALSE(second.is_open());
        EXPECT_EQ(second.sdl_window(), nullptr);
        // The display is shared between open windows: closing the second must leave video running
        // for the first, and only closing the last one shuts it down.
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
    first.destroy();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // A closed window has nothing to show a frame in.
    platform::surface frame(4, 4);
    EXPECT_FALSE(platform::present(&first, frame));
}

// Like the other builders here, it zeroes the whole event and fills in just the fields the
// translation needs. The window id decides which window the event belongs to.
SDL_Event key_event(Uint32 id, Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.windowID = id;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

SDL_Event text_event(Uint32 id, const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = id;
    // SDL keeps typed text in a fixed array inside the event, so a longer string is cut to fit and
    // still terminated.
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    return event;
}

SDL_Event button_event(Uint32 id, Uint32 type, Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = id;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// Motion events carry a mask of the buttons held, unlike button events, which name the single
// button that changed.
SDL_Event motion_event(Uint32 id, Uint32 state, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = id;
    event.motion.state = state;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// One row of the translation table: events pushed in order, and the exact messages they must
// produce. An empty expected list means the events must be swallowed.
struct event_case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<window_message> expected;
};

TEST(window, the_pump_turns_system_events_into_the_windows_messages) {
    using namespace platform;
    window target;
    open_shown(target, 200, 100);
    // SDL assigns the id at creation, so the table below has to be built after the window is
    // opened.
    Uint32 id = SDL_GetWindowID(target.sdl_window());
    SDL_Event quit{};
    quit.type = SDL_QUIT;

    // The rows share one window, so state carries over: the minimise row ends restored and the
    // button row ends with nothing held. Some events give no message, such as a second restore,
    // and some give two, as Enter gives a key and character 13. In the text row, bytes C3 A9
    // decode to 0xE9 and are kept, while the three-byte character after them is above 0xFF and
    // dropped. Button events name one button, so the held set must be remembered: left down, right
    // down, left up leaves only MOUSE_RIGHT.
    const std::vector<event_case> cases = {
        {"quit request", {quit}, {{MSG_CLOSE, 0, 0}}},
        {"close box", {window_event(id, SDL_WINDOWEVENT_CLOSE)}, {{MSG_CLOSE, 0, 0}}},
        {"minimise, restore once",
         {window_event(id, SDL_WINDOWEVENT_MINIMIZED), window_event(id, SDL_WINDOWEVENT_RESTORED),
          window_event(id, SDL_WINDOWEVENT_RESTORED)},
         {{MSG_MINIMIZE, 0, 0}, {MSG_RESTORE, 0, 0}}},
        {"focus",
         {window_event(id, SDL_WINDOWEVENT_FOCUS_LOST), window_event(id, SDL_WINDOWEVENT_FOCUS_GAINED)},
         {{MSG_FOCUS_LOST, 0, 0}, {MSG_FOCUS_GAINED, 0, 0}}},
        {"letter and arrow keys",
         {key_event(id, SDL_KEYDOWN, SDLK_c), key_event(id, SDL_KEYDOWN, SDLK_LEFT, 1), key_event(id, SDL_KEYUP, SDLK_c)},
         {{MSG_KEY_DOWN, 'C', 0}, {MSG_KEY_DOWN, KEY_LEFT, 1}, {MSG_KEY_UP, 'C', 0}}},
        {"keys that type control characters",
         {key_event(id, SDL_KEYDOWN, SDLK_RETURN), key_event(id, SDL_KEYDOWN, SDLK_BACKSPACE),
          key_event(id, SDL_KEYUP, SDLK_BACKSPACE)},
         {{MSG_KEY_DOWN, KEY_ENTER, 0},
          {MSG_CHAR, 13, 0},
          {MSG_KEY_DOWN, KEY_BACKSPACE, 0},
          {MSG_CHAR, 8, 0},
          {MSG_KEY_UP, KEY_BACKSPACE, 0}}},
        {"keys and function keys", {key_event(id, SDL_KEYDOWN, SDLK_F3), key_event(id, SDL_KEYDOWN, SDLK_7)},
         {{MSG_KEY_DOWN, KEY_F1 + 2, 0}, {MSG_KEY_DOWN, '7', 0}}},
        {"a key the game has no code for", {key_event(id, SDL_KEYDOWN, SDLK_CAPSLOCK)}, {}},
        {"typed text: Latin-1 kept, the rest dropped", {text_event(id, "a\xC3\xA9\xE2\x82\xAC!")},
         {{MSG_CHAR, 'a', 0}, {MSG_CHAR, 0xE9, 0}, {MSG_CHAR, '!', 0}}},
        {"mouse buttons carry the buttons held and the point",
         {button_event(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
          button_event(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 11, 21),
          button_event(id, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22),
          button_event(id, SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 13, 23)},
         {{MSG_LBUTTON_DOWN, MOUSE_LEFT, pack_point(10, 20)},
          {MSG_RBUTTON_DOWN, MOUSE_LEFT | MOUSE_RIGHT, pack_point(11, 21)},
          {MSG_LBUTTON_UP, MOUSE_RIGHT, pack_point(12, 22)},
          {MSG_RBUTTON_UP, 0, pack_point(13, 23)}}},
        {"mouse moves",
         {motion_event(id, SDL_BUTTON_LMASK, 5, 6), motion_event(id, 0, -3, 7)},
         {{MSG_MOUSE_MOVE, MOUSE_LEFT, pack_point(5, 6)}, {MSG_MOUSE_MOVE, 0, pack_point(-3, 7)}}},
        {"events of another window", {window_event(id + 100, SDL_WINDOWEVENT_CLOSE)}, {}},
    };
    for (const event_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop copies each event because SDL_PushEvent takes a non-const pointer. It returns 1
        // when queued, 0 when a filter dropped the event and a negative value on error, so only 1
        // is accepted.
        for (SDL_Event event : c.events)
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        // Pumps and empties the queue, which also keeps one row's messages from spilling into the
        // next.
        std::vector<window_message> got = take_all(target);
        // Must be fatal: the loop below indexes both lists by the length of the first.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, c.expected[i].id) << "message " << i;
            EXPECT_EQ(got[i].wparam, c.expected[i].wparam) << "message " << i;
            EXPECT_EQ(got[i].lparam, c.expected[i].lparam) << "message " << i;
        }
    }
}

TEST(window, points_keep_their_sign_through_a_message) {
    // The last pair holds the limits of a signed 16-bit number. A coordinate read back without its
    // sign would turn -1 into 65535, which matters when the mouse is left of or above the client
    // area.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{-1, 5}, std::pair{1023, -768}, std::pair{32767, -32768}}) {
        std::intptr_t packed = platform::pack_point(x, y);
        EXPECT_EQ(platform::point_x(packed), x);
        EXPECT_EQ(platform::point_y(packed), y);
    }
}

TEST(window, the_client_area_fits_centred_with_its_proportions) {
    struct fit_case {
        int client_width, client_height, outer_width, outer_height;
        int x, y, width, height;
    };
    // The smaller of the two scale factors wins and the spare space is halved. For 400x200 in
    // 1024x768 the factors are 2.56 and 3.84, giving 1024x512 with (768 - 512) / 2 = 128 above.
    // For 300x300 in 1000x500 the height limits, leaving 250 on each side. An empty client area
    // has no proportions to keep and gets the whole outer area.
    for (const fit_case& c : std::vector<fit_case>{
             {640, 480, 640, 480, 0, 0, 640, 480},
             {640, 480, 1280, 960, 0, 0, 1280, 960},
             {400, 200, 1024, 768, 0, 128, 1024, 512},
             {300, 300, 1000, 500, 250, 0, 500, 500},
             {0, 0, 800, 600, 0, 0, 800, 600},
         }) {
        platform::viewport_rect area =
            platform::fit_client_area(c.client_width, c.client_height, c.outer_width, c.outer_height);
        EXPECT_EQ(area.x, c.x);
        EXPECT_EQ(area.y, c.y);
        EXPECT_EQ(area.width, c.width);
        EXPECT_EQ(area.height, c.height);
    }
}

TEST(window, a_windowed_frame_is_shown_pixel_for_pixel) {
    window target;
    open_shown(target, 64, 48);
    platform::surface frame(64, 48);
    // Gives each pixel its own value, so a shifted, flipped or channel-swapped copy cannot pass.
    // The largest values, 63 * 4 = 252 and 47 * 5 = 235, still fit in a byte and do not spill into
    // the next channel.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            frame.row(y)[x] = static_cast<std::uint32_t>(x * 4) << 16 | static_cast<std::uint32_t>(y * 5) << 8 | 0x33u;
    ASSERT_TRUE(platform::present(&target, frame)) << platform::video_error();
    platform::surface_ptr shown = platform::read_window_pixels(target);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->width(), 64);
    ASSERT_EQ(shown->height(), 48);
    // ASSERT stops at the first wrong pixel rather than reporting up to 3072 of them.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(shown->row(y)[x], frame.row(y)[x]) << x << "," << y;
}

// Where OpenGL works without a display (software rendering), the offscreen driver draws window
// surfaces through it, as X does without a GPU. A thread that showed frames and ended (the
// loading screen's) must leave the window to the next: one that kept its OpenGL context held
// every later frame back and kept the context, and its frame-sized textures, past the
// window's close.
TEST(window, frames_shown_from_a_thread_that_has_ended_leave_the_window_to_the_next) {
#ifdef DROSK_SANITIZED
    // The software OpenGL driver's own threads and state, unseen by the sanitizers, read as
    // races and leaks (the latter in a library unloaded by the leak report, so no suppression
    // can name it); the normal build runs this.
    GTEST_SKIP() << "the OpenGL driver's own threads and state read as faults";
#endif
    // Has to be set before create, because SDL picks its video driver when video starts.
    scoped_env driver("SDL_VIDEODRIVER", "offscreen");
    // The second round opens a new window after the first was destroyed, so anything the first
    // round left behind can get in its way.
    for (int round = 0; round < 2; ++round) {
        window target;
        // A machine without a working offscreen driver skips the test instead of failing it.
        if (!target.create("DROSK", 64, 48, false, nullptr))
            GTEST_SKIP() << "no offscreen display: " << platform::video_error();
        platform::surface frame(64, 48);
        bool shown_there = false;
        // The thread is joined at once, so it has ended before the next present runs on this
        // thread. The join also makes the plain bool readable here.
        std::thread([&] { shown_there = platform::present(&target, frame); }).join();
        EXPECT_TRUE(shown_there) << platform::video_error();
        EXPECT_TRUE(platform::present(&target, frame)) << platform::video_error();
        target.destroy();
    }
}

TEST(window, desktop_full_screen_scales_frames_and_the_mouse_with_black_bars) {
    window target;
    open_shown(target, 400, 200, true);
    platform::viewport_rect area = target.viewport();
    // In full screen the pixels read back cover the whole desktop rather than the 400x200 client
    // area, so this read supplies the desktop's size for the checks below.
    platform::surface_ptr before = platform::read_window_pixels(target);
    ASSERT_NE(before, nullptr);
    // The client area's 2:1 fills the desktop's width; bars above and below.
    ASSERT_GT(before->width(), 400);
    EXPECT_EQ(area.width, before->width());
    EXPECT_EQ(area.height, before->width() / 2);
    EXPECT_EQ(area.y, (before->height() - area.height) / 2);

    platform::surface frame(400, 200);
    // Red on the left half and green on the right shows that the frame is scaled across the full
    // viewport and not mirrored.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            frame.row(y)[x] = x < 200 ? 0x00FF0000u : 0x0000FF00u;
    ASSERT_TRUE(platform::present(&target, frame)) << platform::video_error();
    platform::surface_ptr shown = platform::read_window_pixels(target);
    ASSERT_NE(shown, nullptr);
    // Samples at one and three quarters of the width stay far from the seam, where scaling may
    // blend the two colours.
    int middle = area.y + area.height / 2;
    EXPECT_EQ(shown->row(middle)[area.width / 4], 0x00FF0000u);
    EXPECT_EQ(shown->row(middle)[area.width * 3 / 4], 0x0000FF00u);
    // Bars exist only if the desktop is taller than 2:1; otherwise its first and last rows belong
    // to the frame.
    if (area.y > 0) {
        EXPECT_EQ(shown->row(0)[area.width / 4], 0u);
        EXPECT_EQ(shown->row(shown->height() - 1)[area.width / 4], 0u);
    }

    // A click in the middle of the screen lands in the middle of the client area.
    SDL_Event click = button_event(SDL_GetWindowID(target.sdl_window()), SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT,
                                   area.x + area.width / 2, area.y + area.height / 2);
    ASSERT_EQ(SDL_PushEvent(&click), 1);
    std::vector<window_message> got = take_all(target);
    // Looks for the press among the messages, since the pump may deliver others along with it.
    auto press = std::find_if(got.begin(), got.end(),
                              [](const window_message& m) { return m.id == platform::MSG_LBUTTON_DOWN; });
    ASSERT_NE(press, got.end());
    // The viewport's middle maps back to client coordinates, half of 400 and half of 200, whatever
    // the desktop's size.
    EXPECT_EQ(platform::point_x(press->lparam), 200);
    EXPECT_EQ(platform::point_y(press->lparam), 100);
}

} // namespace

TEST(window, frames_wait_out_the_rest_of_the_displays_refresh) {
    struct pacing {
        std::uint32_t elapsed_ms;
        int refresh_hz;
        std::uint32_t wait_ms;
    };
    // The wait is the refresh period in whole milliseconds less the time already spent: 1000 / 60
    // gives 16, and 16 - 10 leaves 6; 1000 / 144 gives 6, and 6 - 2 leaves 4. After 40 ms the
    // result must stop at zero, because an unsigned subtraction would wrap to an enormous wait. A
    // refresh rate of zero or less is replaced by 60 before dividing.
    const pacing cases[] = {
        {0, 60, 16},    // a frame drawn at once waits for the refresh
        {10, 60, 6},    //
        {16, 60, 0},    // a frame that took the whole refresh goes at once
        {40, 60, 0},    // a slow frame never waits
        {0, 0, 16},     // a display that does not say is taken as 60 a second
        {0, -1, 16},    //
        {2, 144, 4},    // a faster display lets more frames through
    };
    for (const pacing& c : cases)
        EXPECT_EQ(platform::frame_wait_ms(c.elapsed_ms, c.refresh_hz), c.wait_ms) << c.elapsed_ms << " ms at " << c.refresh_hz << " Hz";
}

TEST(window, frames_go_through_opengl_only_where_some_renderer_is_not_the_processor) {
    // Extension lists as Mesa, a GPU's driver and others give them for their EGL devices.
    const std::string mesa_software = "EGL_MESA_device_software EGL_EXT_device_drm_render_node";
    const std::string mesa_gpu = "EGL_EXT_device_drm EGL_EXT_device_drm_render_node";
    const std::string other_gpu = "EGL_NV_device_cuda EGL_EXT_device_drm";
    // Each string in devices is one device's space-separated extension list.
    struct machine {
        const char* what;
        std::vector<std::string> devices;
        bool software_only;
    };
    // The answer is true only when there is at least one device and each of them lists the
    // software name. One device without it is enough for false, and an empty list is false too.
    // The name must match as a whole word anywhere in the list, so a plain substring search would
    // fail the row ending in _x.
    const machine cases[] = {
        {"no GPU: Mesa's processor renderer alone", {mesa_software}, true},
        {"a GPU beside Mesa's processor renderer", {mesa_gpu, mesa_software}, false},
        {"a GPU whose driver lists only itself", {other_gpu}, false},
        {"no device known", {}, false},
        {"a name that only begins like the software one", {"EGL_MESA_device_software_x"}, false},
        {"the software name among others, not first", {"EGL_EXT_device_drm_render_node EGL_MESA_device_software"}, true},
    };
    for (const machine& c : cases)
        EXPECT_EQ(platform::software_rendering_only(c.devices), c.software_only) << c.what;
}
