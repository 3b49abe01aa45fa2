#pragma once
// An animated picture with a sheet of its own: cursors, buttons, the loading animation.

#include "graphics/bitmap.h"
#include "graphics/spriteanimation.h"

#include <string>

class sprite : public spriteanimation {
public:
    bool load(const std::string& file);
    // The sheet shares picture's surface.
    void set_bitmap(const bitmap& picture);

    // For a lost display: the sheet lets go of its surface, and reads its file again.
    void release_surface();
    bool reload();
    void colorize(rgb tint);

protected:
    bitmap& sheet() override { return m_sheet; }

private:
    bitmap m_sheet;
};
