/*
 * Loads keymap files written by keymap_files and checks which command each key code ends up with,
 * then how keys are rebound and how codes and commands are named. A load goes from the settings
 * store to the named file and from there into the keymap: a bad file changes nothing, while a good
 * one is laid over the bindings already there. Several tests use that layering to give one command
 * two keys. Rebinding takes two steps, request_rebind() for the command and then rebind_to() for
 * the code, and a second request for the same command acknowledges it.
 */
#include "input/interfacecommands.h"
#include "input/keymap.h"
#include "keymap_files.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

// A snapshot of the command at each code, so that two states of a keymap can be compared as a
// whole.
std::array<int, keycode::count> bindings_of(const keymap& map) {
    std::array<int, keycode::count> commands{};
    for (int code = 0; code < keycode::count; ++code)
        commands[static_cast<std::size_t>(code)] = map.command_at(code);
    return commands;
}

// Each test gets a new folder, an empty settings store and a keymap with nothing bound, so one
// test's bindings can't leak into another.
struct keymap_test : ::testing::Test {
    keymap_files files;
    keymap map;
};

TEST_F(keymap_test, a_complete_file_binds_each_key_to_its_command) {
    files.write();
    ASSERT_TRUE(map.load(&files.store()));
    const std::map<int, int> expected = {
        {keys::mouse_left, icmd::SELECT},   {keys::mouse_right, icmd::ACTION}, {keys::a, icmd::ATTACK},
        {keys::g, icmd::GUARD},             {35, icmd::HOLD},                  {keys::m, icmd::MOVE},
        {keys::s, icmd::STOP},              {keys::b, icmd::BUILD},            {keys::p, icmd::PATROL},
        {keys::f, icmd::FOLLOW},            {keys::lshift, icmd::ADD_SELECT},  {54, icmd::ADD_SELECT},
        {keys::q, icmd::WAYPOINT},          {keys::mouse_middle, icmd::WAYPOINT},
        {keys::wheel_up, icmd::NEXT_HERO},  {keys::wheel_down, icmd::PREV_HERO},
        {keys::backspace, icmd::SELECT_HERO}, {keys::escape, icmd::CANCEL}, {keys::space, icmd::JUMP},
        {22, icmd::UPGRADE},                {36, icmd::HARVEST},               {keys::r, icmd::BUY},
        {keys::t, icmd::SELL},              {68, icmd::MENU},                  {28, icmd::CHAT},
        {keys::lctrl, icmd::GROUP},         {2, icmd::GROUP1},                 {10, icmd::GROUP9},
        {keys::digit0, icmd::GROUP0},
    };
    // Goes through the whole range of codes and not just the table, so a stray binding on a code
    // the file never names fails too.
    for (int code = 0; code < keycode::count; ++code) {
        auto bound = expected.find(code);
        int command = bound == expected.end() ? icmd::NOTHING : bound->second;
        // Codes 3 to 9 are the digits 2 to 8, left out of the table: code 3 gives GROUP2 and code
        // 9 gives GROUP2 + 6, which is GROUP8. This relies on the group commands being numbered in
        // a row.
        if (code >= 3 && code <= 9)
            command = icmd::GROUP2 + (code - 3);
        EXPECT_EQ(map.command_at(code), command) << "code " << code;
    }
    EXPECT_EQ(map.group_modifier(), keys::lctrl);
    // Codes just outside the range on either side read as unbound.
    EXPECT_EQ(map.command_at(-1), icmd::NOTHING);
    EXPECT_EQ(map.command_at(keycode::count), icmd::NOTHING);
}

