#pragma once
// The menu screens' pictures: captioned buttons (normal and highlighted columns), the title
// banner, the panels that frame text fields and dialogs, the help and credits pages, the key
// rows of the settings screen, the file list's arrows and track, and the stand-ins of the
// mission list and preview.

#include "datagen/datafile.h"

namespace datagen {

void plan_menu_art(dataplan& plan);

} // namespace datagen
