#pragma once
// A text field with a life: the chat input line lives for ever, each received chat line
// for the chat life of the layout, after which the display removes it.

#include "interface/textfield.h"

class chatfield : public textfield {
public:
    // The permanent chat input line.
    chatfield() = default;
    // A received line, shown for life milliseconds.
    explicit chatfield(int life) : m_life(life) {}

    // The field's update, then: a permanent field says whether it still takes input, a
    // received line counts down its life and says whether any is left.
    bool update(bitmap& surface, int elapsed_ms);
    using textfield::update;
    int get_life() const { return m_life; }

private:
    int m_life = -1;
};
