/*
 * Feeds made-up SDL events to a game window and compares what its keyboard and mouse devices
 * report. The helpers build single events; the fixture's push() queues them and drains the
 * window's messages, and that same drain carries the input into the devices. The tests then read
 * the held-key state, the key and mouse buffers and the pointer position. Reading the key state
 * needs acquired devices, and a loss of focus or a detach ends that, so the fixture attaches,
 * gives the window focus and acquires, in that order, before a test body runs.
 */
#include "input/keymap.h"
#include "platform/inputdevices.h"
#include "platform/video.h"
#include "platform/window.h"
#include "support/sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::input_devices;

// The window id decides who hears the event: one sent to id + 100 must not reach the devices. The
// key symbol is looked up from the scancode, so both describe the same key under the current
// layout.
SDL_Event key_event(Uint32 id, bool down, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = id;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    return event;
}

// The event starts zeroed, so a click built here lies at 0,0 unless the test fills in button.x and
// button.y.
SDL_Event button_event(Uint32 id, bool down, Uint8 button) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = id;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// Carries relative movement only. A test that asks for the pointer position sets motion.x and
// motion.y itself.
SDL_Event motion_event(Uint32 id, int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = id;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return event;
}

// SDL marks a wheel as flipped when its y has the opposite sign of the usual one, so a reader has
// to negate it: a turn of 2 with flipped set counts as -2.
SDL_Event wheel_event(Uint32 id, int turn, bool flipped = false) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = id;
    event.wheel.y = turn;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return event;
}

// A shown window on the dummy display with devices on it, holding the keyboard focus.
class devices_on_a_window : public ::testing::Test {
protected:
    // acquire() fails while the window lacks the focus, so the focus event has to be pumped first.
    // A failed ASSERT here keeps the test body from running on half-made devices.
    void SetUp() override {
        ASSERT_TRUE(game.create("DROSK", 64, 48, false, nullptr)) << platform::video_error();
        id = SDL_GetWindowID(game.sdl_window());
        ASSERT_TRUE(devices.attach(game, false));
        push({window_event(id, SDL_WINDOWEVENT_FOCUS_GAINED)});
        ASSERT_TRUE(devices.acquire());
    }

    // Pushes system events and pumps them, as a frame of the game would; returns the
    // window's messages.
    std::vector<platform::window_message> push(const std::vector<SDL_Event>& events) {
        // The event is taken by value because SDL_PushEvent wants a non-const pointer. SDL copies
        // it into its queue and returns 1 when it was added, 0 when a filter dropped it and a
        // negative number on error.
        for (SDL_Event event : events)
            EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        std::vector<platform::window_message> messages;
        platform::window_message message;
        // Runs until no message is left, so nothing queued by this push spills into the next one.
        while (game.peek_message(message, true))
            messages.push_back(message);
        return messages;
    }

    // False means either that the key is up or that the state could not be read, as with devices
    // not acquired. A test for a released key therefore says more beside one that expects a held
    // key.
    bool held(int code) {
        input_devices::key_state state{};
        return devices.read_state(state) && (state[static_cast<std::size_t>(code)] & input_devices::key_down) != 0;
    }

    // Members are destroyed in reverse order, so the devices go before the window they are
    // attached to.
    platform::window game;
    Uint32 id = 0;
    input_devices devices;
};

TEST(scancodes, map_to_the_key_codes_keymaps_use) {
    // Several navigation and right-hand keys lie 128 above a partner: keypad 7 is 71 and Home 199,
    // left Alt is 56 and right Alt 184. The last rows pin the edges: keys without a code, and
    // numbers outside SDL's range such as -1, give 0 instead of reading past a table.
    const std::pair<int, int> spots[] = {
        {SDL_SCANCODE_ESCAPE, 1},   {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_Q, 16},       {SDL_SCANCODE_RETURN, 28},    {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_A, 30},       {SDL_SCANCODE_LSHIFT, 42},    {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_X, 45},       {SDL_SCANCODE_M, 50},         {SDL_SCANCODE_LALT, 56},
        {SDL_SCANCODE_SPACE, 57},   {SDL_SCANCODE_F1, 59},        {SDL_SCANCODE_F4, 62},
        {SDL_SCANCODE_F10, 68},     {SDL_SCANCODE_KP_7, 71},      {SDL_SCANCODE_KP_PERIOD, 83},
        {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87}, {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_KP_DIVIDE, 181},
        {SDL_SCANCODE_RALT, 184},   {SDL_SCANCODE_PAUSE, 197},    {SDL_SCANCODE_HOME, 199},
        {SDL_SCANCODE_UP, 200},     {SDL_SCANCODE_LEFT, 203},     {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_DOWN, 208},   {SDL_SCANCODE_DELETE, 211},   {SDL_SCANCODE_LGUI, 219},
        {SDL_SCANCODE_UNKNOWN, 0},  {SDL_SCANCODE_F24, 0},        {-1, 0},
        {SDL_NUM_SCANCODES, 0},
    };
    for (const auto& [scancode, code] : spots)
        EXPECT_EQ(platform::key_code_of_scancode(scancode), code) << SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}

