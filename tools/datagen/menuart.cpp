/*
 * Paints the bitmaps of the menu screens. plan_menu_art draws nothing itself: it appends pairs of
 * file path and writer to the plan, and a picture is painted when its writer is called. A writer
 * makes a canvas, lays plates, wells and captions over it from back to front, and returns the
 * result of save. Positions are fixed pixels within each picture, so changing a panel's size means
 * checking the numbers of everything drawn on it.
 */
#include "datagen/menuart.h"

#include "datagen/buildingart.h"
#include "datagen/canvas.h"
#include "datagen/colour.h"
#include "datagen/plate.h"

#include <array>
#include <string>
#include <vector>

namespace datagen {

namespace {

constexpr rgb face = make_rgb(58, 52, 46);
constexpr rgb lit_face = make_rgb(98, 86, 68);
constexpr rgb well = make_rgb(26, 24, 30);

constexpr int button_width = 180;
constexpr int button_height = 36;

// The sheet is two buttons wide, 360 x 36: the normal look starts at x = 0 and the highlighted one
// at x = 180, with captions centred at 90 and 270. Both columns need the same layout, so that a
// button doesn't shift when its look changes.
bool write_button(const std::string& path, const std::string& caption) {
    canvas p(button_width * 2, button_height, sheet_key);
    for (int column = 0; column < 2; ++column) {
        const bool lit = column == 1;
        draw_plate(p, column * button_width, 0, button_width, button_height, lit ? lit_face : face, lit ? gold : brass, 8);
        draw_caption(p, caption, column * button_width + button_width / 2, button_height / 2, 20, lit ? gold : parchment);
    }
    return p.save(path, artrule::plain);
}

// A plate with a title near its top, drawn over nothing but the key colour.
canvas titled_panel(int w, int h, const std::string& title) {
    canvas p(w, h, sheet_key);
    draw_plate(p, 0, 0, w, h, face, brass, 10);
    // An empty title leaves the top free, which the name panel uses for its own smaller caption.
    if (!title.empty())
        draw_caption(p, title, w / 2, 26, 28, gold);
    return p;
}

// The position and size are those of the dark inside; the border goes one pixel beyond it on each
// side. A well at (20, 52) of 320 x 22 therefore covers x 19 to 340 and y 51 to 74. The border is
// filled first as a full rectangle and the inside painted over it.
void field_well(canvas& p, int x, int y, int w, int h) {
    p.fill_rect(static_cast<float>(x - 1), static_cast<float>(y - 1), static_cast<float>(w + 2), static_cast<float>(h + 2),
                shade(face, 0.6f));
    p.fill_rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), well);
}

bool write_title(const std::string& path) {
    canvas p(560, 96, sheet_key);
    draw_plate(p, 0, 0, 560, 96, face, brass, 14);
    p.place(16.0f, 2.0f, 0.9f, {0, 0, 560, 96});
    draw_building(p, look::keep, 0);
    p.place(456.0f, 2.0f, 0.9f, {0, 0, 560, 96});
    draw_building(p, look::keep, 0);
    // The captions are placed in coordinates of the whole picture (280 is half of 560), so the
    // placement used for the second keep has to end here.
    p.place_whole();
    draw_caption(p, "DROSK", 280, 40, 56, gold);
    draw_caption(p, "harvest - build - conquer", 280, 78, 16, parchment);
    p.tint_team(neutral_team);
    return p.save(path, artrule::plain);
}

// The login screen's name entry: the field lies at (20, 52) of the panel, 320 x 22.
bool write_name_panel(const std::string& path) {
    canvas p = titled_panel(360, 90, "");
    draw_caption(p, "Enter your name:", 180, 24, 22, parchment);
    field_well(p, 20, 52, 320, 22);
    return p.save(path, artrule::plain);
}

// Behind the multiplayer screen's fields, placed at (228, 100): wells under the address
// (248, 150), port (438, 150) and name (248, 250) fields; the screen writes the labels.
bool write_network_panel(const std::string& path) {
    canvas p = titled_panel(340, 180, "");
    // Each well is the field's screen position less the panel's: the port field gives 438 - 228 =
    // 210 and 150 - 100 = 50. Moving the panel or a field on the screen means changing these
    // numbers too.
    field_well(p, 20, 50, 118, 19);
    field_well(p, 210, 50, 111, 19);
    field_well(p, 20, 150, 297, 19);
    return p.save(path, artrule::plain);
}