TEST_F(keymap_test, a_bad_file_is_refused_whole_and_the_old_bindings_stay) {
    files.write();
    ASSERT_TRUE(map.load(&files.store()));
    const auto before = bindings_of(map);
    struct bad {
        const char* what;
        std::map<std::string, std::string> changes;
    };
    // Each case also moves attack to 44. A load that stored bindings while still reading would
    // leave that change behind, and the comparison with the snapshot would show it. The missing
    // keys are the first and the last of the file, and 3.5 must be refused, not cut down to 3.
    const bad cases[] = {
        {"group0 left out", {{"group0", ""}, {"attack", "44"}}},
        {"select left out", {{"select", ""}, {"attack", "44"}}},
        {"negative code", {{"attack", "44"}, {"guard", "-1"}}},
        {"code past the end", {{"attack", "44"}, {"chat", "277"}}},
        {"far past the end", {{"attack", "44"}, {"group", "100000"}}},
        {"text", {{"attack", "44"}, {"move", "M"}}},
        {"a real number", {{"attack", "44"}, {"move", "3.5"}}},
    };
    for (const bad& file : cases) {
        SCOPED_TRACE(file.what);
        // Each its own file: the store keeps what it has read of a path.
        files.write(file.changes, std::string(file.what) + ".ini");
        // Made anew for each case, so the count of one belongs to this file alone.
        log_capture log;
        EXPECT_FALSE(map.load(&files.store()));
        EXPECT_EQ(log.count("dinput::init failed to load the command table"), 1);
        EXPECT_EQ(bindings_of(map), before);
        EXPECT_EQ(map.group_modifier(), keys::lctrl);
    }
}

TEST_F(keymap_test, without_a_named_or_readable_file_nothing_is_bound) {
    {
        // No file has been written yet, so the store names no keymap. A null store ends with the
        // same message, which brings the count to two.
        log_capture log;
        EXPECT_FALSE(map.load(&files.store()));
        EXPECT_TRUE(log.contains("dinput::init failed to load keymap filename\n"));
        EXPECT_FALSE(map.load(nullptr));
        EXPECT_EQ(log.count("dinput::init failed to load keymap filename\n"), 2);
    }
    files.store().set_string("settings/gamesettings.ini", "keymap", "name", "no/such/keymap.ini");
    log_capture log;
    EXPECT_FALSE(map.load(&files.store()));
    // With a name but no such file, loading stops at select, the first key it looks for.
    EXPECT_TRUE(log.contains("dinput::init failed to load the command table: [keymap] select in no/such/keymap.ini"));
    EXPECT_EQ(map.find_key(icmd::SELECT), -1);
}

TEST_F(keymap_test, codes_named_twice_go_to_the_later_key) {
    struct shared_code {
        const char* what;
        std::map<std::string, std::string> changes;
        int code;
        int command;
        int other_code;  // the code the command keeps besides, or -1
    };
    // Keys are bound in file order, so for a shared code the later one wins. In the first case
    // jump is moved to 70 because it comes after action and would otherwise take 57 itself. In the
    // last, group3 comes after group and gets code 4.
    const shared_code cases[] = {
        {"select and action", {{"select", "57"}, {"jump", "70"}, {"action", "57"}}, 57, icmd::ACTION, -1},
        {"both add-select keys", {{"multiple select2", "42"}}, 42, icmd::ADD_SELECT, -1},
        {"add-select keys apart", {}, 54, icmd::ADD_SELECT, 42},
        {"group key and a group", {{"group", "4"}}, 4, icmd::GROUP3, -1},
    };
    for (const shared_code& file : cases) {
        SCOPED_TRACE(file.what);
        // A keymap of its own for each case, since loading doesn't clear what an earlier file
        // bound.
        keymap fresh;
        files.write(file.changes, std::string(file.what) + ".ini");
        ASSERT_TRUE(fresh.load(&files.store()));
        EXPECT_EQ(fresh.command_at(file.code), file.command);
        // With two codes for one command the lower is found: add-select sits on 42 and 54, so
        // looking it up gives 42.
        EXPECT_EQ(fresh.find_key(file.command), file.other_code >= 0 ? file.other_code : file.code);
    }
    // The group modifier is the code of the key group, whatever the code ends up bound to.
    keymap grouped;
    files.write({{"group", "4"}}, "grouped.ini");
    ASSERT_TRUE(grouped.load(&files.store()));
    EXPECT_EQ(grouped.group_modifier(), 4);
}