TEST(scancodes, every_key_the_system_reports_has_a_name_and_no_two_letters_share_a_code) {
    std::vector<int> scancodes_of(256, 0);
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        int code = platform::key_code_of_scancode(scancode);
        if (code == 0)
            continue;
        SCOPED_TRACE(SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode)));
        // An ASSERT and not an EXPECT, since the code becomes an index into the counters a few
        // lines down.
        ASSERT_LT(code, keycode::keyboard_count);
        EXPECT_NE(key_name(code), "unknown");
        ++scancodes_of[static_cast<std::size_t>(code)];
    }
    // Only keys that are one key on different keyboards share a code.
    for (int code = 0; code < 256; ++code)
        EXPECT_LE(scancodes_of[static_cast<std::size_t>(code)], 2) << key_name(code);
    // SDL numbers A to Z and then 1 to 9 and 0 without a gap, so this range is exactly the 26
    // letters and ten digits. A count of exactly one also catches a letter with no code: it would
    // map to 0, whose counter is never raised.
    for (int scancode = SDL_SCANCODE_A; scancode <= SDL_SCANCODE_0; ++scancode)
        EXPECT_EQ(scancodes_of[static_cast<std::size_t>(platform::key_code_of_scancode(scancode))], 1);
}

TEST_F(devices_on_a_window, the_pump_fills_the_state_and_the_buffers_and_the_messages_still_arrive) {
    std::vector<platform::window_message> messages = push({
        key_event(id, true, SDL_SCANCODE_A),
        key_event(id, true, SDL_SCANCODE_A, true),  // a held key is not pressed again
        key_event(id, true, SDL_SCANCODE_LALT),
        key_event(id, false, SDL_SCANCODE_A),
        motion_event(id, 3, -2),
        motion_event(id, 4, 1),
        button_event(id, true, SDL_BUTTON_RIGHT),
        button_event(id, true, SDL_BUTTON_MIDDLE),
        button_event(id, false, SDL_BUTTON_X2),
        wheel_event(id, 1),
        wheel_event(id, 2, true),
        button_event(id, true, 9),  // no such button in the game
        key_event(id + 100, true, SDL_SCANCODE_B),
    });
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().id, platform::MSG_KEY_DOWN);
    EXPECT_EQ(messages.front().wparam, static_cast<std::uintptr_t>('A'));

    // Key A went down and up again, left Alt stayed down, and B (48) was sent to another window.
    EXPECT_FALSE(held(30));
    EXPECT_TRUE(held(56));
    EXPECT_FALSE(held(48));
    std::vector<platform::key_event> keys;
    ASSERT_TRUE(devices.take_key_events(keys));
    // Four key events carried this window's id, but the repeat of A is left out: A down, Alt down,
    // A up.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].code, 30);
    EXPECT_TRUE(keys[0].down);
    EXPECT_EQ(keys[1].code, 56);
    EXPECT_EQ(keys[2].code, 30);
    EXPECT_FALSE(keys[2].down);

    std::vector<platform::mouse_event> mouse;
    ASSERT_TRUE(devices.take_mouse_events(mouse));
    // Eight mouse events give six entries: the two movements merge into one, and button 9 leaves
    // none.
    ASSERT_EQ(mouse.size(), 6u);
    EXPECT_EQ(mouse[0].dx, 7);  // movements in a row add up
    EXPECT_EQ(mouse[0].dy, -1);
    // The game numbers buttons differently from SDL: right is 1 here and 3 in SDL, middle is 2 in
    // both, and X2 is 4 here and 5 in SDL.
    EXPECT_EQ(mouse[1].button, 1);
    EXPECT_TRUE(mouse[1].down);
    EXPECT_EQ(mouse[2].button, 2);
    EXPECT_EQ(mouse[3].button, 4);
    EXPECT_FALSE(mouse[3].down);
    EXPECT_EQ(mouse[4].wheel, 1);
    EXPECT_EQ(mouse[5].wheel, -2);  // flipped: turned towards the user

    // Taking the events empties the buffer, and an empty buffer is still a success; false is kept
    // for devices that cannot be read.
    ASSERT_TRUE(devices.take_key_events(keys));
    EXPECT_TRUE(keys.empty());
}

