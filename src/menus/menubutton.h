#pragma once
// A button of a menu screen: an image button that names the screen it leads to.

#include "interface/button.h"

class menubutton : public button {
public:
    // The id of the screen the button leads to; -1 for none.
    void set_next(int next) { m_next = next; }
    int get_next() const { return m_next; }

private:
    int m_next = -1;
};