TEST_F(keymap_test, loading_again_binds_over_what_is_there_without_clearing_it) {
    files.write({{"attack", "44"}}, "first.ini");
    ASSERT_TRUE(map.load(&files.store()));
    files.write({{"attack", "57"}, {"jump", "70"}}, "second.ini");
    ASSERT_TRUE(map.load(&files.store()));
    // The second file never names 44, so attack stays there and gains 57 as well, which jump held
    // before.
    EXPECT_EQ(map.command_at(44), icmd::ATTACK);
    EXPECT_EQ(map.command_at(57), icmd::ATTACK);
    EXPECT_EQ(map.find_key(icmd::ATTACK), 44);
    EXPECT_EQ(map.command_at(70), icmd::JUMP);
}

TEST_F(keymap_test, find_key_gives_the_lowest_code) {
    // Jump is moved to 70 in both files because it normally sits on 57 and, being later in the
    // file, would take that code from attack.
    files.write({{"attack", "57"}, {"jump", "70"}}, "first.ini");
    ASSERT_TRUE(map.load(&files.store()));
    files.write({{"attack", "30"}, {"jump", "70"}}, "second.ini");
    ASSERT_TRUE(map.load(&files.store()));
    // Attack is on 57 from the first file and on 30 from the second. The lower code wins although
    // it was bound last, so the order of loading doesn't matter.
    EXPECT_EQ(map.find_key(icmd::ATTACK), 30);
    EXPECT_EQ(key_name(map.find_key(icmd::ATTACK)), "A");
    // No key in the keymap file stands for this command, so it has no code to find.
    EXPECT_EQ(map.find_key(icmd::RECRUIT), -1);
}

