#include "graphics/binsprite.h"

#include "foundation/globals.h"

binsprite::binsprite() : m_bin(theGlobals.theGraphicsBin) {}

void binsprite::set_bitmap_index(int index) {
    m_bitmap_index = index;
    adopt_sheet();
}

bool binsprite::set_bin(resourcebin<bitmap>* bin) {
    if (bin == nullptr)
        return false;
    m_bin = bin;
    return true;
}

bool binsprite::has_surface() { return sheet().has_surface(); }

bitmap& binsprite::sheet() {
    // Made before the graphics bin existed: nothing to draw. The empty bitmap is never
    // changed, since every drawing operation refuses a bitmap without a surface.
    static bitmap none;
    return m_bin != nullptr ? (*m_bin)[m_bitmap_index] : none;
}
