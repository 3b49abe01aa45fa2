#pragma once
// The campaign: the missions the client's campaign screen lists, built on the game's own
// tileset, unit types and doodads and written with the mission writer. Their file names sort
// in the order they are meant to be played.

#include "datagen/datafile.h"
#include "world/missiongenerator.h"

#include <string>
#include <vector>

namespace datagen {

struct campaignmission {
    std::string path;  // relative to the game's root folder
    missionplan plan;
};

// The missions in play order, each player's start point its keep.
std::vector<campaignmission> campaign_missions();

// The mission files. Each is written in the game's root folder (the parent of missions/),
// whose settings and pictures must already be there: the writer reads the unit types, the
// doodads and the tileset from them.
void plan_campaign(dataplan& plan);

} // namespace datagen
