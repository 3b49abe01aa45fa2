/*
 * Plays scripted key, button, wheel, mouse and focus events to a dinput on a hidden window and
 * checks the command and record each poll gives. A table row is one frame: its steps run, then one
 * poll, then the comparison; held keys, armed modes and the cursor carry over from row to row. The
 * fixture writes the keymap and makes its settings store the engine's before init, which loads the
 * keymap through that store. One input at a time can hold the window, so the first is released
 * before another can start on it.
 */
#include "foundation/globals.h"
#include "input/dinput.h"
#include "keymap_files.h"
#include "platform/window.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

// GoogleTest prints the two sides of a failed comparison with operator<<, found by
// argument-dependent lookup in the namespace of the record's type. These operators therefore stay
// outside the unnamed namespace, which that lookup does not search; without them a failure would
// show raw bytes.
std::ostream& operator<<(std::ostream& out, const select_record& r) {
    return out << "select{" << r.x << "," << r.y << " from " << r.anchor_x << "," << r.anchor_y
               << " released " << r.released << " add " << r.add << "}";
}
std::ostream& operator<<(std::ostream& out, const action_record& r) {
    return out << "action{" << r.x << "," << r.y << "}";
}
std::ostream& operator<<(std::ostream& out, const target_record& r) {
    return out << "target{done " << r.done << " " << r.x << "," << r.y << "}";
}
std::ostream& operator<<(std::ostream& out, const attack_record& r) {
    return out << "attack{" << r.x << "," << r.y << " done " << r.done << "}";
}
std::ostream& operator<<(std::ostream& out, const build_record& r) {
    return out << "build{" << r.x << "," << r.y << " clicked " << r.clicked << "}";
}
std::ostream& operator<<(std::ostream& out, const patrol_record& r) {
    return out << "patrol{clicked " << r.clicked << " first " << r.first << " last " << r.last << " " << r.x
               << "," << r.y << "}";
}

namespace {

// What a frame's input does, to the devices by script or to the input from outside.
using action = std::function<void(dinput&)>;

// A key or, from code 256 on, a mouse button going down or up.
action key(int code, bool pressed) {
    // The step is run later, by play, so it keeps its own copies of code and pressed. Button codes
    // become button numbers counted from 0: code 257 is button 1.
    return [code, pressed](dinput& input) {
        if (code >= keycode::first_button)
            input.devices().mouse_button(code - keycode::first_button, pressed);
        else
            input.devices().key(code, pressed);
    };
}
action down(int code) {
    return key(code, true);
}
action up(int code) {
    return key(code, false);
}
action move(int dx, int dy) {
    return [dx, dy](dinput& input) { input.devices().mouse_move(dx, dy); };
}
action wheel(int turn) {
    return [turn](dinput& input) { input.devices().mouse_wheel(turn); };
}
action focus(bool gained) {
    return [gained](dinput& input) { input.devices().focus(gained); };
}
action set_mode(int command) {
    // Goes past the devices: the mode changes as the step runs, before the frame's poll, wherever
    // the step stands in the row.
    return [command](dinput& input) { input.set_mode(command); };
}

struct any_data {};  // not checked
// Demands that the event's data be 0, while any_data, the default of a row, leaves it unchecked. A
// row without a third item thus tests its command and nothing more.
struct no_data {};
struct group_index {
    int n;
};
using expected_data = std::variant<any_data, no_data, group_index, select_record, action_record, target_record,
                                   attack_record, build_record, patrol_record>;

struct frame {
    std::vector<action> input;
    int command;
    expected_data data = any_data{};
};

void expect_data(const input_event& event, const expected_data& expected) {
    std::visit(
        [&event](const auto& want) {
            using kind = std::decay_t<decltype(want)>;
            if constexpr (std::is_same_v<kind, no_data>) {
                EXPECT_EQ(event.data, 0);
            } else if constexpr (std::is_same_v<kind, group_index>) {
                EXPECT_EQ(event.group(), want.n);
            } else if constexpr (!std::is_same_v<kind, any_data>) {
                const kind* got = event.record<kind>();
                // A null record ends this lambda before it is read through, but not the test: play
                // goes on to the next row.
                ASSERT_NE(got, nullptr);
                EXPECT_EQ(*got, want);
            }
        },
        expected);
}

// Makes the settings store the engine's for the life of the object.
class scoped_settings {
public:
    // Objects of this class nest: the pointer found here is put back at the end, so they have to
    // go in the reverse order of their making, and the store has to outlive the object.
    explicit scoped_settings(settings& store) : m_previous(theGlobals.theSettings) { theGlobals.theSettings = &store; }
    ~scoped_settings() { theGlobals.theSettings = m_previous; }
    scoped_settings(const scoped_settings&) = delete;
    scoped_settings& operator=(const scoped_settings&) = delete;

private:
    settings* m_previous;
};

constexpr int screen_width = 800;
constexpr int screen_height = 600;

// The input of a game window on an 800 x 600 screen, with the standard keymap. The cursor
// starts at 0, 0 with the hotspot 16, 16: the point is 16, 16. Mouse movement counts 1.8.
class dinput_test : public ::testing::Test {
protected:
    void SetUp() override {
        files.write();
        ASSERT_TRUE(host.create_hidden("DROSK", nullptr));
        ASSERT_TRUE(input.init(host, screen_width, screen_height, false));
    }