TEST(key_names, name_each_code_for_display) {
    // Mouse buttons start at 256, so button n has code 255 + n and 263 is button 8. Gaps in the
    // numbering and codes outside it give "unknown".
    const std::pair<int, const char*> names[] = {
        {-1, "unknown"},        {0, "unknown"},       {1, "escape"},       {2, "1"},
        {11, "0"},              {16, "Q"},            {30, "A"},           {44, "Z"},
        {56, "left alt"},        {59, "F1"},           {68, "F10"},         {84, "unknown"},
        {87, "F11"},            {102, "F15"},         {112, "Kana"},       {151, "unlabled"},
        {184, "right alt"},       {197, "Pause"},       {230, "webfavorites"}, {237, "mediaselect"},
        {238, "unknown"},       {255, "unknown"},     {256, "left mouse button"},     {263, "mouse button 8"},
        {265, "unknown"},       {272, "mouse wheel up"},   {273, "mouse wheel down"}, {276, "unknown"},
        {277, "unknown"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(key_name(code), name) << "code " << code;
}

// The settings screen labels its rows with these, so they read as words, not as the ids.
TEST(command_names, name_the_commands_the_settings_screen_labels) {
    // Build slot n is command 8 + n, from 9 to 17. Numbers without a label, inside the range or
    // outside it, give "error".
    const std::pair<int, const char*> names[] = {
        {-1, "error"},        {0, "Nothing"},             {1, "Select"},        {5, "Hold position"},
        {8, "Build"},         {9, "Build slot 1"},        {17, "Build slot 9"}, {18, "Patrol"},
        {20, "Add to selection"}, {21, "Queue orders"},   {22, "Previous hero"}, {27, "Cancel"},
        {28, "Jump to selection"}, {29, "Recruit"},       {31, "Upgrade"},      {32, "error"},
        {33, "Recruit hero"}, {34, "error"},              {36, "error"},        {41, "error"},
        {50, "error"},        {51, "error"},
    };
    for (const auto& [command, name] : names)
        EXPECT_EQ(command_name(command), name) << "command " << command;
    // No label is an id: none has an underscore or is all capitals.
    for (int command = icmd::SELECT; command <= icmd::RECRUITHERO; ++command) {
        const std::string label = command_name(command);
        if (label == "error")
            continue;
        EXPECT_EQ(label.find('_'), std::string::npos) << label;
        // One small letter is enough to show that the label isn't all capitals.
        EXPECT_TRUE(std::any_of(label.begin(), label.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << label;
    }
}

// A command displaced from the new key takes the rebound command's old keys, so no command
// loses its key unseen (the select key is one of them).
TEST_F(keymap_test, rebinding_moves_a_command_and_the_displaced_command_takes_its_old_keys) {
    struct rebind {
        const char* what;
        int command;
        int code;
        std::map<int, int> after;  // code -> command
    };
    // Attack starts on 30 and 44. Moved to 57, it pushes jump out, and jump gets both old codes;
    // moved to a free key, it leaves them empty (0). Recruit has no key to give in exchange, so
    // the rebinding is turned down and the owner of the code keeps it.
    const rebind cases[] = {
        {"to a free key", icmd::ATTACK, 70, {{30, 0}, {44, 0}, {70, icmd::ATTACK}}},
        {"to another command's key", icmd::ATTACK, 57, {{30, icmd::JUMP}, {44, icmd::JUMP}, {57, icmd::ATTACK}}},
        {"to the group 1 key", icmd::ATTACK, keys::digit1,
         {{30, icmd::GROUP1}, {44, icmd::GROUP1}, {keys::digit1, icmd::ATTACK}}},
        {"without a key, to another command's key", icmd::RECRUIT, 57, {{57, icmd::JUMP}}},
        {"to the select key", icmd::ATTACK, 256, {{30, icmd::SELECT}, {44, icmd::SELECT}, {256, icmd::ATTACK}}},
        {"to one of its own keys", icmd::ATTACK, 44, {{30, 0}, {44, icmd::ATTACK}}},
        {"without a key, to the select key", icmd::RECRUIT, 256, {{256, icmd::SELECT}}},
        {"select to another key", icmd::SELECT, 57, {{256, icmd::JUMP}, {57, icmd::SELECT}}},
    };
    for (const rebind& change : cases) {
        SCOPED_TRACE(change.what);
        // Attack on 30 and 44: the second file binds 30 over the first's 44.
        keymap bound;
        // These two files are rewritten with the same text in each round, so it does no harm that
        // the store keeps what it has read of a path.
        files.write({{"attack", "44"}}, "first.ini");
        ASSERT_TRUE(bound.load(&files.store()));
        files.write({}, "second.ini");
        ASSERT_TRUE(bound.load(&files.store()));
        // The expected results hold only if attack really has both keys, so the round stops here
        // if it doesn't.
        ASSERT_EQ(bound.command_at(44), icmd::ATTACK);
        ASSERT_EQ(bound.command_at(30), icmd::ATTACK);

        // False means that the keymap now waits for a key; true is kept for acknowledging a
        // finished rebinding.
        EXPECT_FALSE(bound.request_rebind(change.command));
        EXPECT_TRUE(bound.is_waiting_for_key());
        bound.rebind_to(change.code);
        EXPECT_FALSE(bound.is_waiting_for_key());
        for (const auto& [code, command] : change.after)
            EXPECT_EQ(bound.command_at(code), command) << "code " << code;
        // A command that takes no part in the exchange keeps its key.
        EXPECT_EQ(bound.command_at(keys::m), icmd::MOVE);
    }
}

TEST_F(keymap_test, a_bound_key_is_acknowledged_once_to_the_command_that_asked) {
    files.write();
    ASSERT_TRUE(map.load(&files.store()));
    EXPECT_FALSE(map.request_rebind(icmd::ATTACK));
    // The newer request replaces the older one, so code 70 goes to guard and attack is no longer
    // waiting.
    EXPECT_FALSE(map.request_rebind(icmd::GUARD));  // the screen switched commands
    map.rebind_to(70);
    EXPECT_EQ(map.command_at(70), icmd::GUARD);
    // Another command is not acknowledged: it waits for a key of its own.
    EXPECT_FALSE(map.request_rebind(icmd::MOVE));
    EXPECT_TRUE(map.is_waiting_for_key());
    map.rebind_to(71);
    // The same command asks again after its key was bound: this call reports the success and
    // starts no new wait.
    EXPECT_TRUE(map.request_rebind(icmd::MOVE));
    EXPECT_FALSE(map.is_waiting_for_key());
    // Asking again starts over.
    EXPECT_FALSE(map.request_rebind(icmd::MOVE));
    EXPECT_TRUE(map.is_waiting_for_key());
    // Waiting for a new key doesn't take the current one away. Finding 71 also shows that the old
    // code 50 was released, since the lower code would have been returned.
    EXPECT_EQ(map.command_at(71), icmd::MOVE);
    EXPECT_EQ(map.find_key(icmd::MOVE), 71);
}

} // namespace
