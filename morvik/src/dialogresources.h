#pragma once
// The editor's dialogs as laid out resources: controls, ids, captions and places. Their
// procedures are the program's.

#include "dialog.h"

#include <string>

// Control ids.
inline constexpr int IDC_NAME = 1008;
inline constexpr int IDC_TILESET = 1004;
inline constexpr int IDC_PLAYER_COUNT = 1022;
inline constexpr int IDC_WIDTH_64 = 1019;
inline constexpr int IDC_WIDTH_128 = 1011;
inline constexpr int IDC_WIDTH_256 = 1012;
inline constexpr int IDC_WIDTH_512 = 1013;
inline constexpr int IDC_HEIGHT_64 = 1015;
inline constexpr int IDC_HEIGHT_128 = 1016;
inline constexpr int IDC_HEIGHT_256 = 1017;
inline constexpr int IDC_HEIGHT_512 = 1018;
inline constexpr int IDC_TERRAIN_LOW = 1043;
inline constexpr int IDC_TERRAIN_MEDIUM = 1044;
inline constexpr int IDC_TERRAIN_HIGH = 1045;
inline constexpr int IDC_MISSION_NAME = 1047;
inline constexpr int IDC_MISSION_DESCRIPTION = 1046;
inline constexpr int IDC_PLAYER = 1024;
inline constexpr int IDC_RED = 1028;
inline constexpr int IDC_GREEN = 1029;
inline constexpr int IDC_BLUE = 1030;
inline constexpr int IDC_GOLD = 1036;
inline constexpr int IDC_FOOD = 1037;
inline constexpr int IDC_FAME = 1038;
inline constexpr int IDC_CPU = 1040;
inline constexpr int IDC_HUMAN = 1041;
inline constexpr int IDC_ABOUT_TEXT = 1000;

// Where the Open dialog's list of missions lies, in dialog units.
inline constexpr dialogrect OPENMAP_LIST{13, 60, 188, 100};

dialog newmap_dialog();
dialog openmap_dialog();
dialog saveas_dialog();
dialog players_dialog();
dialog mission_dialog();
dialog about_dialog();

enum class boxbuttons { ok, ok_cancel, yes_no };
// A message box: the text (lines broken at '\n') over its buttons, sized to fit.
dialog message_box_dialog(const std::string& caption, const std::string& text, boxbuttons buttons);
