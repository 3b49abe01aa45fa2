#pragma once
// A page of help: its pictures are its buttons and fields; button 0 leads on.

#include "menus/menuscreen.h"

class menuscreenhelp : public menuscreen {
public:
    using menuscreen::menuscreen;

    bool init() override;
    menuresult update(int elapsed_ms, bitmap& surface) override;
};
