#pragma once
// The screen over a lost game: button 1 ends the game.

#include "menus/menuscreen.h"

class menuscreenlose : public menuscreen {
public:
    using menuscreen::menuscreen;

    bool init() override;
    menuresult update(int elapsed_ms, bitmap& surface) override;
};