    // Starts the input again with a keymap changed from the standard one.
    void use_keymap(const std::map<std::string, std::string>& changes, const std::string& name) {
        files.write(changes, name);
        // The keymap is read when the input starts, so a changed file takes effect through a
        // release and a new init.
        input.release();
        ASSERT_TRUE(input.init(host, screen_width, screen_height, false));
    }

    void play(const std::vector<frame>& frames) {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // Names the row in a failure message, counted from 0. A wrong row does not stop the
            // later ones, so one early mistake can show up as several failures further down.
            SCOPED_TRACE("frame " + std::to_string(i));
            for (const action& step : frames[i].input)
                step(input);
            input_event event = input.poll();
            EXPECT_EQ(event.command, frames[i].command);
            expect_data(event, frames[i].data);
        }
    }

    // The close requests queued for the window.
    int close_requests() {
        // Counting takes the messages off the queue, other kinds included, so a second call counts
        // just what was posted since the first.
        int count = 0;
        platform::window_message message;
        while (host.peek_message(message, true))
            count += message.id == platform::MSG_CLOSE ? 1 : 0;
        return count;
    }

    // The order of the members matters: files must exist before engine_settings takes its store.
    // Members are destroyed in reverse, so the input and the window go before the old settings
    // pointer comes back and the store is freed.
    keymap_files files;
    scoped_settings engine_settings{files.store()};
    platform::window host;
    dinput input;
};

TEST_F(dinput_test, a_wheel_turn_presses_in_its_poll_and_releases_in_the_next) {
    // A wheel sends no event for going up, so a turn is made into a press and a release one poll
    // apart. The third and fourth rows turn opposite ways in successive polls, and both presses
    // still show in their own poll.
    play({
        {{wheel(1)}, icmd::NEXT_HERO, no_data{}},
        {{}, icmd::NOTHING, no_data{}},
        {{wheel(-1)}, icmd::PREV_HERO, no_data{}},
        {{wheel(1)}, icmd::NEXT_HERO, no_data{}},
        {{}, icmd::NOTHING},
    });
    // On a key whose release counts, the release shows in the next poll: it ends add-select
    // there and takes that frame, so its click is dropped.
    use_keymap({{"multiple select2", "272"}, {"next hero", "70"}}, "wheel.ini");
    // Code 272 is what a turn of 1 presses. The first poll has add-select down; the second lets it
    // go and loses the left button's press. The click in the fourth row selects with add false,
    // since the modifier is no longer held.
    play({
        {{wheel(1)}, icmd::NOTHING, no_data{}},
        {{down(keys::mouse_left)}, icmd::NOTHING, no_data{}},
        {{up(keys::mouse_left)}, icmd::NOTHING, no_data{}},
        {{down(keys::mouse_left)}, icmd::SELECT, select_record{16, 16, 16, 16, false, false}},
    });
}

TEST_F(dinput_test, a_held_key_repeats_its_command_and_a_held_button_does_not) {
    play({
        {{down(keys::s)}, icmd::STOP},
        {{}, icmd::STOP},
        {{}, icmd::STOP},
        {{up(keys::s)}, icmd::NOTHING, no_data{}},
        {{down(keys::mouse_right)}, icmd::ACTION, action_record{16, 16}},
        // A second ACTION would cancel the first.
        {{}, icmd::ACTION, action_record{16, 16}},
        {{up(keys::mouse_right)}, icmd::ACTION, action_record{16, 16}},
    });
}

