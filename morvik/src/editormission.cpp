// Making, opening, saving and closing the editor's mission.

#include "editor.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "platform/files.h"
#include "world/datafiles.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* MISSION_FOLDER = "missions";
constexpr int MIN_PLAYERS = 1;
constexpr int MAX_PLAYERS = 64;

// The notice with the first line the failure logged, the deepest cause, without its
// "Error: (where) - " head.
std::string with_cause(const std::string& notice, const std::vector<std::string>& logged) {
    if (logged.empty())
        return notice;
    std::string cause = logged.front();
    if (cause.starts_with("Error: "))
        cause.erase(0, 7);
    if (cause.starts_with("(")) {
        const std::size_t head = cause.find(") - ");
        if (head != std::string::npos)
            cause.erase(0, head + 4);
    }
    return notice + "\n" + cause;
}

// The records of an opened file that the editor could not place are not in the world, so a
// save would write the file without them: the user is told before making that choice.
std::string left_out_notice(const char* path, std::int32_t count) {
    const bool one = count == 1;
    return "Left out " + std::to_string(count) + " unit or doodad record" + (one ? "" : "s") + " of " + path +
           ":\n" + (one ? "its" : "their") +
           " player, type or place is not in the mission (the log says which).\nSaving the mission will drop " +
           (one ? "it." : "them.");
}

} // namespace

bool editor::new_mission(const std::string& name, const std::string& tilesetName, int width, int height, int level,
                         int players, bool* declined) {
    if (declined != nullptr)
        *declined = false;
    // Checked and asked before anything goes, so a refusal keeps the open mission's work.
    if (players < MIN_PLAYERS || players > MAX_PLAYERS) {
        tell("Invalid number of players.");
        return false;
    }
    if (m_mission != nullptr && !ask("Would you like to make a new map?")) {
        if (declined != nullptr)
            *declined = true;
        return false;
    }
    // The new mission is made beside the open one, which goes only once the new one stands.
    logged_lines causes;
    auto fresh = std::make_unique<mission>();
    if (!fresh->init(name, tilesetName, width, height, level, players)) {
        write_log("Error editor::new_mission - Could not initialize mission\n");
        tell(with_cause("Couldn't initialize map file", causes.lines()));
        return false;
    }
    clear_world();
    discard_mission();
    m_mission = fresh.release();
    theGlobals.theMission = m_mission;
    start_editing();
    return true;
}

bool editor::load(const char* path) {
    if (m_mission != nullptr &&
        !ask("Are you sure you want to open a new mission?\nYou will lose changes to the current mission."))
        return false;
    // The file is read and checked whole before the open mission and its placed things go;
    // only then do the file's units and doodads enter the world.
    logged_lines causes;
    auto fresh = std::make_unique<mission>();
    const bool loaded = fresh->load(path, [this, &fresh] {
        clear_world();
        discard_mission();
        m_mission = fresh.get();
        theGlobals.theMission = m_mission;
    });
    const bool placed = m_mission == fresh.get();
    if (placed)
        fresh.release();
    if (!loaded) {
        write_log("Error editor::load - Could not initialize mission\n");
        tell(with_cause("Couldn't initialize map file", causes.lines()));
        // What a failed placing put into the world must not outlive it.
        if (placed) {
            clear_world();
            discard_mission();
        }
        return false;
    }
    start_editing();
    if (const std::int32_t leftOut = m_mission->get_left_out_records(); leftOut > 0)
        tell(left_out_notice(path, leftOut));
    return true;
}

bool editor::save(const char* path) {
    if (m_mission == nullptr || path == nullptr)
        return false;
    std::error_code ignored;
    std::filesystem::create_directory(MISSION_FOLDER, ignored);
    if (platform::file_exists(path) &&
        !ask("The file " + m_mission->get_file_name() + " already exists. Would you like to save over it?", true))
        return false;
    logged_lines causes;
    build_minimap();
    if (m_mission->make_preview(m_minimap, m_minimapRect.left, m_minimapRect.top) && m_mission->save(path))
        return true;
    tell(with_cause("Couldn't save the mission file " + std::string(path) + ".", causes.lines()));
    return false;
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
    m_paletteRow = 0;
    // The buildings layer starts on its palette's first cell.
    m_buildingChoice = -1;
    if (m_mission->get_player_count() > 0) {
        const player& first = *m_mission->get_player_direct(0);
        for (int t = first.get_unit_template_count() - 1; t >= 0; --t)
            if (on_layer(*first.get_unit_template(t), EDITORLAYER_BUILDINGS))
                m_buildingChoice = t;
    }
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
