#pragma once
// The credits, shown on the way out: button 0 leads on.

#include "menus/menuscreen.h"

class menuscreenquit : public menuscreen {
public:
    using menuscreen::menuscreen;

    bool init() override;
    menuresult update(int elapsed_ms, bitmap& surface) override;
};