bool write_emblem(const std::string& path) {
    canvas p(160, 120, sheet_key);
    // The brass shield goes down first and a smaller one covers its middle, which leaves a rim 6
    // pixels wide at the top and sides and 8 at the tip.
    p.fill_polygon({{20, 8}, {140, 8}, {140, 60}, {80, 114}, {20, 60}}, brass);
    p.fill_polygon({{26, 14}, {134, 14}, {134, 58}, {80, 106}, {26, 58}}, face);
    p.place(32.0f, 16.0f, 1.0f, {0, 0, 160, 120});
    draw_building(p, look::keep, 0);
    p.tint_team(neutral_team);
    return p.save(path, artrule::plain);
}

// The file list's area on the screen is a button that shows nothing: every pixel is the key.
bool write_list_area(const std::string& path) {
    canvas p(380, 400, sheet_key);
    return p.save(path, artrule::plain);
}

bool write_no_preview(const std::string& path) {
    canvas p(128, 128, sheet_key);
    // Together the two rectangles fill everything but pixel (0, 0), which keeps the key colour:
    // the first starts at row 1, the second fills row 0 from x = 1. A single full rectangle would
    // paint over that corner.
    p.fill_rect(0.0f, 1.0f, 128.0f, 127.0f, make_rgb(36, 34, 40));
    p.fill_rect(1.0f, 0.0f, 127.0f, 1.0f, make_rgb(36, 34, 40));
    draw_caption(p, "?", 64, 56, 48, brass);
    draw_caption(p, "none shown", 64, 100, 16, parchment);
    return p.save(path, artrule::plain);
}

// Lines are neither wrapped nor checked against the panel. They start at y = 60 and step by 26, so
// the eleven help lines put the last one at 320 of 420. An empty string still takes its step and
// makes a gap.
bool write_page(const std::string& path, const std::string& title, const std::vector<std::string>& lines) {
    canvas p = titled_panel(720, 420, title);
    platform::text_style style;
    style.face = "Arial";
    style.height = 18;
    style.colour = parchment.to_colorref();
    int y = 60;
    for (const std::string& line : lines) {
        p.text(30, y, line, style);
        y += 26;
    }
    return p.save(path, artrule::plain);
}

bool write_dialog(const std::string& path, int w, int h, const std::string& title, const std::string& line) {
    canvas p = titled_panel(w, h, title);
    // The lobby and game menu panels pass an empty line and get the title alone.
    if (!line.empty())
        draw_caption(p, line, w / 2, 64, 18, parchment);
    return p.save(path, artrule::plain);
}

bool write_key_row(const std::string& path) {
    canvas p(440, 24, sheet_key);
    for (int column = 0; column < 2; ++column) {
        draw_plate(p, column * 220, 0, 220, 24, column == 1 ? lit_face : face, column == 1 ? gold : brass, 5);
        // The well sits at the same offset in both columns, so text laid over it fits either look;
        // its border reaches rows 3 to 20 of the 24.
        field_well(p, column * 220 + 4, 4, 120, 16);
    }
    return p.save(path, artrule::plain);
}

bool write_arrow(const std::string& path, bool up) {
    canvas p(16, 16, sheet_key);
    draw_plate(p, 0, 0, 16, 16, face, brass, 2);
    // y grows downward, so the upward arrow has its tip at 4 and its base at 11, and the downward
    // one its tip at 12 and its base at 5.
    const float tip = up ? 4.0f : 12.0f, base = up ? 11.0f : 5.0f;
    p.fill_polygon({{8.0f, tip}, {12.5f, base}, {3.5f, base}}, gold);
    return p.save(path, artrule::plain);
}

bool write_track(const std::string& path) {
    canvas p(16, 16, shade(face, 0.7f));
    // The groove runs from the top edge to the bottom one, so copies stacked on each other join
    // without a gap.
    p.fill_rect(7.0f, 0.0f, 2.0f, 16.0f, shade(brass, 0.6f));
    return p.save(path, artrule::plain);
}

