/*
 * Keeps one command for each key code and answers lookups both ways. load fills the table from the
 * keymap file that the game settings name. Rebinding is a handshake between two callers:
 * request_rebind starts the wait, rebind_to changes the table and marks the key bound, and the
 * next request_rebind for the same command reports it and returns to idle. The name functions at
 * the end read fixed tables and do not depend on the bindings.
 */
#include "input/keymap.h"

#include "foundation/log.h"
#include "foundation/settings.h"
#include "input/interfacecommands.h"

#include <algorithm>
#include <optional>

namespace {

constexpr const char* game_settings_file = "settings/gamesettings.ini";

// One entry of the keymap file and the command its code gets. Two rows may share a command, as
// "waypoint1" and "waypoint2" do, which gives it two keys.
struct binding {
    const char* key;
    int command;
};

// The keys a keymap file must hold, in the order they are written: a code named twice goes
// to the later key.
constexpr binding bindings[] = {
    {"select", icmd::SELECT},
    {"action", icmd::ACTION},
    {"attack", icmd::ATTACK},
    {"guard", icmd::GUARD},
    {"hold", icmd::HOLD},
    {"move", icmd::MOVE},
    {"stop", icmd::STOP},
    {"build", icmd::BUILD},
    {"patrol", icmd::PATROL},
    {"follow", icmd::FOLLOW},
    {"multiple select1", icmd::ADD_SELECT},
    {"multiple select2", icmd::ADD_SELECT},
    {"waypoint1", icmd::WAYPOINT},
    {"waypoint2", icmd::WAYPOINT},
    {"next hero", icmd::NEXT_HERO},
    {"previous hero", icmd::PREV_HERO},
    {"select hero", icmd::SELECT_HERO},
    {"cancel", icmd::CANCEL},
    {"jump", icmd::JUMP},
    {"upgrade", icmd::UPGRADE},
    {"harvest", icmd::HARVEST},
    {"buy", icmd::BUY},
    {"sell", icmd::SELL},
    {"menu", icmd::MENU},
    {"chat", icmd::CHAT},
    {"group", icmd::GROUP},
    {"group1", icmd::GROUP1},
    {"group2", icmd::GROUP2},
    {"group3", icmd::GROUP3},
    {"group4", icmd::GROUP4},
    {"group5", icmd::GROUP5},
    {"group6", icmd::GROUP6},
    {"group7", icmd::GROUP7},
    {"group8", icmd::GROUP8},
    {"group9", icmd::GROUP9},
    {"group0", icmd::GROUP0},
};
constexpr std::size_t binding_count = std::size(bindings);

struct named_key {
    int code;
    const char* name;
};

// Searched by code, not indexed, because the codes have gaps: 83 is followed by 86. The digit keys
// are one off, so code 2 is "1".
constexpr named_key key_names[] = {
    {1, "escape"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"},
    {10, "9"}, {11, "0"}, {12, "minus"}, {13, "equals"}, {14, "backspace"}, {15, "tab"},
    {16, "Q"}, {17, "W"}, {18, "E"}, {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"},
    {24, "O"}, {25, "P"}, {26, "left bracket"}, {27, "right bracket"}, {28, "return"},
    {29, "left control"}, {30, "A"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"},
    {36, "J"}, {37, "K"}, {38, "L"}, {39, "semicolon"}, {40, "apostrophe"}, {41, "grave"},
    {42, "left shift"}, {43, "backslash"}, {44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"}, {48, "B"},
    {49, "N"}, {50, "M"}, {51, "comma"}, {52, "period"}, {53, "slash"}, {54, "right shift"},
    {55, "multiply"}, {56, "left alt"}, {57, "space"}, {58, "capital"}, {59, "F1"}, {60, "F2"},
    {61, "F3"}, {62, "F4"}, {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"},
    {68, "F10"}, {69, "numlock"}, {70, "scroll lock"}, {71, "num7"}, {72, "num8"}, {73, "num9"},
    {74, "subtract"}, {75, "num4"}, {76, "num5"}, {77, "num6"}, {78, "add"}, {79, "num1"},
    {80, "num2"}, {81, "num3"}, {82, "num0"}, {83, "decimal"}, {86, "oem102"}, {87, "F11"},
    {88, "F12"}, {100, "F13"}, {101, "F14"}, {102, "F15"}, {112, "Kana"}, {115, "abnt c1"},
    {121, "convert"}, {123, "noconvert"}, {125, "yen"}, {126, "abnt c2"}, {141, "numequals"},
    {144, "prevtrack"}, {145, "at"}, {146, "colon"}, {147, "underline"}, {148, "kanji"},
    {149, "stop"}, {150, "ax"}, {151, "unlabled"}, {153, "nexttrack"}, {156, "numenter"},
    {157, "right control"}, {160, "mute"}, {161, "calculator"}, {162, "playpause"},
    {164, "mediastop"}, {174, "volumedown"}, {176, "volumeup"}, {178, "webhome"},
    {179, "numpadcomma"}, {181, "divide"}, {183, "sysrq"}, {184, "right alt"}, {197, "Pause"},
    {199, "home"}, {200, "up"}, {201, "prior"}, {203, "left"}, {205, "right"}, {207, "end"},
    {208, "down"}, {209, "next"}, {210, "insert"}, {211, "delete"}, {219, "lwin"}, {220, "rwin"},
    {221, "apps"}, {222, "power"}, {223, "sleep"}, {227, "wake"}, {229, "websearch"},
    {230, "webfavorites"}, {231, "webrefresh"}, {232, "webstop"}, {233, "webforward"},
    {234, "webback"}, {235, "mycomputer"}, {236, "mail"}, {237, "mediaselect"},
    {256, "left mouse button"}, {257, "right mouse button"}, {258, "middle mouse button"},
    {259, "mouse button 4"}, {260, "mouse button 5"}, {261, "mouse button 6"}, {262, "mouse button 7"},
    {263, "mouse button 8"}, {272, "mouse wheel up"}, {273, "mouse wheel down"},
};

// Commands 0 to 33 by number, as a player reads them; the ones the settings screen never
// labels are null. The keymap file has names of its own (bindings above).
constexpr const char* command_names[] = {
    "Nothing", "Select", "Action", "Attack", "Guard", "Hold position", "Stop", "Move", "Build",
    "Build slot 1", "Build slot 2", "Build slot 3", "Build slot 4", "Build slot 5", "Build slot 6",
    "Build slot 7", "Build slot 8", "Build slot 9", "Patrol", "Follow", "Add to selection",
    "Queue orders", "Previous hero", "Next hero", "Select hero", "Buy food", "Sell food", "Cancel",
    "Jump to selection", "Recruit", "Harvest", "Upgrade", nullptr, "Recruit hero",
};

// Must pass before a code is used as an index: -1, cast to an unsigned size, would lie far outside
// the table.
bool is_key_code(std::int32_t code) {
    return code >= 0 && code < keycode::count;
}

} // namespace

bool keymap::load(settings* store) {
    std::optional<std::string> file;
    if (store != nullptr)
        file = store->get_string(game_settings_file, "keymap", "name");
    // Also reached without a store, as file then stays empty.
    if (!file) {
        write_log("dinput::init failed to load keymap filename\n");
        return false;
    }
    // A file that cannot be read shows up below as missing keys.
    store->load(file->c_str());

    // Everything is checked before anything is bound, so a bad file leaves the old bindings.
    std::array<int, binding_count> codes{};
    for (std::size_t i = 0; i < binding_count; ++i) {
        std::optional<std::int32_t> code = store->get_int(file->c_str(), "keymap", bindings[i].key);
        if (!code || !is_key_code(*code)) {
            write_log("dinput::init failed to load the command table: [keymap] %s in %s is missing or "
                      "not a key code from 0 to 276\n",
                      bindings[i].key, file->c_str());
            return false;
        }
        codes[i] = *code;
    }
    // Rows are bound in table order: if select and action both name 256, SELECT is written there
    // and then replaced by ACTION.
    for (std::size_t i = 0; i < binding_count; ++i) {
        m_commands[static_cast<std::size_t>(codes[i])] = bindings[i].command;
        if (bindings[i].command == icmd::GROUP)
            m_group_modifier = codes[i];
    }
    return true;
}

int keymap::command_at(int code) const {
    return is_key_code(code) ? m_commands[static_cast<std::size_t>(code)] : icmd::NOTHING;
}

// The scan runs up from code 0, so a command on 42 and 54 gives 42. For NOTHING it gives the first
// unbound code.
int keymap::find_key(int command) const {
    auto found = std::find(m_commands.begin(), m_commands.end(), command);
    return found == m_commands.end() ? -1 : static_cast<int>(found - m_commands.begin());
}

// The first call only starts the wait and gives false; a call for another command moves the wait
// to that one. After rebind_to the next call for the same command gives true and clears the state.
// A further call would start a new wait, so the caller has to stop asking once it has had true.
bool keymap::request_rebind(int command) {
    if (m_rebind == rebind_state::bound && command == m_rebind_command) {
        m_rebind = rebind_state::idle;
        m_rebind_command = 0;
        return true;
    }
    m_rebind = rebind_state::waiting;
    m_rebind_command = command;
    return false;
}

void keymap::rebind_to(int code) {
    // The state is left alone, so a wait goes on until a usable code comes.
    if (!is_key_code(code))
        return;
    auto& target = m_commands[static_cast<std::size_t>(code)];
    // Code's own command, if it is the one rebound, only gives up its other keys.
    const std::int32_t displaced = target == m_rebind_command ? icmd::NOTHING : target;
    bool handed_over = false;
    // With ATTACK on 30 and MOVE on 50, rebinding MOVE to 30 writes ATTACK to 50 here and MOVE to
    // 30 below. If MOVE had two keys, both would go to ATTACK.
    for (std::int32_t& entry : m_commands) {
        if (entry != m_rebind_command)
            continue;
        // This can overwrite target too: when code already gives the rebound command, it is
        // cleared here with the other keys and written back below.
        entry = displaced;
        handed_over = true;
    }
    // With no old key to hand over, a code in use keeps its command and the rebound command stays
    // without a key; a free code is simply taken.
    if (displaced == icmd::NOTHING || handed_over)
        target = m_rebind_command;
    // Set even when code kept its command, so that the caller's wait ends.
    m_rebind = rebind_state::bound;
}

std::string key_name(int code) {
    const auto* found = std::find_if(std::begin(key_names), std::end(key_names),
                                     [code](const named_key& key) { return key.code == code; });
    return found == std::end(key_names) ? "unknown" : found->name;
}

std::string command_name(int command) {
    // The range test comes first because it guards the index. MENU (32, a null entry) and CHAT
    // (36, past the end) both give "error".
    if (command < 0 || command >= static_cast<int>(std::size(command_names)) ||
        command_names[command] == nullptr)
        return "error";
    return command_names[command];
}