// A hand holds a key for several frames; the hero keys must step once per press, or a held
// F1 walks past the only hero and leaves nothing selected.
TEST_F(dinput_test, hero_keys_step_once_per_press_while_other_held_keys_repeat) {
    // These codes have to match the numbers in the keymap strings below. Letting go of F2 and
    // pressing F1 in one frame counts as a new press at once, and F3 shows that selecting the hero
    // repeats while stepping does not.
    constexpr int f1 = 59;
    constexpr int f2 = 60;
    constexpr int f3 = 61;
    use_keymap({{"next hero", "59"}, {"previous hero", "60"}, {"select hero", "61"}}, "heroes.ini");
    play({
        {{down(f1)}, icmd::NEXT_HERO, no_data{}},
        {{}, icmd::NOTHING},
        {{}, icmd::NOTHING},
        {{up(f1)}, icmd::NOTHING},
        {{down(f2)}, icmd::PREV_HERO, no_data{}},
        {{}, icmd::NOTHING},
        {{up(f2), down(f1)}, icmd::NEXT_HERO},
        {{up(f1)}, icmd::NOTHING},
        {{down(f3)}, icmd::SELECT_HERO},
        {{}, icmd::SELECT_HERO},
        {{up(f3)}, icmd::NOTHING},
    });
}

struct release_case {
    // Becomes the end of the test's name, so it may hold just letters, digits and underscores.
    const char* what;
    int key;
    int pressed;   // the command of the frame the key goes down
    int released;  // of the frame it goes up while M goes down
};

// dinput_test is already a ::testing::Test, so WithParamInterface adds GetParam alone;
// TestWithParam would bring in a second Test base.
class release_priority : public dinput_test, public ::testing::WithParamInterface<release_case> {};

// With R the rows go: nothing on the press, BUY on the release while M's press is dropped, then
// MOVE because M is still down. S is the contrast: its release claims no frame, so M's MOVE
// already comes through in the second row.
TEST_P(release_priority, some_releases_take_their_frame_and_drop_its_press) {
    const release_case& key = GetParam();
    play({
        {{down(key.key)}, key.pressed},
        {{up(key.key), down(keys::m)}, key.released},
        // M is still held.
        {{}, icmd::MOVE, target_record{}},
    });
}

INSTANTIATE_TEST_SUITE_P(keys, release_priority,
                         ::testing::Values(release_case{"add_select", keys::lshift, icmd::NOTHING, icmd::NOTHING},
                                           release_case{"waypoint", keys::q, icmd::NOTHING, icmd::NOTHING},
                                           release_case{"group", keys::lctrl, icmd::NOTHING, icmd::NOTHING},
                                           release_case{"buy", keys::r, icmd::NOTHING, icmd::BUY},
                                           release_case{"sell", keys::t, icmd::NOTHING, icmd::SELL},
                                           release_case{"select", keys::mouse_left, icmd::SELECT, icmd::SELECT},
                                           release_case{"stop_does_not", keys::s, icmd::STOP, icmd::MOVE}),
                         [](const ::testing::TestParamInfo<release_case>& param) { return param.param.what; });

TEST_F(dinput_test, buy_and_sell_are_given_for_one_frame_when_their_key_goes_up) {
    play({
        {{down(keys::m)}, icmd::MOVE},
        // The press of SELL gives nothing.
        {{up(keys::m), down(keys::t)}, icmd::NOTHING, no_data{}},
        {{up(keys::t)}, icmd::SELL, no_data{}},
        {{}, icmd::NOTHING, no_data{}},
    });
    // Nothing is left armed: the press of T ended the MOVE of the first row, and SELL was given
    // for its one frame.
    EXPECT_EQ(input.get_mode().command, icmd::NOTHING);
}

