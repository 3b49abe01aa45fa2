#pragma once
// The main menu: buttons 0, 3, 4, 6 and 7 lead to other screens, button 5 quits.

#include "menus/menuscreen.h"

class menuscreenmain : public menuscreen {
public:
    using menuscreen::menuscreen;

    bool init() override;
    menuresult update(int elapsed_ms, bitmap& surface) override;
};
