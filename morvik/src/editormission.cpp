// Making, opening, saving and closing the editor's mission.

#include "editor.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "platform/files.h"
#include "world/datafiles.h"
#include "world/map.h"
#include "world/mission.h"

#include <filesystem>
#include <new>
#include <string>

namespace {

constexpr const char* MISSION_FOLDER = "missions";
constexpr int MIN_PLAYERS = 1;
constexpr int MAX_PLAYERS = 64;

} // namespace

bool editor::new_mission(const std::string& name, const std::string& tilesetName, int width, int height, int level,
                         int players) {
    // Checked and asked before anything goes, so a refusal keeps the open mission's work.
    if (players < MIN_PLAYERS || players > MAX_PLAYERS) {
        tell("Invalid number of players.");
        return false;
    }
    if (m_mission != nullptr && !ask("Would you like to make a new map?"))
        return false;
    clear_world();
    discard_mission();

    m_mission = new (std::nothrow) mission;
    theGlobals.theMission = m_mission;
    if (m_mission == nullptr || !m_mission->init(name, tilesetName, width, height, level, players)) {
        tell("Couldn't not initialize map file");
        write_log("Error editor::new_mission - Could not initialize mission\n");
        discard_mission();
        return false;
    }
    start_editing();
    return true;
}

bool editor::load(const char* path) {
    if (m_mission != nullptr &&
        !ask("Are you sure you want to open a new mission?\nYou will loose changes to the current mission."))
        return false;
    clear_world();
    discard_mission();

    m_mission = new (std::nothrow) mission;
    theGlobals.theMission = m_mission;
    if (m_mission == nullptr || !m_mission->load(path)) {
        tell("Couldn't not initialize map file");
        write_log("Error editor::load - Could not initialize mission\n");
        // What the failed load placed must not outlive it.
        clear_world();
        discard_mission();
        return false;
    }
    start_editing();
    return true;
}

bool editor::save(const char* path) {
    if (m_mission == nullptr || path == nullptr)
        return false;
    std::error_code ignored;
    std::filesystem::create_directory(MISSION_FOLDER, ignored);
    if (platform::file_exists(path) &&
        !ask("The file " + m_mission->get_file_name() + " already exists. Would you like to save over it?"))
        return false;
    build_minimap();
    if (!m_mission->make_preview(m_minimap, m_minimapRect.left, m_minimapRect.top))
        return false;
    return m_mission->save(path);
}

// The placed units and doodads belong to the mission's players and templates, so they go
// with it.
void editor::close_mission() {
    clear_world();
    discard_mission();
    m_minimapCache.clear();
}

void editor::start_editing() {
    m_scrollX = m_scrollY = 0;
    m_layer = EDITORLAYER_TERRAIN;
    m_tool = EDITORTOOL_ISO;
    m_clickedX = m_clickedY = m_hoverX = m_hoverY = -1;
    m_currentPlayer = 0;
    m_isoPrefabTiles.fill(-1);
    reset_minimap();
    const map& ground = m_mission->get_map();
    m_sight.init(ground.get_width(), ground.get_height());
    for (int row = 0; row < ground.get_height(); ++row)
        for (int column = 0; column < ground.get_width(); ++column)
            m_sight.reveal(column, row);
    load_doodad_icons();
    construct_iso();
}

// One icon per doodad template, from the doodads file the editor's settings name.
void editor::load_doodad_icons() {
    const map& ground = m_mission->get_map();
    m_doodadIcons.assign(static_cast<std::size_t>(ground.get_doodad_template_count()), bitmap());
    settings* store = world_settings();
    const std::optional<std::string> file =
        store != nullptr ? store->get_string(EDITOR_SETTINGS_PATH, "settings", "doodads") : std::nullopt;
    if (!file) {
        write_log("Error: (mission::load) - Failed to load settings for doodads\n");
        return;
    }
    for (std::size_t k = 0; k < m_doodadIcons.size(); ++k) {
        const std::optional<std::string> icon = store->get_string(file->c_str(), std::to_string(k).c_str(), "icon");
        if (!icon) {
            write_log("Could not find icon file for doodad\n");
            continue;
        }
        if (m_doodadIcons[k].load(*icon))
            m_doodadIcons[k].set_trans_color(make_rgb(255, 0, 255));
    }
}