TEST_F(dinput_test, a_right_click_cancels_an_armed_order_and_escape_cancels_placement) {
    // The right button cancels while an order is armed, so the first press gives CANCEL and the
    // second ACTION. Setting the mode to NOTHING before the button goes up keeps that frame empty;
    // without it ACTION would be reported once more.
    play({
        {{down(keys::m)}, icmd::MOVE, target_record{}},
        {{up(keys::m)}, icmd::MOVE, target_record{}},
        {{down(keys::mouse_right)}, icmd::CANCEL, no_data{}},
        {{up(keys::mouse_right)}, icmd::CANCEL, no_data{}},
        {{down(keys::mouse_right)}, icmd::ACTION, action_record{16, 16}},
        // The input processor has given the order.
        {{set_mode(icmd::NOTHING), up(keys::mouse_right)}, icmd::NOTHING, no_data{}},

        {{down(keys::b)}, icmd::BUILD, build_record{16, 16, false}},
        {{up(keys::b), down(keys::escape)}, icmd::CANCEL, no_data{}},
        {{up(keys::escape)}, icmd::CANCEL, no_data{}},
        // A click now selects; CANCEL stays armed until another mode is.
        {{down(keys::mouse_left)}, icmd::SELECT, select_record{16, 16, 16, 16, false, false}},
        {{up(keys::mouse_left)}, icmd::SELECT, select_record{16, 16, 16, 16, true, false}},
        {{}, icmd::NOTHING, no_data{}},
    });
}

TEST_F(dinput_test, patrol_takes_a_first_point_further_points_while_waypoint_is_held_and_a_last) {
    // Movement counts 1.8, so a move of 10 takes the point from 16 to 34 and then to 52. The
    // record keeps the point last clicked: after the second move it still says 34, 16 until the
    // button goes down. The first flag holds from arming to the first click, with the point at 0,
    // 0. A later click with Q held adds a point and goes on; the one after Q is let go carries the
    // last flag and ends the mode.
    play({
        {{down(keys::p)}, icmd::PATROL, patrol_record{false, true, false, 0, 0}},
        {{up(keys::p), move(10, 0)}, icmd::PATROL, patrol_record{false, true, false, 0, 0}},
        {{down(keys::mouse_left)}, icmd::PATROL, patrol_record{true, false, false, 34, 16}},
        // A point is clicked in the frame of its press only.
        {{up(keys::mouse_left)}, icmd::PATROL, patrol_record{false, false, false, 34, 16}},
        {{down(keys::q), move(10, 0)}, icmd::PATROL, patrol_record{false, false, false, 34, 16}},
        {{down(keys::mouse_left)}, icmd::PATROL, patrol_record{true, false, false, 52, 16}},
        {{up(keys::mouse_left), move(0, 10)}, icmd::PATROL, patrol_record{false, false, false, 52, 16}},
        {{down(keys::mouse_left)}, icmd::PATROL, patrol_record{true, false, false, 52, 34}},
        {{up(keys::mouse_left)}, icmd::PATROL},
        {{up(keys::q)}, icmd::PATROL, patrol_record{false, false, false, 52, 34}},
        {{down(keys::mouse_left)}, icmd::PATROL, patrol_record{true, false, true, 52, 34}},
        // The last point ended the mode.
        {{up(keys::mouse_left)}, icmd::NOTHING, no_data{}},
        {{down(keys::mouse_left)}, icmd::SELECT, select_record{52, 34, 52, 34, false, false}},
    });
}

struct order_case {
    const char* what;
    int key;
    int command;
    // Expected from the key press until the click; done is expected for the one frame of the
    // click.
    expected_data armed;
    expected_data done;
};

class order_modes : public dinput_test, public ::testing::WithParamInterface<order_case> {};

TEST_P(order_modes, an_armed_order_is_completed_by_the_next_select_for_one_frame) {
    const order_case& order = GetParam();
    // The move of 10, 5 brings the point to 16 + 18 = 34 and 16 + 9 = 25, but the armed record
    // does not follow the cursor. The second click selects, which shows that the finished order
    // has left nothing armed.
    play({
        {{down(order.key)}, order.command, order.armed},
        {{up(order.key), move(10, 5)}, order.command, order.armed},
        {{down(keys::mouse_left)}, order.command, order.done},
        {{up(keys::mouse_left)}, icmd::NOTHING, no_data{}},
        {{down(keys::mouse_left)}, icmd::SELECT, select_record{34, 25, 34, 25, false, false}},
    });
}