TEST_F(devices_on_a_window, losing_the_focus_lets_go_of_the_keys_until_acquired_again) {
    push({key_event(id, true, SDL_SCANCODE_LALT), motion_event(id, 1, 1),
          window_event(id, SDL_WINDOWEVENT_FOCUS_LOST), key_event(id, true, SDL_SCANCODE_X)});
    EXPECT_FALSE(devices.is_acquired());
    input_devices::key_state state{};
    EXPECT_FALSE(devices.read_state(state));
    EXPECT_FALSE(devices.acquire());

    push({window_event(id, SDL_WINDOWEVENT_FOCUS_GAINED)});
    // Regaining the focus only makes acquire() possible again; the caller has to ask for it.
    EXPECT_FALSE(devices.is_acquired());
    ASSERT_TRUE(devices.acquire());
    ASSERT_TRUE(devices.read_state(state));
    // Neither Alt, held when the focus went, nor X, pressed without it, shows up. The movement
    // buffered before the loss is gone too.
    EXPECT_EQ(state, input_devices::key_state{});
    std::vector<platform::mouse_event> mouse;
    ASSERT_TRUE(devices.take_mouse_events(mouse));
    EXPECT_TRUE(mouse.empty());
}

TEST_F(devices_on_a_window, buffers_keep_the_first_events_and_the_state_keeps_up) {
    // Twenty rounds of press and release make 40 key events, so the press of S is the 41st. The
    // test relies on buffer_size being at most 40.
    for (int i = 0; i < 20; ++i)
        push({key_event(id, true, SDL_SCANCODE_A), key_event(id, false, SDL_SCANCODE_A)});
    push({key_event(id, true, SDL_SCANCODE_S)});
    EXPECT_TRUE(held(31));
    std::vector<platform::key_event> keys;
    ASSERT_TRUE(devices.take_key_events(keys));
    EXPECT_EQ(keys.size(), input_devices::buffer_size);
    // The last entry is still an A, so a full buffer drops new events and keeps the old ones,
    // while the state above already shows S (31) held.
    EXPECT_EQ(keys.back().code, 30);
}

