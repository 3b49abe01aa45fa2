/*
 * Reads a picked mission's header and keeps three things in step: the picture on the button, the
 * picked state and the interface's mission file. Both outcomes update them, so a failed pick also
 * undoes the one before.
 */
#include "menus/missionpick.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "interface/button.h"
#include "interface/gameinterface.h"

missionpick::missionpick() {
    m_preview.create(MISSION_PREVIEW_SIDE, MISSION_PREVIEW_SIDE);
    m_preview.clear(make_rgb(0, 0, 0));
}

bool missionpick::pick(const std::string& path, button& shown_on) {
    // A separate header takes the reading, so a failed read leaves m_header as it was.
    missionheader read;
    if (!load_mission_header(path.c_str(), read)) {
        write_log("The mission file %s could not be read; it is skipped\n", path.c_str());
        // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole path is kept.
        m_brokenFile = path.substr(path.find_last_of("/\\") + 1);
        m_picked = false;
        // The button shows its own picture again, not the map of the mission picked before.
        shown_on.restore_surface();
        if (theGlobals.theInterface != nullptr)
            theGlobals.theInterface->set_mission_file(nullptr);
        return false;
    }
    m_header = std::move(read);
    set_preview_pixels(m_preview, m_header.preview);
    m_preview.set_pixel(0, 0, make_rgb(255, 0, 0));
    m_picked = true;
    m_brokenFile.clear();
    show_on(shown_on);
    if (theGlobals.theInterface != nullptr)
        theGlobals.theInterface->set_mission_file(path.c_str());
    return true;
}

void missionpick::show_on(button& shown_on) {
    if (m_picked)
        shown_on.set_bitmap(m_preview);
}
