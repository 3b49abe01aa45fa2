#pragma once
// The screen over a won game: button 1 ends the game.

#include "menus/menuscreen.h"

class menuscreenwin : public menuscreen {
public:
    using menuscreen::menuscreen;

    bool init() override;
    menuresult update(int elapsed_ms, bitmap& surface) override;
};
