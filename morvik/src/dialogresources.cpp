/*
 * Builds the editor's dialogs as layouts without behaviour and returns them by value. The window's
 * commands attach the procedures to the fixed dialogs and run them; both sides meet in the control
 * ids, so an id changed here must still be the one asked for there. Places are fixed numbers,
 * except in the message box, which measures its text and derives everything else from that.
 */
#include "dialogresources.h"

#include "uidraw.h"

#include <algorithm>
#include <array>

namespace {

// The dialog procedures cut names to 254 characters again, so a higher limit here alone would
// accept text that is then dropped.
constexpr std::size_t NAME_LIMIT = 254;
// The mission readers keep names up to 199 characters.
constexpr std::size_t MISSION_NAME_LIMIT = 199;
constexpr std::size_t TEXT_LIMIT = 299;
constexpr int BUTTON_WIDTH = 50;
constexpr int BUTTON_HEIGHT = 14;

void add_ok_cancel(dialog& box, dialogrect ok, dialogrect cancel) {
    box.add_button(IDOK, "OK", ok, true);
    box.add_button(IDCANCEL, "Cancel", cancel);
}

// Four size choices in a row, as one group.
void add_sizes(dialog& box, const std::array<int, 4>& ids, int y) {
    // Ids, captions and positions are matched by index, so callers pass ids from 64 up to 512: the
    // third gets "256" at x 95.
    const std::array<const char*, 4> captions{"64", "128", "256", "512"};
    const std::array<int, 4> xs{21, 57, 95, 133};
    for (std::size_t i = 0; i < ids.size(); ++i)
        box.add_radio(ids[i], captions[i], {xs[i], y, 32, 10}, i == 0);
}

} // namespace

dialog newmap_dialog() {
    dialog box("Morvik - New Mission", 266, 177);
    add_ok_cancel(box, {194, 38, BUTTON_WIDTH, BUTTON_HEIGHT}, {195, 96, BUTTON_WIDTH, BUTTON_HEIGHT});
    box.add_label(1007, "Name: (ex: \"filename\")", {14, 11, 84, 8});
    box.add_label(-1, "Tileset:", {13, 31, 83, 8});
    box.add_edit(IDC_NAME, {104, 8, 74, 13}, NAME_LIMIT);
    box.add_edit(IDC_TILESET, {104, 28, 74, 13}, NAME_LIMIT);
    box.add_group(1010, "Width", {14, 46, 164, 27});
    add_sizes(box, {IDC_WIDTH_64, IDC_WIDTH_128, IDC_WIDTH_256, IDC_WIDTH_512}, 57);
    box.add_group(1014, "Height", {14, 82, 164, 27});
    add_sizes(box, {IDC_HEIGHT_64, IDC_HEIGHT_128, IDC_HEIGHT_256, IDC_HEIGHT_512}, 93);
    box.add_group(1042, "Default Terrain", {13, 117, 164, 27});
    box.add_radio(IDC_TERRAIN_LOW, "Low", {23, 127, 45, 10}, true);
    box.add_radio(IDC_TERRAIN_MEDIUM, "Medium", {73, 127, 45, 10}, false);
    box.add_radio(IDC_TERRAIN_HIGH, "High", {123, 127, 45, 10}, false);
    box.add_label(1021, "Number of Players:", {16, 152, 60, 11});
    // Two characters reach 99 while new_mission takes 1 to 64, so 80 can be typed and is refused
    // there; an empty field counts as 0.
    box.add_edit(IDC_PLAYER_COUNT, {78, 150, 29, 12}, 2, true);
    return box;
}

// Below the name field, a list of the missions there are; a click on one names it.
dialog openmap_dialog() {
    dialog box("Morvik - Open Mission", 223, 171);
    add_ok_cancel(box, {151, 17, BUTTON_WIDTH, BUTTON_HEIGHT}, {151, 39, BUTTON_WIDTH, BUTTON_HEIGHT});
    box.add_label(1007, "Mission Name:", {13, 30, 48, 11});
    box.add_edit(IDC_NAME, {62, 28, 79, 12}, NAME_LIMIT);
    // The list is no control: the procedure draws it in OPENMAP_LIST, x 13 to 201 and y 60 to 160,
    // so controls have to end above 60, as Cancel does at 53.
    return box;
}

dialog saveas_dialog() {
    dialog box("Morvik - Save Mission As", 222, 71);
    add_ok_cancel(box, {153, 18, BUTTON_WIDTH, BUTTON_HEIGHT}, {153, 38, BUTTON_WIDTH, BUTTON_HEIGHT});
    box.add_edit(IDC_NAME, {82, 27, 61, 12}, NAME_LIMIT);
    box.add_label(-1, "New Mission Name:", {13, 28, 64, 22});
    return box;
}

