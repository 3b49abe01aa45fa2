#pragma once
// The first screen: the player types a name (field 0). Buttons 0 and 1 keep the name and
// go on, button 2 quits.

#include "menus/menuscreen.h"

class menuscreenlogin : public menuscreen {
public:
    using menuscreen::menuscreen;

    bool init() override;
    menuresult update(int elapsed_ms, bitmap& surface) override;
};
