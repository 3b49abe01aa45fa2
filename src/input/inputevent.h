#pragma once
// What one poll of the input devices reports: the interface command now in force and a data
// word. The word is the address of the record of the current order mode (owned by the
// devices, valid until their next poll or mode change), or for GROUP and SELECT_GROUP the
// control group 0 to 9. Points are the pointing pixel: the cursor plus its hotspot.

#include "input/interfacecommands.h"

#include <cstdint>

// The selection click or drag box; x, y is the moving corner.
struct select_record {
    int x = 0;
    int y = 0;
    int anchor_x = 0;
    int anchor_y = 0;
    bool released = false;  // the button went up this frame: the box is complete
    bool add = false;       // add to the selection
    friend bool operator==(const select_record&, const select_record&) = default;
    static bool carried_by(int command) { return command == icmd::SELECT; }
};

// A context order at a point.
struct action_record {
    int x = 0;
    int y = 0;
    friend bool operator==(const action_record&, const action_record&) = default;
    static bool carried_by(int command) { return command == icmd::ACTION; }
};

// An order aimed at a point or what lies there: MOVE, GUARD, HARVEST and UPGRADE.
struct target_record {
    bool done = false;  // the target has been given
    int x = 0;
    int y = 0;
    friend bool operator==(const target_record&, const target_record&) = default;
    static bool carried_by(int command) {
        return command == icmd::MOVE || command == icmd::GUARD || command == icmd::HARVEST ||
               command == icmd::UPGRADE;
    }
};

struct attack_record {
    int x = 0;
    int y = 0;
    bool done = false;
    friend bool operator==(const attack_record&, const attack_record&) = default;
    static bool carried_by(int command) { return command == icmd::ATTACK; }
};

// Building placement; the interface decides when placing is over.
struct build_record {
    int x = 0;
    int y = 0;
    bool clicked = false;  // a place was clicked this frame
    friend bool operator==(const build_record&, const build_record&) = default;
    static bool carried_by(int command) { return command == icmd::BUILD; }
};

struct patrol_record {
    bool clicked = false;  // a point was clicked this frame
    bool first = false;    // the first point is still to come
    bool last = false;     // the final point has been given
    int x = 0;
    int y = 0;
    friend bool operator==(const patrol_record&, const patrol_record&) = default;
    static bool carried_by(int command) { return command == icmd::PATROL; }
};

struct input_event {
    int command = icmd::NOTHING;
    std::intptr_t data = 0;

    // The mode's record when the command carries one of that kind, else null.
    template <class Record>
    const Record* record() const {
        return Record::carried_by(command) ? reinterpret_cast<const Record*>(data) : nullptr;
    }
    int group() const { return static_cast<int>(data); }
};
