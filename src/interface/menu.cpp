/*
 * Gives menus their empty behaviour: update's constant MENU_RESULT_NONE never makes
 * gameinterface::draw change mode.
 */
#include "interface/menu.h"

bool menu::load(const char* /*file*/, platform::window& /*target*/) { return false; }

menuresult menu::update(int /*elapsed_ms*/, bitmap& /*surface*/) { return MENU_RESULT_NONE; }

void menu::release_surfaces() {}

bool menu::restore_surfaces() { return true; }