INSTANTIATE_TEST_SUITE_P(
    orders, order_modes,
    ::testing::Values(
        order_case{"move", keys::m, icmd::MOVE, target_record{}, target_record{true, 34, 25}},
        order_case{"guard", keys::g, icmd::GUARD, target_record{}, target_record{true, 34, 25}},
        order_case{"harvest", 36, icmd::HARVEST, target_record{}, target_record{true, 34, 25}},
        order_case{"upgrade", 22, icmd::UPGRADE, target_record{}, target_record{true, 34, 25}},
        order_case{"attack", keys::a, icmd::ATTACK, attack_record{}, attack_record{34, 25, true}}),
    [](const ::testing::TestParamInfo<order_case>& param) { return param.param.what; });

TEST_F(dinput_test, a_follow_key_does_nothing_and_an_order_set_from_outside_completes_alike) {
    // F hides the armed mode for the frame it goes down in but does not clear it: MOVE is back
    // once F is up, and the click completes it at the unmoved point 16, 16.
    input.set_mode(icmd::MOVE);
    play({
        {{down(keys::f)}, icmd::NOTHING, no_data{}},
        {{up(keys::f)}, icmd::MOVE, target_record{}},
        {{down(keys::mouse_left)}, icmd::MOVE, target_record{true, 16, 16}},
    });
}

TEST_F(dinput_test, building_placement_reports_each_click_until_the_interface_ends_it) {
    // A click does not end BUILD: clicked is true for the frame of the press, and the mode stays
    // until CANCEL is set. Moving alone leaves the reported point as it was: after the move of 5,
    // x is 34 until the next click makes it 34 + 9 = 43.
    play({
        {{down(keys::b)}, icmd::BUILD, build_record{16, 16, false}},
        {{up(keys::b), move(10, 10)}, icmd::BUILD, build_record{16, 16, false}},
        {{down(keys::mouse_left)}, icmd::BUILD, build_record{34, 34, true}},
        {{up(keys::mouse_left)}, icmd::BUILD, build_record{34, 34, false}},
        {{move(5, 0)}, icmd::BUILD, build_record{34, 34, false}},
        {{down(keys::mouse_left)}, icmd::BUILD, build_record{43, 34, true}},
        {{set_mode(icmd::CANCEL), up(keys::mouse_left)}, icmd::CANCEL, no_data{}},
    });
}

TEST_F(dinput_test, a_drag_box_follows_the_cursor_until_the_button_goes_up) {
    // The anchor stays where the button went down while the other corner moves: 10, 20 counts 18,
    // 36, so 16, 16 becomes 34, 52. A move in the frame of the release still counts, which ends
    // the box at 52, 52.
    play({
        {{down(keys::mouse_left)}, icmd::SELECT, select_record{16, 16, 16, 16, false, false}},
        {{move(10, 20)}, icmd::SELECT, select_record{34, 52, 16, 16, false, false}},
        {{up(keys::mouse_left), move(10, 0)}, icmd::SELECT, select_record{52, 52, 16, 16, true, false}},
        {{}, icmd::NOTHING, no_data{}},
        // Shift held adds; holding it is no command of its own, so the box still follows.
        {{down(keys::lshift)}, icmd::NOTHING, no_data{}},
        {{down(keys::mouse_left)}, icmd::SELECT, select_record{52, 52, 52, 52, false, true}},
        {{move(-10, 0)}, icmd::SELECT, select_record{34, 52, 52, 52, false, true}},
        {{up(keys::mouse_left)}, icmd::SELECT, select_record{34, 52, 52, 52, true, true}},
    });
}

TEST_F(dinput_test, a_click_within_one_poll_presses_in_it_and_releases_in_the_next) {
    // If the state at the end of the poll were all that counted, this click would be lost. The
    // release is put off to the next poll, so it gives the same two records as a slow click.
    play({
        {{down(keys::mouse_left), up(keys::mouse_left)}, icmd::SELECT, select_record{16, 16, 16, 16, false, false}},
        {{}, icmd::SELECT, select_record{16, 16, 16, 16, true, false}},
        {{}, icmd::NOTHING, no_data{}},
        // As for a slower click, the frame the right button goes up still reports its action.
        {{down(keys::mouse_right), up(keys::mouse_right)}, icmd::ACTION, action_record{16, 16}},
        {{}, icmd::ACTION, action_record{16, 16}},
    });
}

