/*
 * Lets the player pick a mission file and start it. A click on the list gives a path from m_files,
 * which m_pick takes along with the preview button; draw_mission shows the outcome from the next
 * frame on. Whether PLAY works depends on the mission file held by the interface, not on m_pick,
 * so a file set elsewhere can be played too. Drawing comes before click handling in a frame.
 */
#include "menus/menuscreencampaign.h"

#include "foundation/globals.h"
#include "interface/gameinterface.h"
#include "menus/filewinlayout.h"
#include "menus/menutext.h"

#include <string>

namespace {

// The null entries are the three field messages; with fieldrule::none the field count stays 0, so
// none of them is reached.
const screenlayout campaign_layout{
    "campaignmenu",
    "campaignbutton",
    screenlayout::fieldrule::none,
    "campaignmenu screen failed to load the number of buttons\n",
    nullptr,
    "Button max exceeded in settings\n",
    nullptr,
    "Failed to load campaign button %d name\n",
    nullptr,
};

const filewinmessages campaign_filewin{
    "Failed to load campaign filewin x\n",      "Failed to load campaign filewin y\n",
    "Failed to load campaign filewin dir\n",    "Failed to load campaign filewin width\n",
    "Failed to load campaign filewin height\n", "Failed to load campaign filewin pattern\n",
    "Failed to load campaign filewin settings file name\n",
};

// These are positions in the layout: button i comes from section "campaignbutton" + i, so
// reordering those sections changes what a click does.
constexpr int play_button = 0;
constexpr int back_button = 1;
constexpr int list_button = 2;
constexpr int preview_button = 3;
// The description wraps inside the panel (420 to 790) in three lines of the menu's 20-pixel
// text; the counts follow under it. The name above ends where the description's lines do.
constexpr int line_height = 20;
constexpr int name_x = 425;
constexpr int name_y = 45;
// Both texts end at x = 780: the name at 425 + 355, the description at 430 + 350.
constexpr int name_width = 355;
constexpr int description_top = 300;
constexpr int description_width = 350;
constexpr int description_lines = 3;
// 300 + 3 * 20 = 360, so the three counts stand at 360, 380 and 400.
constexpr int counts_top = description_top + description_lines * line_height;
const rgb border_colour = make_rgb(194, 138, 54);
const rgb preview_frame_colour = make_rgb(166, 206, 53);

// A name too wide for the panel is cut inside it, ending with "...".
void draw_name(bitmap& surface, const std::string& name) {
    // Asking for a single line makes the wrapping do the cutting; front() needs at least one line
    // back.
    draw_menu_text(surface, name_x, name_y, wrap_menu_text(name, name_width, 1).front());
}

bool holds_mission_file() {
    return theGlobals.theInterface != nullptr && theGlobals.theInterface->get_mission_file() != nullptr;
}

} // namespace

// read_layout comes first, as it finds the layout file whose name the list and the controls are
// given.
bool menuscreencampaign::init() {
    screenplan plan;
    if (!read_layout(campaign_layout, plan))
        return false;
    // Without its list the screen still works with a mission file set elsewhere.
    init_file_window(m_files, plan.file.c_str(), campaign_filewin);
    return load_controls(plan);
}

menuresult menuscreencampaign::update(int elapsed_ms, bitmap& surface) {
    menuscreen::update(elapsed_ms, surface);
    m_files.draw(surface);
    draw_mission(surface);
    if (!clicked())
        return MENU_RESULT_NONE;
    if (on_button(play_button)) {
        if (holds_mission_file())
            return MENU_RESULT_PLAY;
        // Only a flag is set here; the request itself is drawn by draw_mission from the next
        // frame.
        m_askedToPick = true;
    }
    if (on_button(back_button)) {
        go_to_next(back_button);
    } else if (on_button(list_button)) {
        std::string path;
        // With three buttons or fewer there is no button to show a preview on, and the click picks
        // nothing.
        if (m_files.click(mouse_x(), mouse_y(), path) && get_button_count() > preview_button) {
            m_pick.pick(path, get_button(preview_button));
            // A new pick withdraws the request. If that pick is damaged, the request returns only
            // when PLAY is pressed again.
            m_askedToPick = false;
        }
    }
    return MENU_RESULT_NONE;
}

void menuscreencampaign::draw_mission(bitmap& surface) {
    draw_menu_frame(surface, 420, 40, 370, 400, border_colour);
    // One pixel inside the first frame on every side: its right edge is 421 + 368 = 789 against
    // 420 + 370 = 790.
    draw_menu_frame(surface, 421, 41, 368, 398, border_colour);
    draw_menu_frame(surface, 540, 79, 129, 129, preview_frame_colour);
    draw_menu_text(surface, 10, 20, "Pick a mission:");
    if (!m_pick.get_broken_file().empty()) {
        // The file's name stands where the mission's name would.
        draw_name(surface, m_pick.get_broken_file());
        draw_menu_text(surface, 430, 280, "cannot be played: the file is damaged.");
    }
    // PLAY with nothing to play: nothing picked yet, or the pick turned out damaged.
    if (m_askedToPick && !holds_mission_file())
        draw_menu_text(surface, 430, 410,
                       m_pick.get_broken_file().empty() ? "Pick a mission first." : "The picked mission is damaged.");
    if (!m_pick.is_picked())
        return;
    const missionheader& shown = m_pick.get_header();
    draw_name(surface, shown.name);
    draw_menu_text(surface, 430, 280, "Description:");
    // The counts do not move up under a short description: one line at 300 leaves the rows at 320
    // and 340 empty.
    int y = description_top;
    for (const std::string& line : wrap_menu_text(shown.description, description_width, description_lines)) {
        draw_menu_text(surface, 430, y, line);
        y += line_height;
    }
    draw_menu_text(surface, 430, counts_top, "Players: " + std::to_string(shown.players));
    draw_menu_text(surface, 430, counts_top + line_height, "Height: " + std::to_string(shown.height));
    draw_menu_text(surface, 430, counts_top + 2 * line_height, "Width: " + std::to_string(shown.width));
}

void menuscreencampaign::release_surfaces() {
    m_files.release_surfaces();
    menuscreen::release_surfaces();
}

bool menuscreencampaign::restore_surfaces() {
    const bool base = menuscreen::restore_surfaces();
    // The preview is put on after the base has restored the buttons, so that button 3's own
    // restore does not come last. Its outcome is not part of the result.
    if (get_button_count() > preview_button)
        m_pick.show_on(get_button(preview_button));
    // The list is restored even when base is false, because its call stands first.
    return m_files.restore_surfaces() && base;
}
