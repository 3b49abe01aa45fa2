#pragma once
// Picking a mission for a single-player game: a list of mission files (button 2 covers it),
// the picked mission's name, description, size, player count and preview (on button 3),
// PLAY (button 0, once a mission file is held; before, it asks for one) and back (button 1).

#include "menus/filewindow.h"
#include "menus/menuscreen.h"
#include "menus/missionpick.h"

class menuscreencampaign : public menuscreen {
public:
    using menuscreen::menuscreen;

    bool init() override;
    menuresult update(int elapsed_ms, bitmap& surface) override;
    void release_surfaces() override;
    bool restore_surfaces() override;

    const missionpick& get_pick() const { return m_pick; }
    const filewindow& get_files() const { return m_files; }

private:
    void draw_mission(bitmap& surface);

    filewindow m_files;
    missionpick m_pick;
    bool m_askedToPick = false;  // PLAY was pressed with no mission held
};