TEST_F(dinput_test, group_keys_recall_a_group_and_assign_it_with_the_modifier_held) {
    // The index is the digit less one, with 0 coming after 9: digit 3 is group 2 and digit 0 is
    // group 9. Control changes the command, not the index, and while it stays down another digit
    // assigns again.
    play({
        {{down(keys::digit3)}, icmd::SELECT_GROUP, group_index{2}},
        {{}, icmd::SELECT_GROUP, group_index{2}},
        {{up(keys::digit3)}, icmd::NOTHING, no_data{}},
        {{down(keys::lctrl)}, icmd::NOTHING, no_data{}},
        {{down(keys::digit3)}, icmd::GROUP, group_index{2}},
        {{up(keys::digit3), down(keys::digit0)}, icmd::GROUP, group_index{9}},
        {{up(keys::digit0), up(keys::lctrl)}, icmd::NOTHING, no_data{}},
        {{down(keys::digit0)}, icmd::SELECT_GROUP, group_index{9}},
    });
}

TEST_F(dinput_test, one_frame_commands_leave_the_armed_mode_alone) {
    // MOVE is hidden while another key gives its command and is reported again when none does.
    // HOLD ends it, so the click at the end selects instead of completing a move.
    play({
        {{down(keys::m)}, icmd::MOVE, target_record{}},
        {{up(keys::m), down(keys::backspace)}, icmd::SELECT_HERO, no_data{}},
        {{up(keys::backspace), down(keys::space)}, icmd::JUMP, no_data{}},
        {{up(keys::space), down(68)}, icmd::MENU, no_data{}},
        {{up(68), down(28)}, icmd::CHAT, no_data{}},
        {{up(28)}, icmd::MOVE, target_record{}},
        // HOLD and STOP are given for their frame and leave nothing armed.
        {{down(35)}, icmd::HOLD},
        {{up(35)}, icmd::NOTHING, no_data{}},
        {{down(keys::mouse_left)}, icmd::SELECT, select_record{16, 16, 16, 16, false, false}},
    });
}

TEST_F(dinput_test, set_mode_arms_or_clears_a_mode_from_outside) {
    input.set_mode(icmd::MOVE);
    expect_data(input.get_mode(), target_record{});
    // The modes are set one after another with no clearing between, so each must replace the one
    // before, record included. BUILD takes the cursor's point at once, here 16, 16, and get_mode
    // shows the change without a poll.
    const std::pair<int, expected_data> modes[] = {
        {icmd::ATTACK, attack_record{}},
        {icmd::GUARD, target_record{}},
        {icmd::HARVEST, target_record{}},
        {icmd::UPGRADE, target_record{}},
        {icmd::BUILD, build_record{16, 16, false}},
        {icmd::PATROL, patrol_record{false, true, false, 0, 0}},
        {icmd::CANCEL, no_data{}},
    };
    for (const auto& [command, record] : modes) {
        SCOPED_TRACE(command);
        input.set_mode(command);
        EXPECT_EQ(input.get_mode().command, command);
        expect_data(input.get_mode(), record);
    }
    input.set_mode(icmd::MOVE);
    // MOVE is armed once, before the loop, so it has to survive all five values.
    for (int ignored : std::vector<int>{icmd::SELECT, icmd::ACTION, icmd::PREV_HERO, icmd::GROUP1, 99}) {
        input.set_mode(ignored);
        EXPECT_EQ(input.get_mode().command, icmd::MOVE);
    }
    for (int clearing : {icmd::NOTHING, icmd::HOLD, icmd::STOP}) {
        // Armed again on each turn, or the later values would be tested on a mode already cleared.
        input.set_mode(icmd::MOVE);
        input.set_mode(clearing);
        EXPECT_EQ(input.get_mode().command, icmd::NOTHING);
        EXPECT_EQ(input.get_mode().data, 0);
    }
}