dialog mission_dialog() {
    dialog box("Morvik - Mission Settings", 257, 148);
    add_ok_cancel(box, {45, 119, BUTTON_WIDTH, BUTTON_HEIGHT}, {175, 119, BUTTON_WIDTH, BUTTON_HEIGHT});
    box.add_label(1049, "Name:", {17, 13, 34, 8});
    box.add_label(1048, "Description:", {17, 42, 71, 8});
    box.add_edit(IDC_MISSION_NAME, {17, 26, 90, 11}, MISSION_NAME_LIMIT);
    box.add_edit(IDC_MISSION_DESCRIPTION, {17, 55, 224, 50}, TEXT_LIMIT, false, true);
    return box;
}

dialog players_dialog() {
    dialog box("Morvik - Players", 216, 170);
    box.add_label(-1, "Player:", {58, 17, 23, 9});
    box.add_list(IDC_PLAYER, {89, 15, 57, 148});
    box.add_group(1025, "Color", {13, 35, 190, 29});
    box.add_label(1027, "Red:", {20, 48, 18, 8});
    // This limits only the length. The procedure checks the range, 0 to 255 for a colour, when the
    // field loses the focus or OK comes, and restores the old value if the text fails.
    box.add_edit(IDC_RED, {39, 47, 28, 13}, TEXT_LIMIT);
    box.add_label(1031, "Green:", {82, 49, 25, 8});
    box.add_edit(IDC_GREEN, {108, 47, 28, 13}, TEXT_LIMIT);
    box.add_label(1032, "Blue:", {149, 49, 18, 8});
    box.add_edit(IDC_BLUE, {168, 47, 28, 13}, TEXT_LIMIT);
    box.add_group(1026, "Start Settings", {14, 69, 91, 61});
    box.add_label(1034, "Gold:", {21, 81, 22, 8});
    box.add_edit(IDC_GOLD, {45, 79, 47, 12}, TEXT_LIMIT);
    box.add_label(1033, "Food:", {21, 97, 22, 8});
    box.add_edit(IDC_FOOD, {45, 95, 47, 12}, TEXT_LIMIT);
    box.add_label(1035, "Fame:", {21, 113, 22, 8});
    box.add_edit(IDC_FAME, {45, 112, 47, 12}, TEXT_LIMIT);
    box.add_group(1039, "Control", {113, 69, 91, 61});
    // Nothing reads the control choice yet.
    box.add_radio(IDC_CPU, "CPU", {136, 88, 52, 9}, true, false);
    box.add_radio(IDC_HUMAN, "Human Player", {136, 101, 59, 13}, false, false);
    add_ok_cancel(box, {53, 142, BUTTON_WIDTH, BUTTON_HEIGHT}, {114, 142, BUTTON_WIDTH, BUTTON_HEIGHT});
    return box;
}

dialog about_dialog() {
    dialog box("Morvik - About", 186, 95);
    box.add_label(IDC_ABOUT_TEXT, "Morvik\nthe map and mission editor of DROSK", {12, 14, 162, 40});
    box.add_button(IDOK, "OK", {65, 66, BUTTON_WIDTH, BUTTON_HEIGHT}, true);
    return box;
}

dialog message_box_dialog(const std::string& caption, const std::string& text, boxbuttons buttons) {
    int widest = 0;
    int lines = 1;
    std::size_t start = 0;
    // The exit comes after the measuring, so the last line counts too. There end is npos and
    // substr stops at the text's end; an empty text makes one line of no characters, and a
    // trailing '\n' adds an empty line.
    for (std::size_t end = text.find('\n'); ; end = text.find('\n', start)) {
        widest = std::max(widest, ui::text_width(text.substr(start, end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
        ++lines;
    }
    const int buttonCount = buttons == boxbuttons::ok ? 1 : 2;
    // Scales the measured text to dialog units. Multiplying before dividing keeps the precision,
    // and the added 2 outweighs the rounding down: a width of 100 gives 66 + 2 = 68.
    const int textWidth = widest * 2 / 3 + 2;
    const int textHeight = lines * (ui::TEXT_HEIGHT + 1) * 4 / 7 + 2;
    const int width = std::max(textWidth + 24, buttonCount * (BUTTON_WIDTH + 8) + 16);
    // The 28 is 10 above the text, 10 between text and buttons and 8 below them.
    const int height = textHeight + BUTTON_HEIGHT + 28;
    dialog box(caption, width, height);
    box.add_label(-1, text, {12, 10, textWidth, textHeight});
    const int y = height - BUTTON_HEIGHT - 8;
    // Centres the row, which has no gap after its last button, hence the + 8: two buttons in a
    // width of 132 take 108 and start at 12.
    int x = (width - buttonCount * (BUTTON_WIDTH + 8) + 8) / 2;
    // Moves x along after each button, so the order of the calls is the order from left to right.
    auto add = [&](int id, const char* name, bool isDefault) {
        box.add_button(id, name, {x, y, BUTTON_WIDTH, BUTTON_HEIGHT}, isDefault);
        x += BUTTON_WIDTH + 8;
    };
    switch (buttons) {
    case boxbuttons::ok: add(IDOK, "OK", true); break;
    case boxbuttons::ok_cancel:
        add(IDOK, "OK", true);
        add(IDCANCEL, "Cancel", false);
        break;
    case boxbuttons::yes_no:
        add(IDYES, "Yes", true);
        add(IDNO, "No", false);
        break;
    }
    return box;
}
