/*
 * Runs the inherited field update, then ages received chat lines.
 */
#include "interface/chatfield.h"

bool chatfield::update(bitmap& surface, int elapsed_ms) {
    textfield::update(surface);
    if (m_life == -1)
        return is_active();
    m_life -= elapsed_ms;
    return m_life > 0;
}