TEST_F(dinput_test, the_pointing_pixel_stays_on_the_screen_edges_included) {
    struct clamp {
        int hotspot_x, hotspot_y;
        std::vector<std::pair<int, int>> moves;  // in one frame
        int mouse_x, mouse_y;
    };
    // The point, mouse position plus hotspot, is kept within 0 to 800 and 0 to 600, so with a
    // hotspot of 16 the x position runs from -16 to 784. Two moves of 3 come to 10.8 and are
    // reported as 10, not rounded up.
    const clamp cases[] = {
        {16, 16, {{5, 5}}, 9, 9},
        {16, 16, {{10, 0}, {0, 10}, {10, 0}}, 36, 18},
        {16, 16, {{3, 0}, {3, 0}}, 10, 0},
        {16, 16, {{1000, 1000}}, 784, 584},
        {16, 16, {{-1000, -1000}}, -16, -16},
        {0, 0, {{1000, 1000}}, 800, 600},
        {40, 8, {{-1000, 1000}}, -40, 592},
    };
    // Gives up the window so that the inputs below can take it in turn. Each starts with the
    // cursor at 0, 0 and is gone at the end of its turn, before the next one needs the window.
    input.release();
    for (const clamp& c : cases) {
        SCOPED_TRACE(testing::Message() << "hotspot " << c.hotspot_x << "," << c.hotspot_y);
        dinput fresh;
        ASSERT_TRUE(fresh.init(host, screen_width, screen_height, false));
        fresh.set_hotspot(c.hotspot_x, c.hotspot_y);
        for (const auto& [dx, dy] : c.moves)
            fresh.devices().mouse_move(dx, dy);
        fresh.poll();
        EXPECT_EQ(fresh.get_mouse_x(), c.mouse_x);
        EXPECT_EQ(fresh.get_mouse_y(), c.mouse_y);
    }
}

TEST_F(dinput_test, arrow_keys_scroll_and_left_and_up_win) {
    struct scroll {
        std::vector<int> held;
        int x, y;
    };
    const scroll cases[] = {
        {{}, 0, 0},
        {{keys::left}, -1, 0},
        {{keys::right}, 1, 0},
        {{keys::left, keys::right}, -1, 0},
        {{keys::up}, 0, -1},
        {{keys::down, keys::right}, 1, 1},
        {{keys::up, keys::down, keys::left}, -1, -1},
    };
    for (const scroll& c : cases) {
        for (int code : c.held)
            input.devices().key(code, true);
        input.poll();
        EXPECT_EQ(input.get_scroll_x(), c.x);
        EXPECT_EQ(input.get_scroll_y(), c.y);
        // These ups wait for the next case's poll and come before its presses, so a key held in
        // both cases goes up and down within one poll.
        for (int code : c.held)
            input.devices().key(code, false);
    }
}

// Alt alone does nothing; X completes the shortcut, and holding both does not switch again. S,
// pressed during the shortcut, gives STOP later as a held key, not as a new press. The right Alt
// then works like the left.
TEST_F(dinput_test, alt_x_switches_the_mouse_hold_once_per_press) {
    EXPECT_FALSE(input.is_exclusive());
    play({
        {{down(keys::lalt)}, icmd::NOTHING},
        {{down(keys::x)}, icmd::NOTHING, no_data{}},
    });
    EXPECT_TRUE(input.is_exclusive());
    EXPECT_TRUE(input.devices().is_exclusive());
    // Still held: the frames are the shortcut's, and a key pressed meanwhile is dropped.
    play({
        {{}, icmd::NOTHING, no_data{}},
        {{down(keys::s)}, icmd::NOTHING, no_data{}},
        {{}, icmd::NOTHING, no_data{}},
    });
    EXPECT_TRUE(input.is_exclusive());
    // The held keys outlived the restart: S repeats once the shortcut is let go.
    play({
        {{up(keys::x), up(keys::lalt)}, icmd::STOP},
        {{up(keys::s), down(keys::ralt), down(keys::x)}, icmd::NOTHING},
    });
    EXPECT_FALSE(input.is_exclusive());
    EXPECT_FALSE(input.devices().is_exclusive());
}

TEST_F(dinput_test, alt_f4_asks_the_window_to_close_once_per_press) {
    play({
        {{down(keys::ralt), down(keys::f4)}, icmd::NOTHING, no_data{}},
        {{}, icmd::NOTHING, no_data{}},
        {{down(keys::s)}, icmd::NOTHING, no_data{}},
    });
    // The two polls with the keys still down have added no request. Counting also empties the
    // queue, so the count at the end sees the second press alone.
    EXPECT_EQ(close_requests(), 1);
    EXPECT_TRUE(host.is_open());
    // The window may refuse to close: the input goes on working.
    play({
        {{up(keys::f4), up(keys::ralt)}, icmd::STOP},
        {{down(keys::ralt), down(keys::f4)}, icmd::NOTHING},
    });
    EXPECT_EQ(close_requests(), 1);
}

