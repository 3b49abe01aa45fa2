/*
 * Sets up and draws a command button, painting the tooltip after the button so it ends on top.
 */
#include "interface/actionbutton.h"

bool actionbutton::init(const char* image, int command, int directions, int frames, int fps) {
    m_command = command;
    return button::init(image, directions, frames, fps);
}

void actionbutton::draw(bitmap& surface, bool highlighted) {
    button::draw(surface, highlighted);
    if (highlighted)
        m_tooltip.draw(surface, get_x(), get_y() - 15);
}
