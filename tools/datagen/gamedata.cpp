/*
 * Collects one list of paths and writers from the art modules, then either runs it or checks it
 * against the disk. Writing goes through the whole list even after a failure, and the stamp comes
 * last, so its time marks a run in which every file succeeded. The staleness check compares that
 * time and then looks for each listed file.
 */
#include "datagen/gamedata.h"

#include "datagen/campaign.h"
#include "datagen/doodadart.h"
#include "datagen/editorart.h"
#include "datagen/hudart.h"
#include "datagen/menuart.h"
#include "datagen/soundart.h"
#include "datagen/terrainart.h"
#include "datagen/unitart.h"

#include <fstream>
#include <iostream>

namespace datagen {

dataplan plan_game_data() {
    dataplan plan;
    plan_terrain_art(plan);
    plan_unit_art(plan);
    plan_doodad_art(plan);
    plan_hud_art(plan);
    plan_menu_art(plan);
    plan_editor_art(plan);
    plan_sound_art(plan);
    // Last: the missions are written over the tileset and doodads above.
    plan_campaign(plan);
    return plan;
}

bool write_game_data(const std::filesystem::path& root) {
    bool complete = true;
    for (const datafile& file : plan_game_data()) {
        if (!file.write((root / file.path).string())) {
            std::cerr << "datagen: could not write " << file.path << "\n";
            complete = false;
        }
    }
    if (complete) {
        std::ofstream stamp(root / stamp_path, std::ios::trunc);
        stamp << "written by datagen\n";
        complete = static_cast<bool>(stamp);
    }
    return complete;
}

bool game_data_stale(const std::filesystem::path& root, std::filesystem::file_time_type generatorTime) {
    std::error_code error;
    const auto stamped = std::filesystem::last_write_time(root / stamp_path, error);
    // Passing error turns a missing stamp into a code instead of an exception, and it counts as
    // stale.
    if (error || stamped < generatorTime)
        return true;
    // Only presence is checked here, so a file with altered contents still passes.
    for (const datafile& file : plan_game_data())
        if (!std::filesystem::exists(root / file.path, error))
            return true;
    return false;
}

} // namespace datagen