TEST_F(dinput_test, losing_the_focus_lets_go_of_every_key_and_reports_nothing) {
    // A goes down while the focus is away and does not come up, yet the frame in which the focus
    // returns reports nothing. Control, down when the focus goes, counts as released: digit 3
    // recalls group 2 instead of assigning it.
    play({
        {{down(keys::s)}, icmd::STOP},
        {{focus(false)}, icmd::NOTHING, no_data{}},
        // Another window has the keys now.
        {{down(keys::a)}, icmd::NOTHING, no_data{}},
        {{focus(true)}, icmd::NOTHING, no_data{}},
        {{down(keys::lctrl)}, icmd::NOTHING},
        {{focus(false)}, icmd::NOTHING},
        // The group modifier went up with the focus.
        {{focus(true), down(keys::digit3)}, icmd::SELECT_GROUP, group_index{2}},
    });
    EXPECT_TRUE(input.devices().is_acquired());
}

TEST_F(dinput_test, the_next_key_pressed_is_bound_to_the_command_being_rebound) {
    // The answer is false while a key is awaited. The poll that sees the key does the binding and
    // already gives the rebound command in the same frame.
    EXPECT_FALSE(input.request_rebind(icmd::ATTACK));
    EXPECT_EQ(input.get_key_name(icmd::ATTACK), "A");
    play({
        {{}, icmd::NOTHING},
        {{down(keys::space)}, icmd::ATTACK, attack_record{}},
    });
    // This call reports the change done and starts no new wait: the press of A further down gives
    // JUMP and is not bound. ATTACK, armed by the space bar, is back when A goes up.
    EXPECT_TRUE(input.request_rebind(icmd::ATTACK));
    EXPECT_EQ(input.find_key(icmd::ATTACK), keys::space);
    EXPECT_EQ(input.get_key_name(icmd::ATTACK), "space");
    EXPECT_EQ(input.get_key_name(icmd::JUMP), "A") << "jump takes the key attack gave up";
    play({
        {{up(keys::space), down(keys::a)}, icmd::JUMP, no_data{}},
        {{up(keys::a)}, icmd::ATTACK},
    });
}

TEST_F(dinput_test, key_names_of_unnamed_codes_are_unknown) {
    input.release();
    // Codes 0 and 265 are bound but have no name, which gives "unknown"; RECRUIT has no key, which
    // gives "none".
    files.write({{"group0", "0"}, {"jump", "265"}}, "unnamed.ini");
    dinput fresh;
    ASSERT_TRUE(fresh.init(host, screen_width, screen_height, false));
    EXPECT_EQ(fresh.get_key_name(icmd::GROUP0), "unknown");
    EXPECT_EQ(fresh.get_key_name(icmd::JUMP), "unknown");
    EXPECT_EQ(fresh.get_key_name(icmd::SELECT), "left mouse button");
    EXPECT_EQ(fresh.get_key_name(icmd::RECRUIT), "none");
}

TEST_F(dinput_test, released_input_reports_nothing_until_it_is_started_again) {
    input.set_mode(icmd::MOVE);
    input.release();
    input.release();
    // The devices note the key even while the input is released, so the first poll after the
    // restart finds S held and gives STOP.
    input.devices().key(keys::s, true);
    EXPECT_EQ(input.poll().command, icmd::NOTHING);
    ASSERT_TRUE(input.init(host, screen_width, screen_height, false));
    EXPECT_EQ(input.poll().command, icmd::STOP);
}

TEST_F(dinput_test, starting_fails_without_an_open_window_or_a_keymap) {
    dinput other;
    {
        log_capture log;
        EXPECT_FALSE(other.init(host, screen_width, screen_height, false));  // taken by input
        platform::window closed;
        EXPECT_FALSE(other.init(closed, screen_width, screen_height, false));
        // One line from each refusal: the window already held by input, and the window that was
        // not opened.
        EXPECT_EQ(log.count("dinput::init failed to create keyboard device\n"), 2);
        EXPECT_EQ(other.poll().command, icmd::NOTHING);
    }
    // Frees the open window, so the missing keymap is what stops the next init.
    input.release();
    settings empty;
    // Declared after empty, so the fixture's settings pointer is back before empty is destroyed.
    scoped_settings no_keymap(empty);
    log_capture log;
    EXPECT_FALSE(other.init(host, screen_width, screen_height, false));
    EXPECT_TRUE(log.contains("dinput::init failed to load keymap filename\n"));
    EXPECT_EQ(other.find_key(icmd::SELECT), -1);
}

} // namespace
