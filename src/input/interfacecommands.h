#pragma once
// What the player asks the interface to do. The keymap binds keys to these ids, the input
// devices' poll reports them, and the input processor acts on them. They live in their own
// namespace because several share names with the unit orders (MOVE, STOP, ATTACK, BUILD) but
// not their numbers. The numbers are fixed: keymaps and the settings screen rely on them.

#include <cstdint>

namespace icmd {

enum id : std::int32_t {
    NOTHING = 0,
    SELECT = 1,       // select, drag a box, click a button, place an armed order
    ACTION = 2,       // order by context at the cursor; cancels an armed order
    ATTACK = 3,
    GUARD = 4,
    HOLD = 5,
    STOP = 6,
    MOVE = 7,
    BUILD = 8,        // arms building placement
    BUILD0 = 9,       // BUILD0 to BUILD8 only name the build buttons
    BUILD1 = 10,
    BUILD2 = 11,
    BUILD3 = 12,
    BUILD4 = 13,
    BUILD5 = 14,
    BUILD6 = 15,
    BUILD7 = 16,
    BUILD8 = 17,
    PATROL = 18,
    FOLLOW = 19,      // bound by keymaps, but a press of it does nothing
    ADD_SELECT = 20,  // held: selecting adds to the selection
    WAYPOINT = 21,    // held: orders queue behind the current ones
    PREV_HERO = 22,
    NEXT_HERO = 23,
    SELECT_HERO = 24,
    BUY = 25,         // BUY and SELL act when their key goes up
    SELL = 26,
    CANCEL = 27,
    JUMP = 28,
    RECRUIT = 29,     // names the recruit button only
    HARVEST = 30,
    UPGRADE = 31,
    MENU = 32,
    RECRUITHERO = 33, // names the recruit-hero buttons only
    GROUP = 34,       // as a key: the group modifier; as an event: assign control group n
    SELECT_GROUP = 35, // event only: recall control group n
    CHAT = 36,
    GROUP1 = 41,      // control-group keys 1 to 9, then 0: groups n = 0 to 9
    GROUP2 = 42,
    GROUP3 = 43,
    GROUP4 = 44,
    GROUP5 = 45,
    GROUP6 = 46,
    GROUP7 = 47,
    GROUP8 = 48,
    GROUP9 = 49,
    GROUP0 = 50,
};

} // namespace icmd
