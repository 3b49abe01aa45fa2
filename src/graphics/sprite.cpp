/*
 * Passes sheet work to the bitmap and adopts the sheet after each load, share or reload, so key
 * and cell sizes match the picture.
 */
#include "graphics/sprite.h"

bool sprite::load(const std::string& file) {
    if (!m_sheet.load(file))
        return false;
    adopt_sheet();
    return true;
}

void sprite::set_bitmap(const bitmap& picture) {
    m_sheet = picture;
    adopt_sheet();
}

void sprite::release_surface() { m_sheet.release_surface(); }

bool sprite::reload() {
    if (!m_sheet.reload())
        return false;
    adopt_sheet();
    return true;
}

void sprite::colorize(rgb tint) { m_sheet.colorize(tint); }
