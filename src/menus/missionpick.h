#pragma once
// The mission a picker screen (campaign, lobby) shows: the header of the last file picked
// and its preview, which a button of the screen displays.

#include "graphics/bitmap.h"
#include "world/missionfile.h"

#include <string>

class button;

class missionpick {
public:
    // The preview starts black, 128 x 128.
    missionpick();

    // Reads the file's header. On success it becomes the shown mission, its preview appears
    // on shown_on (the preview's pixel (0, 0), its see-through colour, turned red) and the
    // interface takes path as its mission file. A broken file changes nothing and is logged.
    bool pick(const std::string& path, button& shown_on);
    bool is_picked() const { return m_picked; }
    const missionheader& get_header() const { return m_header; }
    bitmap& get_preview() { return m_preview; }

private:
    missionheader m_header;
    bitmap m_preview;
    bool m_picked = false;
};