// Each string is one printed line, so longer sentences are broken by hand to fit the page. The
// lambdas in plan_menu_art use this list without capturing it, which works because it lives at
// namespace scope.
const std::vector<std::string> help_lines = {
    "Left-click a unit to select it; drag a box to select several.",
    "Right-click the ground to move, an enemy to attack, a field to harvest.",
    "Peasants build: select one, press Build and place a building.",
    "The Keep turns Peasants into Harvesters; the Barracks trains Soldiers,",
    "the Archery Range Archers and the Temple Healers.",
    "Harvesters carry food to the Keep or a Storehouse; Houses feed more units.",
    "Trade food for gold at a storehouse. Victories bring fame, fame brings heroes.",
    "Keys: A attack, M move, S stop, G guard, H hold, B build, J harvest, U upgrade,",
    "Tab queues orders, Ctrl and a number forms a group, the number recalls it,",
    "Space finds the selection, F10 opens this menu, T starts a chat line.",
    "Destroy every building of your enemies to win.",
};

const std::vector<std::string> credit_lines = {
    "A real-time strategy game of harvest and conquest.",
    "",
    "Made by the DROSK project.",
    "Every picture, sound and tune was made by the project's own tools.",
    "Text is set in the DejaVu fonts.",
    "",
    "Thank you for playing.",
};

} // namespace

void plan_menu_art(dataplan& plan) {
    // The count must equal the number of rows. Too small doesn't compile; too large leaves null
    // pointers at the end, from which no string may be built.
    const std::array<std::pair<const char*, const char*>, 19> buttons{{
        {"enter", "Enter"},        {"network", "Network Game"}, {"quit", "Quit"},         {"campaign", "Campaign"},
        {"multiplayer", "Multiplayer"}, {"keys", "Key Settings"}, {"help", "Help"},       {"credits", "Credits"},
        {"back", "Back"},          {"play", "Play"},            {"join", "Join"},         {"ready", "Ready"},
        {"notready", "Not Ready"}, {"leave", "Leave"},          {"resume", "Resume"},     {"endgame", "End Game"},
        {"exitgame", "Exit to Desktop"}, {"continue", "Continue"}, {"done", "Done"},
    }};
    for (const auto& [name, caption] : buttons) {
        // The writer captures this string by value, so it depends on nothing local to this
        // function when it is called later.
        const std::string text = caption;
        plan.push_back({std::string("gfx/menu/buttons/") + name + ".bmp",
                        [text](const std::string& path) { return write_button(path, text); }});
    }
    plan.push_back({"gfx/menu/title.bmp", write_title});
    plan.push_back({"gfx/menu/namepanel.bmp", write_name_panel});
    plan.push_back({"gfx/menu/netpanel.bmp", write_network_panel});
    plan.push_back({"gfx/menu/emblem.bmp", write_emblem});
    plan.push_back({"gfx/menu/listarea.bmp", write_list_area});
    plan.push_back({"gfx/menu/nopreview.bmp", write_no_preview});
    plan.push_back({"gfx/menu/help.bmp", [](const std::string& path) { return write_page(path, "How to Play", help_lines); }});
    plan.push_back({"gfx/menu/credits.bmp", [](const std::string& path) { return write_page(path, "DROSK", credit_lines); }});
    // The lobby screen writes who picks the mission under the title.
    plan.push_back({"gfx/menu/lobbypanel.bmp",
                    [](const std::string& path) { return write_dialog(path, 360, 90, "Lobby", ""); }});
    plan.push_back({"gfx/menu/ingamepanel.bmp",
                    [](const std::string& path) { return write_dialog(path, 320, 330, "Game Menu", ""); }});
    plan.push_back({"gfx/menu/winpanel.bmp",
                    [](const std::string& path) { return write_dialog(path, 360, 180, "Victory!", "Your enemies are no more."); }});
    plan.push_back({"gfx/menu/losepanel.bmp",
                    [](const std::string& path) { return write_dialog(path, 360, 180, "Defeat", "Your last building has fallen."); }});
    plan.push_back({"gfx/menu/keyrow.bmp", write_key_row});
    plan.push_back({"gfx/menu/uparrow.bmp", [](const std::string& path) { return write_arrow(path, true); }});
    plan.push_back({"gfx/menu/downarrow.bmp", [](const std::string& path) { return write_arrow(path, false); }});
    plan.push_back({"gfx/menu/slide.bmp", write_track});
}

} // namespace datagen