TEST_F(devices_on_a_window, an_exclusive_mouse_is_held_while_acquired) {
    if (std::string(SDL_GetCurrentVideoDriver()) != "dummy")
        GTEST_SKIP() << "relative mouse movement depends on the display";
    // The fixture attached a shared mouse, and attach() refuses a window that is already taken, so
    // the mode can change only after a detach.
    devices.detach();
    EXPECT_FALSE(devices.is_attached());
    ASSERT_TRUE(devices.attach(game, true));
    // Attaching never acquires by itself, though the window still has the focus from the fixture.
    EXPECT_FALSE(devices.is_acquired());
    ASSERT_TRUE(devices.acquire());
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    push({window_event(id, SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    push({window_event(id, SDL_WINDOWEVENT_FOCUS_GAINED)});
    ASSERT_TRUE(devices.acquire());
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    // Detaching while acquired must also give the mouse back, or the system's pointer would stay
    // captured.
    devices.detach();
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
}

// A shared mouse knows where the system's pointer is, so the game's cursor can stand on it,
// and the system's own cursor is hidden while the game draws one; a held mouse has no place.
TEST_F(devices_on_a_window, a_shared_mouse_reports_the_pointer_and_hides_the_system_cursor) {
    int x = -1;
    int y = -1;
    EXPECT_FALSE(devices.pointer_position(x, y)) << "not seen yet";
    // SDL_QUERY returns the cursor's visibility without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SDL_Event moved = motion_event(id, 5, 6);
    moved.motion.x = 30;
    moved.motion.y = 40;
    // The click sits one pixel away from the movement, so 31,41 can only come from the button
    // event. The window has its client size here, so no scaling alters the numbers.
    SDL_Event pressed = button_event(id, true, SDL_BUTTON_LEFT);
    pressed.button.x = 31;
    pressed.button.y = 41;
    push({moved, pressed});
    ASSERT_TRUE(devices.pointer_position(x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(31, 41));

    devices.detach();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    ASSERT_TRUE(devices.attach(game, true));
    push({moved});
    EXPECT_FALSE(devices.pointer_position(x, y));
}

// Full screen shows the picture scaled into the display, with black bars where the
// proportions differ; the pointer must land on the client pixel drawn under it.
TEST_F(devices_on_a_window, the_pointer_is_mapped_through_the_scaling_of_the_picture) {
    struct scale_case {
        int outer_width, outer_height;  // the real window; the client area is 64 x 48
        int window_x, window_y;         // where the system's pointer is
        int client_x, client_y;         // where the game must see it
    };
    // The scale is the smaller of the two side ratios, and the leftover is split into equal bars.
    // For 160 x 96 the ratios are 2.5 and 2, so the picture is 128 wide and starts at (160 - 128)
    // / 2 = 16; window x 80 becomes (80 - 16) / 2 = 32. Fractions round down: 127 / 2 gives 63.
    for (const scale_case& c : std::vector<scale_case>{
             {64, 48, 30, 40, 30, 40},
             {128, 96, 64, 48, 32, 24},
             {128, 96, 127, 95, 63, 47},
             {80, 60, 40, 30, 32, 24},      // 1.25 times, as 800 x 600 on 1000 x 750
             {160, 96, 16, 0, 0, 0},        // bars left and right: the picture starts at 16
             {160, 96, 80, 48, 32, 24},
             {128, 160, 64, 32, 32, 0},     // bars above and below: the picture starts at 32
         }) {
        SDL_SetWindowSize(game.sdl_window(), c.outer_width, c.outer_height);
        SDL_Event moved = motion_event(id, 1, 1);
        moved.motion.x = c.window_x;
        moved.motion.y = c.window_y;
        push({moved});
        int x = -1;
        int y = -1;
        ASSERT_TRUE(devices.pointer_position(x, y));
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.client_x, c.client_y))
            << c.outer_width << "x" << c.outer_height << " at " << c.window_x << "," << c.window_y;
        // A click carries its own coordinates and needs the same mapping as a movement; raw ones
        // would move the pointer from 32,24 to 64,48 in the second case. The release leaves no
        // button down for the next case.
        SDL_Event pressed = button_event(id, true, SDL_BUTTON_LEFT);
        SDL_Event released = button_event(id, false, SDL_BUTTON_LEFT);
        for (SDL_Event* click : {&pressed, &released}) {
            click->button.x = c.window_x;
            click->button.y = c.window_y;
        }
        push({pressed, released});
        ASSERT_TRUE(devices.pointer_position(x, y));
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.client_x, c.client_y)) << "the button's own point";
    }
}

// Unlike a loss of focus, detaching and attaching again keeps the held keys, so right Alt (184) is
// still down afterwards. B, pressed in between, is not.
TEST_F(devices_on_a_window, held_keys_outlive_a_reconnection_to_the_same_window) {
    push({key_event(id, true, SDL_SCANCODE_RALT)});
    devices.detach();
    // Detached devices hear nothing.
    push({key_event(id, true, SDL_SCANCODE_B)});
    input_devices::key_state state{};
    EXPECT_FALSE(devices.read_state(state));
    ASSERT_TRUE(devices.attach(game, false));
    ASSERT_TRUE(devices.acquire());
    EXPECT_TRUE(held(184));
    EXPECT_FALSE(held(48));
}

TEST_F(devices_on_a_window, a_window_takes_one_set_of_devices_and_must_be_open) {
    input_devices second;
    EXPECT_FALSE(second.attach(game, false));
    // Devices already attached are refused as well, even for their own window; they must detach
    // first.
    EXPECT_FALSE(devices.attach(game, false));
    // Never created, so there is no window to attach to.
    platform::window closed;
    EXPECT_FALSE(second.attach(closed, false));
    EXPECT_FALSE(second.acquire());
    std::vector<platform::key_event> keys;
    EXPECT_FALSE(second.take_key_events(keys));
}

} // namespace
