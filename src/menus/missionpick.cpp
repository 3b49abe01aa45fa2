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
    missionheader read;
    if (!load_mission_header(path.c_str(), read)) {
        write_log("The mission file %s could not be read; it is skipped\n", path.c_str());
        return false;
    }
    m_header = std::move(read);
    set_preview_pixels(m_preview, m_header.preview);
    m_preview.set_pixel(0, 0, make_rgb(255, 0, 0));
    m_picked = true;
    shown_on.set_bitmap(m_preview);
    if (theGlobals.theInterface != nullptr)
        theGlobals.theInterface->set_mission_file(path.c_str());
    return true;
}
