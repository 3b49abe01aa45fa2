#pragma once
// An animated picture cut from one bitmap of a resource bin, so that many units share one
// loaded sheet and each player can draw from its own recoloured copy of the bin.

#include "foundation/resourcebin.h"
#include "graphics/bitmap.h"
#include "graphics/spriteanimation.h"

class binsprite : public spriteanimation {
public:
    // Draws from the unit graphics bin until told otherwise.
    binsprite();

    // Takes the bin's bitmap at index as the sheet (a bad index gives the bin's empty
    // default element).
    void set_bitmap_index(int index);
    int get_bitmap_index() const { return m_bitmap_index; }
    // A null bin is refused.
    bool set_bin(resourcebin<bitmap>* bin);
    bool has_surface();

protected:
    bitmap& sheet() override;

private:
    resourcebin<bitmap>* m_bin;
    int m_bitmap_index = 0;
};
