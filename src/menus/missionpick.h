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
    // interface takes path as its mission file. A broken file leaves nothing picked (and no
    // mission file to play) and shown_on with its own picture, logged, and get_broken_file
    // names it for the screen to show.
    bool pick(const std::string& path, button& shown_on);
    bool is_picked() const { return m_picked; }
    const std::string& get_broken_file() const { return m_brokenFile; }
    // Puts the picked preview back on the button, whose own picture came back with the
    // menu's surfaces after a game.
    void show_on(button& shown_on);
    const missionheader& get_header() const { return m_header; }
    bitmap& get_preview() { return m_preview; }

private:
    missionheader m_header;
    bitmap m_preview;
    bool m_picked = false;
    std::string m_brokenFile;  // the name of the file of the last pick, when it was broken
};
