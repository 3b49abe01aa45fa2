#pragma once
// The editor window's menu (101) and its accelerator table (102). The command ids are those
// the window procedure handles; the layer commands are the editor's own layer ids.

#include "menubar.h"

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int IDM_NEW = 40001;
inline constexpr int IDM_OPEN = 40002;
inline constexpr int IDM_CLOSE = 40003;
inline constexpr int IDM_SAVE = 40004;
inline constexpr int IDM_SAVE_AS = 40005;
inline constexpr int IDM_EXIT = 40007;
inline constexpr int IDM_RECENT_FILES = 40008;
inline constexpr int IDM_HELP = 40010;
inline constexpr int IDM_ABOUT = 40011;
inline constexpr int IDM_DELETE = 40015;
inline constexpr int IDM_PLAYERS = 40021;
inline constexpr int IDM_MISSION = 40026;

// The items that need an open mission: greyed without one.
inline constexpr std::array<int, 10> MISSION_ITEMS{IDM_CLOSE, IDM_SAVE, IDM_SAVE_AS, IDM_DELETE, 40016,
                                                   40017,     40018,    40019,       IDM_PLAYERS, IDM_MISSION};

std::vector<menuitem> editor_menu();

struct accelerator {
    std::uintptr_t key;  // key code of the window's key messages
    bool control;
    int command;
};

extern const std::array<accelerator, 10> EDITOR_ACCELERATORS;

// The command of the key pressed with exactly those modifiers held; 0 for none.
int find_accelerator(std::uintptr_t key, bool control, bool shift, bool alt);
