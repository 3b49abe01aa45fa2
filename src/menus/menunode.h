#pragma once
// One link of a menu's chain of screens; the node owns its screen and the rest of the chain.

#include "menus/menuscreen.h"

#include <memory>

struct menunode {
    std::unique_ptr<menuscreen> screen;
    std::unique_ptr<menunode> next;
};
