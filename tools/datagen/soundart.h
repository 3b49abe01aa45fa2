#pragma once
// The game's sounds: short effects for the sound-effect bin (sfx/<name>.wav) and two music
// loops (music/theme.wav, music/march.wav), all 16-bit mono WAV.

#include "datagen/datafile.h"

namespace datagen {

void plan_sound_art(dataplan& plan);

} // namespace datagen
